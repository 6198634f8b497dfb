// The signals that ask a program to end are turned into calls from the event
// loop through a pipe of our own: the handler only writes one byte to it,
// which is all a signal handler may safely do here; a socket notifier on the
// other end runs the rest.

#include "app/EndRequests.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcEnd, "lumbo.app", QtWarningMsg)

namespace {

constexpr std::array kEndSignals{SIGTERM, SIGINT, SIGHUP};

// The pipe's write end, for the handler; -1 while nothing watches.
volatile sig_atomic_t g_writeEnd = -1;

extern "C" void onEndSignal(int signalNumber)
{
    const int savedErrno = errno;
    const int fd = g_writeEnd;
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1); // a full pipe holds enough already
    }
    errno = savedErrno;
}

class SignalEndRequests final : public EndRequests {
public:
    explicit SignalEndRequests(std::function<void()> onEnd) : m_onEnd(std::move(onEnd))
    {
        if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            qCWarning(lcEnd) << "no pipe for the end signals; they end the program at once";
            m_pipe[0] = m_pipe[1] = -1;
            return;
        }
        m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { drain(); });
        g_writeEnd = m_pipe[1];
        struct sigaction action = {};
        action.sa_handler = onEndSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART; // a system call the signal interrupts goes on
        for (int signalNumber : kEndSignals)
            ::sigaction(signalNumber, &action, nullptr);
    }

    ~SignalEndRequests() override
    {
        if (m_pipe[0] < 0)
            return;
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        for (int signalNumber : kEndSignals)
            ::sigaction(signalNumber, &action, nullptr);
        g_writeEnd = -1;
        m_notifier.reset();
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }

private:
    void drain()
    {
        unsigned char bytes[16];
        ssize_t got;
        bool any = false;
        while ((got = ::read(m_pipe[0], bytes, sizeof bytes)) > 0 || (got < 0 && errno == EINTR)) {
            for (ssize_t i = 0; i < got; ++i)
                qCDebug(lcEnd) << "signal" << int(bytes[i]) << "asks the program to end";
            any = any || got > 0;
        }
        if (any && m_onEnd)
            m_onEnd();
    }

    std::function<void()> m_onEnd;
    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace

std::unique_ptr<EndRequests> makeEndRequests(std::function<void()> onEnd)
{
    return std::make_unique<SignalEndRequests>(std::move(onEnd));
}
