// Pings a window as a window manager does (_NET_WM_PING) again and again and
// reports how long its answers took: a window whose program is busy answers
// late. Runs until the stop file exists or the time is up; prints each answer
// 100 ms late or more with when its ping went, then "pings N answered M
// longest L ms", and ends with 0 when every ping was answered.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

bool exists(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: window_ping <window id> <stop file> <seconds> [every ms]\n");
        return 2;
    }
    const xcb_window_t window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const char* stopFile = argv[2];
    const int seconds = std::atoi(argv[3]);
    const int everyMs = argc > 4 ? std::atoi(argv[4]) : 50;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X server\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The answer goes to the root window, as a window manager receives it.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t ping = atom(c, "_NET_WM_PING");

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    long sent = 0;
    long answered = 0;
    double longest = 0;
    // A ping not answered within this long counts as that long.
    const auto patience = std::chrono::seconds(10);
    while (Clock::now() < end && !exists(stopFile)) {
        const uint32_t serial = uint32_t(++sent);
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = window;
        ev.type = protocols;
        ev.data.data32[0] = ping;
        ev.data.data32[1] = serial;
        ev.data.data32[2] = window;
        const auto at = Clock::now();
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
        xcb_flush(c);
        bool got = false;
        while (!got && Clock::now() - at < patience) {
            xcb_generic_event_t* e = xcb_poll_for_event(c);
            if (!e) {
                if (xcb_connection_has_error(c))
                    return 2;
                std::this_thread::sleep_for(std::chrono::microseconds(500));
                continue;
            }
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
                got = m->data.data32[0] == ping && m->data.data32[1] == serial;
            }
            std::free(e);
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - at).count();
        longest = std::max(longest, ms);
        // When the late ones came tells what held the window.
        if (ms >= 100)
            std::printf("ping at %.3f s answered after %.0f ms\n",
                        std::chrono::duration<double>(at - start).count(), ms);
        if (got)
            ++answered;
        std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
    }
    std::printf("pings %ld answered %ld longest %.0f ms\n", sent, answered, longest);
    xcb_disconnect(c);
    return answered == sent && sent > 0 ? 0 : 1;
}
