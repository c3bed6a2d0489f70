#pragma once
// Turns Ctrl-C, SIGTERM and SIGHUP into a request the render loop polls, so an interrupted
// render still removes its temporary file. A file-size limit (SIGXFSZ) and a closed pipe
// (SIGPIPE) become ordinary write errors instead of ending the process mid-write.

namespace corvane::render {

void installStopSignals();

// True once one of the stop signals arrived.
bool stopRequested();

}  // namespace corvane::render
