#include "cLinkListTest.h"

#include "app/cards/CustomFieldStore.h"
#include "app/cards/FieldCollection.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/dbUpdate.h"
#include "app/foundation/RegistrySettings.h"
#include "app/users/CurrentUser.h"
#include "app/widgets/SlicedListFill.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <functional>
#include <map>

namespace {

// Two folders of links; the search reads them back through the list.
class LinkListSearchTest : public LinkListDbTest {
protected:
    void SetUp() override {
        LinkListDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addFolders();
    }
    void addFolders() {
        for (const auto& [id, name] : {std::pair{1, "Inbox"}, std::pair{2, "Archive"}})
            exec(QStringLiteral("INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (?, ?)"),
                 {Variant(int32_t(id)), Variant(name)});
    }
    // The case's database, or on the server one whose locale is C, where the
    // trigrams split words at every character beyond ASCII.
    void useDatabaseOfLocale(bool cLocale) {
        m_cLocale = cLocale;
        if (!cLocale)
            return;
        useCLocaleServerDatabase();
        if (!HasFatalFailure())
            addFolders();
    }
    // The locales each engine's databases are tried in.
    std::vector<bool> cLocales() const {
        return isServer() ? std::vector<bool>{false, true} : std::vector<bool>{false};
    }

    int32_t link(const QString& name,
                 const QDateTime& date = QDateTime(QDate(2024, 1, 1), QTime(9, 0)),
                 int32_t folder = 1, const QString& note = QString(),
                 const Variant& user = Variant::null()) {
        LinkRow r;
        r.folder = folder;
        r.name = name;
        r.path = QStringLiteral("/srv/") + name;
        r.dateOpen = date.isValid() ? Variant(date) : Variant::null();
        r.user = user;
        const int32_t id = addLink(r);
        if (!note.isEmpty())
            exec(QStringLiteral("UPDATE T_LINKS SET NOTE=? WHERE LINK_ID=?"),
                 {Variant(note), Variant(id)});
        return id;
    }
    struct Search {
        QString text;
        Variant topic;
        bool names = true;
        bool notes = false;
        QString folders;
        Variant from = Variant(QString());
        Variant to = Variant(QString());
        bool useSql = false;
    };
    bool search(Search s) {
        return links->LoadListBySearchStr(s.text, s.topic, s.names, s.notes, s.folders, s.from,
                                          s.to, QStringLiteral("\""), s.useSql);
    }
    QStringList found() const {
        QStringList names;
        for (int i = 1; i <= ctl->ListItems().Count(); ++i)
            names << ctl->ListItems().Item(Variant(int32_t(i)))->Text();
        names.sort();
        return names;
    }
    static QString joined(const QStringList& l) { return l.join(QLatin1Char(',')); }
    // The substring index as the engine holds it: on the file a trigram
    // table; on the server the folding function and the indexes of the
    // columns' texts, each told whether it is over the folded text or the
    // column's own.
    QStringList textIndex() const {
        return rows(
            isServer()
                ? QStringLiteral("SELECT indexname, CASE WHEN indexdef LIKE '%tb_text_fold(%' THEN "
                                 "'folded' ELSE 'own' END FROM pg_indexes WHERE indexname LIKE "
                                 "'t_links_text_%' UNION ALL SELECT proname, "
                                 "pg_get_function_arguments(oid) FROM pg_proc WHERE proname = "
                                 "'tb_text_fold' ORDER BY 1")
                : QStringLiteral("SELECT name FROM sqlite_master WHERE "
                                 "name='T_LINKS_TEXT'"));
    }
    // In a C locale the folded texts' words would be no longer than the
    // columns' own: their own texts are indexed.
    QStringList madeTextIndex() const {
        if (!isServer())
            return {"T_LINKS_TEXT"};
        if (m_cLocale)
            return {"t_links_text_name|own", "t_links_text_note|own"};
        return {"t_links_text_name_folded|folded", "t_links_text_note_folded|folded",
                "tb_text_fold|t text"};
    }
    bool hasTextIndex() const { return textIndex() == madeTextIndex(); }
    void dropTextIndex() {
        if (!isServer())
            exec(QStringLiteral("DROP TABLE T_LINKS_TEXT"));
        else if (m_cLocale)
            exec(QStringLiteral("DROP INDEX t_links_text_name, t_links_text_note"));
        else
            exec(QStringLiteral("DROP INDEX t_links_text_name_folded, t_links_text_note_folded"));
    }
    std::shared_ptr<clsField> customField(const QString& column, int32_t ctlType, int32_t type,
                                          const Variant& value) {
        if (!links->CustomFields)
            links->CustomFields = std::make_shared<FieldCollection>();
        auto f = std::make_shared<clsField>();
        f->DataField = column;
        f->CtlType = ctlType;
        f->FieldType = type;
        f->Value = value;
        links->CustomFields->Add(f);
        return f;
    }
    void findsWhatReadingTheTableFinds();
    bool m_cLocale = false;
};

TEST_P(LinkListSearchTest, NoCriteriaClearsTheListWithoutAQuery) {
    ctl->Add(Variant(), QStringLiteral("L99"), QStringLiteral("left over"));
    gDbPath = home().path(QStringLiteral("missing/nothing.db"));
    gOleDbProvider = QStringLiteral("no such provider");
    customField(QStringLiteral("cf_a"), clsField::ctlText, clsField::typeString,
                Variant(QString()));
    customField(QStringLiteral("cf_b"), clsField::ctlCheckbox, clsField::typeBoolean,
                Variant(true));
    QString text;
    EXPECT_FALSE(links->LoadListBySearchStr(text, Variant::null(), true, true, QString(),
                                            Variant(QString()), Variant::null(), "'", false));
    EXPECT_EQ(ctl->ListItems().Count(), 0);
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_P(LinkListSearchTest, AsteriskStandsForAnyTextInNamesAndNotes) {
    link("alpha beta");
    link("ab");
    link("ba");
    link("plain", QDateTime(QDate(2024, 1, 1), QTime()), 1, QStringLiteral("about a bee"));
    struct Case {
        const char* name;
        bool names;
        bool notes;
        const char* found;
    };
    const Case cases[] = {
        {"names", true, false, "ab,alpha beta"},
        {"notes", false, true, "plain"},
        {"both", true, true, "ab,alpha beta,plain"},
    };
    for (const Case& c : cases) {
        Search s;
        s.text = QStringLiteral("a*b");
        s.names = c.names;
        s.notes = c.notes;
        QString text = s.text;
        EXPECT_TRUE(links->LoadListBySearchStr(text, Variant(), c.names, c.notes, QString(),
                                               Variant(QString()), Variant(QString()), "\"", false))
            << c.name;
        EXPECT_EQ(text, QStringLiteral("a%b")) << c.name;
        EXPECT_EQ(joined(found()), QString::fromLatin1(c.found)) << c.name;
    }
}

TEST_P(LinkListSearchTest, QuotesPercentAndBackslashInTheTextAreJustText) {
    for (const char* name :
         {"O'Neil file", "say \"hi\" here", "100% sure", "1005 rows", "C:\\temp\\x", "my temp"})
        link(QString::fromUtf8(name));
    struct Case {
        const char* text;
        const char* found;
    };
    const Case cases[] = {
        {"O'Neil", "O'Neil file"},
        {"'", "O'Neil file"},
        {"\"hi\"", "say \"hi\" here"}, // the quotes become "%"
        {"100%", "100% sure"},
        {"\\temp", "C:\\temp\\x"},
        {"_", ""},
        {"0*%", "100% sure"},
        {"'; DELETE FROM T_LINKS; --", ""},
    };
    for (const Case& c : cases) {
        Search s;
        s.text = QString::fromUtf8(c.text);
        for (bool useSql : {false, true}) {
            s.useSql = useSql;
            search(s);
            EXPECT_EQ(joined(found()), QString::fromUtf8(c.found)) << c.text;
        }
    }
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT Count(*) FROM T_LINKS")), QStringList{"6"});
}

TEST_P(LinkListSearchTest, DateRangeTakesWholeDays) {
    const QDate day(2024, 3, 10);
    link("day before, late", QDateTime(day.addDays(-1), QTime(23, 59, 59)));
    link("midnight", QDateTime(day, QTime(0, 0)));
    link("last second", QDateTime(day, QTime(23, 59, 59)));
    link("day after", QDateTime(day.addDays(1), QTime(0, 0)));
    link("undated", QDateTime());
    struct Case {
        const char* name;
        Variant from;
        Variant to;
        const char* found;
    };
    const Case cases[] = {
        {"one day", Variant("10-03-2024"), Variant("10-03-2024"), "last second,midnight"},
        {"year first", Variant("2024-03-10"), Variant("2024/03/10"), "last second,midnight"},
        {"from only", Variant("10-03-2024"), Variant(QString()), "day after,last second,midnight"},
        {"to only", Variant(QString()), Variant("09-03-2024"), "day before, late"},
        {"date values", Variant(QDate(2024, 3, 11)), Variant(QDate(2024, 3, 11)), "day after"},
    };
    for (const Case& c : cases) {
        for (bool useSql : {false, true}) {
            Search s;
            s.from = c.from;
            s.to = c.to;
            s.useSql = useSql;
            EXPECT_EQ(search(s), std::string(c.found) != "") << c.name;
            EXPECT_EQ(joined(found()), QString::fromLatin1(c.found)) << c.name << " " << useSql;
        }
    }
}

TEST_P(LinkListSearchTest, ALinkWithTwoMatchingTopicsIsListedOnce) {
    const int32_t a = link("report");
    const int32_t b = link("report two");
    for (const auto& [id, key] : {std::pair{a, 4}, std::pair{a, 5}, std::pair{b, 5}})
        exec(QStringLiteral("INSERT INTO T_LINK_INDEX (LINK_ID, KEY_ID) VALUES (?, ?)"),
             {Variant(id), Variant(int32_t(key))});
    Search byName;
    byName.text = QStringLiteral("report");
    EXPECT_TRUE(search(byName));
    EXPECT_EQ(listKeys().size(), 2);
    EXPECT_EQ(joined(found()), QStringLiteral("report,report two"));

    Search byTopic;
    byTopic.topic = Variant(QStringLiteral("4"));
    EXPECT_TRUE(search(byTopic));
    EXPECT_EQ(listKeys(), QStringList{QStringLiteral("L%1").arg(a)});
}

// A text that more links hold than a page shows: the first page comes
// before the rest is read, and the whole list then holds every link that
// holds it once, whether in its name or its note, and with several topics,
// as a read of the table finds them.
TEST_P(LinkListSearchTest, AManyMatchSearchListsEveryLinkOnceAfterItsFirstPage) {
    constexpr int kLinks = 2000;
    // Every link named "memo" or "note", each fifth with "memo" in its note
    // only; each seventh in two topics.
    const QString name = QStringLiteral("CASE WHEN i % 3 = 0 THEN 'note ' ELSE 'memo ' END || i");
    const QString note = QStringLiteral("CASE WHEN i % 5 = 0 THEN 'a memo' END");
    if (isServer())
        exec(QStringLiteral("INSERT INTO T_LINKS (FOLDER_ID, NAME, NOTE) SELECT 1, %1, %2 FROM "
                            "generate_series(1, %3) AS n(i)")
                 .arg(name, note)
                 .arg(kLinks));
    else
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < %3) INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, NOTE) "
                            "SELECT i, 1, %1, %2 FROM n")
                 .arg(name, note)
                 .arg(kLinks));
    for (const char* key : {"4", "5"})
        exec(QStringLiteral("INSERT INTO T_LINK_INDEX (LINK_ID, KEY_ID) SELECT LINK_ID, %1 FROM "
                            "T_LINKS WHERE LINK_ID % 7 = 0")
                 .arg(QLatin1String(key)));
    if (isServer())
        exec(QStringLiteral("ANALYZE"));
    const struct {
        const char* typed;
        bool notes;
        std::function<bool(int)> holds; // by the link's number
    } cases[] = {
        {"memo", false, [](int i) { return i % 3 != 0; }},
        {"memo", true, [](int i) { return i % 3 != 0 || i % 5 == 0; }},
        {"MEMO 1", false, [](int i) { return i % 3 != 0 && QString::number(i).startsWith('1'); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.notes ? " in names and notes" : " in names"));
        QStringList expected;
        for (int i = 1; i <= kLinks; ++i)
            if (c.holds(i))
                expected << QStringLiteral("%1 %2").arg(i % 3 == 0 ? "note" : "memo").arg(i);
        expected.sort();
        ASSERT_GT(expected.size(), 200) << "more than a page";
        Search s;
        s.text = QString::fromLatin1(c.typed);
        s.notes = c.notes;
        EXPECT_TRUE(search(s));
        SlicedListFill::Complete(ctl->lvObj());
        const QStringList listed = found();
        EXPECT_EQ(listed.size(), expected.size());
        EXPECT_EQ(listed, expected);
        const QStringList keys = listKeys();
        EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
    }
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_P(LinkListSearchTest, RowsShowFolderPathDateOwnerAndComputer) {
    const int32_t id = link("minutes", QDateTime(QDate(2024, 2, 29), QTime(17, 45)), 2);
    exec(QStringLiteral("UPDATE T_LINKS SET UserName='ann', MACHINE='DESK7' WHERE LINK_ID=?"),
         {Variant(id)});
    const int32_t orphan = link("minutes, no folder", QDateTime(), 9);
    Search s;
    s.text = QStringLiteral("minutes");
    EXPECT_TRUE(search(s));
    QStringList r = listRows();
    r.sort();
    EXPECT_EQ(r, (QStringList{QStringLiteral("L%1|minutes|Archive|/srv/minutes|29-02-2024|ann|"
                                             "DESK7|Link")
                                  .arg(id),
                              QStringLiteral("L%1|minutes, no folder||/srv/minutes, no "
                                             "folder||||Link")
                                  .arg(orphan)}));
}

TEST_P(LinkListSearchTest, FoldersAndVisibilityNarrowTheSearch) {
    link("inbox mine", QDateTime(QDate(2024, 1, 1), QTime()), 1, QString(), Variant("ann"));
    link("inbox bob", QDateTime(QDate(2024, 1, 1), QTime()), 1, QString(), Variant("bob"));
    link("archive open", QDateTime(QDate(2024, 1, 1), QTime()), 2);
    struct Case {
        const char* name;
        int16_t role;
        const char* folders;
        const char* found;
    };
    const Case cases[] = {
        {"administrator, all folders", 1, "", "archive open,inbox bob,inbox mine"},
        {"administrator, archive", 1, "2", "archive open"},
        {"user, both folders", 2, "1, 2", "archive open,inbox mine"},
        {"user, inbox", 2, "1", "inbox mine"},
    };
    for (const Case& c : cases) {
        gUserRole = c.role;
        Search s;
        s.text = QStringLiteral("o");
        s.folders = QString::fromLatin1(c.folders);
        search(s);
        EXPECT_EQ(joined(found()), QString::fromLatin1(c.found)) << c.name;
    }
}

TEST_P(LinkListSearchTest, CustomFieldsOfTextAndComboBoxes) {
    exec(QStringLiteral("ALTER TABLE T_LINKS ADD COLUMN cf_ref VARCHAR(20) NULL"));
    exec(QStringLiteral("ALTER TABLE T_LINKS ADD COLUMN cf_kind INT NULL"));
    exec(QStringLiteral("ALTER TABLE T_LINKS ADD COLUMN cf_client VARCHAR(20) NULL"));
    struct Row {
        const char* name;
        const char* ref;
        int kind;
        const char* client;
    };
    for (const Row& r :
         {Row{"a", "R-7'x", 1, "O'Neil"}, Row{"b", "R-8", 2, "Acme"}, Row{"c", "Q-7", 1, "Acme"}}) {
        const int32_t id = link(QString::fromLatin1(r.name));
        exec(QStringLiteral("UPDATE T_LINKS SET cf_ref=?, cf_kind=?, cf_client=? WHERE LINK_ID=?"),
             {Variant(r.ref), Variant(int32_t(r.kind)), Variant(r.client), Variant(id)});
    }
    auto ref = customField("cf_ref", clsField::ctlText, clsField::typeString, Variant());
    auto kind = customField("cf_kind", clsField::ctlCombo, clsField::typeInteger, Variant());
    auto client = customField("cf_client", clsField::ctlCombo, clsField::typeString, Variant());
    struct Case {
        Variant ref;
        Variant kind;
        Variant client;
        const char* found;
    };
    const Case cases[] = {
        {Variant("7"), Variant(), Variant(), "a,c"},
        {Variant("7'"), Variant(), Variant(), "a"},
        {Variant(), Variant("1"), Variant(), "a,c"},
        {Variant(), Variant(int32_t(2)), Variant(), "b"},
        {Variant(), Variant(), Variant("O'Neil"), "a"},
        {Variant("R"), Variant(), Variant("Acme"), "b"},
    };
    for (const Case& c : cases) {
        ref->Value = c.ref;
        kind->Value = c.kind;
        client->Value = c.client;
        search(Search());
        EXPECT_EQ(joined(found()), QString::fromLatin1(c.found)) << c.found;
    }
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_P(LinkListSearchTest, BadCriteriaAreRefusedBeforeAnyQuery) {
    link("kept");
    Search all;
    all.text = QStringLiteral("kept");
    ASSERT_TRUE(search(all));
    struct Case {
        const char* name;
        Search search;
        const char* field;
    };
    Search badFrom;
    badFrom.from = Variant("31-02-2024");
    Search badTo;
    badTo.to = Variant("soon");
    Search badFolders;
    badFolders.folders = QStringLiteral("1) OR (1=1");
    Search badField;
    badField.text = QStringLiteral("kept");
    const Case cases[] = {
        {"from-date", badFrom, nullptr},
        {"to-date", badTo, nullptr},
        {"folder list", badFolders, nullptr},
        {"field name", badField, "NAME; DROP TABLE T_LINKS"},
    };
    for (const Case& c : cases) {
        links->CustomFields.reset();
        if (c.field)
            customField(QString::fromLatin1(c.field), clsField::ctlText, clsField::typeString,
                        Variant("x"));
        boxes().clear();
        EXPECT_FALSE(search(c.search)) << c.name;
        EXPECT_EQ(boxes().boxes().size(), 1u) << c.name;
        EXPECT_EQ(joined(found()), QStringLiteral("kept")) << c.name << ": the list stays";
    }
}

TEST_P(LinkListSearchTest, NumberDateAndYesNoFieldsInTextBoxesCompareTheirValues) {
    // Made as the custom-field manager makes them, each shown in a text box.
    const struct {
        const char* field;
        int32_t type;
    } defs[] = {{"cf_pages", clsField::typeInteger},
                {"cf_price", clsField::typeDecimal},
                {"cf_signed", clsField::typeDate},
                {"cf_urgent", clsField::typeBoolean}};
    for (const auto& d : defs) {
        CustomFieldDef def;
        def.Field = QString::fromLatin1(d.field);
        def.FieldType = d.type;
        def.Label = def.Field;
        def.LabelRtl = def.Field;
        ASSERT_TRUE(CustomFieldStore::AddField(def)) << boxes().lastText().toStdString();
    }
    const struct {
        const char* name;
        int32_t pages;
        double price;
        QDateTime signedOn;
        bool urgent;
    } stored[] = {
        {"a", 3, 12.5, QDateTime(QDate(2024, 3, 14), QTime(23, 30)), true},
        {"b", 13, 2.5, QDateTime(QDate(2024, 3, 15), QTime(0, 0)), false},
        {"c", 30, 125, QDateTime(QDate(2024, 3, 13), QTime(12, 0)), false},
    };
    for (const auto& r : stored)
        exec(QStringLiteral("UPDATE T_LINKS SET cf_pages=?, cf_price=?, cf_signed=?, cf_urgent=? "
                            "WHERE LINK_ID=?"),
             {Variant(r.pages), Variant(r.price), Variant(r.signedOn), Variant(r.urgent),
              Variant(link(QString::fromLatin1(r.name)))});
    std::map<QString, std::shared_ptr<clsField>> fields;
    for (const auto& d : defs)
        fields[QString::fromLatin1(d.field)] =
            customField(QString::fromLatin1(d.field), clsField::ctlText, d.type, Variant());
    const struct {
        const char* field;
        const char* typed;
        const char* found;
    } cases[] = {
        {"cf_pages", "3", "a"},           {"cf_pages", " 13 ", "b"},
        {"cf_price", "12.5", "a"},        {"cf_price", "125", "c"},
        {"cf_signed", "14-03-2024", "a"}, {"cf_signed", "15-03-2024", "b"},
        {"cf_urgent", "yes", "a"},        {"cf_urgent", "0", "b,c"},
    };
    for (const auto& c : cases) {
        for (auto& [name, field] : fields)
            field->Value = name == QLatin1String(c.field) ? Variant(c.typed) : Variant();
        boxes().clear();
        search(Search());
        EXPECT_EQ(joined(found()), QString::fromLatin1(c.found)) << c.field << " " << c.typed;
        EXPECT_TRUE(boxes().texts().isEmpty())
            << c.field << ": " << boxes().texts().join('\n').toStdString();
    }

    // Text that is no value of the field, or a number its type cannot hold,
    // in a text box or a list box: one box of the program's naming both, on
    // either engine (the server would fail on it, the file find nothing); the
    // list kept.
    const struct {
        int32_t ctl;
        const char* typed;
    } refused[] = {
        {clsField::ctlText, "three"},      {clsField::ctlText, "7.4"},
        {clsField::ctlText, "2147483648"}, {clsField::ctlText, "-2147483649"},
        {clsField::ctlCombo, "7.4"},       {clsField::ctlCombo, "2147483648"},
        {clsField::ctlCombo, "three"},
    };
    for (const auto& r : refused) {
        for (auto& [name, field] : fields)
            field->Value = Variant();
        const auto& pages = fields.at(QStringLiteral("cf_pages"));
        pages->CtlType = r.ctl;
        pages->Value = Variant(r.typed);
        boxes().clear();
        EXPECT_FALSE(search(Search())) << r.typed;
        ASSERT_EQ(boxes().texts().size(), 1) << boxes().texts().join('\n').toStdString();
        EXPECT_TRUE(boxes().lastText().contains(QLatin1Char('"') + QLatin1String(r.typed) +
                                                QLatin1Char('"')))
            << boxes().lastText().toStdString();
        EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("cf_pages")));
        EXPECT_FALSE(boxes().lastText().contains(QStringLiteral("ERROR"), Qt::CaseInsensitive))
            << boxes().lastText().toStdString();
        EXPECT_EQ(joined(found()), QStringLiteral("b,c")) << r.typed;
    }
}

// A decimal field keeps two places on every engine; the typed value finds
// the link stored from the same text, in a text box or a list box.
TEST_P(LinkListSearchTest, ADecimalFieldFindsTheTypedValueAsItIsStored) {
    CustomFieldDef def;
    def.Field = QStringLiteral("cf_amount");
    def.FieldType = clsField::typeDecimal;
    def.Label = def.Field;
    def.LabelRtl = def.Field;
    ASSERT_TRUE(CustomFieldStore::AddField(def)) << boxes().lastText().toStdString();
    // A value with more digits than a double's 15 is kept to the cent alike.
    for (const auto& [name, amount] :
         {std::pair{"a", 12.345}, std::pair{"b", 0.125}, std::pair{"c", 12345678901234.564}})
        exec(QStringLiteral("UPDATE T_LINKS SET cf_amount=? WHERE LINK_ID=?"),
             {Variant(amount), Variant(link(QString::fromLatin1(name)))});
    EXPECT_EQ(rows(QStringLiteral("SELECT NAME, CStr(cf_amount) FROM T_LINKS ORDER BY NAME")),
              (QStringList{"a|12.35", "b|0.13", "c|12345678901234.56"}));
    const auto field = customField(def.Field, clsField::ctlText, clsField::typeDecimal, Variant());
    const struct {
        int32_t ctl;
        const char* typed;
        const char* found;
    } cases[] = {
        {clsField::ctlText, "12.345", "a"},
        {clsField::ctlText, "12.35", "a"},
        {clsField::ctlText, "12.34", ""},
        {clsField::ctlText, "0.125", "b"},
        {clsField::ctlText, "0.13", "b"},
        {clsField::ctlCombo, "12.345", "a"},
        {clsField::ctlCombo, "0.13", "b"},
        {clsField::ctlText, "12345678901234.564", "c"},
        {clsField::ctlText, "12345678901234.6", ""},
    };
    for (const auto& c : cases) {
        field->CtlType = c.ctl;
        field->Value = Variant(c.typed);
        boxes().clear();
        search(Search());
        EXPECT_EQ(joined(found()), QString::fromLatin1(c.found)) << c.typed << " " << c.ctl;
        EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
    }
}

// Searches a table of texts for a table of patterns with the index, and
// again reading the table.
void LinkListSearchTest::findsWhatReadingTheTableFinds() {
    const char* const texts[][2] = {
        {"Report Alpha", "first quarter"},
        {"REPORT beta", "Second QUARTER 50% done"},
        {"report_gamma", "5000 rows"},
        {"O'Brien's file", "say \"hi\" to O'Brien"},
        {"C:\\dir\\file.txt", "a\\b_c%d"},
        {"שלום עולם", "מסמך חשוב"},
        {"Шалом МИР", "ВОДА и вода"},
        {"ᲀода ᲂрт", "old letters"},
        {"ᲐᲑᲒ Mtavruli", "აბგ mkhedruli"},
        {"Äpfel und ÄPFEL", "äpfel"},
        {"\u212Aelvin ſign", "ΣΊΣΥΦΟΣ σίσυφος"},
        {"ab", "x"},
        {"", "only a note"},
        {"Invoice 2024-05 (final)", "e 1 and E 12"},
        {" padded name ", "...!!!"},
        {"sum\tline", "line\nbreak"},
        {"aǂb ǂǂǂ", "a b c"},
        {"price 10 € – net", "mail@example.org"},
        {"?!.", "--"},
    };
    // A custom field added as the manager adds it: the engine's own triggers
    // are made anew, the index's stay.
    exec(QStringLiteral("ALTER TABLE T_LINKS ADD COLUMN cf_extra VARCHAR(20) NULL"));
    std::vector<int32_t> ids;
    for (const auto& t : texts)
        ids.push_back(link(QString::fromUtf8(t[0]), QDateTime(QDate(2024, 1, 1), QTime()), 1,
                           QString::fromUtf8(t[1])));
    exec(QStringLiteral("UPDATE T_LINKS SET NAME=? WHERE LINK_ID=?"),
         {Variant(QStringLiteral("renamed Report")), Variant(ids[2])});
    exec(QStringLiteral("UPDATE T_LINKS SET NOTE=? WHERE LINK_ID=?"),
         {Variant(QStringLiteral("noted later")), Variant(ids[0])});
    exec(QStringLiteral("DELETE FROM T_LINKS WHERE LINK_ID=?"), {Variant(ids[11])});

    // Last, blanks and punctuation inside and around the text, the letter
    // the server folds them to, and other signs that split its words.
    const char* const patterns[] = {
        "report",    "REPORT",    "rep*alpha", "port_",  "t_g",    "_",     "%",       "50%",
        "0%",        "'",         "O'B",       "\"hi\"", "\\dir",  "r\\f",  "b_c%",    "שלום",
        "לו",        "מסמך*חשוב", "шалом",     "МИР",    "вод",    "ВОД",   "од",      "აბგ",
        "ᲐᲑᲒ", "äpfel",     "ÄPF",       "pf*und", "kelvin", "ſig",   "sign",    "σίσυφος",
        "ΣΊΣ",       "quarter",   "ab",        "a",      "*",      "a*b",   "later",   "gamma",
        "noted",     "rows",      "e 1",       "E 1",    "e 12",   "24-05", "(final)", "l)",
        " padded",   "name ",     ".!!",       "...",    "!!!",    "?!.",   "--",      "-",
        " ",         "   ",       "ǂ",         "aǂb",    "ǂǂǂ",    "a b",   "b c",     "sum\tl",
        "m\tl",      "e\nb",      "10 €",      "€ –",    "– net",  "@ex",   "e.o",     "e*1",
        "in*e 1",
    };
    struct Columns {
        bool names;
        bool notes;
    };
    const Columns columns[] = {{true, false}, {false, true}, {true, true}};
    const auto searchAll = [&] {
        QStringList out;
        for (const char* p : patterns)
            for (const Columns& c : columns) {
                Search s;
                s.text = QString::fromUtf8(p);
                s.names = c.names;
                s.notes = c.notes;
                search(s);
                out << QStringLiteral("%1 %2%3: %4")
                           .arg(s.text)
                           .arg(c.names)
                           .arg(c.notes)
                           .arg(joined(found()));
            }
        return out;
    };
    ASSERT_EQ(textIndex(), madeTextIndex());
    const QStringList indexed = searchAll();
    if (!isServer()) {
        // The index is what the search read: emptied, it finds nothing more,
        // except for a text too short for it.
        exec(QStringLiteral("INSERT INTO T_LINKS_TEXT(T_LINKS_TEXT) VALUES ('delete-all')"));
        for (const auto& [typed, expected] :
             {std::pair{"report", ""},
              std::pair{"po", "REPORT beta,Report Alpha,renamed Report"}}) {
            Search s;
            s.text = QString::fromUtf8(typed);
            search(s);
            EXPECT_EQ(joined(found()), QString::fromUtf8(expected)) << typed;
        }
    }
    dropTextIndex();
    const QStringList scanned = searchAll();
    ASSERT_EQ(indexed.size(), scanned.size());
    for (qsizetype i = 0; i < indexed.size(); ++i)
        EXPECT_EQ(indexed[i], scanned[i]);
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
    // The fixture shows what it should: matches in names, notes and scripts;
    // on the file also the letters that fold unevenly (the server's lower
    // case leaves them apart).
    QStringList shown{"report 10: REPORT beta,Report Alpha,renamed Report",
                      "вод 01: Шалом МИР",
                      "noted 01: Report Alpha",
                      "ab 10: ",
                      "E 1 11: Invoice 2024-05 (final),price 10 € – net",
                      "name  10:  padded name ",
                      "... 01:  padded name ",
                      "?!. 10: ?!.",
                      "m\tl 10: sum\tline",
                      "aǂb 10: aǂb ǂǂǂ",
                      "a b 10: ",
                      "a b 01: aǂb ǂǂǂ",
                      "€ – 10: price 10 € – net"};
    if (!m_cLocale)
        shown << "აბგ 10: ᲐᲑᲒ Mtavruli";
    if (!isServer())
        shown << "вод 10: ᲀода ᲂрт"
              << "kelvin 10: \u212Aelvin ſign"
              << "sign 10: \u212Aelvin ſign";
    for (const QString& s : shown)
        EXPECT_TRUE(scanned.contains(s)) << s.toStdString();
}

// The substring index only narrows what the search reads: over texts with
// letter case in several scripts, letters that fold unevenly, LIKE's own
// characters, quotes and short patterns, it finds exactly what a read of the
// whole table finds, also after links were renamed, noted and deleted; on
// the server also in a database whose locale is C (its lower case and
// character classes know only ASCII).
TEST_P(LinkListSearchTest, TheTextIndexFindsWhatReadingTheTableFinds) {
    for (const bool cLocale : cLocales()) {
        SCOPED_TRACE(cLocale ? "C locale" : "the case's locale");
        useDatabaseOfLocale(cLocale);
        ASSERT_FALSE(HasFatalFailure());
        findsWhatReadingTheTableFinds();
    }
}

// A database upgraded before the index existed gets it with the links it
// holds; on the server also one whose trigram indexes an earlier version
// made over the columns' own texts, which split a word at each blank: the
// upgrade leaves the folded ones in their place, except in a C locale,
// where the trigrams split the folded texts alike and the old ones stay.
TEST_P(LinkListSearchTest, TheUpgradeIndexesTheLinksAlreadyThere) {
    for (const bool cLocale : cLocales()) {
        SCOPED_TRACE(cLocale ? "C locale" : "the case's locale");
        useDatabaseOfLocale(cLocale);
        ASSERT_FALSE(HasFatalFailure());
        if (!isServer()) {
            dropTextIndex();
            for (const char* trigger :
                 {"tb_text_i_T_LINKS", "tb_text_d_T_LINKS", "tb_text_u_T_LINKS"})
                exec(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(trigger)));
        } else if (!cLocale) {
            dropTextIndex();
            exec(QStringLiteral("DROP FUNCTION tb_text_fold(text)"));
            for (const char* column : {"name", "note"})
                exec(QStringLiteral("CREATE INDEX t_links_text_%1 ON t_links USING gin (%1 "
                                    "gin_trgm_ops)")
                         .arg(QLatin1String(column)));
        }
        link("quarterly report", QDateTime(QDate(2024, 1, 1), QTime()), 1,
             QStringLiteral("made before the index"));
        // As a build from before the database kept its version left it.
        exec(QStringLiteral("DELETE FROM T_SCHEMA"));
        QStringList failed;
        ASSERT_TRUE(UpgradeDatabaseSchema(&failed));
        EXPECT_TRUE(failed.isEmpty()) << failed.join(',').toStdString();
        link("another report");
        EXPECT_EQ(textIndex(), madeTextIndex());
        for (const auto& [typed, expected] : {std::pair{"port", "another report,quarterly report"},
                                              std::pair{"y rep", "quarterly report"}}) {
            Search s;
            s.text = QString::fromLatin1(typed);
            search(s);
            EXPECT_EQ(joined(found()), QString::fromLatin1(expected)) << typed;
        }
    }
}

// The server plans a search from its statistics of the folded texts: a
// piece that three links in a thousand hold is expected in about as many,
// whether the upgrade makes the indexes or finds them as the version before
// left them, with the server's default buckets, where it is planned as a
// few rows or as a hundredth of the links.
TEST_P(LinkListSearchTest, TheServerExpectsAboutAsManyLinksAsAPieceFinds) {
    if (!isServer())
        GTEST_SKIP() << "the file engine's trigram table is read without an estimate";
    // The few between the many in the names' order, where a default
    // bucket, a hundredth of the links, holds one of them at most.
    exec(QStringLiteral("INSERT INTO T_LINKS (FOLDER_ID, NAME) SELECT 1, CASE WHEN g <= 300 THEN "
                        "'report ' WHEN g % 2 = 0 THEN 'item ' ELSE 'zone ' END || g FROM "
                        "generate_series(1, 100000) g"));
    const struct {
        const char* name;
        const char* before; // by the database's owner
        const char* version;
    } cases[] = {
        {"made by the upgrade", "DROP INDEX t_links_text_name_folded, t_links_text_note_folded",
         "0"},
        {"made by the version before",
         "ALTER INDEX t_links_text_name_folded ALTER COLUMN 1 SET STATISTICS -1; ALTER INDEX "
         "t_links_text_note_folded ALTER COLUMN 1 SET STATISTICS -1; ANALYZE t_links",
         "6"},
    };
    for (const auto& c : cases) {
        for (const QString& statement : QString::fromLatin1(c.before).split(QStringLiteral("; ")))
            exec(statement);
        exec(QStringLiteral("UPDATE T_SCHEMA SET SCHEMA_VERSION=%1").arg(c.version));
        QStringList failed;
        ASSERT_TRUE(UpgradeDatabaseSchema(&failed)) << c.name;
        EXPECT_TRUE(failed.isEmpty()) << c.name << ": " << failed.join(',').toStdString();
        const QStringList plan = rows(
            QStringLiteral("EXPLAIN (FORMAT JSON) SELECT 1 FROM T_LINKS WHERE "
                           "tb_text_fold(CAST(NAME AS text)) LIKE ('%' || tb_text_fold(?) || '%')"),
            {Variant(QStringLiteral("report"))});
        ASSERT_EQ(plan.size(), 1) << c.name;
        const double expected = QJsonDocument::fromJson(plan.front().toUtf8())
                                    .array()
                                    .at(0)["Plan"]["Plan Rows"]
                                    .toDouble();
        EXPECT_GT(expected, 150) << c.name;
        EXPECT_LT(expected, 600) << c.name;
    }
}

// A server login that may not make the substring index, or not call its
// function: the upgrade passes over the index and the search finds the same
// by reading the table. Each case takes away more than the one before.
TEST_P(LinkListSearchTest, WithoutTheTextIndexTheServerSearchReadsTheTable) {
    if (!isServer())
        GTEST_SKIP() << "the file engine brings its trigram index along";
    link("quarterly report");
    link("other");
    const QString role = db().params().database + QStringLiteral("_plain");
    exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(role));
    exec(QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO %1").arg(role));
    exec(QStringLiteral("GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO %1").arg(role));
    RegSetSqlUserName(role);
    InitConnectionConstants();
    const struct {
        const char* name;
        const char* change; // by the database's owner
        bool indexed;
    } cases[] = {
        {"a function it may not call", "REVOKE EXECUTE ON FUNCTION tb_text_fold(text) FROM PUBLIC",
         true},
        // The login may not make functions in the schema.
        {"no function", "DROP FUNCTION tb_text_fold(text) CASCADE", false},
        {"no trigram extension", "DROP EXTENSION pg_trgm CASCADE", false},
    };
    for (const auto& c : cases) {
        exec(QString::fromLatin1(c.change));
        // As a build from before the database kept its version left it.
        exec(QStringLiteral("DELETE FROM T_SCHEMA"));
        QStringList failed;
        EXPECT_TRUE(UpgradeDatabaseSchema(&failed)) << c.name;
        EXPECT_TRUE(failed.isEmpty()) << c.name << ": " << failed.join(',').toStdString();
        EXPECT_EQ(hasTextIndex(), c.indexed) << c.name;
        for (const auto& [typed, expected] :
             {std::pair{"port", "quarterly report"}, std::pair{"RT", "quarterly report"},
              std::pair{"y rep", "quarterly report"}, std::pair{"ot*r", "other"}}) {
            Search s;
            s.text = QString::fromLatin1(typed);
            s.notes = true;
            search(s);
            EXPECT_EQ(joined(found()), QString::fromLatin1(expected)) << c.name << ": " << typed;
        }
        EXPECT_TRUE(boxes().texts().isEmpty())
            << c.name << ": " << boxes().texts().join('\n').toStdString();
    }
    exec(QStringLiteral("DROP OWNED BY %1").arg(role));
    exec(QStringLiteral("DROP ROLE %1").arg(role));
}

TEST_P(LinkListSearchTest, AStatementTheDatabaseRefusesIsReportedOnce) {
    link("kept");
    customField("cf_none", clsField::ctlText, clsField::typeString, Variant("x"));
    Search s;
    EXPECT_FALSE(search(s));
    // The database's reason, naming the column, and nothing after it.
    ASSERT_EQ(boxes().texts().size(), 1) << boxes().texts().join('\n').toStdString();
    EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("cf_none"), Qt::CaseInsensitive))
        << boxes().lastText().toStdString();
    EXPECT_EQ(ctl->ListItems().Count(), 0);
}

LINK_LIST_ENGINES(LinkListSearchTest);

} // namespace
