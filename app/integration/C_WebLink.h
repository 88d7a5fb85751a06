#pragma once

#include <QString>

// Hands an address to the desktop: a new mail message to an e-mail address,
// or a page in the default browser. Keeps no state.
class C_WebLink {
public:
    // A new message to "mailto:" and the address in the default mail
    // program; the address is not looked at (one that starts with "mailto:"
    // is prefixed again). The outcome is not checked.
    void NewMailTo(const QString& sAddress);
    // The desktop's default action for the text, given to xdg-open as one
    // argument: a web address opens in the browser, a local path with its
    // program. The outcome is not checked.
    void OpenWebSite(const QString& sSite);
};
