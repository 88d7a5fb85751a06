/*
 * Sets up a window around a field panel so that tests can drive the panel with lists made in
 * memory. SetUp fills the list buffer, build creates the window and gives the buffer to the panel
 * before adding fields, and showWindow brings it up with focus. The editors are children of the
 * window, so resetting it ends them all.
 */
#include "FieldPanelFixture.h"

#include "app/cards/clsList1.h"
#include "app/widgets/ComboCtl.h"

#include <QApplication>
#include <QDir>

namespace {

// Fills a list item by item, with no query behind it. Keys are stored as texts, even those that
// look like numbers.
std::shared_ptr<clsList1> list(const char* name,
                               const std::vector<std::pair<const char*, const char*>>& items) {
    auto values = std::make_shared<clsList1>();
    values->Name = QString::fromLatin1(name);
    for (const auto& [key, text] : items)
        values->AddItem(QString::fromLatin1(key), QString::fromLatin1(text));
    return values;
}

} // namespace

void FieldPanelTest::SetUp() {
    TallybookTest::SetUp();
    buffer = std::make_shared<ListBufferCollection>();
    // The name must equal the listName() of the field it serves, table and column joined by a dot.
    // Only then does addFields treat a field as a list field.
    buffer->push_back(list("T_LINKS.color", {{"1", "Red"}, {"2", "Green"}, {"5", "Blue"}}));
    buffer->push_back(list("T_LINKS.flag", {{"0", "No"}, {"1", "Yes"}}));
}

void FieldPanelTest::TearDown() {
    // Deleting the window deletes its children, so panel, before, after and cancel point to
    // nothing from here on. Deferred deletes are then run before the base teardown.
    window.reset();
    settle();
    TallybookTest::TearDown();
}

void FieldPanelTest::build(const std::vector<FieldSpec>& specs) {
    window = std::make_unique<QWidget>();
    window->resize(700, 450);
    // The order of creation matters: by default Qt moves the focus with Tab in the order the
    // widgets were made, whatever their positions. That puts the panel between before and after.
    before = new QLineEdit(window.get());
    before->setObjectName(QStringLiteral("before"));
    before->setGeometry(300, 400, 100, 20);
    panel = new CtlFieldPanel(window.get());
    panel->move(0, 0);
    after = new QLineEdit(window.get());
    after->setObjectName(QStringLiteral("after"));
    after->setGeometry(10, 400, 100, 20);
    cancel = new QPushButton(QStringLiteral("Cancel"), window.get());
    cancel->setGeometry(200, 400, 80, 24);
    FieldPanelBase::SetCausesValidation(cancel, false);
    panel->setListBuffer(buffer);
    addFields(specs);
}

void FieldPanelTest::addFields(const std::vector<FieldSpec>& specs) {
    for (const FieldSpec& s : specs) {
        auto f = std::make_shared<clsField>();
        f->tblName = QStringLiteral("T_LINKS");
        // A spec without a column gives a field with an empty DataField. Column names are read as
        // Latin-1, labels as UTF-8, so labels may hold other scripts.
        f->DataField = s.column ? QString::fromLatin1(s.column) : QString();
        f->CtlType = s.ctl;
        f->FieldType = s.type;
        f->LabelText = QString::fromUtf8(s.label);
        f->Value = s.value;
        f->MaxLength = s.maxLength;
        f->Required = s.required ? vbTrue : vbFalse;
        f->Visible = s.visible ? vbTrue : vbFalse;
        f->Enabled = vbTrue;
        f->AllowUpdates = vbTrue;
        // A list field names its query only when the buffer holds its list.
        for (const auto& cached : *buffer)
            if (cached->Name == f->listName())
                f->sqlselect = QStringLiteral("SELECT id, name FROM t_values");
        panel->AddInputField(f);
    }
}

std::shared_ptr<clsField> FieldPanelTest::field(int index) const {
    return panel->InputFieldsCollection()->Item(index);
}

void FieldPanelTest::showWindow() {
    window->show();
    // Focus needs an active window, so the window is activated and the pending events are run
    // before a test sends input.
    QApplication::setActiveWindow(window.get());
    settle();
}

void FieldPanelTest::settle() {
    QCoreApplication::sendPostedEvents();
    // Deferred deletes are asked for by type, because processEvents alone does not carry them out
    // when no event loop is running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QString FieldPanelTest::shownText(QWidget* editor) {
    if (auto* box = qobject_cast<QLineEdit*>(editor))
        return box->text();
    if (auto* combo = qobject_cast<ComboCtl*>(editor))
        return combo->ListValue().toString();
    // Any other kind of editor gives an empty text, not a failure.
    return QString();
}

bool FieldPanelTest::saveArtifact(const QImage& image, const QString& name) {
    const QString dir = qEnvironmentVariable("TALLYBOOK_ARTIFACTS");
    // Without the environment variable nothing is written and the result is still true, so a test
    // may expect success in either setting.
    if (dir.isEmpty())
        return true;
    QDir().mkpath(dir);
    return image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}
