#pragma once
// A test case whose thread may hang, run in a child process of the test program: the program
// runs itself again with only that case selected, waits for it with a limit, and ends it when
// the limit has passed. A thread stuck in a failed case then dies with the child instead of
// outliving the case (a detached thread would go on running into the cases after it).
//
//   TEST_F(Suite, Case) {
//       if (gui_test::ranInChildProcess(30s)) return;  // the parent: the child ran the case
//       ...                                            // the child: the case itself
//   }
//
// In the child a wait on a thread that may hang can simply join it: if it hangs, the parent
// ends the child and fails the case. The fixture's SetUp and TearDown run in both processes.

#include <chrono>

namespace corvane::gui_test {

// In the parent: runs the current case in a child process and waits at most `limit` for it;
// fails the case when the child fails, does not run the case, or is still running at the
// limit (then it is ended). Answers true. In the child: answers false at once.
bool ranInChildProcess(std::chrono::milliseconds limit);

}  // namespace corvane::gui_test
