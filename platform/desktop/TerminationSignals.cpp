/*
 * Carries termination signals from a signal handler into the Qt event loop. The handler writes the
 * signal's number as one byte into a socket pair, and a notifier on the other end reads it and
 * emits the Qt signal. The descriptors and the former handlers are global, so one object at a time
 * can watch; a second one stays inactive.
 */
#include "TerminationSignals.h"

#include "DesktopLog.h"

#include <QSocketNotifier>

#include <array>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace desktop {

namespace {

constexpr std::array kSignals{SIGTERM, SIGHUP, SIGINT};

// The handler may only write to a descriptor; the event loop reads it.
int gSignalPipe[2] = {-1, -1};
struct sigaction gPrevious[kSignals.size()];

void onSignal(int number) {
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const auto n = ::write(gSignalPipe[1], &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (gSignalPipe[0] >= 0) {
        qCWarning(lcDesktop) << "the termination signals are watched already";
        return;
    }
    // The pair must exist before the handlers are installed, as they write to it. Its write end is
    // made non-blocking, so a full buffer cannot hang the handler.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) {
        qCWarning(lcDesktop) << "no descriptor pair for the termination signals; errno" << errno;
        gSignalPipe[0] = gSignalPipe[1] = -1;
        return;
    }
    ::fcntl(gSignalPipe[1], F_SETFL, ::fcntl(gSignalPipe[1], F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        // One byte is read per activation; the notifier fires again while more are waiting.
        if (::read(gSignalPipe[0], &byte, 1) == 1) {
            qCDebug(lcDesktop) << "termination signal" << int(byte);
            emit terminationRequested(byte);
        }
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &gPrevious[i]);
}

TerminationSignals::~TerminationSignals() {
    if (!m_notifier)
        return;
    // The old handlers come back first, so that no signal writes to a closed descriptor.
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &gPrevious[i], nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(gSignalPipe[0]);
    ::close(gSignalPipe[1]);
    gSignalPipe[0] = gSignalPipe[1] = -1;
}

} // namespace desktop
