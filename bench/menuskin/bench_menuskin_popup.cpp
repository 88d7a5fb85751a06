// A 40-item pop-up with icons, from its first show to painted: caught,
// converted, measured, every item drawn and the frame built, offscreen. The
// goal is under 16 ms; one item's paint is timed on its own.
#include "controls/menuskin/ctlMenuSkin.h"
#include "controls/msghook/Windows.h"

#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kItems = 40;

// A form whose one menu holds 40 items, each with an icon of its own.
struct PopupForm {
    PopupForm() {
        form.setObjectName(QStringLiteral("frmBenchPopup"));
        menu = form.menuBar()->addMenu(QStringLiteral("&File"));
        menu->setObjectName(QStringLiteral("mnuFile"));
        for (int i = 0; i < kItems; ++i) {
            QAction* a =
                menu->addAction(QStringLiteral("Item number %1\tCtrl+%2").arg(i).arg(i % 10));
            a->setObjectName(QStringLiteral("mnuItem%1").arg(i));
        }
        skin = new ctlMenuSkin(&form);
        QImage icon(16, 16, QImage::Format_ARGB32);
        for (int i = 0; i < kItems; ++i) {
            icon.fill(qRgba(20 + i * 5, 120, 200 - i * 4, 255));
            skin->SetBitmap(menu->actions().at(i), StdPicture::Icon(icon));
        }
    }
    QMainWindow form;
    QMenu* menu = nullptr;
    ctlMenuSkin* skin = nullptr;
};

void BM_PopupFirstShowToPainted(benchmark::State& state) {
    PopupForm f;
    for (auto _ : state) {
        f.menu->popup(QPoint(10, 10));
        const QImage painted = f.menu->grab().toImage();
        benchmark::DoNotOptimize(painted.constBits());
        state.PauseTiming();
        if (f.skin->PopupFrameCount() != 1 || f.skin->PopupHookCount() != 1)
            state.SkipWithError("the pop-up was not the skin's");
        f.menu->hide();
        state.ResumeTiming();
    }
}

void BM_OneItemPaint(benchmark::State& state) {
    PopupForm f;
    f.skin->pvInitMenu(f.menu, false);
    QAction* action = f.menu->actions().at(5);
    const int H = f.skin->Scheme().m_lItemHeight;
    QImage image(260, H + 4, QImage::Format_ARGB32);
    QPainter p(&image);
    menuskin::DRAWITEMSTRUCT dis;
    dis.itemID = action->property("menuskin.id").toInt();
    dis.itemState = menuskin::ODS_SELECTED;
    dis.hwndItem = msghook::HandleOf(f.menu);
    dis.hDC = &p;
    dis.rcItem = {0, 0, 250, H};
    dis.itemData = ctlMenuSkin::ItemData(action);
    for (auto _ : state) {
        if (!f.skin->pvDrawItem(&dis))
            state.SkipWithError("the item was declined");
    }
}

BENCHMARK(BM_PopupFirstShowToPainted)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_OneItemPaint)->Unit(benchmark::kMicrosecond);

} // namespace
