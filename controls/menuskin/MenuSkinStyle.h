#pragma once

#include <QPointer>
#include <QProxyStyle>

class ctlMenuSkin;

// The style a skin puts on the menus it converts: Qt measures and draws
// their items through it, and the skin answers for the items it converted.
// What the skin declines, the style beneath draws.
class MenuSkinStyle : public QProxyStyle {
public:
    explicit MenuSkinStyle(ctlMenuSkin* skin);

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;

    // A pop-up caught by the skin: its frame is the skin's.
    static bool IsCaught(const QWidget* widget);
    static void SetCaught(QWidget* widget, bool caught);

private:
    QPointer<ctlMenuSkin> m_skin;
};
