// Times one road as the user meets it: runs the input command (xdotool), then
// watches every paint on the screen (Damage on the root window) and pings the
// program's window as a window manager does (_NET_WM_PING). The road ends at
// the last paint once the screen stayed still and every ping was answered for
// the quiet time. Then it keeps reading the program's CPU time until the
// program is idle, the work left after the road.
//
// first_paint_ms is the first paint wider than --first-wider pixels (a
// pressed button's is narrower than a list's first page).
//
// With --busy the road ends only once the program's CPU is at rest too: a
// list that fills in slices changes next to nothing on screen after its
// first page, so its last row is timed by the program's last busy moment.
//
// With --spawn the command is the program itself (a start-up): its window is
// found by its process and pinged once mapped, and it is ended at the end.
// With --title only a window of that name counts: a splash or a box saying
// that another instance runs is no start. A program that ends first is
// reported as "ended".
//
// With --log every paint, window found and ping answered late is written
// to FILE (ms since the command started), to see which paint ended a road.
//
// usage: road_probe [--window ID] [--pid PID] [--spawn] [--quiet MS]
//                   [--timeout S] [--ignore-narrow PX] [--busy] [--first-wider PX]
//                   [--title NAME] [--log FILE]
//                   -- command args...
// prints one line: paint_ms ping_ms cpu_ms after_cpu_ms after_ping_ms busy_ms
// first_paint_ms rss_mb pss_mb (the program's memory at rest after the road)
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// How often the window is pinged once the road has ended.
constexpr double kAfterPingMs = 20;
// A start's road has ended once this long passed without a paint: pings
// then go at the rate above while the quiet time runs out, as the program's
// work after the paint (the watcher's read of every link's file) is counted
// from its last paint and answering a ping every 2 ms costs it CPU too.
constexpr double kStartSettledMs = 100;

double msSince(Clock::time_point from, Clock::time_point to = Clock::now()) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// User and system time of a process in ms; -1 when it is gone.
double cpuMs(long pid) {
    if (pid <= 0)
        return 0;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return -1;
    // The name may hold spaces: fields are counted after its closing bracket.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; rest >> field; ++i) {
        if (i == 14)
            user = std::stoull(field);
        if (i == 15) {
            system = std::stoull(field);
            break;
        }
    }
    return double(user + system) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Resident and proportional set sizes of a process in MB; -1 when unknown.
std::pair<double, double> memoryMb(long pid) {
    std::pair<double, double> mb{-1, -1};
    if (pid <= 0)
        return mb;
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string name;
    double kb = 0;
    std::string unit;
    while (in >> name) {
        if (name == "Rss:" && in >> kb >> unit)
            mb.first = kb / 1024;
        else if (name == "Pss:" && in >> kb >> unit)
            mb.second = kb / 1024;
        else
            in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return mb;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// Whether a window has that name (any name when it is empty).
bool named(xcb_connection_t* c, xcb_window_t window, xcb_atom_t nameAtom, xcb_atom_t utf8,
           const std::string& title) {
    if (title.empty())
        return true;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, nameAtom, utf8, 0, 1024), nullptr);
    const bool same = r && std::string(static_cast<const char*>(xcb_get_property_value(r)),
                                       size_t(xcb_get_property_value_length(r))) == title;
    std::free(r);
    return same;
}

// The managed window of a process (of that name), 0 while it has none.
xcb_window_t windowOf(xcb_connection_t* c, xcb_window_t root, xcb_atom_t list, xcb_atom_t pidAtom,
                      pid_t pid, xcb_atom_t nameAtom, xcb_atom_t utf8, const std::string& title) {
    xcb_window_t found = 0;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, list, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (!r)
        return 0;
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
    const int n = xcb_get_property_value_length(r) / int(sizeof(xcb_window_t));
    for (int i = 0; i < n && !found; ++i) {
        xcb_get_property_reply_t* p = xcb_get_property_reply(
            c, xcb_get_property(c, 0, windows[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        if (p && xcb_get_property_value_length(p) == 4 &&
            *static_cast<const uint32_t*>(xcb_get_property_value(p)) == uint32_t(pid) &&
            named(c, windows[i], nameAtom, utf8, title))
            found = windows[i];
        std::free(p);
    }
    std::free(r);
    return found;
}

struct Pinger {
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
    xcb_atom_t protocols = 0, ping = 0;
    uint32_t serial = 0;
    bool waiting = false;
    Clock::time_point sentAt;
    double longest = 0;

    void send() {
        if (!window || waiting)
            return;
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = window;
        ev.type = protocols;
        ev.data.data32[0] = ping;
        ev.data.data32[1] = ++serial;
        ev.data.data32[2] = window;
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
        xcb_flush(c);
        sentAt = Clock::now();
        waiting = true;
    }
    void answered(const xcb_client_message_event_t* m) {
        if (waiting && m->data.data32[0] == ping && m->data.data32[1] == serial) {
            waiting = false;
            longest = std::max(longest, msSince(sentAt));
        }
    }
    // A ping still waiting counts as long as it has waited so far.
    double pending() const { return waiting ? msSince(sentAt) : 0; }
};

} // namespace

int main(int argc, char** argv) {
    unsigned long window = 0;
    long pid = 0;
    double quietMs = 1500;
    double timeoutS = 120;
    int ignoreNarrow = 0;
    bool spawn = false;
    bool busy = false;
    int firstWider = 0;
    std::string title;
    std::FILE* trace = nullptr;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : "0";
        if (a == "--window")
            window = std::strtoul(v, nullptr, 0), ++i;
        else if (a == "--pid")
            pid = std::atol(v), ++i;
        else if (a == "--quiet")
            quietMs = std::atof(v), ++i;
        else if (a == "--timeout")
            timeoutS = std::atof(v), ++i;
        else if (a == "--spawn")
            spawn = true;
        else if (a == "--busy")
            busy = true;
        else if (a == "--first-wider")
            firstWider = std::atoi(v), ++i;
        else if (a == "--title")
            title = v, ++i;
        else if (a == "--log")
            trace = std::fopen(v, "a"), ++i;
        else if (a == "--ignore-narrow")
            ignoreNarrow = std::atoi(v), ++i;
    }
    if (i + 1 >= argc) {
        std::fprintf(stderr, "usage: road_probe [options] -- command...\n");
        return 2;
    }
    std::vector<char*> command(argv + i + 1, argv + argc);
    command.push_back(nullptr);

    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X server\n");
        return 2;
    }
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_damage_id);
    if (!ext || !ext->present) {
        std::fprintf(stderr, "the X server has no Damage extension\n");
        return 2;
    }
    std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_damage_damage_t damage = xcb_generate_id(c);
    xcb_damage_create(c, damage, root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    Pinger pinger;
    pinger.c = c;
    pinger.window = xcb_window_t(window);
    pinger.protocols = atom(c, "WM_PROTOCOLS");
    pinger.ping = atom(c, "_NET_WM_PING");
    xcb_flush(c);
    // Paints already queued belong to what came before.
    while (xcb_generic_event_t* e = xcb_poll_for_event(c))
        std::free(e);

    const double cpuStart = spawn ? 0 : cpuMs(pid);
    const auto start = Clock::now();
    // One line of the trace: ms since the start, then what happened.
    const auto note = [&](const char* what, long a = 0, long b = 0, long c = 0, long d = 0) {
        if (trace)
            std::fprintf(trace, "%9.1f %s %ld %ld %ld %ld\n", msSince(start), what, a, b, c, d);
    };
    // The start on the monotonic clock, to match other logs against.
    note("start",
         long(std::chrono::duration_cast<std::chrono::milliseconds>(start.time_since_epoch())
                  .count()));
    const pid_t child = fork();
    if (child == 0) {
        execvp(command[0], command.data());
        _exit(127);
    }
    if (spawn)
        pid = child;
    const xcb_atom_t clientList = atom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    const xcb_atom_t nameAtom = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    bool ended = false;
    auto lookedAt = start;
    bool inputDone = spawn;
    auto lastPaint = start;
    auto firstPaint = start;
    bool firstPainted = false;
    double cpuAtPaint = cpuStart;
    bool painted = false;
    // The program's CPU time every few ms; busy while it used at least
    // half of the last 50 ms.
    std::deque<std::pair<Clock::time_point, double>> cpuSamples;
    auto busyEnd = start;
    const auto deadline = start + std::chrono::milliseconds(long(timeoutS * 1000));
    while (Clock::now() < deadline) {
        // A first window may go (a splash, a box): a ping that waits long is
        // sent again to the window the program has now (the lost one counts
        // for nothing: the new ping waits through any block as well).
        if (spawn && (pinger.window ? pinger.pending() > 500 && msSince(lookedAt) > 500
                                    : msSince(lookedAt) > 5)) {
            const xcb_window_t now =
                windowOf(c, root, clientList, pidAtom, child, nameAtom, utf8, title);
            if (now && now != pinger.window) {
                note("window", long(now));
                pinger.waiting = false;
                pinger.window = now;
            }
            lookedAt = Clock::now();
        }
        if (!inputDone) {
            int status = 0;
            inputDone = waitpid(child, &status, WNOHANG) == child;
        } else if (spawn && !ended) {
            int status = 0;
            ended = waitpid(child, &status, WNOHANG) == child;
            if (ended)
                break;
        }
        if (!(spawn && painted && msSince(lastPaint) >= kStartSettledMs) ||
            msSince(pinger.sentAt) >= kAfterPingMs)
            pinger.send();
        bool any = false;
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            any = true;
            const uint8_t type = e->response_type & 0x7f;
            if (type == ext->first_event + XCB_DAMAGE_NOTIFY) {
                const auto* d = reinterpret_cast<const xcb_damage_notify_event_t*>(e);
                note("paint", d->area.x, d->area.y, d->area.width, d->area.height);
                if (d->area.width > ignoreNarrow) {
                    lastPaint = Clock::now();
                    if (!firstPainted && d->area.width > firstWider) {
                        firstPaint = lastPaint;
                        firstPainted = true;
                    }
                    cpuAtPaint = cpuMs(pid);
                    painted = true;
                }
            } else if (type == XCB_CLIENT_MESSAGE) {
                const double waited = pinger.pending();
                pinger.answered(reinterpret_cast<const xcb_client_message_event_t*>(e));
                if (waited >= 10 && !pinger.waiting)
                    note("ping-answered-after", long(waited));
            }
            std::free(e);
        }
        if (xcb_connection_has_error(c))
            return 2;
        if (pid > 0 && (cpuSamples.empty() || msSince(cpuSamples.back().first) >= 5)) {
            const auto now = Clock::now();
            const double cpu = cpuMs(pid);
            while (cpuSamples.size() > 1 && msSince(cpuSamples[1].first, now) >= 50)
                cpuSamples.pop_front();
            if (!cpuSamples.empty() && msSince(cpuSamples.front().first, now) >= 50 &&
                cpu - cpuSamples.front().second >= 25)
                busyEnd = now;
            cpuSamples.emplace_back(now, cpu);
        }
        if (inputDone && painted && (pinger.window || !spawn) && !pinger.waiting &&
            msSince(lastPaint) >= quietMs && (!busy || msSince(busyEnd) >= quietMs))
            break;
        if (!any)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    note("road-ended", long(cpuMs(pid)));
    const bool timedOut = Clock::now() >= deadline || ended;
    const double paintMs = painted ? msSince(start, lastPaint) : -1;
    const double pingMs = std::max(pinger.longest, pinger.pending());

    // The work left: CPU time until a second in which the program used next
    // to none (its timers at rest). Pings go every 20 ms here: answering one
    // every 2 ms costs the program about 20 ms of CPU a second, as much as
    // the rest it is waited for, and would be counted as its work.
    pinger.longest = 0;
    double afterCpu = 0;
    if (pid > 0 && !timedOut) {
        double windowStart = cpuMs(pid);
        auto windowAt = Clock::now();
        const auto afterEnd = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < afterEnd) {
            if (msSince(pinger.sentAt) >= kAfterPingMs)
                pinger.send();
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE)
                    pinger.answered(reinterpret_cast<const xcb_client_message_event_t*>(e));
                std::free(e);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (msSince(windowAt) < 1000)
                continue;
            const double now = cpuMs(pid);
            if (now < 0 || now - windowStart < 20)
                break;
            afterCpu = now - cpuAtPaint;
            windowStart = now;
            windowAt = Clock::now();
        }
    }
    // Read at rest, once the work after the paint is done.
    const auto [rssMb, pssMb] = timedOut ? std::pair<double, double>{-1, -1} : memoryMb(pid);
    std::printf("%.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f%s\n", paintMs, pingMs,
                pid > 0 ? cpuAtPaint - cpuStart : 0.0, afterCpu,
                std::max(pinger.longest, pinger.pending()),
                std::max(paintMs, msSince(start, busyEnd)),
                firstPainted ? msSince(start, firstPaint) : -1.0, rssMb, pssMb,
                ended      ? " ended"
                : timedOut ? " timeout"
                           : "");
    std::fflush(stdout);
    if (spawn && !ended) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
    if (trace)
        std::fclose(trace);
    xcb_damage_destroy(c, damage);
    xcb_disconnect(c);
    return timedOut ? 1 : 0;
}
