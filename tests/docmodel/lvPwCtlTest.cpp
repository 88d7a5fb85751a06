/*
 * Drives lvPwCtl, a list control whose rows carry an indent and a state marker, through synthetic
 * mouse and drop events and direct calls. The fixture shows a control with two columns and logs
 * its Click signals in events; rows() turns the whole list into key:indent:state strings, so one
 * comparison covers order and attributes together. Positions for clicks come from parts(), which
 * asks the inner list for the rectangles of a row.
 */
#include "app/docmodel/lvPwCtl.h"
#include "platform/core/AppError.h"
#include "tests/support/TallybookTest.h"
#include "tests/widgets/QtPrinters.h"
#include "tests/widgets/WidgetEvents.h"

#include <QMimeData>
#include <QUrl>

#include <memory>

namespace {

// Rows given as key:indent:state; "-" for a plain row.
class LvPwFixture : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        ctl = std::make_unique<lvPwCtl>();
        ctl->resize(600, 300);
        ctl->setView(ListViewCtl::lvwReport);
        ctl->ColumnHeaders().Add(Variant(), "name", "Name", 3000);
        ctl->ColumnHeaders().Add(Variant(), "no", "No", 1500);
        ctl->show();
        // The item is null for a click below the rows and is logged as "none".
        QObject::connect(ctl.get(), &lvPwCtl::Click,
                         [this](ListItem* item, bool onMarker, int32_t state) {
                             events << QString("Click %1 %2 %3")
                                           .arg(item ? item->Key() : "none")
                                           .arg(onMarker)
                                           .arg(state);
                         });
    }

    void fill(const QStringList& keys) {
        for (const QString& key : keys)
            ctl->Add(Variant(), key, "row " + key);
    }

    // Each row as key:indent:state.
    QStringList rows() const {
        // Rows are counted from 1, both in the list and in GetIndent and GetItemState.
        QStringList out;
        for (int i = 1; i <= ctl->lvObj().ListItems().Count(); ++i)
            out << QString("%1:%2:%3")
                       .arg(ctl->lvObj().ListItems().Item(Variant(int32_t(i)))->Key())
                       .arg(ctl->GetIndent(i))
                       .arg(ctl->GetItemState(i));
        return out;
    }

    // Takes a row number from 1 and gives the rectangles of its marker and label. They are in
    // viewport coordinates, as visualRect gives them, so clicks must go to the viewport and not to
    // the control.
    ListViewCtl::RowParts parts(int index) {
        ListViewCtl& lv = ctl->lvObj();
        ListItem* item = lv.ListItems().Item(Variant(int32_t(index)));
        return lv.rowParts(item, lv.visualRect(lv.indexOf(item, 0)));
    }

    void clickViewport(QPoint pos) { widget_events::click(ctl->lvObj().viewport(), pos); }

    std::unique_ptr<lvPwCtl> ctl;
    QStringList events;
};

} // namespace

TEST_F(LvPwFixture, ClickTellsMarkerFromLabel) {
    fill({"h", "a", "b"});
    // The row gets a state first, so that there is a marker to hit.
    ctl->SetItemState(1, 1);
    clickViewport(parts(1).state.center());
    clickViewport(parts(1).label.center());
    clickViewport(parts(2).label.center());
    // At 250 pixels down the point lies below the last of the three rows, so no item is hit.
    clickViewport(QPoint(parts(1).label.center().x(), 250));
    EXPECT_EQ(events, QStringList({"Click h 1 1", "Click h 0 1", "Click a 0 0", "Click none 0 0"}));
}

TEST_F(LvPwFixture, DblClickGivesRowAndState) {
    fill({"h", "a"});
    ctl->SetItemState(1, 2);
    QStringList seen;
    QObject::connect(ctl.get(), &lvPwCtl::DblClick, [&](ListItem* item, int32_t state) {
        seen << QString("%1 %2").arg(item ? item->Key() : "none").arg(state);
    });
    widget_events::doubleClick(ctl->lvObj().viewport(), parts(1).label.center());
    // Below the rows the signal still comes, with a null item and state 0.
    widget_events::doubleClick(ctl->lvObj().viewport(), QPoint(10, 250));
    EXPECT_EQ(seen, QStringList({"h 2", "none 0"}));
}

TEST_F(LvPwFixture, EventsInOrderAndItemClickNeverRaised) {
    fill({"a"});
    int itemClicks = 0;
    QObject::connect(ctl.get(), &lvPwCtl::ItemClick, [&](ListItem*) { ++itemClicks; });
    QObject::connect(ctl.get(), &lvPwCtl::MouseDown,
                     [&](int16_t, int16_t, float, float) { events << "MouseDown"; });
    QObject::connect(ctl.get(), &lvPwCtl::MouseUp,
                     [&](int16_t, int16_t, float, float) { events << "MouseUp"; });
    // One click gives the whole order: Click is raised between the press and the release.
    clickViewport(parts(1).label.center());
    EXPECT_EQ(events, QStringList({"MouseDown", "Click a 0 0", "MouseUp"}));
    EXPECT_EQ(itemClicks, 0);
}

TEST_F(LvPwFixture, HitTestTakesMouseEventCoordinates) {
    fill({"a", "b"});
    QList<ListItem*> hits;
    // HitTest is called inside the handler with the very numbers the event carries, which shows
    // that both use the same units.
    QObject::connect(ctl.get(), &lvPwCtl::MouseDown,
                     [&](int16_t, int16_t, float x, float y) { hits << ctl->HitTest(x, y); });
    clickViewport(parts(2).label.center());
    clickViewport(QPoint(10, 250));
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits[0], ctl->ListItems().Item(Variant("b")));
    EXPECT_EQ(hits[1], nullptr);
}

TEST_F(LvPwFixture, RowAttributesClearEachOther) {
    fill({"h", "c", "d"});
    ctl->SetItemState(1, 2);
    ctl->SetIndent(2, 1);
    EXPECT_EQ(rows(), QStringList({"h:0:2", "c:1:0", "d:0:0"}));
    // The indent of row 1 is 0 already, yet writing it again still clears state 2.
    ctl->SetIndent(1, 0);
    ctl->SetItemState(2, 1);
    EXPECT_EQ(rows(), QStringList({"h:0:0", "c:0:1", "d:0:0"}))
        << "the indent clears the marker, the marker resets the indent";

    // Rows that do not exist read 0 and take no writes.
    ctl->SetIndent(9, 1);
    // Rows are counted from 1, so 0 is as much out of range as 9 is in a list of three.
    ctl->SetItemState(0, 1);
    EXPECT_EQ(ctl->GetIndent(9), 0);
    EXPECT_EQ(ctl->GetItemState(-3), 0);
    EXPECT_EQ(rows(), QStringList({"h:0:0", "c:0:1", "d:0:0"}));

    // The arguments put the new row at position 2 with indent 1; the former second row moves to 3
    // and keeps its state 1.
    ctl->Add(Variant(int32_t(2)), "n", "new", Variant(), Variant(), 1);
    EXPECT_EQ(rows(), QStringList({"h:0:0", "n:1:0", "c:0:1", "d:0:0"}))
        << "an indented row gets no marker and leaves the row below alone";
}

TEST_F(LvPwFixture, AddChildItemBelowTheParent) {
    fill({"h", "x"});
    // The child goes to row parent + k, here 1 + 1 = 2, and the parent's state becomes 2. It is
    // added without a key and gets one afterwards.
    ListItem* first = ctl->AddChildItem(1, Variant(int32_t(1)), "", "");
    first->setKey("p1");
    // This one goes to row 2 as well and pushes p1 down to row 3.
    ListItem* second = ctl->AddChildItem(1, Variant(int32_t(1)), "page two", "p2");
    EXPECT_EQ(second->Text(), "page two");
    EXPECT_EQ(rows(), QStringList({"h:0:2", "p2:1:0", "p1:1:0", "x:0:0"}))
        << "with k = 1 later children come above earlier ones";

    // The position is -1 + 2 = 1, the top of the list.
    ctl->AddChildItem(-1, Variant(int32_t(2)), "top", "t");
    EXPECT_EQ(rows().first(), "t:1:0") << "parent -1 writes no parent";
    EXPECT_EQ(rows().at(1), "h:0:2");

    // Row 4 + 9 = 13 lies far beyond the five rows, so the insertion throws; the busy pointer must
    // come back on that path too.
    EXPECT_THROW(ctl->AddChildItem(4, Variant(int32_t(9)), "", "bad"), AppError);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy pointer is restored";
}

TEST_F(LvPwFixture, RemoveChildItemsStopsAtTheNextHead) {
    struct Case {
        const char* name;
        QStringList before; // key:indent:state
        long parent;
        QStringList after;
    };
    // The run of children ends at the first row without an indent, whatever its state, or at the
    // end of the list. The parent's state becomes 1 in each case, also when there was nothing to
    // remove.
    const Case cases[] = {
        {"run below a head",
         {"h:0:2", "a:1:0", "b:1:0", "g:0:2", "c:1:0"},
         1,
         {"h:0:1", "g:0:2", "c:1:0"}},
        {"last head with its run", {"h:0:0", "g:0:2", "c:1:0", "d:1:0"}, 2, {"h:0:0", "g:0:1"}},
        {"head on the last row", {"h:0:0", "g:0:2"}, 2, {"h:0:0", "g:0:1"}},
        {"head without children", {"h:0:2", "g:0:0"}, 1, {"h:0:1", "g:0:0"}},
    };
    for (const auto& c : cases) {
        ctl->ListItems().Clear();
        for (const QString& spec : c.before) {
            const QStringList p = spec.split(':');
            // The row is appended with its indent, so Count() is its number. The state is written
            // only when it is not 0, because writing a state can reset the indent just given.
            ctl->Add(Variant(), p[0], p[0], Variant(), Variant(), p[1].toLong());
            if (p[2] != "0")
                ctl->SetItemState(ctl->ListItems().Count(), p[2].toLong());
        }
        ctl->RemoveChildItems(c.parent, 0);
        EXPECT_EQ(rows(), c.after) << c.name;
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(LvPwFixture, DropRaisesOnlyForFiles) {
    ctl->setOLEDropMode(ListViewCtl::ccOLEDropManual);
    QStringList dropped;
    QObject::connect(ctl.get(), &lvPwCtl::OLEDragDrop,
                     [&](const QMimeData* data, int32_t*, int16_t, int16_t, float, float) {
                         for (const QUrl& url : data->urls())
                             dropped << url.toLocalFile();
                     });
    // The drop is delivered before the call returns, so the data may live on the stack of the
    // test.
    auto drop = [&](QMimeData& data) { widget_events::drop(ctl->lvObj().viewport(), data); };
    QMimeData text;
    text.setText("just text");
    drop(text);
    QMimeData web;
    web.setUrls({QUrl("https://example.org/a.pdf")});
    drop(web);
    EXPECT_TRUE(dropped.isEmpty()) << "text and web addresses are not files";
    QMimeData files;
    // Both files come in one drop and must be told in the order given.
    files.setUrls({QUrl::fromLocalFile("/tmp/one.pdf"), QUrl::fromLocalFile("/tmp/two.doc")});
    drop(files);
    EXPECT_EQ(dropped, QStringList({"/tmp/one.pdf", "/tmp/two.doc"}));
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_F(LvPwFixture, InnerListSitsInsideTheMargins) {
    ctl->resize(300, 150);
    // The inner list starts at 1,1 and is 4 smaller each way: 300 - 4 = 296 and 150 - 4 = 146.
    EXPECT_EQ(ctl->lvObj().geometry(), QRect(1, 1, 296, 146));
    // Here 3 - 4 and 2 - 4 fall below zero, and both are held at 0.
    ctl->resize(3, 2);
    EXPECT_EQ(ctl->lvObj().size(), QSize(0, 0)) << "never a negative size";
}
