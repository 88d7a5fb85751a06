#pragma once

#include "TallybookTest.h"

#include "app/cards/CtlFieldPanel.h"
#include "app/cards/clsField.h"
#include "app/cards/clsListBuffer.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

// One field as a test defines it.
struct FieldSpec {
    const char* column;
    int32_t ctl;
    int32_t type;
    const char* label;
    Variant value;
    int16_t maxLength = 0;
    bool required = false;
    bool visible = true;
};

// A window with a text box, a field panel, a text box after it and a Cancel button that
// does not check what the user leaves. The panel's list buffer holds two
// lists of the links' fields: colours (1 Red, 2 Green, 5 Blue) and a yes/no
// list (0 No, 1 Yes).
class FieldPanelTest : public TallybookTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new panel showing these fields (nothing loaded yet).
    void build(const std::vector<FieldSpec>& specs);
    void addFields(const std::vector<FieldSpec>& specs);
    // The field at this position of the panel's collection, from 1.
    std::shared_ptr<clsField> field(int index) const;
    void showWindow();
    // Lets queued work and deferred deletes run.
    static void settle();
    // The text a text box or a list editor shows.
    static QString shownText(QWidget* editor);
    // Keeps a picture where the build tree's test environment points.
    static bool saveArtifact(const QImage& image, const QString& name);

    std::unique_ptr<QWidget> window;
    QLineEdit* before = nullptr;
    CtlFieldPanel* panel = nullptr;
    QLineEdit* after = nullptr;
    QPushButton* cancel = nullptr;
    std::shared_ptr<ListBufferCollection> buffer;
};
