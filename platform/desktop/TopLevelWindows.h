#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace desktop {

// One top-level window: its handle, its class and its title (empty when it
// has none).
struct TopLevelWindow {
    quint64 handle = 0;
    QString className;
    QString title;
};

// Lists the top-level windows that can be seen from here.
class WindowLister {
public:
    virtual ~WindowLister() = default;
    virtual QList<TopLevelWindow> windows() const = 0;
};

// On an X11 desktop every client window the window manager knows of (the
// root's children when no manager publishes a list); elsewhere (Wayland,
// offscreen) the program's own windows only, since nothing more is visible.
std::unique_ptr<WindowLister> makeWindowLister();
// The program's own top-level windows, hidden ones included.
std::unique_ptr<WindowLister> makeOwnWindowLister();

} // namespace desktop
