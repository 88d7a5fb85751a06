#pragma once

#include <QObject>
#include <QString>

// A font described by its properties, as forms and the drawing surface hand
// it around. Every change is reported with the property's name, so a holder
// can redraw.
class StdFont : public QObject {
    Q_OBJECT
public:
    explicit StdFont(QObject* parent = nullptr);

    QString Name() const { return m_name; }
    void SetName(const QString& v);
    // Points; fractions allowed.
    double Size() const { return m_size; }
    void SetSize(double v);
    bool Bold() const { return m_weight >= kBoldWeight; }
    // Bold sets the weight to 700, not bold to 400.
    void SetBold(bool v);
    bool Italic() const { return m_italic; }
    void SetItalic(bool v);
    bool Underline() const { return m_underline; }
    void SetUnderline(bool v);
    bool Strikethrough() const { return m_strikethrough; }
    void SetStrikethrough(bool v);
    int Weight() const { return m_weight; }
    void SetWeight(int v);
    int Charset() const { return m_charset; }
    void SetCharset(int v);

    static constexpr int kBoldWeight = 700;
    static constexpr int kNormalWeight = 400;

signals:
    void FontChanged(const QString& PropertyName);

private:
    template <typename T> void change(T& field, const T& value, const char* name);

    QString m_name;
    double m_size = 8.25;
    int m_weight = kNormalWeight;
    bool m_italic = false;
    bool m_underline = false;
    bool m_strikethrough = false;
    int m_charset = 0;
};
