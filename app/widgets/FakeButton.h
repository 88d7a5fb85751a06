#pragma once

#include "platform/ui/OleColor.h"

#include <QFont>
#include <QIcon>
#include <QString>
#include <QWidget>

#include <cstdint>

class PropertyBag;
class QCheckBox;

// A push button with its own colours, font and picture, made of one check
// box drawn as a button. Every press raises Click once; the box never stays
// checked.
class FakeButton : public QWidget {
    Q_OBJECT
public:
    explicit FakeButton(QWidget* parent = nullptr);

    QString Caption() const;
    void SetCaption(const QString& caption);
    ui::OleColor BackColor() const { return m_backColor; }
    void SetBackColor(ui::OleColor color);
    ui::OleColor ForeColor() const { return m_foreColor; }
    void SetForeColor(ui::OleColor color);
    QIcon Picture() const;
    void SetPicture(const QIcon& picture);
    // The button's font; assigning copies bold, italic, face name, size,
    // strikethrough, underline and weight, in that order.
    QFont Font() const;
    void SetFont(const QFont& font);
    // The font's character set, kept with the stored properties.
    int16_t FontCharset() const { return m_charset; }
    void SetFontCharset(int16_t charset) { m_charset = charset; }

    // The host hands the control one of its access keys: Click, nothing else.
    void AccessKeyPress();

    // A new instance takes its name as caption.
    void InitProperties();
    // Missing keys fall back to the control's name and the host's colours and font.
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // The check box's state: 0 unchecked, 1 checked, 2 grayed.
    int Value() const;

signals:
    void Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Check;
    void pressed();
    void applyColours();
    ui::OleColor hostForeColor() const;
    ui::OleColor hostBackColor() const;
    QFont hostFont() const;

    Check* m_chk;
    ui::OleColor m_backColor;
    ui::OleColor m_foreColor;
    int16_t m_charset = 0;
};
