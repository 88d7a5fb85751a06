#pragma once

#include "CommonDialog.h"

#include "controls/folderpicker/QBrowse.h"

#include "platform/office/MailMessages.h"
#include "platform/office/MailSession.h"

#include "platform/ui/ImageList.h"

#include <QPixmap>
#include <QWidget>

// The hidden form that carries the controls many windows share. The first
// use loads it; it is never shown and stays loaded until the program ends.
class F_ACTIVEX : public QWidget {
    Q_OBJECT
public:
    // The loaded form, loading it on first use.
    static F_ACTIVEX& instance();
    static bool isLoaded();
    // Drops the form with every state its controls keep (tests start from a
    // fresh one).
    static void Unload();

    CommonDialog CmnDLG;
    // The folder-browse control every folder-path button uses.
    QBrowse Sylvanor;
    // The mail session and message every send uses; the message goes to
    // the mail program through the shell launcher.
    office::MailSession MAPISess;
    office::MailMessages MAPIMsgs;
    // Images taken by key (or 1-based index) in the order the program's
    // windows expect; the first is 16 by 16, the second 18 by 20, the third
    // 32 by 32.
    const ImageList ImgLst_16x16;
    const ImageList ImgLst_20x20;
    const ImageList ImgLst_32x32;

    // The keys of each list, in index order.
    static const QStringList& ImageKeys16();
    static const QStringList& ImageKeys20();
    static const QStringList& ImageKeys32();
    // Button faces handed to the word processor and mail integrations.
    const QPixmap bmpPdfFactory;
    const QPixmap picTallybookIcon;

    // The form is never shown: showing it does nothing.
    void setVisible(bool visible) override;

private:
    F_ACTIVEX();
};
