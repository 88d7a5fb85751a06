/*
 * Puts a bar with two tagged buttons on open mail windows and reports clicks as signals carrying
 * the active window's mail. A pass over the windows finds or adds the bar and its buttons, and
 * bind connects a button's click to a handler. The handler checks the button's tag, fetches the
 * active mail and emits the signal. The quit flag, set and cleared by the mail program's own
 * events, keeps bar removal and counting away from a program that has gone.
 */
#include "clsOutlookCustomButton.h"

#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"

#include <QLoggingCategory>

#include <optional>

// The threshold is warning, so the qCInfo messages below stay silent unless logging rules enable
// this category.
Q_LOGGING_CATEGORY(lcMailButtons, "tallybook.integration.mail", QtWarningMsg)

namespace {

const QString kBarName = QStringLiteral("Tallybook");
const QString kAttachCaption = QStringLiteral("Save Attachements");
// The tags are stored as the buttons' parameter and are how later passes, bar removal and the
// click handlers tell the two apart. A changed value would no longer match buttons already on a
// bar.
const QString kMailTag = QStringLiteral("TallybookMailItem");
const QString kAttachTag = QStringLiteral("TallybookSaveAthc");
constexpr int kFaceId = 345;
constexpr int kBarTop = 1;

bool isMail(const std::shared_ptr<office::IMailItem>& item) {
    return item && item->Class() == office::kOlMail;
}

} // namespace

clsOutlookCustomButton::clsOutlookCustomButton(office::IMailConnector& connector)
    : OL(connector.CreateApplication()), m_attachCaption(kAttachCaption) {
    if (!OL)
        throw AppError(429, QStringLiteral("The mail program cannot be reached"),
                       QStringLiteral("clsOutlookCustomButton"));
    connect(OL.get(), &office::IMailApplication::Quit, this, &clsOutlookCustomButton::OL_Quit);
    connect(OL.get(), &office::IMailApplication::Startup, this,
            &clsOutlookCustomButton::OL_Startup);
    connect(OL.get(), &office::IMailApplication::NewInspector, this,
            &clsOutlookCustomButton::Ex_NewInspector);
}

// The bars come off while the application object is still held; after a quit there is nothing left
// to ask. Removal catches AppError itself, so such a failure does not leave the destructor.
clsOutlookCustomButton::~clsOutlookCustomButton() {
    if (!m_isOutlookExit)
        RemoveBarFromAllMailItems(kBarName);
    disconnect(m_customClick);
    disconnect(m_attachClick);
    if (OL)
        OL->disconnect(this);
}

bool clsOutlookCustomButton::IsOutlookOn() {
    try {
        return OL->ExplorerCount() > 0;
    } catch (const AppError&) {
        // A program that cannot be asked counts as having no main window.
        noteSwallowed(lcMailButtons);
        return false;
    }
}

int16_t clsOutlookCustomButton::Count() {
    if (m_isOutlookExit || !m_currentBar)
        return 0;
    try {
        return int16_t(m_currentBar->ControlCount());
    } catch (const AppError&) {
        noteSwallowed(lcMailButtons);
        return 0;
    }
}

std::shared_ptr<office::IMailCommandBar>
clsOutlookCustomButton::findBar(office::IMailInspector& inspector, const QString& name) {
    // Searches from the last bar to the first, so of two bars with the same name the one with the
    // higher number is returned.
    for (int b = inspector.CommandBarCount(); b >= 1; --b) {
        auto bar = inspector.CommandBar(b);
        if (bar && bar->Name() == name)
            return bar;
    }
    return nullptr;
}

std::shared_ptr<office::IMailCommandBar>
clsOutlookCustomButton::addBar(office::IMailInspector& inspector) {
    auto bar = inspector.AddCommandBar(kBarName, true);
    bar->SetVisible(true);
    bar->SetPosition(kBarTop);
    return bar;
}

int16_t clsOutlookCustomButton::CreateButtonOnAllMailItems(const QString& caption) {
    try {
        // A recorded quit alone does not stop the pass: if a main window is open again, it goes
        // on.
        if ((!IsOutlookOn() && m_isOutlookExit) || caption.isEmpty())
            return -1;
        m_commandBarName = kBarName;
        m_buttonCaption = caption;
        const int n = OL->InspectorCount();
        if (n <= 0)
            return 0;
        // The active window's item, read at the first mail window and kept
        // for the rest of the pass.
        std::optional<std::shared_ptr<office::IMailItem>> activeItem;
        for (int i = 1; i <= n; ++i) {
            auto inspector = OL->Inspector(i);
            const auto item = inspector->CurrentItem();
            if (!isMail(item))
                continue;
            // Only the windows that show the active window's subject; the
            // others are served when they become the active one.
            if (!activeItem) {
                // The optional tells "not asked yet" from "asked, and there is no active item", so
                // the active window is queried at most once per pass even when the answer is null.
                const auto active = OL->ActiveInspector();
                activeItem = active ? active->CurrentItem() : nullptr;
            }
            if (!*activeItem || item->Text() != (*activeItem)->Text())
                continue;
            bool mailFound = false;
            bool attachFound = false;
            m_currentBar = findBar(*inspector, m_commandBarName);
            if (!m_currentBar) {
                m_currentBar = addBar(*inspector);
                AddOutlookButton(m_currentBar, m_buttonCaption, kMailTag);
                AddOutlookButton(m_currentBar, m_attachCaption, kAttachTag);
                // A new bar has just received both buttons, so there is nothing to look for on it.
                continue;
            }
            // On an existing bar the buttons are recognised by tag and connected again, because
            // each slot holds one button and may still point at another window's.
            for (int c = 1; c <= m_currentBar->ControlCount(); ++c) {
                auto button = m_currentBar->Control(c);
                const QString parameter = button->Parameter();
                if (parameter == kMailTag) {
                    bind(CustomButton, m_customClick, button,
                         &clsOutlookCustomButton::CustomButton_Click);
                    mailFound = true;
                } else if (parameter == kAttachTag) {
                    bind(SvAtchButton, m_attachClick, button,
                         &clsOutlookCustomButton::SvAtchButton_Click);
                    attachFound = true;
                }
            }
            // Only what is missing is added: a bar that still has its mail button but lost the
            // other gets just the attachment button.
            if (!mailFound)
                AddOutlookButton(m_currentBar, m_buttonCaption, kMailTag);
            if (!attachFound)
                AddOutlookButton(m_currentBar, m_attachCaption, kAttachTag);
        }
        // Counts all open windows, including those skipped: with three windows of which one was
        // served, the answer is 3.
        return int16_t(n);
    } catch (const AppError& e) {
        qCInfo(lcMailButtons) << "pass failed:" << e.Description();
        return -1;
    }
}

void clsOutlookCustomButton::AddOutlookButton(const std::shared_ptr<office::IMailCommandBar>& bar,
                                              const QString& caption, const QString& tag) {
    auto button = bar->AddControl(office::kMsoControlButton, true);
    bind(CustomButton, m_customClick, button, &clsOutlookCustomButton::CustomButton_Click);
    button->SetStyle(office::kMsoButtonIconAndCaption);
    button->SetFaceId(kFaceId);
    button->SetCaption(caption);
    button->SetEnabled(true);
    button->SetParameter(tag);
    // The face goes straight to the button: the user's clipboard is left alone.
    if (!BtnIcon.isNull())
        button->SetFace(BtnIcon);
    m_isButtonCreate = true;
}

// Puts a button in a slot and moves the slot's click connection to it. The same button again
// changes nothing, since a second connection would deliver each click twice. A null button just
// empties the slot.
void clsOutlookCustomButton::bind(std::shared_ptr<office::IMailButton>& slot,
                                  QMetaObject::Connection& connection,
                                  std::shared_ptr<office::IMailButton> button,
                                  void (clsOutlookCustomButton::*handler)(office::IMailButton*)) {
    if (slot == button)
        return;
    // The old connection goes first; otherwise a replaced button that someone else keeps alive
    // would go on calling the handler.
    disconnect(connection);
    slot = std::move(button);
    if (slot)
        connection = connect(slot.get(), &office::IMailButton::Click, this, handler);
}

void clsOutlookCustomButton::RemoveBarFromAllMailItems(const QString& barName) {
    if (m_isOutlookExit || barName.isEmpty())
        return;
    try {
        const int n = OL->InspectorCount();
        for (int i = 1; i <= n; ++i) {
            auto inspector = OL->Inspector(i);
            if (!isMail(inspector->CurrentItem()))
                continue;
            // Bars and controls are walked from the end because deleting one moves the later ones
            // down. Going upwards, deleting number 2 of 3 would turn number 3 into number 2 and
            // skip it.
            for (int b = inspector->CommandBarCount(); b >= 1; --b) {
                auto bar = inspector->CommandBar(b);
                if (bar->Name() != barName)
                    continue;
                for (int c = bar->ControlCount(); c >= 1; --c) {
                    auto button = bar->Control(c);
                    if (button->Parameter() == kMailTag)
                        button->Delete();
                }
                bar->Delete();
            }
        }
    } catch (const AppError& e) {
        // The first failure ends the whole removal, so windows not yet reached keep their bars.
        qCInfo(lcMailButtons) << "bar removal stopped:" << e.Description();
    }
}

void clsOutlookCustomButton::Ex_NewInspector(
    const std::shared_ptr<office::IMailInspector>& inspector) {
    // Does nothing once AddOutlookButton has run, as the flag is not reset in this class.
    if (m_isButtonCreate || !inspector)
        return;
    try {
        if (!isMail(inspector->CurrentItem()))
            return;
        auto bar = findBar(*inspector, m_commandBarName);
        if (!bar)
            bar = addBar(*inspector);
        m_currentBar = bar;
        for (int c = 1; c <= bar->ControlCount(); ++c) {
            auto button = bar->Control(c);
            if (button->Caption() == m_buttonCaption)
                bind(CustomButton, m_customClick, button,
                     &clsOutlookCustomButton::CustomButton_Click);
        }
    } catch (const AppError& e) {
        qCInfo(lcMailButtons) << "new mail window not served:" << e.Description();
    }
}

// Null covers three cases alike: no active window, an item that is not a mail, and a failed call.
// The click handlers then emit nothing.
std::shared_ptr<office::IMailItem> clsOutlookCustomButton::activeMailItem() {
    try {
        const auto active = OL->ActiveInspector();
        auto item = active ? active->CurrentItem() : nullptr;
        return isMail(item) ? item : nullptr;
    } catch (const AppError& e) {
        qCInfo(lcMailButtons) << "no active mail:" << e.Description();
        return nullptr;
    }
}

void clsOutlookCustomButton::CustomButton_Click(office::IMailButton* Ctrl) {
    // Reading the tag can fail if the button is gone, and the click is then dropped.
    try {
        if (!Ctrl || Ctrl->Parameter() != kMailTag)
            return;
    } catch (const AppError&) {
        noteSwallowed(lcMailButtons);
        return;
    }
    // The signal is emitted outside the try block, so an error thrown by a receiver is not
    // swallowed as a button failure.
    if (auto item = activeMailItem())
        emit MailItemBtnClick(item);
}

void clsOutlookCustomButton::SvAtchButton_Click(office::IMailButton* Ctrl) {
    try {
        if (!Ctrl || Ctrl->Parameter() != kAttachTag)
            return;
    } catch (const AppError&) {
        noteSwallowed(lcMailButtons);
        return;
    }
    if (auto item = activeMailItem())
        emit MailAtchBtnClick(item);
}

void clsOutlookCustomButton::OL_Quit() {
    // Set before the signal, so a receiver that asks for the count or removes bars already gets
    // the answer for a program that has quit.
    m_isOutlookExit = true;
    emit OnOutlookExited();
}

void clsOutlookCustomButton::OL_Startup() {
    // Lets removal and counting reach the mail program again after a restart.
    m_isOutlookExit = false;
}
