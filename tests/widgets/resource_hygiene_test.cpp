// Nothing piles up: GDI objects, USER objects and kernel handles are the same before and
// after 1,000 paints of each widget kind and after 100 create/attach/destroy cycles of each.
#include <windows.h>

#include <memory>

#include "tests/widgets/widget_dialog.h"
#include "widgets/check.h"
#include "widgets/choice.h"
#include "widgets/group.h"
#include "widgets/push.h"

namespace corvane::gui_test {
namespace {

using namespace std::chrono_literals;

// The defaulted comparison covers all three members, so one EXPECT_EQ on a pair of these catches
// growth in any of the three kinds of object.
struct Counts {
    int gdi, user, kernel;
    bool operator==(const Counts&) const = default;
};
Counts counts() { return {gdiObjectCount(), userObjectCount(), kernelHandleCount()}; }
std::ostream& operator<<(std::ostream& out, const Counts& c) {
    return out << "gdi " << c.gdi << ", user " << c.user << ", kernel " << c.kernel;
}

// Indexed by control id minus one, so the order must stay Push, Group, Check, Choice:
// cycle<Check>(3) takes kScripts[2].
const char* const kScripts[] = {
    "title 'Push'", "title 'Group'",
    "title 'Bypass';borderColor=0xFFFFFF;backColor=0xFFFFFF;foreColor=0x000000;litColor=0xFF8888;",
    "title 'Choice'"};

template <class Kind>
std::unique_ptr<Widget> attached(HWND control) {
    auto widget = std::make_unique<Kind>();
    widget->attach(control);
    widget->configure(nullptr);
    return widget;
}

// The four kinds on one dialog, attached and configured.
struct Sheet {
    // Must stay declared above widgets: members are initialised in declaration order, and the
    // widget initialisers below already ask this dialog for its controls.
    WidgetDialog dialog{{
        {1, kScripts[0], 5, 5, 60, 14},
        {2, kScripts[1], 5, 22, 60, 30},
        {3, kScripts[2], 5, 55, 60, 12},
        {4, kScripts[3], 5, 70, 60, 14},
    }};
    std::unique_ptr<Widget> widgets[4] = {
        attached<Push>(dialog.control(1)), attached<Group>(dialog.control(2)),
        attached<Check>(dialog.control(3)), attached<Choice>(dialog.control(4))};
};

using ResourceHygiene = ScreenTest;

TEST_F(ResourceHygiene, AThousandPaintsOfEachKindLeaveNothingBehind) {
    Sheet sheet;
    static_cast<Choice&>(*sheet.widgets[3]).setItems({"a", "b"});
    HWND controls[4];
    for (int i = 0; i < 4; ++i) controls[i] = sheet.dialog.control(i + 1);
    SetFocus(controls[0]);
    pumpFor(20ms);
    // One capture of each control before the baseline, so that whatever is made once and then kept
    // is already counted and does not look like growth.
    for (HWND control : controls) captureClient(control);
    const Counts before = counts();
    for (int round = 0; round < 1000; ++round) {
        for (HWND control : controls) {
            // Both calls are needed for one paint per round: UpdateWindow sends WM_PAINT only when
            // something is invalid, and invalidations without it would merge into a single later
            // paint.
            InvalidateRect(control, nullptr, FALSE);
            UpdateWindow(control);
        }
        // This runs after the paints of round 500, so rounds 0 to 500 show the first look and the
        // 499 rounds from 501 to 999 the changed one.
        if (round == 500) {  // half of them in the other looks
            SendMessageA(controls[0], WM_MOUSEHOVER, 0, 0);
            SendMessageA(controls[2], BM_SETCHECK, 1, 0);
            SendMessageA(controls[2], WM_MOUSEHOVER, 0, 0);
        }
    }
    pumpFor(10ms);
    EXPECT_EQ(counts(), before);
}

// Runs one whole life of a widget. The id also picks the script, so it must be 1 to 4. The widget
// is a local that outlives DestroyWindow, so it sees its window go before its own destructor runs.
template <class Kind>
void cycle(int id) {
    DialogTemplate form(8, 8, 80, 30, "cycle", WS_POPUP | WS_VISIBLE);
    form.button(id, kScripts[id - 1], 5, 5, 60, 14);
    HWND dialog = form.create();
    Kind widget;
    widget.attach(GetDlgItem(dialog, id));
    widget.configure(nullptr);
    // Forces a paint before the window goes, so that what painting allocates is part of the cycle
    // too.
    UpdateWindow(GetDlgItem(dialog, id));
    DestroyWindow(dialog);
}

TEST_F(ResourceHygiene, AHundredCreateAttachDestroyCyclesOfEachKind) {
    cycle<Push>(1);  // the first dialog of a process makes things that stay (classes, fonts)
    cycle<Group>(2);
    cycle<Check>(3);
    cycle<Choice>(4);
    pumpFor(10ms);
    const Counts before = counts();
    for (int i = 0; i < 100; ++i) {
        cycle<Push>(1);
        cycle<Group>(2);
        cycle<Check>(3);
        cycle<Choice>(4);
    }
    pumpFor(10ms);
    EXPECT_EQ(counts(), before);
}

TEST_F(ResourceHygiene, ChoiceMenusLiveForOneOpening) {
    Sheet sheet;
    HWND control = sheet.dialog.control(4);
    static_cast<Choice&>(*sheet.widgets[3]).setItems({"a", "b", "c"});
    // The driver is armed before the click because the menu is modal: SendMessageA comes back only
    // after it has closed.
    const auto openAndClose = [&] {
        PopupMenuDriver driver;
        driver.arm(PopupMenuDriver::kCloseWithoutChoice);
        SendMessageA(control, WM_LBUTTONUP, 0, 0);
        return driver.seen().opened;
    };
    ASSERT_TRUE(openAndClose());
    pumpFor(10ms);
    const Counts before = counts();
    // The assertion matters for the count: a menu that never opened would leave the numbers equal
    // and prove nothing.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(openAndClose());
    pumpFor(10ms);
    EXPECT_EQ(counts(), before);
}

}  // namespace
}  // namespace corvane::gui_test
