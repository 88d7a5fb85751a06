/*
 * Checks clsList1 as an ordered list of keys and texts, first by itself, then filled from a query,
 * and finally held in the clsListBuffer cache. The load tests build t_colors with makeColors and
 * run once per database engine. A direct AddItem raises its error to the caller, whereas LoadList
 * turns a failure into a box and leaves loaded at vbFalse, so load tests look at both. Reads go
 * through buffers shared in ValueListStore, which is why several tests load lists in a set order
 * and compare what each one kept.
 */
#include "CardsDbTest.h"

#include "app/cards/InputFieldList.h"
#include "app/cards/ValueListStore.h"
#include "app/cards/clsList1.h"
#include "app/cards/clsListBuffer.h"
#include "app/widgets/ComboCtl.h"
#include "tests/support/RaisedError.h"

#include <functional>
#include <memory>
#include <string>

namespace {

// The ORDER BY makes the expected lists independent of the order in which makeColors inserted the
// rows.
QString colorsSql() {
    return QStringLiteral("SELECT id, name FROM t_colors ORDER BY id");
}

// Texts are shown untrimmed, so blanks around them count in a comparison, and an empty text shows
// as "3=".
QStringList itemsOf(const clsList1& list) {
    QStringList out;
    for (const clsListItem& item : list.Items())
        out << item.key + QLatin1Char('=') + item.Text;
    return out;
}

QStringList entriesOf(const ComboCtl& combo) {
    QStringList out;
    for (const auto& item : combo.Items())
        out << item->key + QLatin1Char('=') + item->Text;
    return out;
}

// Compared both with the error of a direct add and with the box that a stopped load shows.
const char* const kDuplicateKey =
    "This key is already associated with an element of this collection";

// Look-ups and item changes, without a database.
class clsList1ItemsTest : public TallybookTest {
protected:
    // The three rows cover the look-up rules: two keys share the text "Five", one key is no
    // number, and one has a leading zero.
    void SetUp() override {
        TallybookTest::SetUp();
        list.AddItem(QStringLiteral("5"), QStringLiteral("Five"));
        list.AddItem(QStringLiteral("abc"), QStringLiteral("Letters"));
        list.AddItem(QStringLiteral("07"), QStringLiteral("Five"));
    }
    // Googletest builds a new fixture object for each test, so changes made here do not carry
    // over.
    clsList1 list;
};

// Numbers are turned into text before the look-up, so both 5 and 5.0 find the key "5". The number
// 7 becomes "7" and does not match "07", while the text "07" does.
TEST_F(clsList1ItemsTest, KeysAndTextsFindTheFirstExactMatch) {
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.getText(Variant(int32_t(5))), QStringLiteral("Five"));
    EXPECT_EQ(list.getText(Variant(5.0)), QStringLiteral("Five"));
    EXPECT_EQ(list.getText(Variant("07")), QStringLiteral("Five")) << "a numeric text as written";
    EXPECT_EQ(list.getText(Variant(int32_t(7))), QString());
    EXPECT_EQ(list.getText(Variant("abc")), QString())
        << "a key that is no number is not looked up";
    EXPECT_EQ(list.getText(Variant::null()), QString());

    // Two rows have this text; the earlier one wins, so the answer is "5" and not "07".
    EXPECT_EQ(list.getId(Variant("Five")), Variant("5"));
    EXPECT_EQ(list.getId(Variant("five")), Variant());
    EXPECT_EQ(list.getId(Variant::null()), Variant());
    EXPECT_EQ(list.getId(Variant()), Variant());
    // A row whose text column was Null has an empty text; no text finds it.
    list.AddItem(QStringLiteral("9"), QString());
    EXPECT_EQ(list.getId(Variant(QStringLiteral(""))), Variant());

    // IsInList accepts keys that are no numbers, which getText does not look up, but it insists on
    // the exact letter case.
    EXPECT_TRUE(list.IsInList(QStringLiteral("abc")));
    EXPECT_FALSE(list.IsInList(QStringLiteral("ABC")));
}

// Two rules meet here: an existing key is found only in its exact case, but a new key is refused
// if it equals a present one in any case. So "ABC" can be neither updated nor added while "abc" is
// in the list.
TEST_F(clsList1ItemsTest, UpdatesByExactKeyAndRefusesASecondKeyInAnyCase) {
    EXPECT_TRUE(list.UpdateItem(QStringLiteral("abc"), QStringLiteral("Alphabet")));
    EXPECT_FALSE(list.UpdateItem(QStringLiteral("ABC"), QStringLiteral("lost")));
    const RaisedError e =
        raisedBy([&] { list.AddItem(QStringLiteral("ABC"), QStringLiteral("x")); });
    EXPECT_EQ(e.number, 457);
    EXPECT_EQ(e.description, QString::fromLatin1(kDuplicateKey));
    EXPECT_EQ(itemsOf(list), QStringList({"5=Five", "abc=Alphabet", "07=Five"}));
    EXPECT_TRUE(boxes().texts().isEmpty()) << "a direct add does not trap";

    // Clear must forget the keys along with the items, or the next add would still clash with
    // "abc".
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    list.AddItem(QStringLiteral("ABC"), QStringLiteral("again"));
    EXPECT_EQ(itemsOf(list), QStringList({"ABC=again"}));
}

// Keys and texts that grow, shrink or empty must leave the neighbours whole.
TEST_F(clsList1ItemsTest, ShorterAndLongerKeysAndTextsLeaveTheOtherItemsWhole) {
    // The steps build on one another: each row starts from the list that the row before left, so
    // they cannot be reordered or removed singly. For example, "abc" becomes "b" in the third step
    // and gets its old key back in the sixth.
    const struct {
        const char* oldKey;
        const char* newKey; // nullptr: only the text changes
        const char* text;
        QStringList after;
    } steps[] = {
        {"5", nullptr, "V", {"5=V", "abc=Letters", "07=Five"}},
        {"5", nullptr, "Fifty-five", {"5=Fifty-five", "abc=Letters", "07=Five"}},
        {"abc", "b", "Bee", {"5=Fifty-five", "b=Bee", "07=Five"}},
        {"07", "0007", "Seven and more", {"5=Fifty-five", "b=Bee", "0007=Seven and more"}},
        {"5", nullptr, "", {"5=", "b=Bee", "0007=Seven and more"}},
        {"b", "abc", "Letters again", {"5=", "abc=Letters again", "0007=Seven and more"}},
        // A letter beyond Latin-1 changes how the letters are kept.
        {"abc", nullptr, "Ωmega", {"5=", "abc=Ωmega", "0007=Seven and more"}},
        {"0007", "Ключ", "Seven", {"5=", "abc=Ωmega", "Ключ=Seven"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.after.join(QLatin1Char(' ')).toStdString());
        const QString text = QString::fromUtf8(step.text);
        // A step without a new key goes through UpdateItem; the others change key and text in one
        // ChangeKey call.
        const bool changed = step.newKey ? list.ChangeKey(QString::fromUtf8(step.oldKey),
                                                          QString::fromUtf8(step.newKey), text)
                                         : list.UpdateItem(QString::fromUtf8(step.oldKey), text);
        EXPECT_TRUE(changed);
        EXPECT_EQ(itemsOf(list), step.after);
        const QString key = QString::fromUtf8(step.newKey ? step.newKey : step.oldKey);
        EXPECT_TRUE(list.IsInList(key));
        // An empty text is never found by getId, so the reverse look-up is skipped for it.
        if (!text.isEmpty()) {
            EXPECT_EQ(list.getId(Variant(text)), Variant(key));
        }
    }
    // Keys replaced along the way must be gone from the look-up too: "07" became "0007", and "b"
    // became "abc".
    EXPECT_FALSE(list.IsInList(QStringLiteral("07")));
    EXPECT_FALSE(list.IsInList(QStringLiteral("b")));
    EXPECT_FALSE(list.IsInList(QStringLiteral("КЛЮЧ")));
    // The key is still there, but its text was emptied in the fifth step.
    EXPECT_EQ(list.getText(Variant(int32_t(5))), QString());
    // The last step renamed "0007", so that key is free again and the add must succeed.
    list.AddItem(QStringLiteral("0007"), QStringLiteral("Sieben"));
    EXPECT_EQ(list.getText(Variant("0007")), QStringLiteral("Sieben"));
}

// Keys in any letter case are one key, in whichever form their letters are kept.
class clsList1KeysTest : public TallybookTest {};

TEST_F(clsList1KeysTest, ASecondKeyInAnyCaseIsRefusedBeyondAscii) {
    // The micro sign and ÿ belong to Latin-1, but their capitals do not, so these pairs compare a
    // key in one letter form with a key in the other; the mu pair is tried in both orders. Straße
    // and STRASSE stay different keys because ß is not expanded to two letters.
    const struct {
        const char* first;
        const char* second;
        bool refused;
    } cases[] = {
        {"é", "É", true}, {"é", "e", false}, {"µ", "Μ", true},
        {"Μ", "µ", true}, {"ÿ", "Ÿ", true},  {"Straße", "STRASSE", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first + std::string(" then ") + c.second);
        clsList1 list;
        list.AddItem(QString::fromUtf8(c.first), QStringLiteral("first"));
        if (c.refused)
            EXPECT_THROW(list.AddItem(QString::fromUtf8(c.second), QStringLiteral("x")), AppError);
        else
            EXPECT_NO_THROW(list.AddItem(QString::fromUtf8(c.second), QStringLiteral("x")));
        EXPECT_TRUE(list.IsInList(QString::fromUtf8(c.first)));
        // A refused key must not be found either: the search is exact, and only the first spelling
        // was stored.
        EXPECT_EQ(list.IsInList(QString::fromUtf8(c.second)), !c.refused);
    }
}

TEST_F(clsList1ItemsTest, FillsAComboWithTrimmedTextsAndTheNewEntryFirst) {
    list.UpdateItem(QStringLiteral("abc"), QStringLiteral("  Letters  "));
    ComboCtl combo;
    combo.AddItem(Variant("old"), QStringLiteral("left over"));
    // Filling replaces what the combo held, so "left over" disappears, and the second fill does
    // not append to the first. The flag puts the entry with key -2 before the list's own items.
    list.FillComboCtl(combo, true);
    EXPECT_EQ(entriesOf(combo), QStringList({"-2=New", "5=Five", "abc=Letters", "07=Five"}));
    list.FillComboCtl(combo, false);
    EXPECT_EQ(entriesOf(combo), QStringList({"5=Five", "abc=Letters", "07=Five"}));
}

class clsList1LoadTest : public CardsDbTest {};

TEST_P(clsList1LoadTest, ReadsKeysAndTextsInTheQuerysOrder) {
    // Inserted out of order and with a Null name, which is read as an empty text.
    makeColors({"3=<null>", "1=Red", "2= Green "});
    clsList1 list;
    list.LoadList(colorsSql(), QStringLiteral("id"), QStringLiteral("name"));
    EXPECT_EQ(itemsOf(list), QStringList({"1=Red", "2= Green ", "3="}));
    EXPECT_EQ(list.loaded, vbTrue);
    EXPECT_EQ(list.sql, colorsSql());
    EXPECT_EQ(list.KeyField, QStringLiteral("id"));
    EXPECT_EQ(list.txtField, QStringLiteral("name"));
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();

    exec(QStringLiteral("INSERT INTO t_colors (id, name) VALUES ('4', 'Blue')"));
    // Reload runs again with the sql and column names kept from LoadList. It has to start from an
    // empty list, as adding to the old rows would clash at key "1".
    list.Reload();
    EXPECT_EQ(itemsOf(list), QStringList({"1=Red", "2= Green ", "3=", "4=Blue"}));
}

TEST_P(clsList1LoadTest, ABlankArgumentChangesNothing) {
    makeColors({"1=Red"});
    clsList1 list;
    list.AddItem(QStringLiteral("9"), QStringLiteral("kept"));
    const QString sql = colorsSql(), key = QStringLiteral("id"), text = QStringLiteral("name");
    // Each call leaves out a different argument. A blank one ends the call before anything
    // changes: items, sql and loaded keep their values, and no box appears.
    list.LoadList(QString(), key, text);
    list.LoadList(sql, QString(), text);
    list.LoadList(sql, key, QString());
    EXPECT_EQ(itemsOf(list), QStringList({"9=kept"}));
    EXPECT_EQ(list.sql, QString());
    EXPECT_EQ(list.loaded, vbFalse);
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_P(clsList1LoadTest, ASecondKeyStopsTheLoadAfterTheRowsBeforeIt) {
    makeColors({"b=Bravo", "a=Alpha", "A=Again", "c=Charlie"});
    clsList1 list;
    // Ordered by name, the rows come as A, a, b, c. The key "a" clashes with "A" at the second
    // row, so only "A=Again" is kept and Bravo and Charlie are not added.
    list.LoadList(QStringLiteral("SELECT id, name FROM t_colors ORDER BY name"),
                  QStringLiteral("id"), QStringLiteral("name"));
    EXPECT_EQ(itemsOf(list), QStringList({"A=Again"}));
    EXPECT_EQ(list.loaded, vbFalse);
    EXPECT_EQ(boxes().texts(), QStringList({kDuplicateKey}));
}

// Loads share their reading buffers: no list may see another's rows or keys,
// nor keep the rows of a load that stopped.
TEST_P(clsList1LoadTest, ListsLoadedOneAfterAnotherKeepTheirOwnItems) {
    QStringList many;
    // QString::arg replaces both markers with the same number, so 7 gives "7=Text 7".
    for (int i = 1; i <= 40; ++i)
        many << QStringLiteral("%1=Text %1").arg(i);
    makeColors(many);
    const QString key = QStringLiteral("id"), text = QStringLiteral("name");
    clsList1 longList, shortList, stopped;
    // The long list is loaded first, so rows or keys left in the shared buffers would show up in
    // the short one.
    longList.LoadList(colorsSql(), key, text);
    shortList.LoadList(QStringLiteral("SELECT id, name FROM t_colors WHERE id IN ('2', '3')"), key,
                       text);
    // Every row repeats the first key: the load stops at the second row.
    stopped.LoadList(QStringLiteral("SELECT c.id, d.name FROM t_colors c, t_colors d "
                                    "WHERE c.id = '7'"),
                     key, text);
    // The join without a condition between c and d gives 40 rows, all with id 7. The first is kept
    // and the second raises the duplicate key, which leaves a count of 1.
    EXPECT_EQ(boxes().texts(), QStringList({kDuplicateKey}));
    EXPECT_EQ(stopped.Count(), 1);

    ASSERT_EQ(longList.Count(), 40);
    EXPECT_EQ(longList.getText(Variant(int32_t(40))), QStringLiteral("Text 40"));
    EXPECT_EQ(longList.getId(Variant("Text 1")), Variant("1"));
    EXPECT_EQ(shortList.Count(), 2);
    EXPECT_FALSE(shortList.IsInList(QStringLiteral("40")));
    EXPECT_EQ(shortList.getText(Variant(int32_t(3))), QStringLiteral("Text 3"));
    // The copied index still knows the keys.
    EXPECT_THROW(shortList.AddItem(QStringLiteral("2"), QStringLiteral("again")), AppError);
    shortList.AddItem(QStringLiteral("7"), QStringLiteral("Seven"));
    EXPECT_EQ(shortList.getText(Variant(int32_t(7))), QStringLiteral("Seven"));

    // The stopped load left its message, which must go before the reload can be checked for
    // silence.
    boxes().clear();
    longList.Reload();
    EXPECT_EQ(longList.Count(), 40);
    EXPECT_EQ(longList.loaded, vbTrue);
    EXPECT_TRUE(boxes().texts().isEmpty());
}

// The reads of one batch keep their texts in the batch's buffers: a read
// begun while another hands its rows over (from a box's event loop) must
// leave the rows not yet handed over as they are.
TEST_P(clsList1LoadTest, AReadInsideAnotherOfTheSameBatchLeavesItsRowsAlone) {
    makeColors({"1=Red", "2=Green", "3=Blue"});
    const QString key = QStringLiteral("id"), text = QStringLiteral("name");
    // The optional callback runs once, right after the first row has arrived, while the remaining
    // rows of the same read are still waiting to be handed over.
    const auto read = [&](const QString& sql, QStringList* into,
                          const std::function<void()>& during = {}) {
        ValueListStore::ReadPairs(sql, key, text, [&](const QString& k, const QString& t) {
            *into << k + QLatin1Char('=') + t;
            if (during && into->size() == 1)
                during();
        });
    };
    // Must stay alive for all three reads, because its lifetime is what makes them one batch.
    const ValueListStore::Batch batch;
    QStringList outer, inner, after;
    read(colorsSql(), &outer,
         [&] { read(QStringLiteral("SELECT id, name FROM t_colors WHERE id = '3'"), &inner); });
    // A third read after the nested pair shows that the buffers can be used again and carry
    // nothing over.
    read(QStringLiteral("SELECT id, name FROM t_colors WHERE id = '2'"), &after);
    EXPECT_EQ(outer, QStringList({"1=Red", "2=Green", "3=Blue"}));
    EXPECT_EQ(inner, QStringList({"3=Blue"}));
    EXPECT_EQ(after, QStringList({"2=Green"}));
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

// Reads made ahead that no list took are ended with the read ahead (a start
// given up half-way); a list read after it reads its own rows.
TEST_P(clsList1LoadTest, ReadsAheadNoListTookEndWithTheReadAhead) {
    // Forty rows joined six times give 40 to the power of 6, or 4,096,000,000 combinations. No
    // name can make the condition true, since each one starts with "Text ".
    QStringList many;
    for (int i = 1; i <= 40; ++i)
        many << QStringLiteral("%1=Text %1").arg(i);
    makeColors(many);
    // Minutes of rows to compare, none kept.
    const QString slow = QStringLiteral(
        "SELECT a.id, a.name FROM t_colors a, t_colors b, t_colors c, t_colors d, t_colors e, "
        "t_colors f WHERE a.name || b.name || c.name || d.name || e.name || f.name = 'x'");
    const QString key = QStringLiteral("id"), text = QStringLiteral("name");
    { const ValueListStore::ReadAhead ahead({{slow, key, text}, {slow, key, text}}); }
    clsList1 list;
    // The ReadAhead was destroyed at its closing brace, so this load cannot take a result from it.
    list.LoadList(colorsSql(), key, text);
    EXPECT_EQ(list.Count(), 40);
    EXPECT_EQ(list.loaded, vbTrue);
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_P(clsList1LoadTest, FailuresAreShownAndLoseNothingElse) {
    makeColors({"1=Red", "2=Green"});
    struct Case {
        const char* name;
        const char* sql;
        const char* key;
        bool refusedBeforeReading; // the list keeps its items
    };
    // The first two statements are turned down before the list is touched, so its item stays and
    // sql remains empty. A missing table or column shows only once the query runs; for those rows
    // the test asks just for a box and for loaded to stay vbFalse.
    const Case cases[] = {
        {"second statement", "SELECT id, name FROM t_colors; DELETE FROM t_colors", "id", true},
        {"a statement that writes", "DELETE FROM t_colors", "id", true},
        {"no such table", "SELECT id, name FROM t_nothing", "id", false},
        {"no such column", "SELECT id, name FROM t_colors", "code", false},
    };
    for (const Case& c : cases) {
        boxes().clear();
        clsList1 list;
        list.AddItem(QStringLiteral("9"), QStringLiteral("kept"));
        list.LoadList(QString::fromLatin1(c.sql), QString::fromLatin1(c.key),
                      QStringLiteral("name"));
        EXPECT_FALSE(boxes().texts().isEmpty()) << c.name;
        EXPECT_EQ(list.loaded, vbFalse) << c.name;
        if (c.refusedBeforeReading) {
            EXPECT_EQ(itemsOf(list), QStringList({"9=kept"})) << c.name;
            EXPECT_EQ(list.sql, QString()) << c.name;
        }
    }
    // Both rows are still there, so neither DELETE in the table of cases was carried out.
    EXPECT_EQ(rows(QStringLiteral("SELECT id FROM t_colors ORDER BY id")), QStringList({"1", "2"}));
}

// A list written with the file engine's functions reads the same on a server;
// one that calls a function of one engine only is refused by name.
TEST_P(clsList1LoadTest, TheProgramsFunctionsGiveTheSameListOnBothEngines) {
    makeColors({"3=<null>", "1=Red", "2= Green "});
    clsList1 list;
    list.LoadList(QStringLiteral("SELECT id, IIf(name IS NULL, '-', Trim(name) & ' ' & "
                                 "CStr(Len(name)) & ' ' & CStr(InStr(name, 'E')) & ' ' & "
                                 "Left(UCase(name), -1) & CStr(Round(2.5))) AS name FROM t_colors "
                                 "ORDER BY id"),
                  QStringLiteral("id"), QStringLiteral("name"));
    // For " Green " the parts are the trimmed text, length 7 with the blanks, and position 4 for
    // 'E', as InStr ignores case. Left with -1 adds nothing, and Round(2.5) gives 3 on both
    // engines. The row with the Null name takes the first branch of IIf.
    EXPECT_EQ(itemsOf(list), QStringList({"1=Red 3 2 3", "2=Green 7 4 3", "3=-"}));
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();

    clsList1 other;
    other.LoadList(
        QStringLiteral("SELECT id, group_concat(name) AS name FROM t_colors GROUP BY id"),
        QStringLiteral("id"), QStringLiteral("name"));
    EXPECT_EQ(other.loaded, vbFalse);
    // Asserted first, because the next check reads the last box and needs one to exist.
    ASSERT_EQ(boxes().texts().size(), 1);
    EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("The function group_concat ")))
        << boxes().lastText().toStdString();
}

TEST_P(clsList1LoadTest, InputBindersKeepTheirValuesInAList) {
    makeColors({"1=Red", "2=Green"});
    // Installs the factory through which a binder gets its list; this must happen before
    // binder.LoadList.
    InstallInputFieldLists();
    xcInputField binder;
    binder.setsqlselect(colorsSql());
    binder.KeyField = QStringLiteral("id");
    binder.txtField = QStringLiteral("name");
    binder.LoadList(QStringLiteral("colours"));
    ComboCtl combo;
    binder.FillComboCtl(combo, true);
    EXPECT_EQ(entriesOf(combo), QStringList({"-2=New", "1=Red", "2=Green"}));
    // The binder exposes its list through a general type. The cast succeeds only if the installed
    // factory made it, and it gives access to the clsList1 inside.
    auto* values = dynamic_cast<InputFieldList*>(binder.objList());
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->list()->Name, QStringLiteral("colours"));
    EXPECT_EQ(values->list()->loaded, vbTrue);
    // The factory is static and shared by all binders, so it is taken out again for the tests that
    // follow.
    xcInputField::SetListFactory(nullptr);
}

// TEST_P bodies run only for the parameters that an instantiation supplies; this line gives the
// suite its engines.
TALLYBOOK_DB_ENGINES(clsList1LoadTest);

class clsListBufferTest : public TallybookTest {
protected:
    // Builds a list with only its names set and no rows, which is enough because the cache
    // look-ups here go by Name, KeyField and txtField.
    static std::shared_ptr<clsList1> named(const char* name, const char* key = "",
                                           const char* text = "") {
        auto list = std::make_shared<clsList1>();
        list->Name = QString::fromLatin1(name);
        list->KeyField = QString::fromLatin1(key);
        list->txtField = QString::fromLatin1(text);
        return list;
    }
};

TEST_F(clsListBufferTest, FindsListsByNameAndBySourceColumns) {
    clsListBuffer cache;
    const auto first = named("T_LINKS.client", "id", "name");
    const auto second = named("T_LINKS.kind", "id", "name");
    const auto sameName = named("T_LINKS.client", "code", "title");
    cache.AddListObject(first);
    cache.AddListObject(second);
    // Has the name of the first list but other columns. AddListObject keeps the list already
    // cached and drops this one without an error.
    cache.AddListObject(sameName);
    EXPECT_EQ(cache.colGrandList()->size(), 2u) << "a cached name is not added twice";
    EXPECT_EQ(cache.GetListObject(QStringLiteral("T_LINKS.client")), first);
    EXPECT_EQ(cache.GetListObject(QStringLiteral("t_links.client")), nullptr);
    // Two cached lists have these columns, and the one added first is returned. Column names, like
    // list names, must match in case.
    EXPECT_EQ(cache.GetListObjectBySourceFields(QStringLiteral("id"), QStringLiteral("name")),
              first);
    EXPECT_EQ(cache.GetListObjectBySourceFields(QStringLiteral("id"), QStringLiteral("Name")),
              nullptr);

    // Lists added straight to the collection: the last of a name wins.
    cache.colGrandList()->push_back(sameName);
    EXPECT_EQ(cache.GetListObject(QStringLiteral("T_LINKS.client")), sameName);
    EXPECT_EQ(cache.colGrandList(), cache.colGrandList()) << "one collection, shared";
}

} // namespace
