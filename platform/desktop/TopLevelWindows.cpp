/*
 * Lists top-level windows through one of two listers. One walks the program's own Qt widgets; the
 * other asks the X server for the window manager's client list and reads each window's class and
 * title from its properties. The factory picks the X11 lister only when Qt itself runs on xcb and
 * gives a connection, and otherwise falls back to the program's own windows. Nothing is cached, so
 * each call shows the state of that moment.
 */
#include "TopLevelWindows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#ifdef TALLYBOOK_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace desktop {

namespace {

class OwnWindowLister : public WindowLister {
public:
    QList<TopLevelWindow> windows() const override {
        QList<TopLevelWindow> out;
        const auto widgets = QApplication::topLevelWidgets();
        for (const QWidget* w : widgets) {
            TopLevelWindow row;
            // A window that was never shown has no native handle yet; asking
            // for one would create it, so its address stands in.
            const WId id = w->internalWinId();
            row.handle = id ? static_cast<quint64>(id) : reinterpret_cast<quintptr>(w);
            row.className = QString::fromLatin1(w->metaObject()->className());
            row.title = w->windowTitle();
            out << row;
        }
        return out;
    }
};

#ifdef TALLYBOOK_HAVE_XCB
// Frees an XCB reply when it goes out of scope.
template <class Reply> struct ReplyPtr {
    Reply* r;
    explicit ReplyPtr(Reply* reply) : r(reply) {}
    ~ReplyPtr() { std::free(r); }
    ReplyPtr(const ReplyPtr&) = delete;
    ReplyPtr& operator=(const ReplyPtr&) = delete;
    Reply* operator->() const { return r; }
    explicit operator bool() const { return r != nullptr; }
};

class X11WindowLister : public WindowLister {
public:
    // The connection is borrowed from Qt and is not closed here, so the lister must not outlive
    // the application object.
    explicit X11WindowLister(xcb_connection_t* c) : m_c(c) {}

    QList<TopLevelWindow> windows() const override {
        QList<TopLevelWindow> out;
        const xcb_setup_t* setup = xcb_get_setup(m_c);
        // The iterator starts at the first screen, and only that screen's root is asked.
        const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
        for (xcb_window_t w : clientList(root)) {
            TopLevelWindow row;
            row.handle = w;
            row.className = windowClass(w);
            row.title = title(w);
            out << row;
        }
        return out;
    }

private:
    // The 0 lets the server create a name it does not know yet, so none comes back only when the
    // request fails.
    xcb_atom_t atom(const char* name) const {
        ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // Waits for the server's answer and copies the value before the reply is freed. The limit of
    // 4096 counts 32-bit units, so at most 16384 bytes are read and a longer value is cut. A
    // missing property, another type or a window that has gone gives an empty array.
    QByteArray property(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type) const {
        ReplyPtr<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, prop, type, 0, 4096), nullptr));
        if (!reply)
            return QByteArray();
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.r)),
                          xcb_get_property_value_length(reply.r));
    }

    QList<xcb_window_t> clientList(xcb_window_t root) const {
        QList<xcb_window_t> out;
        const QByteArray list = property(root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
        if (!list.isEmpty()) {
            const auto* ids = reinterpret_cast<const xcb_window_t*>(list.constData());
            // Each id takes four bytes, so the read limit allows for 4096 windows.
            for (qsizetype i = 0; i < list.size() / qsizetype(sizeof(xcb_window_t)); ++i)
                out << ids[i];
            return out;
        }
        // Without a published list the root's direct children are taken; under a window manager
        // these may be its frames rather than the programs' windows.
        ReplyPtr<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_c, xcb_query_tree(m_c, root), nullptr));
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.r);
            for (int i = 0; i < xcb_query_tree_children_length(tree.r); ++i)
                out << children[i];
        }
        return out;
    }

    QString title(xcb_window_t w) const {
        // The UTF-8 title comes first, since the older property below is read as Latin-1 and
        // cannot hold every character.
        const QByteArray name = property(w, atom("_NET_WM_NAME"), atom("UTF8_STRING"));
        if (!name.isEmpty())
            return QString::fromUtf8(name);
        return QString::fromLatin1(property(w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
    }

    QString windowClass(xcb_window_t w) const {
        // WM_CLASS holds the instance and the class, each ended by a NUL.
        const QList<QByteArray> parts = property(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
        return parts.size() >= 2 ? QString::fromLatin1(parts[1]) : QString();
    }

    xcb_connection_t* m_c;
};
#endif

} // namespace

std::unique_ptr<WindowLister> makeOwnWindowLister() {
    return std::make_unique<OwnWindowLister>();
}

std::unique_ptr<WindowLister> makeWindowLister() {
#ifdef TALLYBOOK_HAVE_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            if (xcb_connection_t* c = x11->connection())
                return std::make_unique<X11WindowLister>(c);
    }
#endif
    return makeOwnWindowLister();
}

} // namespace desktop
