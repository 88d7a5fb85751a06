#include "C_WebLink.h"

#include "app/foundation/ShellLauncher.h"

#include <QUrl>

void C_WebLink::OpenWebSite(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty())
        shellLauncher().openUrl(url);
}
