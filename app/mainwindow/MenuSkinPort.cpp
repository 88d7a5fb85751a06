#include "MenuSkinPort.h"

#include "controls/menuskin/ctlMenuSkin.h"

#include <QFont>
#include <QPixmap>

void MenuSkinPort::Init(QWidget* host) {
    if (m_skin || !host)
        return;
    m_skin = new ctlMenuSkin(host);
    // The form's own font for its menus (used when the system font is off).
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    SetFont(font);
}

void MenuSkinPort::SetBitmap(QAction* item, const QPixmap& picture) {
    if (!m_skin)
        return;
    // The image list's pictures carry their own transparency, as icons do.
    m_skin->SetBitmap(item, picture.isNull() ? StdPicture() : StdPicture::Icon(picture.toImage()));
}

void MenuSkinPort::SetFont(const QFont& font) {
    if (!m_skin)
        return;
    StdFont f;
    f.SetName(font.family());
    f.SetSize(font.pointSizeF() > 0 ? font.pointSizeF() : 8.25);
    f.SetItalic(font.italic());
    f.SetUnderline(font.underline());
    f.SetStrikethrough(font.strikeOut());
    f.SetWeight(font.bold() ? StdFont::kBoldWeight : StdFont::kNormalWeight);
    m_skin->SetFont(f);
}
