/*
 * Checks how a ctlParamPanel turns parameter definitions into editors, and how values then pass
 * between definition, editor and caller. The first fixture builds a panel from short specs, puts
 * ready lists in its buffer under a parameter's name and then loads it, so list boxes fill without
 * a database. Building must come first, because it replaces the panel and the buffer with it. A
 * second fixture runs a real list query and counts, through the log, how often it is opened.
 */
#include "ReportsDbTest.h"

#include "LogCatcher.h"

#include "app/cards/clsList1.h"
#include "app/reports/ctlParamPanel.h"
#include "app/widgets/ComboCtl.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

namespace {

// In these tests ctl 1 gives a text box, 2 a list box and 3 a label without an editor. Type 1 is
// handled as text, 2 as a number and 4 as yes or no.
struct ParamSpec {
    const char* name;
    int32_t ctl;
    int32_t type;
    const char* label;
    const char* sqlselect = "";
};

std::shared_ptr<clsSqlParam> makeParam(const ParamSpec& s, int row) {
    auto p = std::make_shared<clsSqlParam>();
    p->param_name = Variant(s.name);
    p->ctl_type = s.ctl;
    p->FieldType = s.type;
    p->LabelText = QString::fromUtf8(s.label);
    p->sqlselect = QString::fromUtf8(s.sqlselect);
    p->key_field = QStringLiteral("prof_id");
    p->val_field = QStringLiteral("prof_name");
    p->Left = 1500;
    // Stored places are in twips, 15 to a pixel. The 16-bit Top holds rows up to 81, since 100 +
    // 400 * 81 is 32500.
    p->Top = static_cast<int16_t>(100 + 400 * row);
    p->Width = 2000;
    p->height = 300;
    p->LabelLeft = 100;
    p->LabelTop = p->Top;
    p->LabelWidth = 1300;
    p->LabelHeight = 300;
    return p;
}

// Without the environment variable nothing is written and the result is true, so a plain run
// passes; with it, a failed save returns false.
bool saveArtifact(const QImage& image, const QString& name) {
    const QString dir = qEnvironmentVariable("TALLYBOOK_ARTIFACTS");
    if (dir.isEmpty())
        return true;
    QDir().mkpath(dir);
    return image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

class ParamPanelTest : public TallybookTest {
protected:
    void build(const std::vector<ParamSpec>& specs) {
        panel = std::make_unique<ctlParamPanel>();
        int row = 0;
        for (const ParamSpec& s : specs)
            panel->AddParameter(makeParam(s, row++));
    }
    // A list already loaded under a parameter's name: no database needed.
    void bufferList(const char* name, const QStringList& keysAndTexts) {
        auto list = std::make_shared<clsList1>();
        list->Name = QString::fromUtf8(name);
        // The text is cut at its first equals sign: "1=One" gives key 1 and text One, and a later
        // sign stays in the text.
        for (const QString& kt : keysAndTexts)
            list->AddItem(kt.section(QLatin1Char('='), 0, 0), kt.section(QLatin1Char('='), 1));
        panel->ListBuffer()->push_back(list);
    }
    void TearDown() override {
        panel.reset();
        TallybookTest::TearDown();
    }

    std::unique_ptr<ctlParamPanel> panel;
};

TEST_F(ParamPanelTest, EachKindGetsItsEditorAtItsStoredPlace) {
    // The kind parameter has both a query and a buffered list; the two entries expected below come
    // from the list found by its name.
    build({{"name", 1, 1, "Name"},
           {"kind", 2, 2, "Kind", "SELECT 1"},
           {"note", 3, 1, "Note"},
           {"blank", 2, 2, "Blank"}});
    bufferList("kind", {"1=One", "2=Two"});
    panel->LoadParamPanel();
    EXPECT_TRUE(panel->VScroll1()->isHidden());
    // One text box and two list boxes beside their templates; four labels.
    EXPECT_EQ(panel->txtFieldCount(), 2);
    EXPECT_EQ(panel->lstFieldCount(), 3);
    EXPECT_EQ(panel->txtFieldlblCount(), 5);
    const auto name = panel->sqlParamObject(QStringLiteral("name"));
    ASSERT_TRUE(name->Ctl);
    // 1500, 100, 2000 and 300 twips divided by 15 and rounded give 100, 7, 133 and 20 pixels.
    EXPECT_EQ(name->Ctl->geometry(), QRect(100, 7, 133, 20));
    EXPECT_EQ(panel->txtFieldlbl(3)->text(), QStringLiteral("Note"));
    EXPECT_EQ(panel->sqlParamObject(QStringLiteral("note"))->Ctl, nullptr);
    EXPECT_EQ(panel->lstField(1)->ListCount(), 2);
    // A list box without a query stays empty.
    EXPECT_EQ(panel->lstField(2)->ListCount(), 0);
    EXPECT_EQ(panel->sqlParamObject(QStringLiteral("missing")), nullptr);
    EXPECT_TRUE(panel->sqlParamValue(QStringLiteral("missing")).isEmpty());
}

TEST_F(ParamPanelTest, ASecondParameterOfOneNameIsRefused) {
    build({{"name", 1, 1, "Name"}});
    try {
        // Names are compared without regard to case, so NAME collides with name and raises 457,
        // the Visual Basic error for a key already in a collection.
        panel->AddParameter(makeParam({"NAME", 1, 1, "Again"}, 1));
        FAIL() << "a second name was taken";
    } catch (const AppError& e) {
        EXPECT_EQ(e.Number(), 457);
    }
    // A null parameter is ignored: the size stays 1, which also shows that the refused one was not
    // added.
    panel->AddParameter(nullptr);
    EXPECT_EQ(panel->ParameterCollection()->size(), 1U);
    panel->ClearParamCollection();
    EXPECT_TRUE(panel->ParameterCollection()->empty());
}

TEST_F(ParamPanelTest, EditorsKeepTheirValuesInStep) {
    build({{"name", 1, 1, "Name"},
           {"kind", 2, 2, "Kind", "SELECT 1"},
           {"flag", 2, 4, "Flag", "SELECT 1"},
           {"code", 2, 1, "Code", "SELECT 1"},
           {"bare", 2, 2, "Bare", "SELECT 1"}});
    bufferList("kind", {"0=Zero", "1=One", "2=Two"});
    bufferList("flag", {"0=No", "1=Yes"});
    bufferList("code", {"A=Alpha", "B=Beta"});
    bufferList("bare", {"5=Five"});
    panel->LoadParamPanel();
    int changes = 0;
    QObject::connect(panel.get(), &ctlParamPanel::AfterChange, [&] { ++changes; });

    auto* box = qobject_cast<QLineEdit*>(panel->sqlParamObject(QStringLiteral("name"))->Ctl);
    ASSERT_NE(box, nullptr);
    box->setText(QStringLiteral("Dana"));
    EXPECT_EQ(panel->sqlParamValue(QStringLiteral("name")).toString(), QStringLiteral("Dana"));
    box->clear();
    EXPECT_TRUE(panel->sqlParamValue(QStringLiteral("name")).isNull());
    // One AfterChange came from setText and one from clear; an emptied box stores Null, not an
    // empty string.
    EXPECT_EQ(changes, 2);

    const struct {
        const char* name;
        Variant value;
        Variant selected;
    } cases[] = {
        {"flag", Variant(true), Variant("1")},      {"flag", Variant(false), Variant("0")},
        {"kind", Variant("letters"), Variant("0")}, {"kind", Variant("2"), Variant("2")},
        {"code", Variant("B"), Variant("B")},       {"bare", Variant("letters"), Variant::null()},
    };
    // A yes/no parameter maps true to key 1 and false to key 0. Text that is no number counts as 0
    // for a numeric parameter: kind then selects its key 0, while bare has just key 5 and ends
    // with no selection. The text parameter matches B as it stands.
    for (const auto& c : cases) {
        panel->setSqlParamValue(QString::fromUtf8(c.name), c.value);
        const auto p = panel->sqlParamObject(QString::fromUtf8(c.name));
        EXPECT_EQ(p->Id(), c.selected) << c.name << " " << c.value.toString().toStdString();
    }
    // A key picked in the list becomes the value.
    auto* kind = qobject_cast<ComboCtl*>(panel->sqlParamObject(QStringLiteral("kind"))->Ctl);
    kind->setId(Variant("1"));
    EXPECT_EQ(panel->sqlParamValue(QStringLiteral("kind")).toString(), QStringLiteral("1"));

    // Defaults come back, an empty one as Null.
    panel->sqlParamObject(QStringLiteral("kind"))->Default = Variant("2");
    panel->sqlParamObject(QStringLiteral("name"))->Default = Variant("");
    panel->ClearParamValues();
    EXPECT_EQ(kind->Id().toString(), QStringLiteral("2"));
    EXPECT_TRUE(panel->sqlParamValue(QStringLiteral("name")).isNull());
    EXPECT_EQ(box->text(), QString());
}

TEST_F(ParamPanelTest, ANonNumericValueShowsNoSelectionAfterBuilding) {
    build({{"code", 2, 1, "Code", "SELECT 1"}});
    bufferList("code", {"A=Alpha", "B=Beta"});
    // The value is stored before an editor exists and is applied while the panel is built. That
    // path leaves a text key unselected, whereas setting the same B afterwards selects it.
    panel->sqlParamObject(QStringLiteral("code"))->Value = Variant("B");
    panel->LoadParamPanel();
    EXPECT_TRUE(panel->sqlParamObject(QStringLiteral("code"))->Id().isNull());
    panel->setSqlParamValue(QStringLiteral("code"), Variant("B"));
    EXPECT_EQ(panel->sqlParamObject(QStringLiteral("code"))->Id().toString(), QStringLiteral("B"));
}

TEST_F(ParamPanelTest, LeavingAnEditorExplainsAFailedCheckInItsTip) {
    build({{"count", 1, 2, "Count"}, {"other", 1, 1, "Other"}});
    panel->LoadParamPanel();
    panel->show();
    // Keyboard focus needs an active window; without one the editors would not gain and lose focus
    // as the test expects.
    QApplication::setActiveWindow(panel.get());
    auto* count = qobject_cast<QLineEdit*>(panel->sqlParamObject(QStringLiteral("count"))->Ctl);
    auto* other = qobject_cast<QLineEdit*>(panel->sqlParamObject(QStringLiteral("other"))->Ctl);
    count->setFocus();
    // The x makes the numeric check fail once focus moves on. The message goes to the tip, no box
    // opens and the focus is not held back.
    QTest::keyClicks(count, QStringLiteral("12x"));
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(count->toolTip(), QStringLiteral("The value is not valid number"));
    EXPECT_EQ(boxes().boxes().size(), 0U);
    EXPECT_TRUE(other->hasFocus());
    count->setFocus();
    count->setText(QStringLiteral("12"));
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(count->toolTip(), QString());
}

// Eight rows fit, and the maximum is the number of rows beyond them: 9 gives 1 and 12 gives 4.
TEST_F(ParamPanelTest, TheGridScrollsFromTheNinthParameter) {
    const struct {
        int count;
        int maximum;
    } cases[] = {{7, 0}, {8, 0}, {9, 1}, {12, 4}};
    for (const auto& c : cases) {
        std::vector<ParamSpec> specs;
        std::vector<std::string> names;
        // The names are complete before a spec takes a pointer into them, because a growing vector
        // moves its strings and would leave earlier pointers dangling.
        for (int i = 0; i < c.count; ++i)
            names.push_back("p" + std::to_string(i));
        for (const std::string& n : names)
            specs.push_back({n.c_str(), 1, 1, "P"});
        build(specs);
        // This layout uses its own pitch of 345 twips, not the stored tops, which lie 400 apart.
        // Adding 7 before dividing by 15 rounds to the nearest pixel: for 12 rows, 3902 / 15 gives
        // 260.
        panel->LoadFieldPanel();
        EXPECT_EQ(panel->VScroll1()->maximum(), c.maximum) << c.count;
        // Rows go down by the row pitch from 100 twips.
        EXPECT_EQ(panel->txtField(c.count)->y(), (100 + 345 * (c.count - 1) + 7) / 15) << c.count;
        EXPECT_EQ(panel->txtField(1)->x(), 43) << c.count;
    }
}

TEST_F(ParamPanelTest, TheGradientIsTwentyBandsAcrossTheTop) {
    build({});
    panel->resize(400, 120);
    // Red is in the low byte, so 0x00C8FAFB is read back below as red FB, green FA and blue C8.
    panel->setBkgColor(0x00C8FAFB);
    panel->DrawWarpSurface(200, 200, 250);
    const QImage grab = panel->frameFieldPanel()->grab().toImage();
    EXPECT_TRUE(saveArtifact(grab, QStringLiteral("param_panel_gradient")));
    const int width = panel->frameFieldPanel()->width();
    // Lines lie 14 twips apart: 40 of them end at 546 twips, pixel row 36.
    const struct {
        int y;
        QColor colour;
    } samples[] = {
        {0, QColor(196, 196, 246)},     {1, QColor(196, 196, 246)},  {2, QColor(192, 192, 242)},
        {18, QColor(160, 160, 210)},    {36, QColor(120, 120, 170)}, {37, QColor(0xFB, 0xFA, 0xC8)},
        {80, QColor(0xFB, 0xFA, 0xC8)},
    };
    for (const auto& s : samples)
        for (int x : {0, width / 2, width - 1})
            EXPECT_EQ(grab.pixelColor(x, s.y).rgb(), s.colour.rgb()) << "x " << x << " y " << s.y;
}

// The list of a combo parameter is read once per panel, on either engine.
class ParamPanelDbTest : public ReportsDbTest {};

TALLYBOOK_DB_ENGINES(ParamPanelDbTest);

TEST_P(ParamPanelDbTest, AListIsLoadedOnceAndReusedByLaterBuilds) {
    ctlParamPanel panel;
    const ParamSpec spec{"profession", 2, 2, "Profession",
                         "SELECT prof_id, prof_name FROM t_profession ORDER BY prof_id"};
    const auto countOpenings = [](const LogCatcher& log) {
        int n = 0;
        for (const QString& t : log.texts(QStringLiteral("tallybook.ado")))
            n += t.startsWith(QStringLiteral("opening")) ? 1 : 0;
        return n;
    };
    {
        LogCatcher log(QStringLiteral("tallybook.ado.debug=true"));
        panel.AddParameter(makeParam(spec, 0));
        panel.LoadParamPanel();
        EXPECT_EQ(countOpenings(log), 1);
    }
    EXPECT_EQ(panel.lstField(1)->ListCount(), 3);
    {
        // A new catcher starts its count from nothing. Clearing the parameters leaves the list
        // buffer in place, so the same name finds its list and no query is opened.
        LogCatcher log(QStringLiteral("tallybook.ado.debug=true"));
        panel.ClearParamCollection();
        panel.AddParameter(makeParam(spec, 0));
        panel.LoadParamPanel();
        EXPECT_EQ(countOpenings(log), 0);
    }
    ASSERT_EQ(panel.ListBuffer()->size(), 1U);
    EXPECT_EQ(panel.lstField(1)->ListCount(), 3);
    panel.setSqlParamValue(QStringLiteral("profession"), Variant(int32_t(3)));
    EXPECT_EQ(panel.sqlParamObject(QStringLiteral("profession"))->Text(), QStringLiteral("Doctor"));
    EXPECT_EQ(boxes().texts(), QStringList());
}

} // namespace
