/*
 * Starts xdg-open through the desktop launcher with the text as its single argument; a mail
 * address first gets the "mailto:" prefix.
 */
#include "C_WebLink.h"

#include "platform/desktop/Launcher.h"

namespace {

void openWithDesktop(const QString& text) {
    desktop::launcher().startProgram(QStringLiteral("xdg-open"), {text});
}

} // namespace

void C_WebLink::NewMailTo(const QString& sAddress) {
    openWithDesktop(QStringLiteral("mailto:") + sAddress);
}

void C_WebLink::OpenWebSite(const QString& sSite) {
    openWithDesktop(sSite);
}
