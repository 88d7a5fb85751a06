#include "MsgBox.h"

#include "ModalStacking.h"

#include <QApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>
#include <QStyle>

namespace {

struct ButtonMap {
    QMessageBox::StandardButton button;
    int result;
};

// The buttons of each box kind, in the order they are shown.
const std::vector<std::vector<ButtonMap>> kButtonSets = {
    {{QMessageBox::Ok, vbOK}},
    {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}},
    {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}},
    {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}},
    {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}},
    {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}},
};

} // namespace

namespace {

// A short text makes a narrow box, and the window manager then cuts the
// title to "...": the box is kept wide enough for its title, the frame's
// buttons beside it.
void keepTitleWhole(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    // The frame's font is not the box's and is often bold: twice the text's
    // width is room enough; the icon and three buttons take a bar's height each.
    const int frameButtons = 5 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int wanted = 2 * box.fontMetrics().horizontalAdvance(box.windowTitle()) + frameButtons;
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

class QtPresenter : public ui::Presenter {
public:
    int showMessage(const ui::MessageRequest& r) override {
        QMessageBox box;
        const OpenBox open(m_open, box);
        box.setText(r.text);
        box.setWindowTitle(r.title);
        switch (r.icon()) {
        case vbCritical:
            box.setIcon(QMessageBox::Critical);
            break;
        case vbQuestion:
            box.setIcon(QMessageBox::Question);
            break;
        case vbExclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case vbInformation:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        if (r.flags & (vbMsgBoxRight | vbMsgBoxRtlReading))
            box.setLayoutDirection(Qt::RightToLeft);
        // Set before the box's window is made; every other modal window
        // gets the same as it shows.
        if (r.flags & vbSystemModal)
            box.setWindowFlag(Qt::WindowStaysOnTopHint);
        else
            ModalStacking::KeepAboveProgramWindows(box);
        const int set = r.buttons() < int(kButtonSets.size()) ? r.buttons() : 0;
        const auto& buttons = kButtonSets[set];
        for (const auto& b : buttons)
            box.addButton(b.button);
        const size_t def = static_cast<size_t>((r.flags >> 8) & 3);
        if (def < buttons.size())
            box.setDefaultButton(buttons[def].button);
        keepTitleWhole(box);
        box.exec();
        const auto clicked = box.standardButton(box.clickedButton());
        for (const auto& b : buttons)
            if (b.button == clicked)
                return b.result;
        // Closed from the title bar or dismissed.
        return ui::DismissalAnswer(set);
    }

    QString showInput(const ui::InputRequest& r) override {
        QInputDialog dialog;
        dialog.setWindowTitle(r.title);
        dialog.setLabelText(r.prompt);
        dialog.setTextValue(r.defaultText);
        ModalStacking::KeepAboveProgramWindows(dialog);
        const OpenBox open(m_open, dialog);
        return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
    }

    void dismissOpenBoxes() override {
        for (const QPointer<QDialog>& box : m_open)
            if (box)
                box->reject();
    }

private:
    // Keeps a box in the list of open ones while it is up.
    class OpenBox {
    public:
        OpenBox(std::vector<QPointer<QDialog>>& open, QDialog& box) : m_list(open) {
            m_list.emplace_back(&box);
        }
        ~OpenBox() { m_list.pop_back(); }
        OpenBox(const OpenBox&) = delete;
        OpenBox& operator=(const OpenBox&) = delete;

    private:
        std::vector<QPointer<QDialog>>& m_list;
    };
    std::vector<QPointer<QDialog>> m_open;
};

std::unique_ptr<ui::Presenter>& current() {
    static std::unique_ptr<ui::Presenter> p;
    return p;
}

} // namespace

namespace ui {

std::unique_ptr<Presenter> setPresenter(std::unique_ptr<Presenter> presenter) {
    auto old = std::move(current());
    current() = std::move(presenter);
    return old;
}

Presenter& presenter() {
    if (!current())
        current() = std::make_unique<QtPresenter>();
    return *current();
}

int DismissalAnswer(int flags) {
    const int set = (flags & 7) < int(kButtonSets.size()) ? (flags & 7) : 0;
    const auto& buttons = kButtonSets[static_cast<size_t>(set)];
    for (const int wanted : {int(vbCancel), int(vbNo)})
        for (const auto& b : buttons)
            if (b.result == wanted)
                return wanted;
    return buttons.front().result;
}

void DismissOpenBoxes() {
    presenter().dismissOpenBoxes();
}

QString AppTitle() {
    return QStringLiteral("Tallybook");
}

} // namespace ui

int MsgBox(const QString& text, int flags, const QString& title) {
    ui::MessageRequest r{text, flags, title.isEmpty() ? ui::AppTitle() : title};
    return ui::presenter().showMessage(r);
}

int MsgBoxError(const AppError& error, const QString& context, int flags, const QString& title) {
    if (error.FollowsFailure())
        return vbOK;
    return MsgBox(context + error.Description(), flags, title);
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    ui::InputRequest r{prompt, title.isEmpty() ? ui::AppTitle() : title, defaultText};
    return ui::presenter().showInput(r);
}
