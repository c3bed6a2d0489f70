#pragma once
// Turns Ctrl-C, SIGTERM and SIGHUP into a request the render polls, so that an interrupted
// render still removes its temporary file; afterwards the tool dies by the same signal, so
// that a shell sees 130 or 143 and a loop over files stops. A file-size limit (SIGXFSZ) and a
// closed pipe (SIGPIPE) become ordinary write errors instead of ending the process mid-write.

namespace corvane::render {

void installStopSignals();

// True once one of the stop signals arrived.
bool stopRequested();

// When a stop signal arrived: restores its default action and raises it again, which ends
// the process. Call once everything is cleaned up. Returns when no stop signal arrived.
void dieByStopSignal();

}  // namespace corvane::render
