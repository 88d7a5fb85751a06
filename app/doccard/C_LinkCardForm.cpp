#include "C_LinkCardForm.h"

#include "app/docmodel/ItemNames.h"

#include "F_LinkCard.h"
#include "LinkCardHost.h"
#include "LinkCardStore.h"

#include "app/cards/CtlFieldPanel.h"
#include "app/cards/FieldDefs.h"
#include "app/docmodel/DocCardForms.h"
#include "app/docmodel/LinkListStore.h"
#include "app/docmodel/cFoldTree.h"
#include "app/docmodel/cLinkList.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/ValueConversions.h"
#include "app/users/CurrentUser.h"
#include "app/users/UserRights.h"
#include "app/widgets/ComboCtl.h"
#include "platform/core/AppError.h"
#include "platform/core/FileNames.h"
#include "platform/ui/MsgBox.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScopeGuard>

#include <algorithm>
#include <functional>
#include <set>

namespace {

constexpr uint32_t kPanelColour = 12640511; // &HC0E0FF

// The custom-field panel's geometry on each twin (twips).
struct PanelGeometry {
    int32_t inputFieldsLeft;
    int32_t inputFieldsWidth;
    int32_t labelsLeft;
    int32_t labelsWidth;
    int32_t labelsTextAlign;
};
constexpr PanelGeometry kPanelLeft{2500, 2500, 150, 1200, FieldPanelBase::alignLeft};
constexpr PanelGeometry kPanelRight{2200, 2500, 5500, 1200, FieldPanelBase::alignRight};

// The record's custom fields are the card's own while a store runs, and
// copies of them again afterwards.
class CardFieldsInRecord {
public:
    CardFieldsInRecord(cLinkList& list, std::shared_ptr<FieldCollection> cardFields,
                       std::function<std::shared_ptr<FieldCollection>()> copy)
        : m_list(list), m_copy(std::move(copy)) {
        m_list.CustomFields = std::move(cardFields);
    }
    ~CardFieldsInRecord() { m_list.CustomFields = m_copy(); }
    CardFieldsInRecord(const CardFieldsInRecord&) = delete;
    CardFieldsInRecord& operator=(const CardFieldsInRecord&) = delete;

private:
    cLinkList& m_list;
    std::function<std::shared_ptr<FieldCollection>()> m_copy;
};

Variant textValue(const QString& text) {
    return ToDbValue(Variant(text), true);
}

void addTopic(QListWidget& list, const TopicRow& topic) {
    auto* item = new QListWidgetItem(topic.name);
    item->setData(Qt::UserRole, topic.id);
    list.addItem(item);
}

} // namespace

C_LinkCardForm::C_LinkCardForm() = default;
C_LinkCardForm::~C_LinkCardForm() = default;

void C_LinkCardForm::setListBuffer(std::shared_ptr<ListBufferCollection> buffer) {
    m_listBuffer = std::move(buffer);
}

void C_LinkCardForm::setCustomFields(std::shared_ptr<FieldCollection> fields) {
    m_customFields = std::move(fields);
}

std::shared_ptr<FieldCollection> C_LinkCardForm::copyOfFields() const {
    auto copy = std::make_shared<FieldCollection>();
    if (!m_customFields)
        return copy;
    for (const auto& field : *m_customFields) {
        auto own = std::make_shared<clsField>(*field);
        own->Ctl.clear();
        copy->Add(own, own->DataField);
    }
    return copy;
}

void C_LinkCardForm::showError(const QString& text, bool dropTopmost) {
    if (dropTopmost && FormLinkCard)
        SetWindowTopmost(FormLinkCard, false);
    MsgBox(text);
}

void C_LinkCardForm::InitiateForm() {
    F_LinkCard& f = *FormLinkCard;
    setListBuffer(gListBuffer().colGrandList());
    m_ini.IniFile(DefaultIniPath());
    f.SetActiveTab(NzDouble(Variant(m_ini.GetIniString(
        QString::fromLatin1(kIniFirstTab.section), QString::fromLatin1(kIniFirstTab.key),
        QString::fromLatin1(kIniFirstTab.defaultValue)))));

    f.setWindowTitle(LangText(68));
    const std::pair<QWidget*, int> captions[] = {
        {f.LINK_NAME_Lbl, 69}, {f.LINK_PATH_Lbl, 70},  {f.LINK_DATE_Lbl, 71},
        {f.LINK_NOTE_lbl, 72}, {f.LINK_USER_lbl, 128}, {f.COMPUTER_Lbl, 153},
        {f.Lbl_AllKeys, 83},   {f.Lbl_AddKeys, 84},    {f.CardAutoraise_chk, 141},
    };
    for (const auto& [control, entry] : captions) {
        if (auto* label = qobject_cast<QLabel*>(control))
            label->setText(LangText(entry));
        else if (auto* box = qobject_cast<QCheckBox*>(control))
            box->setText(LangText(entry));
    }
    ILinkCardHost* host = LinkCardHost();
    f.CardAutoraise_chk->setChecked(!(host && host->IsAutoRiseLinkCard()));

    switch (gLanguage) {
    case 1:
        FontCharset = 1;
        break;
    case 2:
        FontCharset = 177;
        break;
    case 3:
        FontCharset = 204;
        break;
    default:
        break;
    }

    OLinkList = gCardLinkList ? gCardLinkList->weak_from_this().lock() : nullptr;
    CallForm = gCardCallForm;
    m_pending = gActObject;
    m_pendingSource = gActSource;
    if (!OLinkList)
        throw AppError(91, QStringLiteral("Object variable or With block variable not set"),
                       QStringLiteral("C_LinkCardForm.InitiateForm"));
    LoadAuthorsToComboCtl(*f.cbcAuthors);
    LoadLinkData();
    // The card shows the path its OK writes: a name already taken (an
    // earlier mail's attachment of the same name) is numbered now.
    if (OLinkList->ForceLinkSave && m_pendingSource == kActSourceAttachment)
        ChooseAttachmentPath();
    LoadCustomFields();
    // Filling raised the change events; only the user's own edits count.
    IS_CHANGED = false;
    IsSortKeyLoaded = false;
    IsHistoryLoaded = false;
    SortKeysChanged = false;
    noteShown();
    f.LINK_NO->setEnabled(false);
    // The box shows the link's id, so the label says so in every language;
    // with none chosen yet, in the card's own.
    const bool hebrew = gLanguage == 2 || (gLanguage == 0 && f.isRightToLeft());
    f.LINK_NO_lbl->setText(hebrew ? QStringLiteral("מס.מסמך") : QStringLiteral("Doc.ID"));
}

bool C_LinkCardForm::LoadLinkData() {
    F_LinkCard& f = *FormLinkCard;
    cLinkList& rec = *OLinkList;
    LinkID = rec.LINK_ID;
    f.Lbl_FOLDER_NAME_Tag = NzString(rec.FOLDER_ID);
    f.LINK_NAME->setText(NzString(rec.Name));
    f.LINK_PATH->setText(NzString(rec.path));
    f.LINK_DATE->setText(NzString(rec.DATE_OPEN));
    f.LINK_NOTE->setPlainText(NzString(rec.NOTE));
    f.LINK_USER->setText(NzString(rec.User));
    f.COMPUTER->setText(NzString(rec.MACHINE));
    f.LINK_NO->setText(NzNumber(rec.LINK_ID).toString());
    if (!HasValue(rec.LINK_ID))
        f.LINK_NO->setText(QStringLiteral("0"));
    // A text longer than its box shows its start: a date or path aligned to
    // the right of a right-to-left card lost its beginning.
    for (QLineEdit* box : {f.LINK_NAME, f.LINK_PATH, f.LINK_DATE, f.LINK_USER, f.COMPUTER})
        box->setCursorPosition(0);

    precbcAuthorsId = rec.AuthorId;
    f.cbcAuthors->setId(rec.AuthorId);
    f.cbcAuthors->setText(NzString(rec.AuthorName));

    // A row older than the sharing column shows unshared.
    f.IsShared->setChecked(HasValue(rec.IsShared) && NzDouble(rec.IsShared) != 0);
    UpdateSharingBox();

    const Variant folder = NzNumber(rec.FOLDER_ID);
    f.Lbl_FOLDER_NAME->setText(HasValue(rec.FOLDER_ID) ? f.FolderPath(folder.toInt()) : QString());
    return true;
}

void C_LinkCardForm::LoadCustomFields() {
    F_LinkCard& f = *FormLinkCard;
    CtlFieldPanel& panel = *f.CtlCustomFields;
    try {
        panel.ClearInputFieldCollection();
        for (const auto& field : ReadFieldDefs(QStringLiteral("T_LINKS"), f.isRightToLeft())) {
            field->Enabled = -1;
            field->Locked = 0;
            field->AllowUpdates = -1;
            field->Visible = -1;
            panel.AddInputField(field);
        }
        m_customFields = panel.InputFieldsCollection();
        // The stored values go into the card's own fields; the record keeps
        // copies, which a later hand-over may clear or refill.
        OLinkList->CustomFields = m_customFields;
        OLinkList->LoadLink(OLinkList->LINK_ID);
        OLinkList->CustomFields = copyOfFields();
        // What a save checks the row against: none for a new document, or
        // for a link gone before the card opened.
        m_loaded = HasValue(LinkID) ? OLinkList->LoadedRow : nullptr;

        const PanelGeometry& g = f.isRightToLeft() ? kPanelRight : kPanelLeft;
        panel.setBkgColor(kPanelColour);
        panel.setInputFieldsLeft(g.inputFieldsLeft);
        panel.setInputFieldsWidth(g.inputFieldsWidth);
        panel.setLabelsLeft(g.labelsLeft);
        panel.setLabelsWidth(g.labelsWidth);
        panel.setLabelsTextAlign(g.labelsTextAlign);
        panel.PanelMode = 1;
        panel.setListBuffer(m_listBuffer ? m_listBuffer : std::make_shared<ListBufferCollection>());
        panel.LoadFieldPanel();
    } catch (const AppError& e) {
        showError(e.Description(), false);
    }
}

void C_LinkCardForm::LoadAuthorsToComboCtl(ComboCtl& combo) {
    Variant id = combo.Id();
    if (id.isNull())
        id = precbcAuthorsId;
    combo.Clear();
    for (const AuthorRow& author : LinkCardStore::Authors())
        combo.AddItem(author.id, author.name);
    combo.setId(id);
}

void C_LinkCardForm::CardAutoraise_chk_Validate() {
    const Qt::CheckState state = FormLinkCard->CardAutoraise_chk->checkState();
    if (state == Qt::PartiallyChecked)
        return;
    const bool raise = state == Qt::Unchecked;
    if (ILinkCardHost* host = LinkCardHost())
        host->SetAutoRiseLinkCard(raise);
    RegSetAutoShowLinkCard(raise ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE"));
}

void C_LinkCardForm::SetPath() {
    try {
        const Variant chosen = ShowOpenFileDialog(QString());
        if (HasValue(chosen) && !NzString(chosen).isEmpty())
            FormLinkCard->LINK_PATH->setText(NzString(chosen));
    } catch (const AppError& e) {
        showError(e.Description(), false);
    }
}

void C_LinkCardForm::FillGivenKeyList(QListWidget& list) {
    if (!HasValue(LinkID))
        return;
    try {
        list.clear();
        m_topicsLoaded.clear();
        for (const TopicRow& topic : LinkCardStore::TopicsOfLink(LinkID)) {
            addTopic(list, topic);
            m_topicsLoaded.insert(topic.id);
        }
    } catch (const AppError& e) {
        showError(e.Description(), true);
    }
}

void C_LinkCardForm::FillExistingKeyList(QListWidget& list) {
    try {
        list.clear();
        for (const TopicRow& topic : LinkCardStore::AllTopics())
            if (!FormLinkCard->ExistInGivenKeys(topic.id))
                addTopic(list, topic);
    } catch (const AppError& e) {
        showError(e.Description(), false);
    }
}

bool C_LinkCardForm::OkClick() {
    F_LinkCard& f = *FormLinkCard;
    // Taken since the card opened (another card's OK): numbered again.
    if (OLinkList->ForceLinkSave && m_pendingSource == kActSourceAttachment)
        ChooseAttachmentPath();
    // A mail or attachment is written before its link is stored: a link never
    // names a file that was not written. A file that cannot be written keeps
    // the card open with everything typed.
    QString created;
    if (OLinkList->ForceLinkSave && !WritePendingOutlookFile(created))
        return false;
    // A stored link's topics are written with its columns, in one go.
    const bool newLink = !HasValue(LinkID);
    if (newLink || IS_CHANGED || SortKeysChanged) {
        // What the user typed stays on the card until it is stored.
        if (!SaveLinkData()) {
            // No link names it: the file this OK made goes again.
            if (!created.isEmpty())
                QFile::remove(created);
            return false;
        }
    }
    if (OLinkList->ForceLinkSave)
        SavePendingOutlookItem();
    if (newLink && SortKeysChanged && !SaveLinkKeys(*f.List_ADDED_KEYS))
        return false;
    UnloadForm(&f);
    return true;
}

void C_LinkCardForm::OnCardClose() {
    dropPendingItem();
}

void C_LinkCardForm::dropPendingItem() {
    if (gActObject == m_pending) {
        gActObject.reset();
        gActSource = 0;
    }
    m_pending.reset();
    m_pendingSource = 0;
}

bool C_LinkCardForm::SaveLinkData() {
    F_LinkCard& f = *FormLinkCard;
    cLinkList& rec = *OLinkList;
    // The boxes of the save are not to hide behind the card.
    SetWindowTopmost(&f, false);
    try {
        CardFieldsInRecord fields(rec, m_customFields, [this] { return copyOfFields(); });
        if (!rec.Validate()) {
            MsgBox(rec.lastValidationErrorMessage, vbOKOnly);
            return false;
        }
        const QString dateText = f.LINK_DATE->text().trimmed();
        const Variant date = DateOrNull(Variant(dateText));
        if (!dateText.isEmpty() && !HasValue(date)) {
            MsgBox(QStringLiteral("\"%1\" is not a date.").arg(dateText), vbExclamation);
            return false;
        }
        // A typed name may hide characters that turn how it reads: they go,
        // and the user hears of it once, as the box then shows the name
        // without them. Blanks alone or a control character are refused.
        const QString typedName = f.LINK_NAME->text();
        if (const QString why = InvalidLinkNameReason(typedName); !why.isEmpty()) {
            MsgBox(why, vbExclamation);
            return false;
        }
        const QString name = filenames::DropFormatCharacters(typedName);
        if (name != typedName) {
            MsgBox(QStringLiteral("The name held an unseen character (%1) that can change how it "
                                  "reads; it is stored without it.")
                       .arg(filenames::CodePointName(filenames::FirstFormatCharacter(typedName))),
                   vbInformation);
            f.LINK_NAME->setText(name);
        }
        // Closed while a box was up: the session it was opened for is over.
        if (f.IsCloseAsked())
            return false;
        if (HasValue(LinkID))
            return SaveStoredLink(textValue(name), date);
        const StoredLink row = cardRow(textValue(name), date);
        rec.LINK_ID = LinkID;
        rec.FOLDER_ID = row.folderId;
        rec.path = row.path;
        rec.Name = row.name;
        rec.NOTE = row.note;
        rec.DATE_OPEN = date;
        // The owner is the user logged in, never what a box says; the
        // computer is the one the intake named.
        rec.User = textValue(gUserName);
        // The link keeps the number the list shows; the id stays in LINK_ID.
        rec.IsShared = row.isShared;
        rec.AuthorId = row.authorId;
        rec.AuthorName = row.authorName;
        if (IsMissingValue(rec.No) && rec.lvLinks)
            rec.No = Variant(rec.MaxNO() + 1);
        if (!rec.Add(rec.RefreshOnNewLink))
            return false;
        LinkID = rec.LINK_ID;
        return true;
    } catch (const AppError& e) {
        showError(e.Description(), true);
        return false;
    }
}

StoredLink C_LinkCardForm::cardRow(const Variant& name, const Variant& date) const {
    const F_LinkCard& f = *FormLinkCard;
    StoredLink row;
    row.linkId = LinkID;
    row.folderId = f.Lbl_FOLDER_NAME_Tag.isEmpty()
                       ? Variant::null()
                       : Variant(NzDouble(Variant(f.Lbl_FOLDER_NAME_Tag)));
    row.path = textValue(f.LINK_PATH->text());
    row.name = name;
    row.note = textValue(f.LINK_NOTE->toPlainText());
    row.dateOpen = date;
    row.isShared = Variant(int16_t(f.IsShared->isChecked() ? -1 : 0));
    row.authorId = f.cbcAuthors->Id();
    row.authorName = f.cbcAuthors->ListValue();
    if (m_customFields)
        for (const auto& field : *m_customFields)
            row.custom.push_back({field->DataField, field->Name, field->Value});
    return row;
}

void C_LinkCardForm::noteShown() {
    const F_LinkCard& f = *FormLinkCard;
    m_shown = std::make_unique<StoredLink>(cardRow(
        textValue(f.LINK_NAME->text()), DateOrNull(Variant(f.LINK_DATE->text().trimmed()))));
}

void C_LinkCardForm::UpdateSharingBox() {
    // An administrator may share any link, others those stored from this computer.
    F_LinkCard& f = *FormLinkCard;
    f.IsShared->setEnabled(UserRights::May(RightsCommand::ShareOtherComputersLink) ||
                           f.COMPUTER->text() == NzString(gComputerName));
}

bool C_LinkCardForm::SaveStoredLink(const Variant& name, const Variant& date) {
    F_LinkCard& f = *FormLinkCard;
    const StoredLink now = cardRow(name, date);
    struct Needed {
        const Variant* value;
        int text;
        int icon;
    };
    for (const Needed& n :
         {Needed{&now.path, 113, vbExclamation}, Needed{&now.name, 114, vbExclamation},
          Needed{&now.folderId, 115, vbCritical}})
        if (IsMissingValue(*n.value)) {
            MsgBox(LangText(n.text), n.icon);
            return false;
        }
    LinkEdit edit;
    edit.wanted = now;
    if (m_loaded)
        edit.loaded = *m_loaded;
    edit.loaded.linkId = LinkID;
    edit.columns = m_shown ? LinkListStore::ChangedColumns(*m_shown, now) : QStringList();
    if (SortKeysChanged) {
        for (int i = 0; i < f.List_ADDED_KEYS->count(); ++i)
            edit.topicsWanted.insert(f.List_ADDED_KEYS->item(i)->data(Qt::UserRole).toInt());
        edit.topicsLoaded = m_topicsLoaded;
        edit.topicsChanged = edit.topicsWanted != edit.topicsLoaded;
    }
    if (edit.columns.isEmpty() && !edit.topicsChanged)
        return true;
    EditResult result = EditResult::Gone;
    if (m_loaded) {
        // Sharing a link of another computer is the administrator's.
        if (edit.columns.contains(QStringLiteral("SHARED")) &&
            NzString(m_loaded->machine) != NzString(gComputerName) &&
            !UserRights::Ask(RightsCommand::ShareOtherComputersLink))
            return false;
        result = OLinkList->SaveEdit(edit);
    }
    switch (result) {
    case EditResult::Saved:
        return true;
    case EditResult::Refused:
        return false;
    case EditResult::NoFolder:
        MsgBox(cLinkList::FolderGoneText(), vbExclamation);
        return false;
    case EditResult::Gone:
        MsgBox(QStringLiteral("This link was changed or deleted since the card opened: it is no "
                              "longer in the database. Nothing was stored."),
               vbExclamation);
        return false;
    case EditResult::Changed:
        if (MsgBox(QStringLiteral("This link was changed or deleted since the card opened: "
                                  "another user or window changed what you changed here. Nothing "
                                  "was stored.\n\nReload the card to see the link as it is now? "
                                  "Your changes on the card are then lost."),
                   vbYesNo | vbExclamation) == vbYes)
            Reload();
        return false;
    }
    return false;
}

void C_LinkCardForm::Reload() {
    F_LinkCard& f = *FormLinkCard;
    OLinkList->LINK_ID = LinkID;
    LoadCustomFields();
    if (!m_loaded) {
        MsgBox(cLinkList::LinkGoneText(), vbExclamation);
        return;
    }
    LoadLinkData();
    f.LoadTopicLists();
    IS_CHANGED = false;
    SortKeysChanged = false;
    noteShown();
}

bool C_LinkCardForm::SaveLinkKeys(QListWidget& list) {
    if (!HasValue(LinkID) || !LinkID.isNumeric())
        return true;
    std::set<int32_t> wanted;
    for (int i = 0; i < list.count(); ++i)
        wanted.insert(list.item(i)->data(Qt::UserRole).toInt());
    try {
        LinkCardStore::SetTopics(LinkID, wanted);
        return true;
    } catch (const AppError& e) {
        showError(e.Description(), true);
        return false;
    }
}

void C_LinkCardForm::ChooseAttachmentPath() {
    try {
        if (!m_pending || m_pending->AttachmentCount() < 1)
            return;
        const QString target =
            AttachmentTargetPath(FormLinkCard->LINK_PATH->text(), m_pending->AttachmentFileName(1));
        FormLinkCard->LINK_PATH->setText(target);
    } catch (const AppError& e) {
        showError(e.Description(), false);
    }
}

bool C_LinkCardForm::WritePendingOutlookFile(QString& created) {
    const bool mail = m_pendingSource == kActSourceMail;
    if (!m_pending || (!mail && m_pendingSource != kActSourceAttachment))
        return true;
    const QString target = FormLinkCard->LINK_PATH->text();
    // A mail stored before keeps its file.
    if (mail && FileExists(target))
        return true;
    // The write's own boxes are not to hide behind the card, which stays on
    // top afterwards, written or not.
    SetWindowTopmost(FormLinkCard, false);
    const auto onTop = qScopeGuard([this] { SetWindowTopmost(FormLinkCard, true); });
    try {
        if (mail)
            m_pending->SaveAs(target, 3);
        else
            m_pending->AttachmentSaveAsFile(1, target);
        created = target;
        return true;
    } catch (const AppError& e) {
        showError(e.Description(), false);
        return false;
    }
}

void C_LinkCardForm::SavePendingOutlookItem() {
    const QString target = NzString(OLinkList->path);
    try {
        if (m_pendingSource == kActSourceMail) {
            if (!m_pending)
                throw AppError(91, QStringLiteral("Object variable or With block variable not set"),
                               QStringLiteral("C_LinkCardForm.SavePendingOutlookItem"));
            m_pending->SetUserProperty(QStringLiteral("path"), target);
            m_pending->Save();
        }
    } catch (const AppError& e) {
        showError(e.Description(), false);
    }
    dropPendingItem();
}
