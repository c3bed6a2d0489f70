#include "tools/render/stop_signals.h"

#include <signal.h>

#include <atomic>
#include <initializer_list>

namespace corvane::render {
namespace {

// Atomic rather than volatile sig_atomic_t: the handler may run on any of the render's
// threads while another one polls.
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

void onStopSignal(int signalNumber) { stopSignal.store(signalNumber); }

}  // namespace

void installStopSignals() {
    struct sigaction action{};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // reads and writes continue; the loop checks between chunks
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaction(signalNumber, &action, nullptr);

    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (const int signalNumber : {SIGXFSZ, SIGPIPE}) sigaction(signalNumber, &ignore, nullptr);
}

bool stopRequested() { return stopSignal.load() != 0; }

void dieByStopSignal() {
    const int signalNumber = stopSignal.load();
    if (signalNumber == 0) return;
    struct sigaction standard{};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signalNumber, &standard, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signalNumber);
}

}  // namespace corvane::render
