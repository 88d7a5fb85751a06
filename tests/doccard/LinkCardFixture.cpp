/*
 * Builds what a link card needs around it and drives the card for the tests. SetUp() fills the
 * database, registers the card forms with a host and binds one cLinkList to a list control; the
 * helpers pass records to the card through that shared list. showCard() shows the record the list
 * currently holds, so fillNewDocument() goes before it, whereas showStoredCard() first reloads
 * folder 1.
 */
#include "LinkCardFixture.h"

#include "app/cards/CtlFieldPanel.h"
#include "app/cards/CustomFieldStore.h"
#include "app/cards/FieldPanelBase.h"
#include "app/cards/clsListBuffer.h"
#include "app/data/ConnectionGlobals.h"
#include "app/doccard/F_LinkCard.h"
#include "app/doccard/PendingOutlookItem.h"
#include "app/docmodel/DocCardForms.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/SystemHelpers.h"
#include "app/users/CurrentUser.h"
#include "app/widgets/ComboCtl.h"

#include <QLineEdit>
#include <QPlainTextEdit>

void LinkCardTest::SetUp() {
    ProgramDatabaseTest::SetUp();
    // Returning here leaves host, list and links null, which TearDown() tolerates because reset()
    // on an empty pointer does nothing.
    if (!ready())
        return;
    boxes().clear();
    gUserName = QStringLiteral("ann");
    gUserRole = 1;

    db().execAll({
        "INSERT INTO T_FOLDERS (FOLDER_ID, FATHER_ID, FOLDER_NAME) VALUES (1, NULL, 'Archive')",
        "INSERT INTO T_FOLDERS (FOLDER_ID, FATHER_ID, FOLDER_NAME) VALUES (2, 1, 'Letters')",
        "INSERT INTO T_KEYS (KEY_ID, KEY_NAME) VALUES (1, 'Budget')",
        "INSERT INTO T_KEYS (KEY_ID, KEY_NAME) VALUES (2, 'Contracts')",
        "INSERT INTO T_KEYS (KEY_ID, KEY_NAME) VALUES (3, 'Tax')",
        "INSERT INTO T_AUTHORS (auId, auName) VALUES (1, 'Dana')",
        "INSERT INTO T_AUTHORS (auId, auName) VALUES (2, 'Eli')",
        "INSERT INTO t_profession (prof_id, prof_name) VALUES (1, 'Lawyer')",
        "INSERT INTO t_profession (prof_id, prof_name) VALUES (2, 'Nurse')",
    });
    struct Extra {
        const char* field;
        int32_t type;
    };
    for (const Extra& e : {Extra{"signed_on", 3}, Extra{"pages", 2}, Extra{"price", 5}}) {
        CustomFieldDef def;
        def.Field = QString::fromLatin1(e.field);
        def.FieldType = e.type;
        // Both labels equal the field's name, so a test can look up "pages" on a card of either
        // direction.
        def.Label = def.Field;
        def.LabelRtl = def.Field;
        ASSERT_TRUE(CustomFieldStore::AddField(def)) << boxes().lastText().toStdString();
    }

    host = std::make_shared<TestCardHost>();
    // Has to follow the inserts above, because the tree's items are read from the database.
    cFoldTree folders;
    ASSERT_TRUE(folders.LoadTreeItemsColection());
    ASSERT_TRUE(folders.LoadTreeItemsToTree(host->tree));
    RegisterLinkCardForms(host);

    list = std::make_unique<lvPwCtl>();
    list->resize(800, 400);
    list->setView(ListViewCtl::lvwReport);
    for (const char* title : {"Link Name", "Line No:", "PATH", "DATE", "User", "Computer Name"})
        list->ColumnHeaders().Add(Variant(), QString(), QString::fromLatin1(title), 1500);
    links = std::make_shared<cLinkList>();
    // A raw pointer to a control that the fixture owns, so links must not outlive list.
    links->lvLinks = list.get();
    // Columns count from zero here: 1 is "Line No:", the second title added above.
    links->lvClm_NO = 1;
    caller.setObjectName(QStringLiteral("F_MAIN"));
}

// Undoes SetUp() in reverse: the registration goes before the host, links before the control it
// points to, and the database last.
void LinkCardTest::TearDown() {
    RegisterLinkCardForms(nullptr);
    links.reset();
    list.reset();
    host.reset();
    ProgramDatabaseTest::TearDown();
}

int32_t LinkCardTest::addLink(const QString& name, const QString& path, int32_t number) {
    const ado::Params values{Variant(int32_t(1)),
                             Variant(number),
                             Variant(name),
                             Variant(path),
                             Variant(QStringLiteral("ann")),
                             gComputerName};
    const QString columns = QStringLiteral("FOLDER_ID, [NO], NAME, PATH, UserName, MACHINE");
    // The server engine numbers LINK_ID itself; elsewhere the insert must supply it.
    if (isServer()) {
        exec(QStringLiteral("INSERT INTO T_LINKS (") + columns +
                 QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?)"),
             values);
    } else {
        // Takes the highest id plus one. On an empty table Max gives NULL, whose text converts to
        // 0, so the first link gets 1.
        const int32_t next =
            rows(QStringLiteral("SELECT Max(LINK_ID) FROM T_LINKS")).value(0).toInt() + 1;
        // The parentheses make a list of one element, the id, which stands first because LINK_ID
        // heads the column list below.
        ado::Params withId(1, Variant(next));
        withId.insert(withId.end(), values.begin(), values.end());
        exec(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, ") + columns +
                 QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?)"),
             withId);
    }
    // The new link is taken to be the one with the highest id, which holds as long as nothing else
    // inserts in between.
    return rows(QStringLiteral("SELECT Max(LINK_ID) FROM T_LINKS")).value(0).toInt();
}

// The direction is set before the card is asked for, and the same direction then picks the loaded
// form. The result is null if no form is loaded or it is not an F_LinkCard.
F_LinkCard* LinkCardTest::showCard(Qt::LayoutDirection direction) {
    gUiDirection = direction == Qt::RightToLeft ? 1 : 2;
    links->ShowLinkCard(&caller);
    return qobject_cast<F_LinkCard*>(LoadedDocCardForm(direction));
}

F_LinkCard* LinkCardTest::showStoredCard(int32_t linkId, Qt::LayoutDirection direction) {
    links->LoadListByFolder(Variant(int32_t(1)), true);
    // Rows are keyed by "L" and the link's id, so link 12 is found as "L12". A link outside folder
    // 1 has no row here and gives null.
    ListItem* row = list->ListItems().Find(QStringLiteral("L%1").arg(linkId));
    if (!row)
        return nullptr;
    gUiDirection = direction == Qt::RightToLeft ? 1 : 2;
    links->ShowLvItemCard(row, &caller);
    return qobject_cast<F_LinkCard*>(LoadedDocCardForm(direction));
}

void LinkCardTest::fillNewDocument(const QString& path) {
    // The same list serves every card of a test, so values of a record shown earlier are cleared
    // first. The null LINK_ID then marks a document not stored yet.
    links->ClearFields();
    links->LINK_ID = Variant::null();
    links->FOLDER_ID = Variant(int32_t(1));
    links->path = Variant(path);
    links->Name = Variant(QStringLiteral("scan"));
    links->DATE_OPEN = Variant(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
    links->User = Variant(gUserName);
    links->MACHINE = gComputerName;
    links->RefreshOnNewLink = true;
}

QWidget* LinkCardTest::editorOf(F_LinkCard& card, const QString& field) {
    // isVisibleTo() asks whether the editor would show once the panel does, so it works even while
    // the card is off screen and still passes over editors hidden within the panel.
    for (QWidget* w : card.CtlCustomFields->findChildren<QWidget*>())
        if (w->isVisibleTo(card.CtlCustomFields) && FieldPanelBase::DataFieldOf(w) == field)
            return w;
    return nullptr;
}

void LinkCardTest::typeInto(F_LinkCard& card, const QString& field, const QString& text) {
    QWidget* editor = editorOf(card, field);
    // A failed check leaves only this helper; the calling test runs on unless it looks for the
    // failure.
    ASSERT_TRUE(editor) << field.toStdString();
    if (auto* box = qobject_cast<QLineEdit*>(editor))
        box->setText(text);
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(editor))
        multi->setPlainText(text);
    else
        FAIL() << field.toStdString() << " has no text editor";
}

bool LinkCardTest::isOpen(Qt::LayoutDirection direction) {
    return LoadedDocCardForm(direction) != nullptr;
}
