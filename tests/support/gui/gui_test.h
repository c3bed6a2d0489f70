#pragma once
// Everything a Windows GUI test needs, and the fixture that makes sure it has a screen.
//
// Rules for GUI tests: every wait is bounded (message_pump.h); every modal loop a test opens
// (menu, popup, message box, modal dialog) is ended by the test itself; a window is touched
// only on the thread that made it; a case whose thread may hang runs in a child process
// (child_process_case.h). Check colours, edges and sizes, never glyph pixels: Wine's
// fonts are not Windows' fonts. Register the test with corvane_add_gui_test (one GUI test
// program at a time shares the screen).

#include <gtest/gtest.h>

#include "tests/support/gui/child_process_case.h"
#include "tests/support/gui/dialog_template.h"
#include "tests/support/gui/message_pump.h"
#include "tests/support/gui/pixel_capture.h"
#include "tests/support/gui/popup_menu_driver.h"
#include "tests/support/gui/resource_count.h"
#include "tests/support/gui/screen.h"
#include "tests/support/gui/user_input.h"

namespace corvane::gui_test {

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(haveScreen()) << kNoScreen; }
};

}  // namespace corvane::gui_test
