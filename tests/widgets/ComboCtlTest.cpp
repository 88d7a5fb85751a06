/*
 * Drives a combo control through its public calls, typed keys, focus loss and activations, then
 * checks the selection it ends in and the signals it raised. The fixture feeds list loading from
 * rows held in memory and appends the name of each connected signal to one string list, so a test
 * compares whole sequences in order. Selecting by code raises signals too, so several tests empty
 * that list after their setup calls. The last tests swap the sources of printer names and value
 * lists through setter functions.
 */
#include "app/widgets/ComboCtl.h"
#include "app/widgets/ComboListSource.h"
#include "app/widgets/mPrinters.h"
#include "app/widgets/xcInputField.h"
#include "platform/core/AppError.h"
#include "tests/support/TallybookTest.h"
#include "tests/support/TextInk.h"
#include "tests/widgets/QtPrinters.h"
#include "tests/widgets/WidgetEvents.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>

#include <map>
#include <memory>
#include <vector>

namespace {

// Query rows held in memory, standing in for the database layer's source.
struct TableRows {
    std::vector<std::map<QString, Variant>> rows;
    // Makes open() return without an error yet leave the source closed, so the failure only shows
    // at the next atEnd() or value().
    bool failOpen = false;
};

// A forward-only cursor over a TableRows. atEnd() and value() need a successful open() before them
// and throw error 3704 otherwise; a column missing from the current row throws 3265.
class TableSource : public ComboListSource {
public:
    explicit TableSource(const TableRows& table) : m_table(table) {}
    // The query text is ignored: what a load yields depends only on the table.
    void open(const QString&) override { m_open = !m_table.failOpen; }
    bool atEnd() override {
        requireOpen();
        return m_row >= m_table.rows.size();
    }
    void moveNext() override { ++m_row; }
    Variant value(const QString& column) override {
        requireOpen();
        // at() checks the bounds, so reading past the last row gives std::out_of_range and not an
        // AppError.
        const auto& row = m_table.rows.at(m_row);
        const auto it = row.find(column);
        if (it == row.end())
            throw AppError(3265, "Item cannot be found in the collection corresponding to the "
                                 "requested name or ordinal.");
        return it->second;
    }

private:
    void requireOpen() const {
        if (!m_open)
            throw AppError(3704, "Operation is not allowed when the object is closed.");
    }
    // A reference and not a copy, so the table must outlive the source.
    const TableRows& m_table;
    size_t m_row = 0;
    bool m_open = false;
};

class ComboFixture : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        // The factory reads the fixture's table when it is called, so a test can fill the table
        // after SetUp as long as it does so before LoadList.
        SetComboListSourceFactory([this] { return std::make_unique<TableSource>(table); });
        combo = std::make_unique<ComboCtl>();
        combo->resize(200, 30);
        // A child of a hidden widget does not count as visible, so the isVisible() checks on the
        // inner box and the cover label need the control shown.
        combo->show();
        QObject::connect(combo.get(), &ComboCtl::IdChanged, [this] { events << "IdChanged"; });
        QObject::connect(combo.get(), &ComboCtl::SelectionChecked,
                         [this] { events << "SelectionChecked"; });
        QObject::connect(combo.get(), &ComboCtl::NewItemClicked,
                         [this] { events << "NewItemClicked"; });
        QObject::connect(combo.get(), &ComboCtl::NotIlList,
                         [this](QString* text) { events << "NotIlList " + *text; });
    }
    void TearDown() override {
        // Members are destroyed in reverse order, which would take events away before combo.
        // Resetting the control here ends it while the list its handlers write to still exists.
        combo.reset();
        TallybookTest::TearDown();
    }

    // Key, text and position differ for every entry (key 1, text "100", index 0), so a lookup that
    // mixes them up gives a wrong value.
    void fill100() {
        combo->AddItem(Variant(int32_t(1)), "100");
        combo->AddItem(Variant(int32_t(2)), "200");
        combo->AddItem(Variant(int32_t(3)), "300");
    }

    // Replaces the whole text the way a user would: one Backspace over the selection, then one key
    // event per character. The character travels in the event's text, so the key code can stay
    // unknown. An empty argument leaves just the deletion.
    void type(const QString& text) {
        QLineEdit* edit = combo->Ocb()->lineEdit();
        edit->selectAll();
        widget_events::key(edit, Qt::Key_Backspace, "\b");
        for (const QChar c : text)
            widget_events::key(edit, Qt::Key_unknown, QString(c));
    }

    // The focus event goes straight to the inner box, so no second widget has to take the focus.
    void leave() {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(combo->Ocb(), &out);
    }

    // In Qt setCurrentIndex() does not emit activated(), which stands for a choice by the user, so
    // it is emitted by hand to reach the control's click handling.
    void choose(int entry) {
        combo->Ocb()->setCurrentIndex(entry);
        emit combo->Ocb()->activated(entry);
    }

    TableRows table;
    std::unique_ptr<ComboCtl> combo;
    QStringList events;
};

} // namespace

// An integer key and a text key meet as the same string: key 3 is added as a number and found as
// "3". An unknown key gives an Empty value, while a known key with an empty text gives Null, so
// the two can be told apart.
TEST_F(ComboFixture, KeysAreKeptAsTexts) {
    fill100();
    combo->setId(Variant(int32_t(1)));
    EXPECT_EQ(combo->ListValue().toString(), "100");
    EXPECT_EQ(combo->Id().kind(), Variant::String);
    EXPECT_EQ(combo->Id().toString(), "1");
    combo->setId(Variant("3"));
    EXPECT_EQ(combo->ListValue().toString(), "300");
    EXPECT_EQ(combo->GetListValueByID(Variant(int32_t(2))).toString(), "200");
    EXPECT_TRUE(combo->GetListValueByID(Variant(int32_t(9))).isEmpty());
    combo->AddItem(Variant("blank"), "");
    EXPECT_TRUE(combo->GetListValueByID(Variant("blank")).isNull());
}

// The ids run 1, 2, 1 so that each pass changes the selection. A cursor at 0 makes the narrow line
// edit show the beginning of the text.
TEST_F(ComboFixture, AChoiceLongerThanTheBoxShowsItsStart) {
    combo->AddItem(Variant(int32_t(1)), "primary key");
    combo->AddItem(Variant(int32_t(2)), "description");
    combo->resize(40, combo->height());
    for (const int32_t id : {1, 2, 1}) {
        combo->setId(Variant(id));
        EXPECT_EQ(combo->Ocb()->lineEdit()->cursorPosition(), 0)
            << combo->Ocb()->lineEdit()->text().toStdString();
    }
}

// Every case selects "a" first, so an index of -1 shows that the unmatched id dropped an existing
// selection. The "A" case shows that letter case counts in keys.
TEST_F(ComboFixture, IdWithoutAMatchSelectsNothing) {
    struct Case {
        const char* name;
        bool withNew;
        Variant id;
    };
    const Case cases[] = {
        {"unknown key", false, Variant(int32_t(7))},
        {"unknown key after New", true, Variant(int32_t(7))},
        {"key in other case", false, Variant("A")},
        {"null", false, Variant::null()},
        {"empty", true, Variant()},
    };
    for (const auto& c : cases) {
        combo->Clear();
        // This -1 is the key of an entry at index 0, whereas the -1 expected from ListIndex()
        // below means that nothing is selected. An unmatched id must not fall back to the New
        // entry.
        if (c.withNew)
            combo->AddItem(Variant(int16_t(-1)), "New");
        combo->AddItem(Variant("a"), "alpha");
        combo->setId(Variant("a"));
        combo->setId(c.id);
        EXPECT_EQ(combo->ListIndex(), -1) << c.name;
        EXPECT_TRUE(combo->Id().isNull()) << c.name;
        EXPECT_TRUE(combo->ListValue().isEmpty()) << c.name;
        EXPECT_EQ(combo->CoverLabel()->text(), "") << c.name;
    }
}

// An unmatched text leaves the selection alone, unlike an unmatched key in setId(), which drops
// it. Only the Null value clears it here.
TEST_F(ComboFixture, ListValueByText) {
    fill100();
    combo->AddItem(Variant("x"), "Abc");
    combo->setListValue(Variant(int32_t(300)));
    EXPECT_EQ(combo->Id().toString(), "3") << "a number is compared as its text";
    combo->setListValue(Variant("ABC"));
    EXPECT_EQ(combo->Id().toString(), "3") << "letter case counts; no match keeps the selection";
    combo->setListValue(Variant::null());
    EXPECT_EQ(combo->ListIndex(), -1);
}

// The second fill must number its entries 0 to 2 again; a counter that survived Clear() would give
// 3 to 5.
TEST_F(ComboFixture, ClearNumbersFromZeroAgain) {
    fill100();
    combo->setId(Variant(int32_t(2)));
    combo->Clear();
    EXPECT_EQ(combo->ListCount(), 0);
    EXPECT_TRUE(combo->Items().empty());
    fill100();
    combo->setId(Variant(int32_t(2)));
    EXPECT_EQ(combo->ListValue().toString(), "200");
    ASSERT_EQ(combo->Items().size(), 3u);
    EXPECT_EQ(combo->Items()[0]->Idx, 0);
    EXPECT_EQ(combo->Items()[2]->Idx, 2);
}

TEST_F(ComboFixture, AddItemKindsAndRecords) {
    auto record = std::make_shared<clsListItem>();
    record->key = "k";
    record->Text = "record";
    // Takes index 0, so the record added next is numbered 1.
    combo->AddItem(Variant(int32_t(5)), "five");
    combo->AddItem(record);
    EXPECT_EQ(record->Idx, 1) << "the record is numbered in place";
    combo->setId(Variant("k"));
    EXPECT_EQ(combo->ListValue().toString(), "record");
    // Doubles, booleans, dates, Empty and Null are refused as keys with error 424. ADD_FAILURE()
    // does not leave the function, so the remaining kinds are still tried after a failure.
    for (const Variant& bad :
         {Variant(1.5), Variant(true), Variant(QDate(2007, 1, 25)), Variant(), Variant::null()}) {
        try {
            combo->AddItem(bad, "x");
            ADD_FAILURE() << "kind " << bad.kind() << " was taken";
        } catch (const AppError& e) {
            EXPECT_EQ(e.Number(), 424);
        }
    }
    EXPECT_EQ(combo->ListCount(), 2) << "a refused item adds nothing";
}

// Both setters raise the same pair of signals as a click. Key 1 gives one pair, the text "200"
// moves to key 2 and gives another, and setting key 2 then finds its entry already selected and
// adds nothing.
TEST_F(ComboFixture, CodeSelectionRunsTheClickPath) {
    fill100();
    combo->setId(Variant(int32_t(1)));
    combo->setListValue(Variant("200"));
    combo->setId(Variant(int32_t(2)));
    EXPECT_EQ(events,
              QStringList({"IdChanged", "SelectionChecked", "IdChanged", "SelectionChecked"}))
        << "the same entry again is no click";

    // The key last reported is "2". Selecting key 2 in the refilled list is a new selection but
    // not a new key, hence no IdChanged.
    events.clear();
    combo->Clear();
    fill100();
    combo->setId(Variant(int32_t(2)));
    EXPECT_EQ(events, QStringList({"SelectionChecked"}))
        << "emptying the list keeps the key last reported";
}

// NotIlList comes first and carries the typed text; IdChanged follows because the key goes from
// "1" to Null. On the second leave the key is still Null, so only SelectionChecked remains.
TEST_F(ComboFixture, TypedUnknownTextRaisesNotInList) {
    fill100();
    combo->setId(Variant(int32_t(1)));
    events.clear();
    type("250");
    leave();
    EXPECT_EQ(events, QStringList({"NotIlList 250", "IdChanged", "SelectionChecked"}));
    EXPECT_TRUE(combo->Id().isNull());

    events.clear();
    type("");
    leave();
    EXPECT_EQ(events, QStringList({"SelectionChecked"})) << "an empty text is not reported";
}

// The key changes once, from "1" to "3", so IdChanged appears once although SelectionChecked comes
// twice. NotIlList must stay out because the text belongs to an entry.
TEST_F(ComboFixture, TypedTextOfAnEntrySelectsIt) {
    fill100();
    combo->setId(Variant(int32_t(1)));
    events.clear();
    type("300");
    leave();
    EXPECT_EQ(events, QStringList({"IdChanged", "SelectionChecked", "SelectionChecked"}));
    EXPECT_EQ(combo->Id().toString(), "3");
}

// A new control has reported no key yet, so leaving it with nothing selected is no change. After
// the unknown text the last reported key is Null, and the entry at index 1, key "2", therefore
// counts as changed.
TEST_F(ComboFixture, LeavingComparesWithTheKeyLastReported) {
    fill100();
    leave();
    EXPECT_EQ(events, QStringList({"SelectionChecked"})) << "Empty and Null count as the same";

    combo->setId(Variant(int32_t(1)));
    type("none of them");
    leave(); // reports Null
    events.clear();
    combo->Ocb()->setCurrentIndex(1); // picked without a click reaching the control
    leave();
    EXPECT_EQ(events, QStringList({"IdChanged", "SelectionChecked"}));
    EXPECT_EQ(combo->Id().toString(), "2");
}

// The New entry takes index 0 and pushes the loaded rows down by one: two rows make a count of 3,
// and Items()[1] is the row with ID 10.
TEST_F(ComboFixture, NewEntryOfALoadedList) {
    table.rows = {{{"ID", Variant(int32_t(10))}, {"NAME", Variant("Smith")}},
                  {{"ID", Variant(int32_t(11))}, {"NAME", Variant::null()}}};
    combo->LoadList("SELECT ID, NAME FROM T", "ID", "NAME", true);
    ASSERT_EQ(combo->ListCount(), 3);
    EXPECT_EQ(combo->Ocb()->itemText(0), "New");
    EXPECT_EQ(combo->Items()[1]->key, "10");
    EXPECT_EQ(combo->Ocb()->itemText(2), "") << "a missing value gives an empty text";
    choose(0);
    EXPECT_EQ(events, QStringList({"IdChanged", "NewItemClicked", "SelectionChecked"}));

    events.clear();
    combo->Clear();
    // This entry has the New text under another key, and the next has a similar text under a text
    // key. Neither may raise NewItemClicked.
    combo->AddItem(Variant(int16_t(-2)), "New");
    combo->AddItem(Variant("x"), "new");
    choose(0);
    choose(1);
    EXPECT_EQ(events,
              QStringList({"IdChanged", "SelectionChecked", "IdChanged", "SelectionChecked"}))
        << "only the key -1 is the New entry";
}

// LoadList() reports a failure in a message box instead of throwing. The entry "old" is gone and
// New is in place by then, so the count is 1 in both cases, and the row without its key column
// adds nothing.
TEST_F(ComboFixture, LoadListErrorsKeepWhatWasAdded) {
    struct Case {
        const char* name;
        TableRows rows;
        const char* idfld;
        int expectedCount;
        const char* message;
    };
    const Case cases[] = {
        {"query did not open",
         {{{{"ID", Variant(int32_t(1))}, {"NAME", Variant("a")}}}, true},
         "ID",
         1,
         "Operation is not allowed when the object is closed."},
        {"missing key column",
         {{{{"ID", Variant(int32_t(1))}, {"NAME", Variant("a")}}}, false},
         "CODE",
         1,
         "Item cannot be found in the collection corresponding to the requested name or "
         "ordinal."},
    };
    for (const auto& c : cases) {
        table = c.rows;
        // Drops the message of the previous case, since texts() is compared as a whole.
        boxes().clear();
        combo->AddItem(Variant("old"), "old");
        combo->LoadList("SELECT", c.idfld, "NAME", true);
        EXPECT_EQ(combo->ListCount(), c.expectedCount) << c.name;
        EXPECT_EQ(combo->Ocb()->itemText(0), "New") << c.name;
        EXPECT_EQ(boxes().texts(), QStringList({c.message})) << c.name;
    }
}

// A disabled control hides its inner box and shows a label with the selected text instead. The
// label is a copy refreshed by setId() and setEnabled(), not by setListValue().
TEST_F(ComboFixture, DisabledShowsTheCoverLabel) {
    fill100();
    combo->setId(Variant(int32_t(2)));
    combo->setEnabled(false);
    EXPECT_FALSE(combo->Enabled());
    EXPECT_FALSE(combo->Ocb()->isVisible());
    EXPECT_TRUE(combo->CoverLabel()->isVisible());
    EXPECT_EQ(combo->CoverLabel()->text(), "200");
    combo->setListValue(Variant("300"));
    EXPECT_EQ(combo->CoverLabel()->text(), "200") << "the label waits for an Id or Enabled write";
    combo->setId(Variant(int32_t(3)));
    EXPECT_EQ(combo->CoverLabel()->text(), "300");
    combo->setEnabled(true);
    EXPECT_TRUE(combo->Ocb()->isVisible());
    EXPECT_FALSE(combo->CoverLabel()->isVisible());
}

TEST_F(ComboFixture, PropertiesAndLayout) {
    combo->resize(300, 30);
    EXPECT_EQ(combo->Ocb()->pos(), QPoint(0, 0));
    // At 96 dots per inch a pixel is 15 twips, so 10 twips are two thirds of a pixel and 300 comes
    // down to 299 whole pixels.
    EXPECT_EQ(combo->Ocb()->width(), 299) << "10 twips narrower than the control";
    EXPECT_EQ(combo->CoverLabel()->geometry(), combo->Ocb()->geometry());

    combo->setTextAlign(3);
    EXPECT_EQ(combo->TextAlign(), 3);
    EXPECT_TRUE(combo->CoverLabel()->alignment() & Qt::AlignRight);
    // A value that is not accepted reads back as 1, the left alignment.
    combo->setTextAlign(7);
    EXPECT_EQ(combo->TextAlign(), 1);
    // The cover keeps its side whatever the direction of its text.
    combo->show();
    combo->CoverLabel()->show();
    // Qt can mirror left and right for right-to-left text, so both alignments are tried with texts
    // of both directions; the side must follow the alignment alone.
    for (const int align : {1, 3}) {
        combo->setTextAlign(align);
        for (const QString& text : ShortTextsOfBothDirections())
            EXPECT_EQ(TextDrawnOnTheRight(combo->CoverLabel(), text), align == 3)
                << align << " " << text.toStdString();
    }
    combo->CoverLabel()->hide();
    combo->setTextAlign(1);

    struct LockCase {
        const char* text;
        const char* reads;
    };
    // Locked is written and read as text. Words and numbers both come back as "True" or "False",
    // and text that is neither throws.
    for (const auto& c : {LockCase{"True", "True"}, LockCase{"0", "False"}, LockCase{"-1", "True"},
                          LockCase{"false", "False"}}) {
        combo->setLocked(c.text);
        EXPECT_EQ(combo->Locked(), c.reads) << c.text;
    }
    EXPECT_THROW(combo->setLocked("maybe"), AppError);

    combo->setFontSize(12);
    EXPECT_EQ(combo->FontSize(), 12);
    combo->setFontWeight(700);
    EXPECT_EQ(combo->FontWeight(), 700);
    combo->setText("typed");
    EXPECT_EQ(combo->Text(), "typed");
}

// Keys count from 1 in the order the names arrive, and the entry already in the list is replaced.
TEST_F(ComboFixture, PrintersInTheSystemsOrder) {
    SetPrinterNamesSource([] { return QStringList({"Office", "PDF", "Label"}); });
    combo->AddItem(Variant("stale"), "stale");
    FillPrintersCombo(*combo);
    ASSERT_EQ(combo->ListCount(), 3);
    QStringList keys;
    for (const auto& item : combo->Items())
        keys << item->key + "=" + item->Text;
    EXPECT_EQ(keys, QStringList({"1=Office", "2=PDF", "3=Label"}));

    SetPrinterNamesSource([]() -> QStringList { throw AppError(5, "Printer error"); });
    FillPrintersCombo(*combo);
    EXPECT_EQ(boxes().texts(), QStringList({"Printer error"}));
    // Also takes away the throwing source, which would otherwise stay in place for later users of
    // the printer list.
    SetPrinterNamesSource(nullptr);
    FillPrintersCombo(*combo); // the system's own list, whatever it holds
}

namespace {

// Writes its calls into a list owned by the test, so the record does not depend on the lifetime of
// this object.
struct RecordingList : xcInputField::ListObject {
    QStringList* calls;
    explicit RecordingList(QStringList* c) : calls(c) {}
    void LoadList(const QString& sql, const QString& keyField, const QString& textField) override {
        *calls << QString("LoadList %1|%2|%3").arg(sql, keyField, textField);
    }
    void setName(const QString& name) override { *calls << "Name " + name; }
    void FillComboCtl(ComboCtl&, bool withNew) override {
        *calls << QString("Fill %1").arg(withNew);
    }
};

} // namespace

// The binder passes its query on with empty field names, hence the two bars at the end, and names
// the list only after loading it. LoadList() and FillComboCtl() must share one list object.
TEST_F(ComboFixture, InputBinderUsesOneValueList) {
    QStringList calls;
    int made = 0;
    // The factory captures locals of this test by reference, so the previous one is kept and put
    // back before they go out of scope.
    auto previous = xcInputField::SetListFactory([&] {
        ++made;
        return std::make_unique<RecordingList>(&calls);
    });
    xcInputField field;
    field.setsqlselect("SELECT A, B FROM t_x");
    field.LoadList("x");
    field.FillComboCtl(*combo, true);
    EXPECT_EQ(calls, QStringList({"LoadList SELECT A, B FROM t_x||", "Name x", "Fill 1"}));
    EXPECT_EQ(made, 1) << "the list is made once";
    xcInputField::SetListFactory(previous);
}
