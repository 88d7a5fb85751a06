/*
 * Hosts the folder dialog's tree inside a form widget and keeps the saved properties, the engine
 * and the embedded dialog in step. Loading in run mode creates the engine and wires its signals;
 * Create then copies the properties to it and starts it, and its Initialized signal leads to
 * embed, which takes over the dialog. From then on look puts go straight to the live tree, resizes
 * go through sizeDialog, and a selection change replaces the selected item before it is passed on.
 * Destroy undoes the embedding but keeps the engine, so Create can run again.
 */
#include "QTree.h"

#include "ControlLogo.h"
#include "FolderBrowseDialog.h"
#include "MComCtl32.h"
#include "TreeLookOptions.h"
#include "controls/shellpath/ShellPath.h"
#include "platform/core/AppError.h"
#include "platform/core/PropertyBag.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTreeView>

// The saved properties in their load and save order; loading stores each
// value without its put.
struct QTree::Keys {
    const char* name;
    QVariant (*defaultOf)(const QTree&);
    QVariant (*read)(const QTree&);
    void (*store)(QTree&, const QVariant&);

    static const std::vector<Keys>& table();
};

namespace {

// The name is both the saved key and the getter called to read the value, so renaming a getter
// changes the saved form.
#define QT_BOOL(NAME, FIELD, DEF)                                                                  \
    QTree::Keys {                                                                                  \
#NAME, [](const QTree&) { return QVariant(bool(DEF)); },                                   \
            [](const QTree& t) { return QVariant(t.NAME()); },                                     \
            [](QTree& t, const QVariant& v) { t.FIELD = v.toBool(); }       \
    }
// Values are saved as signed 32 bits and cast back to the field's type. ForeColor 0x80000008 goes
// out as -2147483640, and the cast to uint32_t on loading gives 0x80000008 again.
#define QT_INT(NAME, FIELD, DEF)                                                                   \
    QTree::Keys {                                                                                  \
#NAME, [](const QTree&) { return QVariant(qint32(DEF)); },                                 \
            [](const QTree& t) { return QVariant(qint32(t.NAME())); },                             \
            [](QTree& t, const QVariant& v) { t.FIELD = decltype(t.FIELD)(v.toLongLong()); }       \
    }

} // namespace

// A member of the nested type, so that loading reaches the stored fields.
const std::vector<QTree::Keys>& QTree::Keys::table() {
    // These defaults repeat the member initialisers in the header; change both together, or a
    // control that was only constructed differs from one that went through InitProperties.
    static const std::vector<QTree::Keys> table = {
        QT_BOOL(IncludeFiles, m_includeFiles, false),
        QT_BOOL(DontGoBelowDomain, m_dontGoBelowDomain, false),
        QT_INT(RootFolder, m_rootFolder, shellpath::QDesktop),
        {"RootFolderPath", [](const QTree&) { return QVariant(QString()); },
         [](const QTree& t) { return QVariant(t.RootFolderPath()); },
         [](QTree& t, const QVariant& v) { t.m_rootFolderPath = v.toString(); }},
        QT_INT(ForeColor, m_foreColor, 0x80000008),
        QT_BOOL(SingleSel, m_singleSel, false),
        QT_BOOL(HotTracking, m_hotTracking, false),
        QT_BOOL(HasButtons, m_hasButtons, true),
        QT_BOOL(HasLines, m_hasLines, true),
        QT_BOOL(LinesAtRoot, m_linesAtRoot, true),
        QT_BOOL(HideSelection, m_hideSelection, false),
        QT_BOOL(FullRowSelect, m_fullRowSelect, false),
        QT_BOOL(ToolTips, m_toolTips, true),
        QT_INT(BorderStyle, m_borderStyle, CBrowseForFolder::QFixedSingle),
        QT_BOOL(Enabled, m_enabled, true),
        {"Font", [](const QTree& t) { return QVariant(t.ambientFont()); },
         [](const QTree& t) { return QVariant(t.Font()); },
         [](QTree& t, const QVariant& v) { t.m_font = v.value<QFont>(); }},
    };
    return table;
}

#undef QT_BOOL
#undef QT_INT

QTree::QTree(QWidget* parent) : QWidget(parent), m_picLogo(new QLabel(this)) {
    m_picLogo->setPixmap(FolderControlsLogo());
    m_picLogo->setFixedSize(32, 32);
    m_font = ambientFont();
}

QTree::~QTree() {
    // The engine member still exists here, and EndBrowse detaches the dialog before QWidget's
    // destructor would delete it as a child.
    Destroy();
}

const std::vector<ControlMember>& QTree::Members() {
    static const std::vector<ControlMember> members = {
        {"Font", 0x68030011},
        {"BorderStyle", 0x68030010},
        {"ToolTips", 0x6803000F},
        {"FullRowSelect", 0x6803000E},
        {"HideSelection", 0x6803000D},
        {"LinesAtRoot", 0x6803000C},
        {"HasLines", 0x6803000B},
        {"HasButtons", 0x6803000A},
        {"HotTracking", 0x68030009},
        {"SingleSel", 0x68030008},
        {"ForeColor", 0x68030007},
        {"RootFolder", 0x68030006},
        {"DontGoBelowDomain", 0x68030005},
        {"IncludeFiles", 0x68030004},
        {"RootFolderPath", 0x68030003},
        {"hWnd", 0x68030002},
        {"Enabled", 0x68030001},
        {"SelectedItem", 0x68030000},
        {"About", -552},
        {"GetSpecialFolderPath", 0x60030012},
        {"SetCurrentPath", 0x60030013},
        {"Destroy", 0x60030015},
        {"Create", 0x60030016},
    };
    return members;
}

const std::vector<ControlMember>& QTree::Events() {
    static const std::vector<ControlMember> events = {{"SelectionChanged", 1}, {"Initialized", 2}};
    return events;
}

QFont QTree::ambientFont() const {
    return parentWidget() ? parentWidget()->font() : QApplication::font();
}

CBrowseForFolder& QTree::engine() const {
    // There is no engine in design mode or before loading, so calls that need one end here. The
    // pointer's constness does not extend to the engine, which is why a const method can hand out
    // a reference that allows changes.
    if (!m_browseObj)
        throw AppError(91, QStringLiteral("Object variable or With block variable not set"),
                       QStringLiteral("QTree"));
    return *m_browseObj;
}

void QTree::changed(const char* name) {
    emit PropertyChanged(QString::fromLatin1(name));
}

template <class Apply> void QTree::applyToTree(Apply apply) {
    if (QTreeView* tree = m_tree.data())
        apply(tree);
}

void QTree::SetFont(const QFont& font) {
    m_font = font;
    applyToTree([&](QTreeView* tree) { MComCtl32::SetTreeFont(tree, m_font); });
    changed("Font");
}

// A put of a look property: nothing for the stored value, else store,
// apply to an embedded tree and report.
#define QT_LOOK_PUT(NAME, FIELD, TYPE, SETTER)                                                     \
    void QTree::set##NAME(TYPE value) {                                                            \
        if (FIELD == value)                                                                        \
            return;                                                                                \
        FIELD = value;                                                                             \
        applyToTree([&](QTreeView* tree) { MComCtl32::SETTER(tree, FIELD); });                     \
        changed(#NAME);                                                                            \
    }
#define QT_LATER_PUT(NAME, FIELD, TYPE)                                                            \
    void QTree::set##NAME(TYPE value) {                                                            \
        if (FIELD == value)                                                                        \
            return;                                                                                \
        FIELD = value;                                                                             \
        changed(#NAME);                                                                            \
    }

QT_LOOK_PUT(BorderStyle, m_borderStyle, int, SetTreeClientEdge)
QT_LOOK_PUT(ToolTips, m_toolTips, bool, SetTreeToolTips)
QT_LOOK_PUT(FullRowSelect, m_fullRowSelect, bool, SetTreeFullRowSelect)
QT_LOOK_PUT(HideSelection, m_hideSelection, bool, SetTreeHideSelection)
QT_LOOK_PUT(LinesAtRoot, m_linesAtRoot, bool, SetTreeLinesAtRoot)
QT_LOOK_PUT(HasLines, m_hasLines, bool, SetTreeHasLines)
QT_LOOK_PUT(HasButtons, m_hasButtons, bool, SetTreeHasButtons)
QT_LOOK_PUT(HotTracking, m_hotTracking, bool, SetTreeHotTracking)
QT_LOOK_PUT(SingleSel, m_singleSel, bool, SetTreeSingleExpand)
QT_LOOK_PUT(ForeColor, m_foreColor, uint32_t, SetTreeTextColor)
QT_LATER_PUT(RootFolder, m_rootFolder, int)
QT_LATER_PUT(DontGoBelowDomain, m_dontGoBelowDomain, bool)
QT_LATER_PUT(IncludeFiles, m_includeFiles, bool)

#undef QT_LOOK_PUT
#undef QT_LATER_PUT

void QTree::setRootFolderPath(const QString& path) {
    const QString trimmed = path.trimmed();
    if (m_rootFolderPath == trimmed)
        return;
    m_rootFolderPath = trimmed;
    changed("RootFolderPath");
}

QTreeView* QTree::hWnd() const {
    return m_tree.data();
}

void QTree::SetEnabled(bool enabled) {
    // No test for an equal value: embed passes m_enabled itself to carry a loaded value over to
    // the widgets.
    m_enabled = enabled;
    QWidget::setEnabled(enabled);
    if (m_dialog)
        m_dialog->setEnabled(enabled);
    changed("Enabled");
}

void QTree::About() {
    if (m_browseObj) {
        m_browseObj->About();
        return;
    }
    // Without an engine, as in design mode, a temporary one serves for this call.
    CBrowseForFolder().About();
}

QString QTree::GetSpecialFolderPath(int folder) const {
    return engine().GetSpecialFolderPath(folder);
}

void QTree::SetCurrentPath(const QString& sPath) {
    engine().SetCurrentPath(sPath);
}

void QTree::Create() {
    // An embedded dialog makes a second call do nothing. If the dialog was deleted from elsewhere,
    // m_dialog is null and Create works again.
    if (!m_browseObj || m_dialog)
        return;
    CBrowseForFolder& e = *m_browseObj;
    e.ShowCurrentPath = false;
    e.ShowEditBox = false;
    e.UseExtendedUI = false;
    e.ReturnOnlyFSDirs = false;
    e.ReturnOnlyComputers = false;
    e.ReturnOnlyPrinters = false;
    // Look puts reach only the live tree, not the engine, so the engine must get the current
    // values before each start.
    CopyTreeOptions(*this, e);
    Destroy();
    e.BrowseModeless();
}

void QTree::embed() {
    // A null window or one of another class ends the embedding with m_dialog still null, so the
    // control counts as empty.
    auto* dialog = qobject_cast<FolderBrowseDialog*>(m_browseObj->hWnd());
    if (!dialog)
        return;
    m_dialog = dialog;
    // Kept hidden while parent, limits and layout change, so that no half arranged state shows.
    dialog->hide();
    m_tree = shellpath::FindTreeViewChild(dialog);
    shellpath::HideDialogChildren(dialog, m_tree);
    // A borderless child of this control instead of a window of its own.
    dialog->setParent(this, Qt::Widget);
    // The dialog's own limits would otherwise hold setGeometry back: with a minimum width of 300,
    // a control 200 wide would get a dialog 300 wide and cut it off.
    dialog->setMinimumSize(0, 0);
    dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // An active layout would place the tree again at a resize and undo the geometry sizeDialog
    // sets.
    if (dialog->layout())
        dialog->layout()->setEnabled(false);
    connect(dialog, &FolderBrowseDialog::ErrorShown, this, &QTree::sizeDialog);
    sizeDialog();
    // Keyboard focus given to the control or the dialog reaches the tree.
    if (m_tree) {
        dialog->setFocusProxy(m_tree);
        setFocusProxy(m_tree);
    }
    // A disabled button ignores clicks, so neither button can end the dialog while it is embedded.
    // Destroy must enable them again.
    dialog->okButton()->setEnabled(false);
    dialog->cancelButton()->setEnabled(false);
    // Loading only stored the value; this applies it to the control and its new child.
    SetEnabled(m_enabled);
    // setParent leaves a widget hidden, so it needs an explicit show.
    dialog->show();
    emit Initialized();
}

void QTree::Destroy() {
    FolderBrowseDialog* dialog = m_dialog.data();
    if (!dialog)
        return;
    // EndBrowse works through Cancel, and a click on a disabled button does nothing.
    dialog->okButton()->setEnabled(true);
    dialog->cancelButton()->setEnabled(true);
    setFocusProxy(nullptr);
    // Cleared before EndBrowse, so that a resize or a second Destroy set off by it finds nothing
    // embedded and returns.
    m_dialog = nullptr;
    m_tree = nullptr;
    // Detaches the dialog, presses its Cancel and lets it go.
    m_browseObj->EndBrowse();
    // A new object instead of a cleared one: whoever still holds the last selection keeps its
    // values.
    m_selectedItem = std::make_shared<ShellItem>();
}

void QTree::sizeDialog() {
    FolderBrowseDialog* dialog = m_dialog.data();
    if (!dialog || width() == 0 || height() == 0)
        return;
    dialog->setGeometry(0, 0, width(), height());
    int treeHeight = height();
    // A failed rename or drop says why under the tree.
    if (QLabel* error = dialog->errorLabel(); error && !error->text().isEmpty()) {
        // In a control 200 wide and 300 high, an error 40 high leaves the tree 260 and the label
        // starts at 260. An error 400 high leaves the tree 0 and gives the label all 300.
        const int errorHeight = error->heightForWidth(width());
        const int h = errorHeight > 0 ? errorHeight : error->sizeHint().height();
        treeHeight = qMax(0, height() - h);
        error->setGeometry(0, treeHeight, width(), height() - treeHeight);
    }
    if (m_tree)
        m_tree->setGeometry(0, 0, width(), treeHeight);
}

void QTree::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    sizeDialog();
}

void QTree::InitProperties() {
    for (const Keys& k : Keys::table())
        k.store(*this, k.defaultOf(*this));
}

void QTree::ReadProperties(const PropertyBag& bag, bool userMode) {
    for (const Keys& k : Keys::table())
        k.store(*this, bag.ReadProperty(QString::fromLatin1(k.name), k.defaultOf(*this)));
    // In design mode the engine stays null, so Create does nothing and the logo remains visible.
    if (!userMode)
        return;
    m_browseObj = std::make_unique<CBrowseForFolder>();
    // Connected before a Create can find the engine, since Create relies on this signal to have
    // the dialog embedded.
    connect(m_browseObj.get(), &CBrowseForFolder::Initialized, this, &QTree::embed);
    // okEnabled is answered with false at each change, in keeping with the OK button that embed
    // disables.
    connect(m_browseObj.get(), &CBrowseForFolder::SelectionChanged, this,
            [this](ShellItem*, bool* okEnabled) {
                // Set before the signal goes out, so a listener that asks for SelectedItem gets
                // the new selection.
                m_selectedItem = m_browseObj->CurrentItem();
                *okEnabled = false;
                emit SelectionChanged();
            });
    m_selectedItem = std::make_shared<ShellItem>();
    // Nothing but the embedded tree shows.
    m_picLogo->hide();
}

void QTree::WriteProperties(PropertyBag& bag) const {
    for (const Keys& k : Keys::table())
        bag.WriteProperty(QString::fromLatin1(k.name), k.read(*this), k.defaultOf(*this));
}
