/*
 * Builds the options dialog from the tables of pages and controls, fills it with the stored
 * settings and tracks what the user changes. The constructor makes the controls, fixes the size
 * and then runs Form_Load, which shows the value of each table row while m_loading holds back the
 * marks. After that a change marks its control through the "Tag" property, and OK and Apply hand
 * over to ApplyOptions. Each text direction has one slot for its dialog, and OK, Cancel and the
 * window's close box all end in the same unloading.
 */
#include "F_Options.h"

#include "IOptionsHost.h"
#include "OptionControls.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/DatabaseSettings.h"
#include "app/docmodel/F_Folder.h"
#include "app/docmodel/cFoldTree.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/SessionScope.h"
#include "app/users/UserRights.h"
#include "app/widgets/CheckBoxCtl.h"
#include "app/widgets/ComboCtl.h"
#include "app/widgets/DropDownKeys.h"
#include "app/widgets/TreeCtl.h"
#include "app/widgets/mPrinters.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// One slot for each direction. A QPointer turns null by itself when its dialog is destroyed, so a
// slot never dangles.
QPointer<F_Options> gOptionsE;
QPointer<F_Options> gOptionsH;

// Twips of the dialog's design.
constexpr int kFormWidth = 7800;
// At 96 dpi a pixel is 15 twips, which makes the design 520 by 422 pixels.
constexpr int kFormHeight = 6330;

// The property has two uses: on most controls it holds the change mark, on Lbl_FOLDER_NAME the
// folder's number. Calling Mark on that label would overwrite the number.
const char* const kTag = "Tag";
const QString kChanged = QStringLiteral("changed");
const QColor kOpenBack(255, 255, 255);
const QColor kClosedBack(192, 192, 192);

// Any value but 1 falls to the left-to-right slot, so Load and Loaded turn other directions away
// before they ask.
QPointer<F_Options>& slotOf(uint8_t direction) {
    return direction == 1 ? gOptionsH : gOptionsE;
}

// Where the next control of a page or frame goes.
struct Container {
    QGridLayout* grid = nullptr;
    // The last row in use; -1 while empty, so that the first ++row gives row 0.
    int row = -1;
    // The horizontal box opened by the latest Label; null until there is one.
    QHBoxLayout* boxRow = nullptr;
};

// Puts a made control where its kind goes in its page or frame; a frame
// becomes a container of its own under its name.
void placeControl(const OptionControl& row, QWidget* control, QWidget* parent,
                  const QString& caption, Container& at, QHash<QString, Container>& frames) {
    // The grid has three columns: caption, control and browse button. The order of the table
    // matters, because some kinds open a new row while others join the row that the control before
    // them opened.
    switch (row.kind) {
    case OptionKind::Frame: {
        auto* frame = static_cast<QGroupBox*>(control);
        Container inner;
        inner.grid = new QGridLayout(frame);
        inner.grid->setColumnStretch(1, 1);
        // Tight, so that the longest page fits the designed height.
        inner.grid->setContentsMargins(8, 2, 8, 4);
        inner.grid->setVerticalSpacing(0);
        frames.insert(QString::fromLatin1(row.name), inner);
        at.grid->addWidget(frame, ++at.row, 0, 1, 3);
        break;
    }
    case OptionKind::CheckBox:
    case OptionKind::Explanation:
        at.grid->addWidget(control, ++at.row, 0, 1, 3);
        break;
    // Opens a row and a box across its columns 1 and 2 for the separator boxes. The label must
    // come before them in the table, or boxRow would still be null when they are added.
    case OptionKind::Label:
        at.grid->addWidget(control, ++at.row, 0);
        at.boxRow = new QHBoxLayout;
        at.grid->addLayout(at.boxRow, at.row, 1, 1, 2);
        break;
    case OptionKind::SeparatorBox:
        at.boxRow->addWidget(control);
        if (row.name == QLatin1String("txtSlashSeparator1"))
            at.boxRow->addStretch(1);
        break;
    // Joins the current row without advancing it, so the button has to follow its text box in the
    // table.
    case OptionKind::BrowseButton:
        at.grid->addWidget(control, at.row, 2);
        break;
    default:
        // With a caption, the label goes to column 0 and the control to column 1; without one, the
        // control spans both. Column 2 stays free for a browse button either way.
        ++at.row;
        if (caption.isEmpty()) {
            at.grid->addWidget(control, at.row, 0, 1, 2);
        } else {
            auto* label = new QLabel(caption, parent);
            label->setObjectName(QStringLiteral("lbl_") + QString::fromLatin1(row.name));
            at.grid->addWidget(label, at.row, 0);
            at.grid->addWidget(control, at.row, 1);
        }
        break;
    }
}

// Changes the Base role on a copy of the box's own palette, so its other colours stay as they are.
void setBack(QWidget* box, const QColor& color) {
    QPalette p = box->palette();
    p.setColor(QPalette::Base, color);
    box->setPalette(p);
}

} // namespace

QString F_Options::FormName(uint8_t direction) {
    return direction == 1 ? QStringLiteral("F_Options_H") : QStringLiteral("F_Options_E");
}

F_Options* F_Options::Load(uint8_t direction, IOptionsHost* host) {
    if (direction != 1 && direction != 2)
        return nullptr;
    return LoadForm(slotOf(direction), direction, host);
}

F_Options* F_Options::Loaded(uint8_t direction) {
    if (direction != 1 && direction != 2)
        return nullptr;
    // A slot can still point to a dialog that has been unloaded, so a pointer that is not null is
    // not enough.
    QPointer<F_Options>& slot = slotOf(direction);
    return slot && !IsUnloaded(slot) ? slot.data() : nullptr;
}

// Only the left-to-right twin gets the host's window as its parent; the right-to-left one has none
// even when a host is given.
F_Options::F_Options(uint8_t direction, IOptionsHost* host)
    : QDialog(direction == 1 || !host ? nullptr : host->OwnerWindow(),
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                  Qt::WindowCloseButtonHint),
      m_direction(direction), m_rightToLeft(direction == 1), m_host(host) {
    setObjectName(FormName(direction));
    // The dialog that switches the database stays open across the switch;
    // a folder chosen in its chooser belongs to the database it came from.
    SessionScope::KeepAcrossSessions(this);
    // Suppose the loaded setting is folder 12. If the user chose nothing, the tag is emptied; if
    // they chose folder 40, the tag stays "40" and m_folderOfOldDatabase records that the number
    // belongs to the database being left.
    connect(&SessionScope::instance(), &SessionScope::databaseSwitching, this, [this] {
        m_folderOfOldDatabase = m_folderChosen;
        // The setting as loaded is not written again for another database.
        if (!m_folderChosen)
            SetFolderTag(QString());
        LiftFolderChooser();
    });
    setWindowTitle(QStringLiteral("Options"));
    setModal(false);
    setLayoutDirection(m_rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // The controls must exist before sizeHint can measure the pages and before Form_Load writes
    // into them.
    createControls();
    // The design's size, larger where a page's texts need more in this font.
    setFixedSize(QSize(ui::PixelsFromTwips(kFormWidth), ui::PixelsFromTwips(kFormHeight))
                     .expandedTo(sizeHint()));
    Form_Load();
    // The dialog stays open across a log-off or login.
    connect(&UserRights::instance(), &UserRights::UserChanged, this,
            &F_Options::ApplyPermitRestrictions);
}

// Defined here because the header only declares cFoldTree, and the unique_ptr needs the whole type
// to delete it.
F_Options::~F_Options() = default;

cFoldTree& F_Options::ObjFoldTree() {
    if (!m_foldTree)
        m_foldTree = std::make_unique<cFoldTree>();
    return *m_foldTree;
}

// ---- The controls -------------------------------------------------------------------

void F_Options::createControls() {
    auto* outer = new QVBoxLayout(this);
    tbsOptions = new QTabWidget(this);
    tbsOptions->setObjectName(QStringLiteral("tbsOptions"));
    outer->addWidget(tbsOptions, 1);
    // The order counts: the chooser is a child of page 4, which createPages makes, and
    // bindControls looks up what the earlier steps put into m_controls.
    createPages();
    createFolderChooser();
    outer->addLayout(createCommandButtons());
    bindControls();
}

void F_Options::createPages() {
    std::array<Container, 6> pages;
    for (int i = 0; i < 6; ++i) {
        picOptions[i] = new QWidget;
        picOptions[i]->setObjectName(QStringLiteral("picOptions(%1)").arg(i));
        pages[i].grid = new QGridLayout(picOptions[i]);
        pages[i].grid->setColumnStretch(1, 1);
        pages[i].grid->setContentsMargins(6, 4, 6, 4);
        pages[i].grid->setVerticalSpacing(4);
        const OptionPage& page = OptionPages()[i];
        tbsOptions->addTab(picOptions[i],
                           QString::fromUtf8(m_rightToLeft ? page.hebrew : page.english));
    }

    QHash<QString, Container> frames;
    for (const OptionControl& row : OptionControls()) {
        const bool inFrame = row.frame != nullptr;
        // A frame must stand in the table before the controls inside it. Otherwise operator[]
        // would make an empty Container here, and its null grid would be used on the next line.
        Container& at = inFrame ? frames[QString::fromLatin1(row.frame)] : pages[row.page];
        QWidget* parent = inFrame ? at.grid->parentWidget() : picOptions[row.page];
        QWidget* control = createControl(row, parent);
        m_controls.insert(QString::fromLatin1(row.name), control);
        placeControl(row, control, parent, OptionCaption(row, m_rightToLeft), at, frames);
        connectMarks(row, control);
    }
    // The empty row below the last one takes the spare height and keeps the controls together at
    // the top. A page whose last row is 5 stretches row 6.
    for (Container& page : pages)
        page.grid->setRowStretch(page.row + 1, 1);
}

// The chooser is not a row of the control table, so it is made by hand and entered in m_controls,
// where Control can find it by name.
void F_Options::createFolderChooser() {
    // The chooser drops over the page below its label, outside the layout.
    tvFoldChose = new TreeCtl(picOptions[4]);
    tvFoldChose->setObjectName(QStringLiteral("tvFoldChose"));
    tvFoldChose->hide();
    m_controls.insert(QStringLiteral("tvFoldChose"), tvFoldChose);
    connect(tvFoldChose, &TreeCtl::NodeClick, this,
            [this](NodePtr node) { tvFoldChose_NodeClick(node ? node->Key() : QString()); });
    connect(tvFoldChose, &TreeCtl::DblClick, this, &F_Options::LiftFolderChooser);
    // Setting cancel to 1 refuses editing a node's name in place; the tree serves only for
    // choosing.
    connect(tvFoldChose, &TreeCtl::BeforeLabelEdit, this, [](int* cancel) { *cancel = 1; });
    // Keeps the place of the last press for the tree object, rounded to whole numbers: 10.5
    // becomes 11.
    connect(tvFoldChose, &TreeCtl::MouseDown, this, [this](int, int, double x, double y) {
        ObjFoldTree().MouseDownX = static_cast<int32_t>(std::lround(x));
        ObjFoldTree().MouseDownY = static_cast<int32_t>(std::lround(y));
    });
}

QHBoxLayout* F_Options::createCommandButtons() {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const struct {
        QPushButton* F_Options::*member;
        const char* name;
        const char* text;
        void (F_Options::*click)();
    } commands[] = {
        {&F_Options::cmdOK, "cmdOK", "OK", &F_Options::cmdOK_Click},
        {&F_Options::cmdCancel, "cmdCancel", "Cancel", &F_Options::cmdCancel_Click},
        {&F_Options::cmdApply, "cmdApply", "Apply", &F_Options::cmdApply_Click},
    };
    // Each entry names the member to fill and the handler to connect, so a further command button
    // needs only a line in the table and its two members.
    for (const auto& c : commands) {
        auto* button = new QPushButton(QString::fromLatin1(c.text), this);
        button->setObjectName(QString::fromLatin1(c.name));
        // Buttons in a QDialog are auto-default unless told otherwise, and a focused one would
        // then take Enter from OK.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, c.click);
        buttons->addWidget(button);
        this->*c.member = button;
    }
    cmdOK->setDefault(true);
    return buttons;
}

void F_Options::bindControls() {
    // Takes the wanted class from the member's own type, so a wrong name and a wrong class both
    // give null and trip the assertion. A control renamed in the table has to be renamed here too.
    auto bind = [this](auto*& member, const char* name) {
        member = qobject_cast<std::remove_reference_t<decltype(*member)>*>(
            m_controls.value(QString::fromLatin1(name)));
        Q_ASSERT(member);
    };
    bind(CheckAutoraise, "CheckAutoraise");
    bind(CheckAutoStart, "CheckAutoStart");
    bind(CheckWordToolbar, "CheckWordToolbar");
    bind(CheckOutlookToolbar, "CheckOutlookToolbar");
    bind(CheckContextMenu, "CheckContextMenu");
    bind(CheckIEToolbarHook, "CheckIEToolbarHook");
    bind(CheckBrokenLinks, "CheckBrokenLinks");
    bind(CheckDeleteDocWithLink, "CheckDeleteDocWithLink");
    bind(LANGUAGE_cbo, "LANGUAGE_cbo");
    bind(OutlookStoragePath, "OutlookStoragePath");
    bind(Btn_SetOutlkStoragePath, "Btn_SetOutlkStoragePath");
    bind(cbOleDbProvider, "cbOleDbProvider");
    bind(txtSqlServerName, "txtSqlServerName");
    bind(txtSqlDatabaseName, "txtSqlDatabaseName");
    bind(txtSqlServerUser, "txtSqlServerUser");
    bind(txtSqlServerUserPassword, "txtSqlServerUserPassword");
    bind(txtDatabasePath, "txtDatabasePath");
    bind(BtnSetDatabasePath, "BtnSetDatabasePath");
    bind(txtLogPath, "txtLogPath");
    bind(BtnSetLogPath, "BtnSetLogPath");
    bind(CheckLoginOnStart, "CheckLoginOnStart");
    bind(CheckExplorerRestrict, "CheckExplorerRestrict");
    bind(cbPdfPrinter, "cbPdfPrinter");
    bind(txtSlashSeparator1, "txtSlashSeparator1");
    bind(txtSlashSeparator2, "txtSlashSeparator2");
    bind(txtSlashSeparator3, "txtSlashSeparator3");
    bind(lblSlashOrderExplanation, "lblSlashOrderExplanation");
    bind(Lbl_FOLDER_NAME, "Lbl_FOLDER_NAME");
    bind(cmdShowTree, "cmdShowTree");
    bind(ScanStoragePath, "ScanStoragePath");
    bind(Btn_SetScanStoragePath, "Btn_SetScanStoragePath");
    bind(CheckStopOnEachPage, "CheckStopOnEachPage");

    connect(BtnSetDatabasePath, &QPushButton::clicked, this, &F_Options::BtnSetDatabasePath_Click);
    connect(BtnSetLogPath, &QPushButton::clicked, this, &F_Options::BtnSetLogPath_Click);
    connect(Btn_SetScanStoragePath, &QPushButton::clicked, this,
            &F_Options::Btn_SetScanStoragePath_Click);
    connect(Btn_SetOutlkStoragePath, &QPushButton::clicked, this,
            &F_Options::Btn_SetOutlkStoragePath_Click);
    connect(cmdShowTree, &QPushButton::clicked, this, &F_Options::cmdShowTree_Click);
    // The three actions drop the chooser, take its selected node and lift it. Taking a node runs
    // the same handler as a mouse click, with an empty key when nothing is selected.
    new DropDownKeys(tvFoldChose->view(), {cmdShowTree},
                     {[this] { DropFolderChooser(); },
                      [this] {
                          const NodePtr node = tvFoldChose->SelectedItem();
                          tvFoldChose_NodeClick(node ? node->Key() : QString());
                      },
                      [this] { LiftFolderChooser(); }});
    // This connection does not look at m_loading, unlike the marks: the fields have to match the
    // provider whoever changed it.
    connect(cbOleDbProvider, &ComboCtl::IdChanged, this, &F_Options::cbOleDbProvider_IdChanged);
}

QWidget* F_Options::createControl(const OptionControl& row, QWidget* parent) {
    const QString caption = OptionCaption(row, m_rightToLeft);
    QWidget* control = nullptr;
    switch (row.kind) {
    case OptionKind::Frame:
        control = new QGroupBox(caption, parent);
        break;
    case OptionKind::Label:
        control = new QLabel(caption, parent);
        break;
    case OptionKind::CheckBox:
        control = new CheckBoxCtl(caption, parent);
        break;
    case OptionKind::TextBox:
        control = new QLineEdit(parent);
        break;
    case OptionKind::PasswordBox: {
        // Never shown: one "*" for each character, and nothing to copy.
        auto* box = new QLineEdit(parent);
        box->setEchoMode(QLineEdit::Password);
        box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
        box->setContextMenuPolicy(Qt::NoContextMenu);
        control = box;
        break;
    }
    case OptionKind::EditCombo: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        // Text typed into the box is not added to its list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->installEventFilter(this);
        // In an editable combo the focus can sit in the inner line edit, so both are watched to
        // catch the user leaving the box.
        combo->lineEdit()->installEventFilter(this);
        control = combo;
        break;
    }
    case OptionKind::ListCombo: {
        auto* combo = new ComboCtl(parent);
        combo->setMinimumHeight(ui::PixelsFromTwips(315));
        control = combo;
        break;
    }
    case OptionKind::SeparatorBox: {
        auto* box = new QLineEdit(parent);
        // A separator is a single character; the box takes no more.
        box->setMaxLength(1);
        box->setAlignment(Qt::AlignCenter);
        box->setFixedWidth(ui::PixelsFromTwips(405));
        control = box;
        break;
    }
    case OptionKind::FolderLabel: {
        auto* label = new QLabel(parent);
        label->setFrameShape(QFrame::NoFrame);
        label->setMinimumHeight(ui::PixelsFromTwips(285));
        label->setAutoFillBackground(true);
        control = label;
        break;
    }
    case OptionKind::Explanation: {
        auto* label = new QLabel(parent);
        label->setWordWrap(true);
        control = label;
        break;
    }
    case OptionKind::BrowseButton: {
        auto* button = new QPushButton(caption, parent);
        button->setAutoDefault(false);
        button->setFixedWidth(ui::PixelsFromTwips(405));
        control = button;
        break;
    }
    }
    // The table's name doubles as the object name, and it is also the key under which createPages
    // stores the control.
    control->setObjectName(QString::fromLatin1(row.name));
    return control;
}

void F_Options::connectMarks(const OptionControl& row, QWidget* control) {
    // The flag is tested when the signal arrives, not when it is connected, so one connection made
    // before loading serves for the dialog's whole life.
    const auto markThis = [this, control] {
        if (!m_loading)
            Mark(control);
    };
    switch (row.markOn) {
    case MarkOn::Click:
        // Setting the box from code counts as a click, as the loading flag
        // expects.
        connect(static_cast<QCheckBox*>(control), &QCheckBox::toggled, this, markThis);
        break;
    case MarkOn::TextChange:
        connect(static_cast<QLineEdit*>(control), &QLineEdit::textChanged, this, markThis);
        break;
    case MarkOn::Selection:
        connect(static_cast<ComboCtl*>(control), &ComboCtl::IdChanged, this, markThis);
        break;
    // No signal is connected for these. Leaving the language box, for one, is noticed by
    // eventFilter.
    case MarkOn::Leave:
    case MarkOn::NodeClick:
    case MarkOn::Nothing:
        break;
    }
}

// Gives null for a name that is not in the table.
QWidget* F_Options::Control(const QString& name) const {
    return m_controls.value(name);
}

// ---- Marks ------------------------------------------------------------------------------

bool F_Options::IsMarked(const QObject* control) {
    // A control that was never marked has no such property; that reads as an empty string and
    // counts as unmarked, as does a null control.
    return control && control->property(kTag).toString() == kChanged;
}

void F_Options::Mark(QObject* control) {
    control->setProperty(kTag, kChanged);
}

void F_Options::ClearMark(QObject* control) {
    control->setProperty(kTag, QString());
}

QString F_Options::FolderTag() const {
    return Lbl_FOLDER_NAME->property(kTag).toString();
}

void F_Options::SetFolderTag(const QString& tag) {
    Lbl_FOLDER_NAME->setProperty(kTag, tag);
}

// ---- Loading ----------------------------------------------------------------------------

void F_Options::Form_Load() {
    m_loading = true;
    CenterOnScreen(this);
    LoadProvidersCombo();
    LoadLanguagesCombo();
    // The provider and language lists are filled before this loop, because a stored value can be
    // selected only in a list that already holds it.
    for (const OptionControl* row : OptionControlsInLoadOrder())
        showSetting(*row);
    m_loading = false;

    ApplyPermitRestrictions();
    tbsOptions->setCurrentIndex(0);
    // Called after the loop, when the provider shown decides which fields are open.
    EnableConnectionFields();
    LoadPdfPrintersCombo();
    // The database and log buttons follow the restriction in
    // EnableConnectionFields.
    if (gRestrictExplorer)
        for (QPushButton* button : {Btn_SetScanStoragePath, Btn_SetOutlkStoragePath})
            button->setEnabled(false);

    tvFoldChose_DefineTree();
    tvFoldChose_LoadTree();
    ObjFoldTree().tvFolders = tvFoldChose;
    // The chooser lies over the page's other controls, so it has to be the topmost of its
    // siblings.
    tvFoldChose->QWidget::raise();

    const int32_t folder = DatabaseSettings::Folder(DatabaseSettings::kQuickScanFolder);
    // The stored folder 12 becomes the tag "12". Both flags are cleared with it, since this number
    // is the setting of the current database and not a choice of the user.
    SetFolderTag(QString::number(folder));
    m_folderChosen = false;
    m_folderOfOldDatabase = false;
    Lbl_FOLDER_NAME->setText(ObjFoldTree().getFolderPath(folder));

    lblSlashOrderExplanation->setText(SlashOrderExplanation());
}

void F_Options::showSetting(const OptionControl& row) {
    QWidget* control = Control(QString::fromLatin1(row.name));
    const Variant value = row.read();
    switch (row.shownAs) {
    case ShownAs::Checked:
        static_cast<QCheckBox*>(control)->setChecked(value.toBool());
        break;
    case ShownAs::CheckedActive:
        // The comparison is exact: "ACTIVE" checks the box, while "active" or an empty value
        // leaves it clear.
        static_cast<QCheckBox*>(control)->setChecked(value.toString() == QLatin1String("ACTIVE"));
        break;
    case ShownAs::Text:
        // Several classes of control can show plain text, each with its own setter; the cast that
        // succeeds picks the right one.
        if (auto* box = qobject_cast<QLineEdit*>(control))
            box->setText(value.toString());
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            combo->setEditText(value.toString());
        else if (auto* list = qobject_cast<ComboCtl*>(control))
            list->setText(value.toString());
        break;
    case ShownAs::ListItem: {
        // A stored name that is not in the list leaves nothing selected.
        auto* list = static_cast<ComboCtl*>(control);
        list->setListValue(Variant());
        list->setListValue(value);
        break;
    }
    // Nothing is written here for a folder path; Form_Load sets the folder label itself once the
    // tree is loaded.
    case ShownAs::FolderPath:
    case ShownAs::Nothing:
        break;
    }
}

void F_Options::LoadProvidersCombo() {
    // An error is shown and goes no further, so the dialog still opens, with whatever the list
    // holds by then.
    try {
        cbOleDbProvider->Clear();
        FillProviderList();
        // Entry 0 is skipped and the first empty name ends the list. With names at 1 and 2 and a
        // gap at 3, the combo gets the ids "1" and "2", and a name at 4 is left out.
        for (int i = 1; i < gProviderNames.size() && !gProviderNames[i].isEmpty(); ++i)
            cbOleDbProvider->AddItem(Variant(QString::number(i)), gProviderNames[i]);
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}

void F_Options::LoadLanguagesCombo() {
    try {
        LANGUAGE_cbo->clear();
        // Language numbers start at 1 and list positions at 0, so language 3 stands at position 2.
        for (int language = 1; language <= 3; ++language)
            LANGUAGE_cbo->insertItem(language - 1, LanguageCodeName(language));
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}

void F_Options::LoadPdfPrintersCombo() {
    // The printers are listed first and the stored name is put in the box after that, so filling
    // the list cannot replace it.
    FillPrintersCombo(*cbPdfPrinter);
    cbPdfPrinter->setText(RegGetPdfPrinter());
}

// Runs at loading and again on each UserChanged, asking for the right anew each time, so the two
// boxes follow whoever is logged in while the dialog stays open.
void F_Options::ApplyPermitRestrictions() {
    const bool may = UserRights::May(RightsCommand::SaveSecurityOptions);
    CheckLoginOnStart->setEnabled(may);
    CheckExplorerRestrict->setEnabled(may);
}

// The server fields and the file fields exclude each other. An SQL provider opens the four server
// boxes and greys the two paths; any other does the reverse. Closed boxes keep their text, so
// switching the provider back brings it into use again.
void F_Options::EnableConnectionFields() {
    const bool server = IsSqlProvider(cbOleDbProvider->Text());
    for (QLineEdit* box :
         {txtSqlServerName, txtSqlDatabaseName, txtSqlServerUser, txtSqlServerUserPassword}) {
        box->setEnabled(server);
        setBack(box, server ? kOpenBack : kClosedBack);
    }
    for (QLineEdit* box : {txtDatabasePath, txtLogPath}) {
        box->setEnabled(!server);
        setBack(box, server ? kClosedBack : kOpenBack);
    }
    // Under the Explorer restriction the file buttons stay closed whatever
    // the provider.
    const bool browse = !server && !gRestrictExplorer;
    BtnSetDatabasePath->setEnabled(browse);
    BtnSetLogPath->setEnabled(browse);
}

// ---- Events -----------------------------------------------------------------------------

void F_Options::cbOleDbProvider_IdChanged() {
    EnableConnectionFields();
}

// The text is not compared with the stored language: leaving the box is enough to mark it.
void F_Options::LANGUAGE_cbo_Validate() {
    if (!m_loading)
        Mark(LANGUAGE_cbo);
}

bool F_Options::eventFilter(QObject* watched, QEvent* event) {
    // The filter is installed while the controls are being made, before bindControls sets
    // LANGUAGE_cbo, hence the test for null. The event is only observed and always goes on to
    // QDialog.
    if (event->type() == QEvent::FocusOut &&
        (watched == LANGUAGE_cbo || (LANGUAGE_cbo && watched == LANGUAGE_cbo->lineEdit()))) {
        // The box's own list taking the focus is no leaving.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            LANGUAGE_cbo_Validate();
    }
    return QDialog::eventFilter(watched, event);
}

void F_Options::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // This event comes both when the window gains activation and when it loses it; isActiveWindow
    // keeps only the first case.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        SetWindowTopmost(this, true);
}

void F_Options::cmdOK_Click() {
    // When ApplyOptions returns false, the dialog stays open with the user's entries still in it.
    if (ApplyOptions())
        closeDialog();
}

void F_Options::cmdApply_Click() {
    ApplyOptions();
}

void F_Options::cmdCancel_Click() {
    closeDialog();
}

// QDialog calls this for the Esc key and by itself would only hide the window; here it is unloaded
// as with Cancel.
void F_Options::reject() {
    closeDialog();
}

void F_Options::closeEvent(QCloseEvent* event) {
    // Accepts the event itself instead of calling QDialog's handler, which would come back through
    // reject.
    event->accept();
    closeDialog();
}

// Every caller makes this its last step, so that none of them touches the form after UnloadForm.
void F_Options::closeDialog() {
    // The next opening loads everything afresh.
    UnloadForm(this);
}
