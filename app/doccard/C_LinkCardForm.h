#pragma once

#include "PendingOutlookItem.h"

#include "app/cards/FieldCollection.h"
#include "app/cards/clsListBuffer.h"
#include "app/foundation/clsIniFile.h"
#include "platform/core/Variant.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <set>

class ComboCtl;
class F_LinkCard;
class QListWidget;
class cLinkList;
struct StoredLink;

// The work of the document card: fills the card from the current record of
// its link list, and on OK stores the link, its topics and a pending mail or
// attachment. It keeps its own custom-field objects, so a second card, or a
// hand-over that refills the record while the card is open, leaves its
// values alone; and a save that fails leaves the card open with the input.
class C_LinkCardForm {
public:
    C_LinkCardForm();
    ~C_LinkCardForm();
    C_LinkCardForm(const C_LinkCardForm&) = delete;
    C_LinkCardForm& operator=(const C_LinkCardForm&) = delete;

    F_LinkCard* FormLinkCard = nullptr;
    // Kept as the hand-over gave it; nothing further is done with it.
    QPointer<QWidget> CallForm;
    // Held while the card is open: the window that asked may close first.
    std::shared_ptr<cLinkList> OLinkList;
    int16_t FontCharset = 0;
    // The link shown: null for a new document until it is added.
    Variant LinkID;
    bool IS_CHANGED = false;
    bool IsSortKeyLoaded = false;
    bool SortKeysChanged = false;
    bool IsHistoryLoaded = false;
    Variant precbcAuthorsId;

    void setListBuffer(std::shared_ptr<ListBufferCollection> buffer);
    std::shared_ptr<FieldCollection> CustomFields() const { return m_customFields; }
    void setCustomFields(std::shared_ptr<FieldCollection> fields);

    // Fills the card from the hand-over; once per load.
    void InitiateForm();
    void LoadCustomFields();
    bool LoadLinkData();
    void CardAutoraise_chk_Validate();
    void SetPath();
    // Stores the card and unloads it; a store that fails says why and keeps
    // the card open with everything typed. True when the card was unloaded.
    bool OkClick();
    // Gives up the pending mail item.
    void OnCardClose();
    void FillGivenKeyList(QListWidget& list);
    // Reads the link again and shows it as stored now; the card's edits go.
    void Reload();
    // The "shared" box as the user logged in now may use it.
    void UpdateSharingBox();
    void FillExistingKeyList(QListWidget& list);
    void LoadAuthorsToComboCtl(ComboCtl& combo);

private:
    bool SaveLinkData();
    // Stores what the user changed on a stored link, onto the row as the
    // card loaded it; a row gone or changed meanwhile gets a box and nothing
    // is written.
    bool SaveStoredLink(const Variant& name, const Variant& date);
    // The row as the card's boxes would store it now.
    StoredLink cardRow(const Variant& name, const Variant& date) const;
    // What the card shows once loaded: the base its edits are told from.
    void noteShown();
    bool SaveLinkKeys(QListWidget& list);
    // An attachment road names its file before the link is stored, so that
    // the link points at the file actually written.
    void ChooseAttachmentPath();
    // Writes the pending mail or attachment to the card's path; false, after
    // saying why, when it cannot. created names the file it made.
    bool WritePendingOutlookFile(QString& created);
    // Once the link is stored: the mail keeps its path; the item is given up.
    void SavePendingOutlookItem();
    // Copies of the card's fields for the record, so that what the record
    // does to its fields never reaches the card's.
    std::shared_ptr<FieldCollection> copyOfFields() const;
    void showError(const QString& text, bool dropTopmost);

    // Gives up the card's pending item; the globals only while they still
    // hold it (a later hand-over may have set its own).
    void dropPendingItem();

    // The pending mail or attachment the card took when it loaded: a box
    // of OK lets the intake hand over another meanwhile.
    std::shared_ptr<IOutlookMailItem> m_pending;
    int16_t m_pendingSource = 0;
    std::shared_ptr<ListBufferCollection> m_listBuffer;
    std::shared_ptr<FieldCollection> m_customFields;
    clsIniFile m_ini;
    // The stored row as the card loaded it (none when it was gone), the
    // card's own values then, and the topics it showed.
    std::shared_ptr<const StoredLink> m_loaded;
    std::unique_ptr<StoredLink> m_shown;
    std::set<int32_t> m_topicsLoaded;
};
