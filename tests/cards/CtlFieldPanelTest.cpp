/*
 * Checks the field panel on its own, from field specifications to controls, values, messages and
 * the INSERT text. A test builds fields, sets the panel's geometry where it matters, and then
 * calls LoadFieldPanel for rows or LoadFieldPanelCustomDesign for positions held by the fields.
 * Values travel both ways: filling or typing into an editor writes the field's Value, and host
 * writes or a synchronize call refresh the editor. Controls sit in arrays whose element 0 is a
 * template. In the row layout a control's index is its field's position, while the fields' own
 * layout numbers each kind of editor separately.
 */
#include "FieldPanelFixture.h"

#include "app/cards/CtlFieldPanel.h"
#include "app/cards/clsList1.h"
#include "app/widgets/ComboCtl.h"
#include "platform/core/AppError.h"
#include "platform/ui/Twips.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// Geometry of a control in twips as the panel was told, in pixels.
QRect twips(int left, int top, int width, int height) {
    // Expected rectangles go through the twips conversion too, so the tests do not assume a fixed
    // number of pixels.
    return ui::RectFromTwips(left, top, width, height);
}

// A fixture of every control kind and every field type, in the order a
// field definition gives them.
std::vector<FieldSpec> everyKind() {
    // Tests address these fields by position, counted from 1, so inserting one shifts the indexes
    // they use. The optional members at the end of a specification are the length limit, whether
    // the field is required and whether it is visible; the fourth field uses them to be hidden.
    return {
        {"title", clsField::ctlText, clsField::typeString, "Title:", Variant("Annual report")},
        {"color", clsField::ctlCombo, clsField::typeInteger, "Colour:", Variant(int32_t(2))},
        {"archived", clsField::ctlCheckbox, clsField::typeBoolean, "Archived:", Variant(true)},
        {"hidden", clsField::ctlText, clsField::typeString, "Hidden:", Variant("x"), 0, false,
         false},
        {"signed_on", clsField::ctlText, clsField::typeDate,
         "Signed on:", Variant(QDate(2024, 3, 7))},
        {"pages", clsField::ctlText, clsField::typeInteger, "Pages:", Variant(int32_t(12))},
        {"urgent", clsField::ctlText, clsField::typeBoolean, "Urgent:", Variant()},
        {"price", clsField::ctlText, clsField::typeDecimal, "Price:", Variant(12.5)},
        {"remarks", clsField::ctlNone, clsField::typeString, "Remarks:", Variant("long")},
    };
}

} // namespace

TEST_F(FieldPanelTest, EveryVisibleFieldGetsARowInDefinitionOrder) {
    build(everyKind());
    // The spy has to be connected before loading, because filling the editors already emits
    // AfterChange.
    QSignalSpy changes(panel, &CtlFieldPanel::AfterChange);
    panel->LoadFieldPanel();

    // Rows follow one another 345 twips apart; the hidden field takes no row
    // but keeps its place in the arrays.
    struct Row {
        int index;
        const char* label;
        const char* editor; // "text", "list" or "" (a label alone)
        const char* shown;
    };
    const Row rows[] = {
        {1, "Title:", "text", "Annual report"},
        {2, "Colour:", "list", "Green"},
        {3, "Archived:", "", ""},
        {5, "Signed on:", "text", "07-03-2024"},
        {6, "Pages:", "text", "12"},
        {7, "Urgent:", "text", ""},
        {8, "Price:", "text", "12.5"},
        {9, "Remarks:", "", ""},
    };
    int r = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The top counts shown rows, not fields: "Signed on:" has index 5 but is the fourth row,
        // so its top is 100 + 345 * 3 = 1135.
        const int top = 100 + 345 * r++;
        QLabel* label = panel->txtFieldlbl(row.index);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(row.label));
        EXPECT_EQ(label->geometry(), twips(70, top, 500, 300));
        EXPECT_TRUE(label->isVisibleTo(panel));
        // AlignAbsolute belongs to the horizontal mask and keeps Qt from swapping left and right
        // in a right-to-left widget.
        EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask,
                  Qt::AlignRight | Qt::AlignAbsolute);
        const QString kind = QString::fromLatin1(row.editor);
        EXPECT_EQ(panel->txtField(row.index) != nullptr, kind == QLatin1String("text"));
        EXPECT_EQ(panel->lstField(row.index) != nullptr, kind == QLatin1String("list"));
        // For a row with a label alone both lookups give null, and the editor checks below are
        // skipped.
        QWidget* editor = kind == QLatin1String("text")
                              ? static_cast<QWidget*>(panel->txtField(row.index))
                              : panel->lstField(row.index);
        if (!editor)
            continue;
        // Position and width are compared, but the editor's height is deliberately left out of the
        // check.
        EXPECT_EQ(editor->geometry().topLeft(), twips(650, top, 500, 285).topLeft());
        EXPECT_EQ(editor->width(), twips(650, top, 500, 285).width());
        EXPECT_EQ(shownText(editor), QString::fromUtf8(row.shown));
        EXPECT_EQ(field(row.index)->Ctl, editor);
    }
    // The hidden field leaves a gap at index 4: asking for its controls gives null, and the later
    // fields keep their numbers.
    EXPECT_EQ(panel->txtFieldlbl(4), nullptr);
    EXPECT_EQ(panel->txtField(4), nullptr);
    EXPECT_EQ(field(4)->Ctl, nullptr);
    EXPECT_EQ(field(3)->Ctl, nullptr) << "a check-box field has no editor";

    // Filling the editors took the values back: texts as texts, the list's
    // key as its text, and a change reported for each.
    EXPECT_TRUE(panel->Changed);
    // The five changes come from title, color, signed_on, pages and price. The empty urgent editor
    // reports none, and archived and remarks have no editor.
    EXPECT_EQ(changes.count(), 5);
    EXPECT_EQ(field(1)->Value, Variant("Annual report"));
    EXPECT_EQ(field(2)->Value, Variant("2"));
    EXPECT_EQ(field(6)->Value, Variant("12"));
    EXPECT_TRUE(field(7)->Value.isEmpty()) << "an empty editor reports nothing";
    // With no editor to send a text back, the check-box field keeps its Boolean.
    EXPECT_EQ(field(3)->Value, Variant(true));
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_F(FieldPanelTest, TabMovesThroughTheEditorsInRowOrder) {
    build(everyKind());
    panel->LoadFieldPanel();
    // The window must be shown before focus is moved, since a hidden widget cannot take the
    // keyboard focus.
    showWindow();
    // The editors take the panel's place between the controls around it.
    std::vector<QWidget*> order = {before,
                                   panel->txtField(1),
                                   panel->lstField(2)->Ocb(),
                                   panel->txtField(5),
                                   panel->txtField(6),
                                   panel->txtField(7),
                                   panel->txtField(8),
                                   after};
    order.front()->setFocus();
    // Element 0 received the focus directly, so the first Tab is expected to reach element 1.
    for (size_t i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        // A composite control may pass the focus to a child widget, so a focused descendant counts
        // as well.
        EXPECT_TRUE(order[i]->hasFocus() || order[i]->isAncestorOf(QApplication::focusWidget()))
            << "step " << i << ": focus on "
            << (QApplication::focusWidget()
                    ? QApplication::focusWidget()->objectName().toStdString()
                    : "nothing");
    }
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_F(FieldPanelTest, RightToLeftMirrorsLabelAndEditor) {
    // Each twin form gives the panel its own geometry; the right-to-left one
    // puts the labels on the right, aligned right, and reads right to left.
    struct Twin {
        const char* name;
        Qt::LayoutDirection direction;
        int labelsLeft, inputsLeft, align;
    };
    // The columns do not overlap in either form: left to right the labels end at 150 + 1200 =
    // 1350, before the editors at 2500; right to left the editors end at 2200 + 2500 = 4700,
    // before the labels at 5500.
    const Twin twins[] = {{"left to right", Qt::LeftToRight, 150, 2500, 0},
                          {"right to left", Qt::RightToLeft, 5500, 2200, 1}};
    for (const Twin& t : twins) {
        SCOPED_TRACE(t.name);
        build({{"title", clsField::ctlText, clsField::typeString, "כותרת", Variant("שלום")},
               {"color", clsField::ctlCombo, clsField::typeInteger, "צבע", Variant(int32_t(1))}});
        // Direction and geometry are set before LoadFieldPanel, which lays out the rows with them.
        panel->setLayoutDirection(t.direction);
        panel->setLabelsLeft(t.labelsLeft);
        panel->setLabelsWidth(1200);
        panel->setInputFieldsLeft(t.inputsLeft);
        panel->setInputFieldsWidth(2500);
        panel->setLabelsTextAlign(t.align);
        panel->LoadFieldPanel();
        const bool rtl = t.direction == Qt::RightToLeft;
        for (int i : {1, 2}) {
            QLabel* label = panel->txtFieldlbl(i);
            QWidget* editor =
                i == 1 ? static_cast<QWidget*>(panel->txtField(i)) : panel->lstField(i);
            EXPECT_EQ(label->x() > editor->x(), rtl) << i;
            EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask,
                      (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
            EXPECT_EQ(editor->layoutDirection(), t.direction);
        }
        // The combo has its own alignment codes, 1 and 3 here, unlike the 0 and 1 given to the
        // panel.
        EXPECT_EQ(panel->lstField(2)->TextAlign(), rtl ? 3 : 1);
        EXPECT_EQ(panel->txtField(1)->text(), QStringLiteral("שלום"));
    }
}

TEST_F(FieldPanelTest, WhatTheUserEntersBecomesTheFieldsValue) {
    build(everyKind());
    panel->LoadFieldPanel();
    // Loading has already set Changed, so it is reset here; the spy is also created after loading
    // and counts only what follows.
    panel->Changed = false;
    QSignalSpy changes(panel, &CtlFieldPanel::AfterChange);

    struct Case {
        int index;
        const char* typed;
        Variant expected;
    };
    // An emptied text becomes Null rather than an empty string, yes and no become Booleans, and a
    // whole number stays the text that was typed.
    const Case cases[] = {
        {1, "Budget", Variant("Budget")}, {1, "", Variant::null()}, {7, "yes", Variant(true)},
        {7, "no", Variant(false)},        {6, "40", Variant("40")},
    };
    for (const Case& c : cases) {
        QLineEdit* box = panel->txtField(c.index);
        box->clear();
        QTest::keyClicks(box, QString::fromUtf8(c.typed));
        EXPECT_EQ(field(c.index)->Value, c.expected) << c.typed;
    }
    // Choosing an entry of the list takes its key.
    ComboCtl* colors = panel->lstField(2);
    // Qt emits activated only for a choice made by the user, so after setting the index the test
    // emits it by hand. Index 2 is the third entry and has the key 5, which shows that the key is
    // taken and not the position.
    colors->Ocb()->setCurrentIndex(2);
    emit colors->Ocb()->activated(2);
    EXPECT_EQ(field(2)->Value, Variant("5"));
    EXPECT_TRUE(panel->Changed);
    // Five typed cases and one list choice make six. It is a lower bound because one entry may
    // report several changes while it is being typed.
    EXPECT_GE(changes.count(), 6);
}

TEST_F(FieldPanelTest, LeavingAnInvalidEntryShowsItsMessageAndKeepsTheFocus) {
    // The 5 limits the title's length and the true makes the author required; the other fields are
    // checked by their type or not at all.
    std::vector<FieldSpec> specs = {
        {"title", clsField::ctlText, clsField::typeString, "Title:", Variant(), 5},
        {"author", clsField::ctlText, clsField::typeString, "Author:", Variant(), 0, true},
        {"signed_on", clsField::ctlText, clsField::typeDate, "Signed on:", Variant()},
        {"pages", clsField::ctlText, clsField::typeInteger, "Pages:", Variant()},
        {"notes", clsField::ctlText, clsField::typeString, "Notes:", Variant()},
    };
    build(specs);
    panel->LoadFieldPanel();
    showWindow();

    struct Case {
        int index;
        const char* typed;
        const char* message; // "" when the entry may be left
    };
    // The case table keeps a pointer into this string, so the string must outlive the loop.
    const std::string longEntry(300, 'x');
    // Each rejected entry is followed by an accepted one in the same box, which releases the focus
    // for the next field. The limits are tested at their edge: five characters pass where seven do
    // not, and 29-02-2024 is valid because 2024 is a leap year. The message for the required field
    // names its label without the colon.
    const Case cases[] = {
        {1, "abcdefg", "The maximum length for this field is 5 characters"},
        {1, "abcde", ""},
        {2, "", "the field Author is required, please fill it"},
        {2, "Dana", ""},
        {3, "31-02-2024", "The value is not valid date"},
        {3, "29-02-2024", ""},
        {4, "twelve", "The value is not valid number"},
        {4, "12", ""},
        {5, longEntry.c_str(), ""}, // no length set: no limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Messages of the previous case are dropped, so the comparison below sees only this
        // entry's.
        boxes().clear();
        QLineEdit* box = panel->txtField(c.index);
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, QString::fromUtf8(c.typed));
        // Tab is what triggers the check: it tries to leave the box, and a bad entry must bring
        // the focus back.
        QTest::keyClick(box, Qt::Key_Tab);
        settle();
        if (*c.message) {
            EXPECT_EQ(boxes().texts(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_TRUE(box->hasFocus()) << "the entry keeps the focus";
            // The whole entry is selected, so the next key typed replaces it.
            EXPECT_EQ(box->selectedText(), box->text());
        } else {
            EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
            EXPECT_FALSE(box->hasFocus());
        }
    }

    // A control that does not check (a Cancel button), or another window,
    // lets the user go with the entry as it is.
    boxes().clear();
    QLineEdit* dateBox = panel->txtField(3);
    dateBox->setFocus();
    // The bad text stays in the box for both ways of leaving it, first to the Cancel button and
    // then to another window.
    dateBox->setText(QStringLiteral("not a date"));
    cancel->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_TRUE(cancel->hasFocus());
    QWidget other;
    other.show();
    dateBox->setFocus();
    // Activating another window takes the focus away without the user moving to a different
    // control of this one.
    QApplication::setActiveWindow(&other);
    settle();
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_F(FieldPanelTest, ARightToLeftPanelShowsItsMessageRightToLeft) {
    build({{"pages", clsField::ctlText, clsField::typeInteger, "עמודים", Variant()}});
    panel->setLayoutDirection(Qt::RightToLeft);
    panel->LoadFieldPanel();
    showWindow();
    panel->txtField(1)->setFocus();
    QTest::keyClicks(panel->txtField(1), QStringLiteral("x"));
    QTest::keyClick(panel->txtField(1), Qt::Key_Tab);
    settle();
    // The size is asserted first because the next line reads the first box.
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_TRUE(boxes().boxes()[0].flags & vbMsgBoxRtlReading);
}

TEST_F(FieldPanelTest, MaxLengthZeroSetsNoLimit) {
    const QString longText(400, QLatin1Char('a'));
    // The first field has 400 characters and a limit of 0, so all of them must survive; the second
    // has 12 letters and a limit of 10.
    build({{"free", clsField::ctlText, clsField::typeString, "Free:", Variant(longText), 0},
           {"short", clsField::ctlText, clsField::typeString, "Short:", Variant("abcdefghijkl"),
            10}});
    panel->setTableName(QStringLiteral("t_docs"));
    panel->LoadFieldPanel();
    EXPECT_EQ(panel->txtField(1)->text(), longText);

    const ado::SqlCondition insert = panel->GetSqlInsertExpression();
    EXPECT_EQ(insert.text, QStringLiteral("INSERT INTO t_docs ([free],[short]) VALUES (?,?)"));
    ASSERT_EQ(insert.params.size(), 2u);
    EXPECT_EQ(insert.params[0], Variant(longText));
    // A value over the limit is shortened, not refused: "abcdefghijkl" keeps its first ten
    // letters.
    EXPECT_EQ(insert.params[1], Variant("abcdefghij"));
    EXPECT_EQ(field(2)->Value, Variant("abcdefghij")) << "the field keeps the cut value";
}

TEST_F(FieldPanelTest, APanelReusedForASecondFieldSetShowsOnlyTheSecondSet) {
    // The first set mixes kinds of control, so that leftovers of any of them would be noticed once
    // the second set is shown.
    build({{"first_a", clsField::ctlText, clsField::typeString, "A:", Variant("a")},
           {"first_b", clsField::ctlCombo, clsField::typeInteger, "B:", Variant(int32_t(1))},
           {"first_c", clsField::ctlNone, clsField::typeString, "C:", Variant("c")}});
    // The collection is held here so that its fields can still be examined after the panel has let
    // them go.
    const auto firstSet = panel->InputFieldsCollection();
    for (const auto& f : *firstSet) {
        f->Top = 100;
        f->Left = 1000;
        f->Width = 2000;
        f->height = 600;
    }
    panel->LoadFieldPanelCustomDesign();
    // At least one multi-line editor must exist at this point, or the later check that they are
    // gone would prove nothing.
    EXPECT_NE(panel->txtMultilineField(1), nullptr);

    panel->ClearInputFieldCollection();
    addFields({{"second", clsField::ctlText, clsField::typeString, "Second:", Variant("2")}});
    panel->LoadFieldPanel();

    QStringList shown;
    // Only direct children are listed, as a control can have child widgets of its own. They come
    // in child order, which puts the editor before its label.
    for (QWidget* w : panel->frameFieldPanel()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        shown << w->objectName();
    EXPECT_EQ(shown, (QStringList{"txtField(1)", "txtFieldlbl(1)"}));
    EXPECT_EQ(panel->txtFieldlbl(1)->text(), QStringLiteral("Second:"));
    EXPECT_EQ(panel->txtMultilineFieldCount(), 1) << "only the template is left";
    // A field that kept its Ctl would point to an editor the panel no longer shows.
    for (const auto& f : *firstSet)
        EXPECT_EQ(f->Ctl, nullptr) << f->DataField.toStdString();

    // The same holds for a layout of the fields' own.
    panel->LoadFieldPanelCustomDesign();
    // Each count includes the template: two text boxes are the template and the field "second",
    // and one list is the template alone.
    EXPECT_EQ(panel->txtFieldCount(), 2);
    EXPECT_EQ(panel->lstFieldCount(), 1);
    EXPECT_EQ(panel->txtMultilineFieldCount(), 1);
}

TEST_F(FieldPanelTest, TheFieldsOwnLayoutPlacesEveryEditorWhereTheFieldSays) {
    build({{"title", clsField::ctlText, clsField::typeString, "Title:", Variant("t")},
           {"color", clsField::ctlCombo, clsField::typeInteger, "Colour:", Variant("5")},
           {"remarks", clsField::ctlNone, clsField::typeString, "Remarks:", Variant("r")},
           {"flag", clsField::ctlCheckbox, clsField::typeBoolean, "Flag:", Variant()}});
    int n = 0;
    for (const auto& f : *panel->InputFieldsCollection()) {
        // The fields are 900 twips apart, with tops at 300, 1200, 2100 and 3000.
        f->Top = static_cast<int16_t>(300 + 900 * n);
        f->Left = 2400;
        f->Width = 3000;
        f->height = n == 2 ? 900 : 300;
        f->LabelTop = f->Top;
        f->LabelLeft = 150;
        f->LabelWidth = 1800;
        f->LabelHeight = 300;
        // Only the first field reads right to left, so direction is seen to be applied per field
        // and not for the whole panel.
        f->rtl = Variant(n == 0);
        ++n;
    }
    field(2)->Enabled = vbFalse;
    panel->LoadFieldPanelCustomDesign();

    EXPECT_EQ(panel->txtField(1)->geometry(), twips(2400, 300, 3000, 300));
    EXPECT_EQ(panel->txtField(1)->layoutDirection(), Qt::RightToLeft);
    // Here the list of the second field is lstField(1), because each kind of editor is numbered
    // for itself; in the row layout it would be lstField(2).
    EXPECT_EQ(panel->lstField(1)->geometry(), twips(2400, 1200, 3000, 300));
    EXPECT_EQ(panel->lstField(1)->Id(), Variant("5"));
    EXPECT_FALSE(panel->lstField(1)->Enabled());
    EXPECT_EQ(panel->txtMultilineField(1)->geometry(), twips(2400, 2100, 3000, 900));
    EXPECT_EQ(panel->txtMultilineField(1)->toPlainText(), QStringLiteral("r"));
    // Four labels and the template make five: the check-box field gets a label although it has no
    // editor.
    ASSERT_EQ(panel->txtFieldlblCount(), 5);
    EXPECT_EQ(panel->txtFieldlbl(4)->text(), QStringLiteral("Flag:"));
    EXPECT_EQ(panel->txtFieldlbl(4)->geometry(), twips(150, 3000, 1800, 300));

    // What is typed into the multi-line editor reaches its field.
    panel->txtMultilineField(1)->setPlainText(QStringLiteral("two\nlines"));
    EXPECT_EQ(field(3)->Value, Variant("two\nlines"));
}

TEST_F(FieldPanelTest, ManyFieldsScrollByRows) {
    struct Case {
        int fields;
        int maximum;
    };
    // Eight rows fit without scrolling, so the maximum is the number of fields beyond eight: 10 -
    // 8 = 2.
    for (const Case c : {Case{7, 0}, Case{8, 0}, Case{10, 2}}) {
        std::vector<FieldSpec> specs;
        for (int i = 0; i < c.fields; ++i)
            specs.push_back({nullptr, clsField::ctlText, clsField::typeString, "F:", Variant()});
        build(specs);
        panel->LoadFieldPanel();
        EXPECT_EQ(panel->VScroll1()->maximum(), c.maximum) << c.fields;
    }
    // The panel is still the one of the last case, with ten fields. Two rows of 345 twips move the
    // frame up by 690.
    panel->VScroll1()->setValue(2);
    EXPECT_EQ(panel->frameFieldPanel()->y(), ui::PixelsFromTwips(-690));
    // A negative position is ignored and the frame stays where it was.
    panel->setScrollPosition(-1);
    EXPECT_EQ(panel->frameFieldPanel()->y(), ui::PixelsFromTwips(-690));
    panel->setScrollPosition(0);
    EXPECT_EQ(panel->frameFieldPanel()->y(), 0);

    // Tabbing to a row below the panel's edge scrolls it into view.
    panel->resize(panel->width(), ui::PixelsFromTwips(3000));
    showWindow();
    panel->txtField(10)->setFocus();
    settle();
    // The box's geometry is relative to the frame, so the frame's offset is added to compare it
    // with the panel's rectangle.
    const QRect shown = panel->txtField(10)->geometry().translated(panel->frameFieldPanel()->pos());
    EXPECT_TRUE(panel->rect().contains(shown)) << shown.y() << " of " << panel->height();
}

TEST_F(FieldPanelTest, ValuesWrittenByTheHostAreShownAndDefaultsRestored) {
    build({{"title", clsField::ctlText, clsField::typeString, "Title:", Variant()},
           {"color", clsField::ctlCombo, clsField::typeInteger, "Colour:", Variant()},
           {"flag", clsField::ctlCombo, clsField::typeBoolean, "Flag:", Variant()},
           {"archived", clsField::ctlCheckbox, clsField::typeBoolean, "Archived:", Variant()}});
    // Only these two fields get a default; flag and archived show what clearing does without one.
    field(1)->Default = QStringLiteral("untitled");
    field(2)->Default = QStringLiteral("5");
    panel->LoadFieldPanel();

    panel->setDataFieldValue(QStringLiteral("title"), Variant("Minutes"));
    panel->setDataFieldValue(QStringLiteral("color"), Variant("1"));
    panel->setDataFieldValue(QStringLiteral("flag"), Variant(true));
    // This field has no editor, so its value can be followed only through DataFieldValue.
    panel->setDataFieldValue(QStringLiteral("archived"), Variant(true));
    // Writing to an unknown name does nothing, and reading it below gives an empty value instead
    // of an error.
    panel->setDataFieldValue(QStringLiteral("nosuch"), Variant("x"));
    EXPECT_EQ(panel->txtField(1)->text(), QStringLiteral("Minutes"));
    EXPECT_EQ(panel->lstField(2)->ListValue(), Variant("Red"));
    EXPECT_EQ(panel->lstField(3)->ListValue(), Variant("Yes")) << "true selects key 1";
    EXPECT_EQ(panel->DataFieldValue(QStringLiteral("archived")), Variant(true));
    EXPECT_TRUE(panel->DataFieldValue(QStringLiteral("nosuch")).isEmpty());
    EXPECT_EQ(panel->DataFieldObject(QStringLiteral("nosuch")), nullptr);
    EXPECT_EQ(panel->DataFieldObject(QStringLiteral("color")), field(2));

    // Clearing puts the defaults back and updates the editors as well; a field without a default
    // loses its selection or becomes Null.
    panel->ClearInputFieldValues();
    EXPECT_EQ(panel->txtField(1)->text(), QStringLiteral("untitled"));
    EXPECT_EQ(panel->lstField(2)->ListValue(), Variant("Blue")) << "default 5 selects key 5";
    EXPECT_EQ(panel->lstField(3)->ListValue(), Variant());
    EXPECT_TRUE(field(4)->Value.isNull());

    field(1)->Value = Variant("again");
    field(2)->Value = Variant("2");
    // The two values were written to the fields directly; this call brings them into the editors,
    // where the key "2" selects Green.
    panel->SyncronizeInputFieldCtls();
    EXPECT_EQ(panel->txtField(1)->text(), QStringLiteral("again"));
    EXPECT_EQ(panel->lstField(2)->ListValue(), Variant("Green"));
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_F(FieldPanelTest, FieldsAreAddedOnceByName) {
    build({});
    // A null field is ignored and leaves the count at 0.
    panel->AddInputField(nullptr);
    EXPECT_EQ(panel->InputFieldsCollection()->Count(), 0);
    addFields({{"title", clsField::ctlText, clsField::typeString, "Title:", Variant()},
               {"pages", clsField::ctlText, clsField::typeInteger, "Pages:", Variant()}});
    // Index is the field's position counted from 1.
    EXPECT_EQ(field(2)->Index, 2);
    auto twin = std::make_shared<clsField>();
    // The name differs from the first field only in case, which is enough to be treated as a
    // duplicate.
    twin->DataField = QStringLiteral("TITLE");
    try {
        panel->AddInputField(twin);
        ADD_FAILURE() << "a second field of the same name was taken";
    } catch (const AppError& e) {
        EXPECT_EQ(e.Number(), 457);
    }
    // The refused field must not have been left in the collection.
    EXPECT_EQ(panel->InputFieldsCollection()->Count(), 2);
}

TEST_F(FieldPanelTest, TheInsertTakesTextDateYesNoAndListKeysOnly) {
    // Seven fields give five columns: pages and price are numbers typed into text boxes and are
    // left out, while empty keeps its column and is sent as Null.
    build({{"title", clsField::ctlText, clsField::typeString, "Title:", Variant("O'Neil")},
           {"signed_on", clsField::ctlText, clsField::typeDate, "Signed:", Variant("07-03-2024")},
           {"urgent", clsField::ctlText, clsField::typeBoolean, "Urgent:", Variant("yes")},
           {"color", clsField::ctlCombo, clsField::typeInteger, "Colour:", Variant("2")},
           {"pages", clsField::ctlText, clsField::typeInteger, "Pages:", Variant("12")},
           {"price", clsField::ctlText, clsField::typeDecimal, "Price:", Variant("1.5")},
           {"empty", clsField::ctlText, clsField::typeString, "Empty:", Variant("")}});
    // This refusal is silent; the single message counted at the end belongs to the bad column
    // name.
    EXPECT_TRUE(panel->GetSqlInsertExpression().empty()) << "no table";
    panel->setTableName(QStringLiteral("t_docs"));
    const ado::SqlCondition insert = panel->GetSqlInsertExpression();
    EXPECT_EQ(insert.text, QStringLiteral("INSERT INTO t_docs ([title],[signed_on],[urgent],"
                                          "[color],[empty]) VALUES (?,?,?,?,?)"));
    ASSERT_EQ(insert.params.size(), 5u);
    EXPECT_EQ(insert.params[0], Variant("O'Neil")) << "the apostrophe is kept";
    EXPECT_EQ(insert.params[1], Variant(QDate(2024, 3, 7)));
    // The text was put straight into Value, past the editor that would have turned a typed yes
    // into True.
    EXPECT_EQ(insert.params[2], Variant(false)) << "the text yes is no number";
    // The list's key is held as the text "2" and sent as a number.
    EXPECT_EQ(insert.params[3], Variant(2.0));
    EXPECT_TRUE(insert.params[4].isNull());

    // A name that is not a plain column name is refused, with a message.
    field(1)->DataField = QStringLiteral("title]) ; DROP TABLE t_docs; --");
    EXPECT_TRUE(panel->GetSqlInsertExpression().empty());
    EXPECT_EQ(boxes().texts().size(), 1);
}

TEST_F(FieldPanelTest, APictureOfEveryKindInBothDirections) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const bool rtl = direction == Qt::RightToLeft;
        std::vector<FieldSpec> specs = everyKind();
        for (FieldSpec& s : specs)
            if (rtl)
                s.label = "שדה:";
        build(specs);
        panel->setLayoutDirection(direction);
        // The number is 0xC0E0FF with red in the lowest byte, which gives red FF, green E0 and
        // blue C0, the colour expected at the end.
        panel->setBkgColor(12640511);
        panel->setLabelsLeft(rtl ? 5500 : 150);
        panel->setLabelsWidth(1200);
        panel->setInputFieldsLeft(rtl ? 2200 : 2500);
        panel->setInputFieldsWidth(2500);
        panel->setLabelsTextAlign(rtl ? 1 : 0);
        panel->PanelMode = 1;
        panel->resize(ui::PixelsFromTwips(7230), ui::PixelsFromTwips(4560));
        panel->LoadFieldPanel();
        showWindow();
        const QImage picture = panel->grab().toImage();
        // The picture is stored for looking at; the test checks that it was saved, not how the
        // rows look.
        EXPECT_TRUE(saveArtifact(picture, rtl ? QStringLiteral("field-panel-rtl")
                                              : QStringLiteral("field-panel-ltr")));
        // The surface shows the host's colour between the rows.
        EXPECT_EQ(picture.pixelColor(2, picture.height() - 3), QColor(0xFF, 0xE0, 0xC0));
    }
}
