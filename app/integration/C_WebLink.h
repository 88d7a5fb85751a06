#pragma once

#include <QString>

// Opens a web address in the desktop's browser.
class C_WebLink {
public:
    // The desktop's default handler for the address; the outcome is not
    // checked.
    void OpenWebSite(const QString& address);
};
