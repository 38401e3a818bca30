/*
 * Carries stop signals into the event loop through a process-wide pipe, emitting stopRequested()
 * once for each byte read. The pipe is made before the handlers are installed and closed after
 * they are removed, so a handler does not write to a closed descriptor.
 */
#include "app/stop_signals.hpp"

#include <cerrno>
#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace velmora {

namespace {

int pipeFds[2] = {-1, -1};

extern "C" void onStopSignal(int)
{
    // write() may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const char byte = 1;
    // The pipe does not block: when it is full the byte is lost, but the handler never hangs.
    [[maybe_unused]] const auto written = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

} // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent)
{
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("cannot make the signal pipe");
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::drain);
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

StopSignals::~StopSignals()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    delete notifier_;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void StopSignals::drain()
{
    char bytes[16];
    int count = 0;
    // Reads until the non-blocking pipe is empty; 20 waiting bytes come as 16 and then 4, for a
    // count of 20.
    for (ssize_t n; (n = ::read(pipeFds[0], bytes, sizeof bytes)) > 0;)
        count += static_cast<int>(n);
    // Each signal is one request: a second one while shutting down ends the process at once.
    for (int i = 0; i < count; ++i)
        emit stopRequested();
}

} // namespace velmora
