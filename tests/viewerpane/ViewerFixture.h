/*
 * Puts a viewer pane in a shown 800 x 600 window and records what it raises, so that a test can
 * act on it and then compare plain vectors and counts. Tests make picture folders under the base
 * fixture's home, load one, and address cells by their position in Thumbs(). Clicks go straight to
 * the viewer's container, in its own coordinates. The recording launcher is installed from SetUp
 * to TearDown, and the window is deleted before the earlier launcher is put back.
 */
#pragma once

#include "PictureFiles.h"

#include "controls/viewerpane/ViewerPane.h"

#include "RecordingLauncher.h"
#include "TallybookTest.h"

#include <QDir>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

// A shown viewer in a host window, what it raises recorded, and folders of
// pictures made for it. No program is started: the shell launcher records.
class ViewerFixture : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        auto launcher = std::make_unique<RecordingLauncher>(home().path(QStringLiteral("apps")),
                                                            home().path(QStringLiteral("config")));
        // setLauncher takes the ownership, so the plain pointer is read before the move. It stays
        // valid until TearDown puts the previous launcher back.
        shell = launcher.get();
        m_previousLauncher = desktop::setLauncher(std::move(launcher));
        host = std::make_unique<QWidget>();
        host->resize(800, 600);
        viewer = new ViewerPane(host.get());
        viewer->resize(500 + 16, 420);
        // Comes before the signals are connected, so that a change raised here is not recorded.
        viewer->SetSize(1);
        viewer->SetMenuRunner([this](QMenu* menu, const QPoint&) {
            menusShown.emplace_back();
            for (QAction* action : menu->actions())
                if (action->isVisible())
                    menusShown.back() << action->text();
            for (QAction* action : menu->actions())
                if (action->isVisible() && action->text() == menuAnswer)
                    return action;
            return static_cast<QAction*>(nullptr);
        });
        QObject::connect(viewer, &ViewerPane::Change, [this](int32_t n) { changes.push_back(n); });
        QObject::connect(viewer, &ViewerPane::SelectionChange,
                         [this](bool on) { selectionChanges.push_back(on); });
        QObject::connect(viewer, &ViewerPane::IsBusy,
                         [this](bool on) { busyStates.push_back(on); });
        QObject::connect(viewer, &ViewerPane::MouseUp,
                         [this](int16_t*, int16_t*, float*, float*) { ++mouseUps; });
        host->show();
        showColumns(500);
    }
    void TearDown() override {
        // Deleting the host also deletes the viewer, its child, while the recorder is still
        // installed.
        host.reset();
        desktop::setLauncher(std::move(m_previousLauncher));
        TallybookTest::TearDown();
    }

    // Sizes the viewer so that its cells share W pixels of width.
    void showColumns(int W, int height = 420) {
        // The vertical scroll bar takes part of the viewer's width, so it is added to W. A W of
        // 500 leaves room for five 96-pixel cells.
        viewer->resize(W + viewer->vs1()->width(), height);
    }
    QString makeFolder(const QString& name) {
        const QString folder = home().path(name);
        QDir().mkpath(folder);
        return folder;
    }
    // n BMP pictures p01.bmp ... of 40 x 30 pixels, each of its own grey.
    QString gridFolder(int n) {
        const QString folder = makeFolder(QStringLiteral("grid%1").arg(n));
        // Two-digit numbers make name order equal number order. The red part is 10 * i, so n can
        // go up to 25 before it passes 255.
        for (int i = 1; i <= n; ++i)
            picturefiles::writeImage(
                QStringLiteral("%1/p%2.bmp").arg(folder).arg(i, 2, 10, QLatin1Char('0')),
                QSize(40, 30), QColor(10 * i, 100, 200), "BMP");
        return folder;
    }
    void clearRecords() {
        changes.clear();
        selectionChanges.clear();
        busyStates.clear();
        menusShown.clear();
        mouseUps = 0;
    }

    // Counts through Thumbs(), so the positions behind a removed cell drop by one. The result is
    // null past the end, and click(int) needs an index that exists.
    ThumbPtr cell(int index) const {
        int i = 0;
        for (const ThumbPtr& c : viewer->Thumbs())
            if (i++ == index)
                return c;
        return nullptr;
    }
    // In container coordinates: a 96-pixel cell at (2, 1) has its centre at (50, 49).
    QPoint centreOf(const ThumbPtr& c) const {
        return QPoint(c->Left() + c->Size() / 2, c->Top() + c->Size() / 2);
    }
    void click(const QPoint& at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(viewer->Container(), button, modifiers, at);
    }
    void click(int index, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        click(centreOf(cell(index)), button, modifiers);
    }
    std::vector<int> selectedIndexes() const {
        std::vector<int> selected;
        int i = 0;
        for (const ThumbPtr& c : viewer->Thumbs()) {
            if (c->Selected())
                selected.push_back(i);
            ++i;
        }
        return selected;
    }

    std::unique_ptr<QWidget> host;
    ViewerPane* viewer = nullptr;
    RecordingLauncher* shell = nullptr;
    std::vector<int> changes;
    std::vector<bool> selectionChanges;
    std::vector<bool> busyStates;
    std::vector<QStringList> menusShown;
    QString menuAnswer; // the item the menu answers with; none when empty
    int mouseUps = 0;

private:
    std::unique_ptr<desktop::Launcher> m_previousLauncher;
};
