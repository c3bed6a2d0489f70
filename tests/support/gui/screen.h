#pragma once
// Whether this process draws on a real screen. Under Wine that is an X display (the test run
// gives one with xvfb-run -a); without one Wine falls back to its null driver, where windows
// exist but nothing painted can be read back.

namespace corvane::gui_test {

bool haveScreen();

// The message a GUI test fails with when there is no screen.
inline constexpr const char* kNoScreen =
    "no X display: run the Windows GUI tests on a virtual screen (xvfb-run -a ctest ...), "
    "as scripts/test.sh does";

}  // namespace corvane::gui_test
