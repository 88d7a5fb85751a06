#pragma once

#include "platform/ui/OleColor.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

class PropertyBag;
class QFrame;

// A container split into two panes by a bar the user drags. The host places
// two of its controls inside the splitter and names them as the panes; the
// bar's place is a percentage of the free extent, so the panes keep their
// proportion when the host resizes the splitter. Sizes are in twips.
class Splitter : public QWidget {
    Q_OBJECT
public:
    // The error raised for a pane that is not placed inside the splitter.
    static constexpr long kErrPaneOutside = -2147221504L + 1000; // object errors + 1000
    static constexpr const char* kErrSource = "Splitter Control";
    static constexpr const char* kErrPaneOutsideText =
        "The control must be contained in the Splitter";

    explicit Splitter(QWidget* parent = nullptr);

    // The panes before (left or top) and after (right or bottom) the bar.
    // Each must be a control placed inside the splitter; otherwise the new
    // pane stays stored and kErrPaneOutside is raised without a layout.
    QWidget* LeftOrTopCtl() const { return m_first; }
    void SetLeftOrTopCtl(QWidget* pane);
    QWidget* RightOrBottomCtl() const { return m_second; }
    void SetRightOrBottomCtl(QWidget* pane);

    // 0: a vertical bar, panes side by side; any other value: a horizontal bar.
    int32_t Orientation() const { return m_orientation; }
    void SetOrientation(int32_t value);
    ui::OleColor BackColor() const { return m_backColor; }
    void SetBackColor(ui::OleColor value);
    // The bar's colour while it is dragged.
    ui::OleColor SplitterColor() const { return m_splitterColor; }
    void SetSplitterColor(ui::OleColor value);
    // The bar's thickness in twips.
    int32_t SplitterSize() const { return m_splitterSize; }
    void SetSplitterSize(int32_t value);
    // The bar's place in percent of the free extent, kept within min..max.
    int32_t SplitterPos() const { return m_splitterPos; }
    void SetSplitterPos(int32_t value);
    int32_t SplitterPosMin() const { return m_splitterPosMin; }
    void SetSplitterPosMin(int32_t value);
    int32_t SplitterPosMax() const { return m_splitterPosMax; }
    void SetSplitterPosMax(int32_t value);
    // 0: the standard sizing pointer over the bar; else the custom pointer.
    int32_t CursorStyle() const { return m_cursorStyle; }
    void SetCursorStyle(int32_t value);
    // Whether the bar can be dragged: -1 or 0.
    int16_t Enabled() const { return m_enabled != 0 ? -1 : 0; }
    void SetEnabled(int16_t value);

    // Lays out the bar and the panes.
    void Refresh();
    void About() {}

    // The bar's leading edge in twips as the last layout computed it.
    float SplitEdge() const { return m_edge; }

    // While the host form is designed the placeholders stand for the panes.
    bool UserMode() const { return m_userMode; }
    void SetUserMode(bool userMode);

    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

signals:
    void SplitBegin();
    void SplitComplete();
    // A property write took effect; the host saves its properties later.
    void PropertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setPane(QPointer<QWidget>& slot, QWidget* pane, const char* name);
    bool contains(const QWidget* pane) const;
    void applyCursor();
    void paintBar(ui::OleColor color);
    void paintSurface();
    static void place(QWidget* w, double left, double top, double width, double height);
    void placePanes(QWidget* first, QWidget* second);
    int extentTwips() const;
    void dragMove(double offsetInBar);

    QFrame* m_picSplit;
    QFrame* m_picFrame1;
    QFrame* m_picFrame2;
    QPointer<QWidget> m_first;
    QPointer<QWidget> m_second;
    int32_t m_orientation = 0;
    ui::OleColor m_backColor = ui::kSysButtonFace;
    ui::OleColor m_splitterColor = ui::kSysButtonShadow;
    int32_t m_splitterSize = 50;
    int32_t m_splitterPos = 50;
    int32_t m_splitterPosMin = 0;
    int32_t m_splitterPosMax = 100;
    int32_t m_cursorStyle = 0;
    int16_t m_enabled = -1;
    bool m_userMode = true;
    bool m_dragging = false;
    float m_edge = 0;
};
