#include "TallybookTest.h"

#include "app/basis/ctlButtonList.h"
#include "app/widgets/BalloonTipWindow.h"
#include "app/widgets/clsBalloonTip.h"
#include "platform/core/AppError.h"
#include "platform/ui/Twips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>

#include <memory>
#include <vector>

namespace {

int px(int twips) {
    return ui::PixelsFromTwips(twips);
}

std::shared_ptr<clsCmdListItem> row(const QString& name, const QString& table,
                                    const QString& key = QString()) {
    auto item = std::make_shared<clsCmdListItem>();
    item->Name = name;
    item->TableName = table;
    item->PrimaryKey = key;
    item->EditVisible = Variant(true);
    item->EditEnabled = Variant(true);
    item->DesignVisible = Variant(true);
    item->DesignEnabled = Variant(true);
    item->DeleteVisible = Variant(true);
    item->DeleteEnabled = Variant(true);
    return item;
}

QIcon someIcon() {
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    return QIcon(picture);
}

// The list as list management lays it out: label, icon, three buttons.
class ButtonListTest : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        list = std::make_unique<ctlButtonList>();
        list->setLabelsLeft(600);
        list->setLabelsWidth(2500);
        list->setItemIconLeft(60);
        list->setItemIconWidth(465);
        list->setcmdEditButtonLeft(3200);
        list->setcmdEditButtonWidth(525);
        list->setcmdDesignButtonLeft(3800);
        list->setcmdDesignButtonWidth(525);
        list->setcmdDeleteButtonLeft(4400);
        list->setcmdDeleteButtonWidth(525);
        list->resize(px(6705), px(5385));
    }
    void TearDown() override {
        list.reset();
        TallybookTest::TearDown();
    }

    void fill(const std::vector<std::shared_ptr<clsCmdListItem>>& items) {
        list->ClearItemCollection();
        for (const auto& item : items)
            list->AddItem(item);
        list->LoadPanel();
    }
    void hover(int index) {
        QLabel* icon = list->ItemIcon(index);
        ASSERT_TRUE(icon);
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), icon->mapToGlobal(QPointF(5, 5)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(icon, &move);
    }

    std::unique_ptr<ctlButtonList> list;
};

TEST_F(ButtonListTest, ScrollMaximumAndSurfaceFollowTheNumberOfRows) {
    const struct {
        int items;
        int maximum;
    } cases[] = {{0, 0}, {5, 0}, {6, 0}, {7, 1}, {20, 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        std::vector<std::shared_ptr<clsCmdListItem>> items;
        for (int i = 1; i <= c.items; ++i)
            items.push_back(row(QStringLiteral("Row %1").arg(i), QStringLiteral("t_%1").arg(i)));
        fill(items);
        EXPECT_EQ(list->VScroll1()->minimum(), 0);
        EXPECT_EQ(list->VScroll1()->maximum(), c.maximum);
        EXPECT_EQ(list->frameFieldPanel()->height(),
                  px(ui::TwipsFromPixels(list->height()) + c.items * 415));
        EXPECT_EQ(list->btnItem(c.items + 1), nullptr) << "no row beyond the items";
        if (c.items > 0) {
            EXPECT_TRUE(list->btnItem(c.items));
        }
    }
    // One scroll step moves the rows up by a row's pitch.
    list->VScroll1()->setValue(3);
    EXPECT_EQ(list->frameFieldPanel()->y(), -px(3 * 415));
    list->setScrollPosition(-1);
    EXPECT_EQ(list->frameFieldPanel()->y(), -px(3 * 415)) << "a negative position is ignored";
}

TEST_F(ButtonListTest, RowsStandAtTheirTopsWithTheIconHigher) {
    auto first = row(QStringLiteral("Authors"), QStringLiteral("T_AUTHORS"));
    first->Icon = someIcon();
    auto second = row(QStringLiteral("Keys"), QStringLiteral("T_KEYS"));
    fill({first, second});
    const struct {
        int index;
        int top;
    } rows[] = {{1, 20}, {2, 435}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.index);
        for (QWidget* w : {static_cast<QWidget*>(list->btnItem(r.index)),
                           static_cast<QWidget*>(list->cmdDesign(r.index)),
                           static_cast<QWidget*>(list->cmdDelete(r.index)),
                           static_cast<QWidget*>(list->txtFieldlbl(r.index))})
            EXPECT_EQ(w->y(), px(r.top)) << w->objectName().toStdString();
        EXPECT_EQ(list->ItemIcon(r.index)->y(), px(r.top - 70));
        EXPECT_EQ(list->txtFieldlbl(r.index)->x(), px(600));
        EXPECT_EQ(list->cmdDesign(r.index)->x(), px(3800));
        EXPECT_EQ(list->cmdDelete(r.index)->width(), px(525));
    }
    EXPECT_EQ(list->txtFieldlbl(1)->text(), QStringLiteral("Authors"));
    EXPECT_TRUE(list->txtFieldlbl(1)->font().underline());
    EXPECT_EQ(first->lblCaption, list->txtFieldlbl(1));
    EXPECT_EQ(second->cmdDelete, list->cmdDelete(2));
    EXPECT_EQ(second->Index, 2);
}

TEST_F(ButtonListTest, VisibleAndEnabledValuesAsTruthValues) {
    const struct {
        const char* name;
        Variant visible;
        Variant enabled;
        bool shown;
        bool works;
    } cases[] = {
        {"Empty hides and disables", Variant(), Variant(), false, false},
        {"True", Variant(true), Variant(true), true, true},
        {"-1 and 0", Variant(int32_t(-1)), Variant(int32_t(0)), true, false},
        {"texts True and False", Variant("True"), Variant("False"), true, false},
        {"numeric texts", Variant("1"), Variant("-1"), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = row(QStringLiteral("R"), QStringLiteral("t"));
        item->DesignVisible = c.visible;
        item->DesignEnabled = c.enabled;
        fill({item});
        EXPECT_EQ(list->cmdDesign(1)->isVisibleTo(list.get()), c.shown);
        EXPECT_EQ(list->cmdDesign(1)->isEnabled(), c.works);
        EXPECT_TRUE(list->btnItem(1)->isVisibleTo(list.get()));
    }
    auto bad = row(QStringLiteral("Bad"), QStringLiteral("t"));
    bad->DeleteEnabled = Variant("maybe");
    list->ClearItemCollection();
    list->AddItem(bad);
    try {
        list->LoadPanel();
        ADD_FAILURE() << "a text that is no truth value reaches the host";
    } catch (const AppError& e) {
        EXPECT_EQ(e.Number(), 13);
        EXPECT_TRUE(e.Description().contains(QStringLiteral("maybe")));
    }
}

TEST_F(ButtonListTest, TipIsMadeOnlyWhenThePointerReachesAnotherIcon) {
    auto withTip = row(QStringLiteral("Authors"), QStringLiteral("T_AUTHORS"));
    withTip->Icon = someIcon();
    withTip->IconToolTip = QStringLiteral("The authors cards offer");
    auto other = row(QStringLiteral("Keys"), QStringLiteral("T_KEYS"));
    other->Icon = someIcon();
    other->IconToolTip = QStringLiteral("Sort keys");
    auto bare = row(QStringLiteral("Professions"), QStringLiteral("t_profession"));
    fill({withTip, other, bare});
    clsBalloonTip& tip = list->BalloonTip();
    EXPECT_EQ(tip.Style(), 1);
    EXPECT_EQ(tip.BackColor(), 0xFFFFC0u);
    EXPECT_EQ(tip.ForeColor(), 0u);
    EXPECT_EQ(tip.VisibleTime(), 10000);

    EXPECT_TRUE(list->ItemIcon(3)->isVisibleTo(list.get())) << "an empty box still shows";
    EXPECT_TRUE(list->ItemIcon(3)->pixmap().isNull());
    hover(3);
    EXPECT_EQ(tip.TipWindow(), nullptr) << "no tip without an icon";

    hover(1);
    QPointer<BalloonTipWindow> made = tip.TipWindow();
    ASSERT_TRUE(made);
    EXPECT_EQ(tip.Title(), QStringLiteral("System Table"));
    EXPECT_EQ(tip.Icon(), clsBalloonTip::IconInfo);
    EXPECT_EQ(tip.TipText(), QStringLiteral("The authors cards offer"));
    EXPECT_EQ(tip.ParentControl(), list->ItemIcon(1));
    hover(1);
    EXPECT_EQ(tip.TipWindow(), made.data()) << "the same icon keeps its tip";
    EXPECT_TRUE(made);

    hover(2);
    EXPECT_FALSE(made) << "another icon makes the tip again";
    made = tip.TipWindow();
    ASSERT_TRUE(made);
    EXPECT_EQ(tip.TipText(), QStringLiteral("Sort keys"));
    hover(1);
    EXPECT_FALSE(made) << "and back again";
    EXPECT_EQ(tip.TipText(), QStringLiteral("The authors cards offer"));
}

TEST_F(ButtonListTest, EachButtonNamesItsOwnRowOnce) {
    // Two lists of one name: each row answers for itself.
    fill({row(QStringLiteral("Same"), QStringLiteral("t_first"), QStringLiteral("k1")),
          row(QStringLiteral("Same"), QStringLiteral("t_second"), QStringLiteral("k2"))});
    QStringList heard;
    const auto record = [&](const char* event) {
        return [&heard, event](QString& table, QString& key) {
            heard << QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(event), table, key);
        };
    };
    QObject::connect(list.get(), &ctlButtonList::btnItemClick, record("edit"));
    QObject::connect(list.get(), &ctlButtonList::cmdDesignClick, record("design"));
    QObject::connect(list.get(), &ctlButtonList::cmdDeleteClick, record("delete"));
    const struct {
        QAbstractButton* button;
        const char* expected;
    } clicks[] = {
        {list->btnItem(1), "edit t_first k1"},
        {list->btnItem(2), "edit t_second k2"},
        {list->cmdDesign(2), "design t_second k2"},
        {list->cmdDelete(1), "delete t_first k1"},
    };
    for (const auto& c : clicks) {
        heard.clear();
        c.button->click();
        EXPECT_EQ(heard, QStringList{QString::fromLatin1(c.expected)});
    }
}

TEST_F(ButtonListTest, LabelCaptionRenamesTheRowWhoseButtonsStillWork) {
    auto authors = row(QStringLiteral("Authors"), QStringLiteral("T_AUTHORS"), QStringLiteral("a"));
    list->AddItem(authors);
    try {
        list->setLabelCaption(QStringLiteral("T_AUTHORS"), QStringLiteral("Writers"));
        ADD_FAILURE() << "rows not built yet reach the host as an error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.Number(), 91);
    }
    list->AddItem(row(QStringLiteral("Keys"), QStringLiteral("T_KEYS"), QStringLiteral("k")));
    list->LoadPanel();
    list->setLabelCaption(QStringLiteral("T_AUTHORS"), QStringLiteral("Writers"));
    EXPECT_EQ(list->txtFieldlbl(1)->text(), QStringLiteral("Writers"));
    EXPECT_EQ(list->txtFieldlbl(2)->text(), QStringLiteral("Keys"));
    EXPECT_EQ(authors->Name, QStringLiteral("Authors"));
    QStringList heard;
    QObject::connect(list.get(), &ctlButtonList::btnItemClick, [&](QString& table, QString& key) {
        heard << table + QLatin1Char('/') + key;
    });
    list->btnItem(1)->click();
    EXPECT_EQ(heard, QStringList{QStringLiteral("T_AUTHORS/a")});

    // A host that rebuilds the rows from a click's handler.
    QObject::connect(list.get(), &ctlButtonList::cmdDesignClick, [&](QString&, QString&) {
        list->ClearItemCollection();
        list->AddItem(row(QStringLiteral("Only"), QStringLiteral("t_only")));
        list->LoadPanel();
    });
    list->cmdDesign(2)->click();
    QApplication::processEvents();
    EXPECT_EQ(list->txtFieldlbl(1)->text(), QStringLiteral("Only"));
    EXPECT_EQ(list->btnItem(2), nullptr);
}

} // namespace
