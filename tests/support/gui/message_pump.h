#pragma once
// Bounded message pumping for GUI tests: every wait has a limit, so a test whose window never
// answers fails instead of hanging the run.

#include <windows.h>

#include <chrono>
#include <functional>

namespace corvane::gui_test {

// Dispatches every message already queued for this thread (dialog messages included) and
// returns at once.
void pumpPending();

// Dispatches this thread's messages for the given time.
void pumpFor(std::chrono::milliseconds span);

// Dispatches this thread's messages until done() is true or the limit has passed; answers
// done() at the end. done() is asked after every batch of messages and at least every 5 ms.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace corvane::gui_test
