#pragma once

#include <QCheckBox>

// A check box whose caption reads in the box's own direction. The painter a
// widget is given runs in the application's direction, so a right-to-left box
// in a left-to-right program would put its box on the right but lay a caption
// of mixed text (a trailing colon, a Latin name) out left to right.
class CheckBoxCtl : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBoxCtl(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
