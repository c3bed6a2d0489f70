#include "tools/render/stop_signals.h"

#include <signal.h>

#include <initializer_list>

namespace corvane::render {
namespace {

volatile sig_atomic_t stopSignal = 0;

void onStopSignal(int signalNumber) { stopSignal = signalNumber; }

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

bool stopRequested() { return stopSignal != 0; }

}  // namespace corvane::render
