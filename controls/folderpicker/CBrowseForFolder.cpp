/*
 * Lets the user choose a folder in a dialog, either blocking in Browse or beside the running
 * program in BrowseModeless. The public settings are packed into a BrowseInfo whose callback leads
 * back to this object; BrowseCallbackProc passes the dialog's messages on to the handlers here,
 * which set up the dialog and emit the signals. The pointers to the dialog and its tree are set by
 * the first message and cleared when the dialog ends. A signal handler may end the dialog or
 * destroy this object, so pointers are tested again after events.
 */
#include "CBrowseForFolder.h"

#include "MComCtl32.h"
#include "controls/shellpath/ShellPath.h"
#include "frmAbout.h"
#include "platform/core/SwallowedError.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QScreen>
#include <QTreeView>

#include <exception>

Q_LOGGING_CATEGORY(lcFolderPicker, "tallybook.folderpicker", QtWarningMsg)

using shellpath::ItemIdList;

CBrowseForFolder::CBrowseForFolder(QObject* parent) : QObject(parent) {}

CBrowseForFolder::~CBrowseForFolder() {
    // A dialog left open by BrowseModeless goes with its engine.
    delete m_dialog.data();
}

void CBrowseForFolder::About() {
    folderpicker::frmAbout about(hWndOwner);
    about.exec();
}

QWidget* CBrowseForFolder::hWnd() const {
    return m_dialog.data();
}

uint32_t CBrowseForFolder::BuildBrowseFlags() const {
    const struct {
        bool on;
        uint32_t flag;
    } flags[] = {
        {ReturnOnlyComputers, BIF_BROWSEFORCOMPUTER},
        {ReturnOnlyFSDirs, BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS},
        {ReturnOnlyPrinters, BIF_BROWSEFORPRINTER},
        {IncludeFiles, BIF_BROWSEINCLUDEFILES},
        {DontGoBelowDomain, BIF_DONTGOBELOWDOMAIN},
        {ShowCurrentPath, BIF_STATUSTEXT},
        {ShowEditBox, BIF_EDITBOX},
        {ValidatePath, BIF_VALIDATE},
        {UseExtendedUI, BIF_NEWDIALOGSTYLE},
    };
    // The switches are independent and their bits add up: ReturnOnlyFSDirs with ShowEditBox sets
    // three flags, as the first brings two.
    uint32_t result = 0;
    for (const auto& f : flags) {
        if (f.on)
            result |= f.flag;
    }
    return result;
}

ItemIdList CBrowseForFolder::BrowseRoot() const {
    // m_rootFolderPath counts only for this one value; otherwise RootFolder itself names the
    // special folder.
    if (RootFolder == shellpath::QUserDefinedPath)
        return shellpath::ShellPidlFromPath(m_rootFolderPath);
    return shellpath::SpecialFolderLocation(shellpath::NormalizeSpecialFolder(RootFolder));
}

BrowseInfo CBrowseForFolder::MakeBrowseInfo() {
    BrowseInfo info;
    info.hwndOwner = hWndOwner;
    info.pidlRoot = BrowseRoot();
    info.lpszTitle = Prompt;
    info.ulFlags = BuildBrowseFlags();
    info.lpfn = [this](FolderBrowseDialog& dialog, int message, const BrowseValue& value) {
        return BrowseCallbackProc(dialog, message, value, this);
    };
    return info;
}

bool CBrowseForFolder::Browse() {
    const BrowseInfo info = MakeBrowseInfo();
    m_current = std::make_shared<ShellItem>();
    const std::optional<ItemIdList> chosen = BrowseForFolder(info);
    // Cleared whether or not a folder was chosen, so that nothing refers to the dialog after the
    // call.
    m_current.reset();
    m_dialog = nullptr;
    m_tree = nullptr;
    // Cancelling, or a choice without an item, leaves the earlier result in m_selected untouched.
    if (!chosen || chosen->isNull())
        return false;
    FillShellItem(*m_selected, *chosen);
    return true;
}

void CBrowseForFolder::BrowseModeless() {
    // One dialog at a time: a second call while it is open does nothing.
    if (m_dialog)
        return;
    BrowseInfo info = MakeBrowseInfo();
    // Modal to nothing: the rest of the program goes on working.
    info.hwndOwner = nullptr;
    m_current = std::make_shared<ShellItem>();
    auto* dialog = new FolderBrowseDialog(info);
    dialog->setModal(false);
    // Connected before initialize, whose handlers may already end the dialog. The comparison keeps
    // a late signal of an old dialog from clearing the fields of a newer one.
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (m_dialog != dialog)
            return;
        m_current.reset();
        m_dialog = nullptr;
        m_tree = nullptr;
    });
    // Leads through the callback to OnDialogInitialized, which sets m_dialog. The tests below rely
    // on that: a different value means the dialog has ended. One that a handler has already shown
    // or placed inside another widget is not shown again.
    dialog->initialize();
    // The dialog may be gone already: a handler of its first events ended it.
    if (m_dialog == dialog && dialog->isHidden() && dialog->isWindow())
        dialog->show();
    if (m_dialog != dialog)
        dialog->deleteLater();
}

void CBrowseForFolder::EndBrowse() {
    FolderBrowseDialog* dialog = m_dialog.data();
    if (!dialog)
        return;
    // For a modeless dialog this emits finished, which clears m_dialog, so the rest works on the
    // local pointer. The fields are cleared here as well, since only BrowseModeless connects that
    // handler.
    dialog->reject();
    m_current.reset();
    m_dialog = nullptr;
    m_tree = nullptr;
    dialog->hide();
    dialog->setParent(nullptr);
    // Later: this may run inside one of the dialog's own signals.
    dialog->deleteLater();
}

QString CBrowseForFolder::GetSpecialFolderPath(int folder) const {
    return shellpath::SpecialFolderPathOf(folder);
}

void CBrowseForFolder::SetCurrentPath(const QString& sPath) {
    if (!m_dialog)
        return;
    m_dialog->SetSelection(shellpath::ShellPidlFromPath(sPath));
    m_dialog->setFocus();
}

void CBrowseForFolder::SetStatusText(const QString& sText) {
    if (m_dialog)
        m_dialog->SetStatusText(sText);
}

void CBrowseForFolder::OnDialogInitialized(FolderBrowseDialog* dialog) {
    // Comes first, because SetCurrentPath and PositionDialog do nothing while m_dialog is null.
    m_dialog = dialog;
    // With the extended interface the tree is looked for inside the name space child, otherwise
    // directly in the dialog. If none is found, the tree settings below are skipped.
    m_tree = shellpath::IsWindows2000Family() && UseExtendedUI
                 ? shellpath::FindTreeViewChild(shellpath::FindNameSpaceChild(dialog))
                 : shellpath::FindTreeViewChild(dialog);
    if (!Caption.isEmpty())
        dialog->setWindowTitle(Caption);
    if (!m_initialFolder.isEmpty())
        SetCurrentPath(m_initialFolder);
    PositionDialog();
    if (QTreeView* tree = m_tree.data()) {
        MComCtl32::SetTreeTextColor(tree, ForeColor);
        MComCtl32::SetTreeFont(tree, Font);
        MComCtl32::SetTreeSingleExpand(tree, SingleSel);
        MComCtl32::SetTreeHotTracking(tree, HotTracking);
        MComCtl32::SetTreeHasButtons(tree, HasButtons);
        MComCtl32::SetTreeHasLines(tree, HasLines);
        MComCtl32::SetTreeLinesAtRoot(tree, LinesAtRoot);
        MComCtl32::SetTreeHideSelection(tree, HideSelection);
        MComCtl32::SetTreeFullRowSelect(tree, FullRowSelect);
        MComCtl32::SetTreeToolTips(tree, ToolTips);
        MComCtl32::SetTreeClientEdge(tree, BorderStyle);
    }
    // Emitted last, so that handlers find the title, position and tree settings in place and can
    // still change them.
    emit Initialized();
}

void CBrowseForFolder::OnSelectionChanged(const ItemIdList& pidl, bool& OKEnabled) {
    // A selection can arrive when no item is held, after EndBrowse for one, and the signal must
    // not carry null.
    if (!m_current)
        m_current = std::make_shared<ShellItem>();
    FillShellItem(*m_current, pidl);
    // Handlers answer through a pointer to a local variable of BrowseCallbackProc. They must be
    // connected directly: a queued one would run after that variable is gone.
    emit SelectionChanged(m_current.get(), &OKEnabled);
}

void CBrowseForFolder::OnValidationFailed(const QString& text, bool& KeepOpen) {
    emit ValidationFailed(text, &KeepOpen);
}

// Centring takes half the difference in size: a dialog of 400 x 300 over an owner at (100, 100) of
// 800 x 600 goes to (300, 250). WindowsDefault leaves the place to the window system.
void CBrowseForFolder::PositionDialog() {
    if (!m_dialog)
        return;
    const QSize size = m_dialog->frameGeometry().size();
    QRect reference; // left, top, right (exclusive), bottom as edges
    switch (StartUpPosition) {
    case WindowsDefault:
        return;
    case Manual:
        m_dialog->move(LeftDialogPos, TopDialogPos);
        return;
    case CenterOwner:
        if (hWndOwner)
            reference = hWndOwner->window()->frameGeometry();
        break;
    case CenterScreen:
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            reference = screen->availableGeometry();
        break;
    default:
        break;
    }
    QPoint topLeft(0, 0);
    // Added in 64 bits, so that a far-off position plus a width cannot overflow an int.
    const qint64 right = qint64(reference.x()) + reference.width();
    const qint64 bottom = qint64(reference.y()) + reference.height();
    // Without an owner or screen the rectangle is null and the dialog goes to (0, 0). So it does
    // when the owner lies wholly left of or above the origin, such as x = -900 with width 800.
    if (!reference.isNull() && right > 0 && bottom > 0)
        topLeft = QPoint(reference.x() + (reference.width() - size.width()) / 2,
                         reference.y() + (reference.height() - size.height()) / 2);
    m_dialog->move(topLeft);
}

int BrowseCallbackProc(FolderBrowseDialog& dialog, int message, const BrowseValue& value,
                       CBrowseForFolder* engineAddress) {
    // A handler may end the engine; what follows its event then stops.
    const QPointer<CBrowseForFolder> engine = shellpath::ObjectFromPointer(engineAddress);
    if (!engine)
        return 0;
    try {
        switch (message) {
        case BFFM_INITIALIZED:
            engine->OnDialogInitialized(&dialog);
            MComCtl32::SetStaticNoWrap(shellpath::FindStatusStatic(&dialog), true);
            return 0;
        case BFFM_SELCHANGED: {
            const ItemIdList* pidl = std::get_if<ItemIdList>(&value);
            // A value of another type is treated as an empty item.
            const ItemIdList item = pidl ? *pidl : ItemIdList();
            // Written before the signal, so that a handler can replace the path with its own
            // SetStatusText.
            dialog.SetStatusText(shellpath::CompactPathToControl(
                shellpath::FindStatusStatic(&dialog), shellpath::ShellPathFromPidl(item)));
            bool okEnabled = true;
            engine->OnSelectionChanged(item, okEnabled);
            if (!engine)
                return 0;
            // The handler's answer about OK counts only when none of these three filters is on.
            // With a filter, the button is left as the dialog has it.
            if (!engine->ReturnOnlyPrinters && !engine->ReturnOnlyFSDirs &&
                !engine->ReturnOnlyComputers)
                dialog.EnableOK(okEnabled);
            return 0;
        }
        case BFFM_VALIDATEFAILED: {
            const QString* text = std::get_if<QString>(&value);
            // True unless a handler says otherwise, so a bad entry keeps the dialog open; 1 tells
            // the dialog to stay.
            bool keepOpen = true;
            engine->OnValidationFailed(text ? *text : QString(), keepOpen);
            return keepOpen ? 1 : 0;
        }
        default:
            return 0;
        }
    } catch (...) {
        // Exceptions from handlers end here with a log entry, because Qt does not support throwing
        // through its event loop.
        qCWarning(lcFolderPicker).noquote()
            << "folder dialog handler failed:" << swallowedErrorText();
    }
    // A failed validation handler keeps the dialog open, so nothing typed is lost.
    return message == BFFM_VALIDATEFAILED ? 1 : 0;
}
