/*
 * Shows the icon the desktop gives for one path and writes it as a BMP in the program's temp
 * folder. Load passes the remembered window, gLoaded, to LoadForm; a click on Command1 runs
 * saveIcon, which reads IconSourcePath, puts the icon in Picture1 and then tries to save it to
 * OutputPath. Failures to save are told in a message box.
 */
#include "F_IconAdd.h"

#include "F_ACTIVEX.h"
#include "FormHelpers.h"

#include "platform/core/AppPaths.h"
#include "platform/desktop/RuntimeFolder.h"
#include "platform/ui/MsgBox.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

namespace {

// A QPointer turns null by itself when the window is destroyed, so it does not dangle.
QPointer<F_IconAdd> gLoaded;

QString tempFolder() {
    return QDir(AppPaths::home()).filePath(QStringLiteral("temp"));
}

} // namespace

F_IconAdd* F_IconAdd::Load(QWidget* owner) {
    return LoadForm(gLoaded, owner);
}

// The name is fixed, so each save replaces the bitmap of the one before.
QString F_IconAdd::OutputPath() {
    return QDir(tempFolder()).filePath(QStringLiteral("msgicon.bmp"));
}

F_IconAdd::F_IconAdd(QWidget* owner)
    : QWidget(owner, Qt::Window),
      IconSourcePath(QDir(tempFolder()).filePath(QStringLiteral("new.msg"))) {
    setObjectName(QStringLiteral("F_IconAdd"));
    setWindowTitle(QStringLiteral("Form1"));
    resize(TwipsToPixels(4680), TwipsToPixels(3195));

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(16, 16, 64, 64);
    Picture1->setFrameShape(QFrame::Box);
    Command1 = new QPushButton(QStringLiteral("Command1"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(16, 96, 100, 30);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(140, 16, 32, 32);
    // Taking the picture loads the shared hidden form if nothing has loaded it yet.
    Image1->setPixmap(F_ACTIVEX::instance().ImgLst_16x16.Picture(Variant("msg")).pixmap(16, 16));
    OLE1 = new QFrame(this);
    OLE1->setObjectName(QStringLiteral("OLE1"));
    OLE1->setGeometry(140, 64, 60, 40);
    OLE1->setFrameShape(QFrame::Box);
    OLE2 = new QFrame(this);
    OLE2->setObjectName(QStringLiteral("OLE2"));
    OLE2->setGeometry(210, 64, 60, 40);
    OLE2->setFrameShape(QFrame::Box);

    m_keptPicture = Image1->pixmap();
    connect(Command1, &QPushButton::clicked, this, &F_IconAdd::saveIcon);
}

void F_IconAdd::saveIcon() {
    // The path is read at each click, so a caller may change IconSourcePath while the window is
    // open.
    QIcon shellIcon = QFileIconProvider().icon(QFileInfo(IconSourcePath));
    // Without an icon theme the provider may have nothing; the style's plain
    // file picture stands in.
    if (shellIcon.isNull())
        shellIcon = style()->standardIcon(QStyle::SP_FileIcon);
    const QPixmap icon = shellIcon.pixmap(16, 16);
    // The preview is set before the folder is checked, so it shows even when saving fails.
    Picture1->setPixmap(icon);
    const QString target = OutputPath();
    // Another user must not be able to swap the picture under us.
    const QString notPrivate = desktop::makePrivateFolder(tempFolder());
    // makePrivateFolder answers with the reason it failed, and empty text means success. The save
    // is tried only in the branch after this test, so nothing is written to a folder that did not
    // pass.
    if (!notPrivate.isEmpty())
        MsgBox(QStringLiteral("Can not save the icon to %1: the folder %2 is not private (%3)")
                   .arg(target, tempFolder(), notPrivate),
               vbExclamation);
    else if (icon.isNull() || !icon.save(target, "BMP"))
        MsgBox(QStringLiteral("Can not save the icon to ") + target, vbExclamation);
}

void F_IconAdd::closeEvent(QCloseEvent* e) {
    e->accept();
    UnloadForm(this);
}
