#pragma once

#include "platform/ui/OleColor.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>

class BalloonTipWindow;

// One tip window on one control: the caller sets the look, the timings, the
// text and the control, then calls Create. From then on the tip watches the
// pointer over the control's area by itself: it shows after the pointer has
// rested DelayTime ms and hides after VisibleTime ms, when the pointer leaves
// or when either is clicked. Create replaces the window; the object's end
// destroys it.
class clsBalloonTip : public QObject {
    Q_OBJECT
public:
    // Title icons.
    enum : int32_t { IconNone = 0, IconInfo = 1, IconWarning = 2, IconError = 3 };

    clsBalloonTip();
    ~clsBalloonTip() override;

    // 1 is a balloon; any other value a rectangle. Used by the next Create.
    void SetStyle(int32_t style) { m_style = style; }
    int32_t Style() const { return m_style; }
    // Centred below the control. Used by the next Create.
    void SetCentered(bool centered) { m_centered = centered; }
    bool Centered() const { return m_centered; }

    void Create();

    void SetParentControl(QWidget* control) { m_parentControl = control; }
    QWidget* ParentControl() const { return m_parentControl; }
    // A live tip shows a new title and icon only when both are given.
    void SetIcon(int32_t icon);
    int32_t Icon() const { return m_icon; }
    // 0 keeps the system colour at Create; on a live tip any value applies.
    void SetForeColor(ui::OleColor color);
    ui::OleColor ForeColor() const { return m_foreColor; }
    void SetTitle(const QString& title);
    QString Title() const { return m_title; }
    void SetBackColor(ui::OleColor color);
    ui::OleColor BackColor() const { return m_backColor; }
    // A live tip shows the new text at once.
    void SetTipText(const QString& text);
    QString TipText() const { return m_tipText; }
    int32_t VisibleTime() const { return m_visibleTime; }
    void SetVisibleTime(int32_t ms) { m_visibleTime = ms; }
    int32_t DelayTime() const { return m_delayTime; }
    void SetDelayTime(int32_t ms) { m_delayTime = ms; }

    // The tip window, null while there is none.
    BalloonTipWindow* TipWindow() const;
    // The control's area the tip watches, as it was at Create.
    QRect ToolRect() const { return m_toolRect; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void destroyTip();
    void pointerAt(QPoint pos);
    void popUp();
    void hideTip();
    void sendTitle();

    ui::OleColor m_backColor = 0;
    QString m_title;
    ui::OleColor m_foreColor = 0;
    QPointer<QWidget> m_parentControl;
    int32_t m_icon = 0;
    bool m_centered = false;
    int32_t m_style = 0;
    QString m_tipText;
    int32_t m_visibleTime = 5000;
    int32_t m_delayTime = 500;

    QPointer<BalloonTipWindow> m_tip;
    QPointer<QWidget> m_tool; // the control the live tip watches
    QRect m_toolRect;
    QPoint m_lastPointer;
    bool m_poppedThisVisit = false;
    QTimer m_delay;
    QTimer m_autoPop;
};
