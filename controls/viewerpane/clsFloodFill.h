#pragma once

#include "platform/ui/OleColor.h"

#include <QPointer>
#include <QString>

class PictureBox;

// A progress bar drawn into a picture box the caller owns: a bar grows from
// the left edge and a text (percentage, caption or both) is written across
// the box; the part of the text under the bar shows inverted.
class clsFloodFill {
public:
    clsFloodFill();
    ~clsFloodFill();
    clsFloodFill(const clsFloodFill&) = delete;
    clsFloodFill& operator=(const clsFloodFill&) = delete;

    void Clear();
    PictureBox* Panel() const;
    // Prepares the box: white background, the bar's colour, a clear.
    void SetPanel(PictureBox* panel);
    float Min() const { return m_min; }
    void SetMin(float value);
    float Value() const { return m_value; }
    // Draws the bar for the value.
    void SetValue(float value);
    float max() const { return m_max; }
    void SetMax(float value);
    int32_t Mode() const { return m_mode; }
    // 0 no text, 1 percentage (and centred), 2 caption, 3 caption and percentage.
    void SetMode(int32_t value);
    int32_t Alignment() const { return m_alignment; }
    // 0 left, 1 centred, 2 right; at the next value.
    void SetAlignment(int32_t value) { m_alignment = value; }
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& value) { m_caption = value; }
    ui::OleColor Color() const { return m_color; }
    void SetColor(ui::OleColor value);

    // The text of the last drawing ("" when none was written).
    QString PrintedText() const { return m_printed; }

private:
    void rangeChanged();

    QPointer<PictureBox> m_panel;
    float m_min = 0;
    float m_max = 0;
    float m_value = 0;
    ui::OleColor m_color = 0x7F0000;
    int32_t m_alignment = 0;
    int32_t m_mode = 1;
    QString m_caption;
    float m_fraction = 0;
    QString m_printed;
};
