// The Slider on a real dialog under Wine, driven by the messages a mouse and keyboard produce:
// drag steps and where the hidden cursor goes, wheel and keys, fine adjustment, the default,
// the context menu and the edit popup (each modal loop ended by the test itself), destroying
// the dialog under an open popup, the painted colours, and GDI/USER objects after many menus
// and popups.
#include "widgets/slider.h"
#include "widgets/slider_edit_popup.h"

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "resources/panel_scripts.h"
#include "tests/support/gui/gui_test.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using gui_test::Capture;

constexpr int kSliderId = 1000;
constexpr int kOtherId = 1001;
constexpr const char* kVirtualRoom = panel_scripts::kRoom;
constexpr const char* kOutputGain = panel_scripts::kGain;
constexpr double kMouseStep = 1.0 / 768.0;

// What the panel hears from the Slider: the codes of its WM_COMMANDs.
std::vector<int> heard;

INT_PTR CALLBACK panelProcedure(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == kSliderId) {
        heard.push_back(HIWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

int changes() {
    int n = 0;
    for (int code : heard) n += code == 0;
    return n;
}

// Runs while a modal loop (menu, popup) is open on this thread: the test's hand inside it.
// A thread timer's callback is dispatched by every modal loop; each tick calls the step until
// it answers true (done), and a limit ends any loop the step could not.
class InsideModalLoop {
public:
    explicit InsideModalLoop(std::function<bool()> step) : step_(std::move(step)) {
        current = this;
        timer_ = SetTimer(nullptr, 0, 10, &InsideModalLoop::tick);
        started_ = GetTickCount();
    }
    ~InsideModalLoop() {
        KillTimer(nullptr, timer_);
        current = nullptr;
    }
    bool done() const { return done_; }

private:
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        InsideModalLoop* self = current;
        if (!self || self->done_) return;
        if (self->step_()) {
            self->done_ = true;
        } else if (GetTickCount() - self->started_ > 5000) {
            EndMenu();  // the step never got its chance: end what is open, fail the test
            ADD_FAILURE() << "a modal loop was still open after 5 s";
            self->done_ = true;
        }
    }
    static inline InsideModalLoop* current = nullptr;
    std::function<bool()> step_;
    UINT_PTR timer_ = 0;
    DWORD started_ = 0;
    bool done_ = false;
};

class SliderOnDialog : public gui_test::ScreenTest {
protected:
    void open(const char* script) {
        close();
        heard.clear();
        // The real cursor out of the way: a window appearing under it would be hot at once.
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        gui_test::DialogTemplate panel(20, 20, 160, 40, "Slider", WS_POPUP | WS_VISIBLE);
        panel.button(kSliderId, script, 10, 10, 90, 12);
        panel.button(kOtherId, "other", 110, 10, 30, 12);
        dialog_ = panel.create(panelProcedure);
        ASSERT_NE(dialog_, nullptr);
        slider_ = std::make_unique<Slider>();
        ASSERT_TRUE(slider_->attach(GetDlgItem(dialog_, kSliderId)));
        slider_->configure(nullptr);
        window_ = slider_->window();
        gui_test::pumpFor(50ms);  // activation and focus settle (they come through X)
        heard.clear();
    }
    // The owner destroys a widget only after its window.
    void close() {
        if (dialog_ && IsWindow(dialog_)) DestroyWindow(dialog_);
        dialog_ = nullptr;
        ReleaseCapture();
        gui_test::pumpPending();
        slider_.reset();
    }
    void TearDown() override { close(); }
    void focusElsewhere() {
        SetFocus(GetDlgItem(dialog_, kOtherId));
        gui_test::pumpPending();
    }
    void setPosition(double p) {
        slider_->position = p;
        slider_->quantize();
        gui_test::pumpPending();
    }
    // A pointer motion as the system queues it, without moving the real cursor.
    void moveTo(int x, int y) {
        PostMessageA(window_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
        gui_test::pumpPending();
    }
    void send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        PostMessageA(window_, message, wParam, lParam);
        gui_test::pumpPending();
    }
    void key(UINT virtualKey) {
        gui_test::keyDown(window_, virtualKey);
        gui_test::keyUp(window_, virtualKey);
        gui_test::pumpPending();
    }
    POINT cursor() const {
        POINT p{};
        GetCursorPos(&p);
        return p;
    }
    static void setRightButtonState(bool down) {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_RBUTTON] = down ? 0x80 : 0;
        SetKeyboardState(keys);
    }
    Capture picture() { return gui_test::captureClient(window_); }

    std::unique_ptr<Slider> slider_;
    HWND dialog_ = nullptr;
    HWND window_ = nullptr;
};

TEST_F(SliderOnDialog, DragStepsAreRelativeAndTheCursorGoesBackToItsAnchor) {
    struct Case {
        int mousePixels;
        int dx;
        double steps;
        int cursorRest;  // pixels right of the anchor afterwards
    };
    const Case cases[] = {{1, 10, 10, 0}, {3, 10, 3, 1}, {3, -10, -3, -1}, {3, 2, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mousePixels " << c.mousePixels << " dx " << c.dx);
        open(("mousePixels=" + std::to_string(c.mousePixels) + ";").c_str());
        setPosition(0.5);
        gui_test::leftDown(window_, 60, 8);
        gui_test::pumpPending();
        ASSERT_TRUE(slider_->dragging());
        EXPECT_EQ(GetCapture(), window_);
        const POINT anchor = cursor();
        const int before = changes();

        moveTo(60 + c.dx, 8);
        EXPECT_NEAR(slider_->position, 0.5 + c.steps * kMouseStep, 1e-12);
        EXPECT_EQ(cursor().x, anchor.x + c.cursorRest);  // a motion below one step: unmoved
        EXPECT_EQ(cursor().y, anchor.y);
        EXPECT_EQ(changes() - before, c.steps != 0 ? 1 : 0);

        gui_test::leftUp(window_, 60 + c.dx, 8);
        gui_test::pumpPending();
        EXPECT_FALSE(slider_->dragging());
    }
}

TEST_F(SliderOnDialog, AClickWithoutMotionStillNotifies) {
    open(kVirtualRoom);
    setPosition(0.25);
    gui_test::leftDown(window_, 40, 8);
    gui_test::leftUp(window_, 40, 8);
    gui_test::pumpPending();
    EXPECT_EQ(slider_->position, 0.25);
    EXPECT_EQ(changes(), 1);
    EXPECT_EQ(GetFocus(), window_);
    EXPECT_TRUE(slider_->hot());  // released over the Slider
}

TEST_F(SliderOnDialog, WheelMovesTenKeyStepsPerStartedNotch) {
    open("keyStep=0.0009765625;");  // 1/1024, exact in single precision
    const struct {
        short delta;
        double keySteps;
    } cases[] = {{120, 10}, {1, 10}, {-240, -20}};
    for (const auto& c : cases) {
        setPosition(0.5);
        heard.clear();
        send(WM_MOUSEWHEEL, MAKEWPARAM(0, c.delta));
        EXPECT_NEAR(slider_->position, 0.5 + c.keySteps / 1024, 1e-12) << c.delta;
        EXPECT_EQ(changes(), static_cast<int>(c.keySteps < 0 ? -c.keySteps : c.keySteps));
    }
}

TEST_F(SliderOnDialog, CtrlMakesDragAndWheelStepsATenth) {
    open("keyStep=0.0009765625;");  // 1/1024, exact in single precision
    setPosition(0.5);
    gui_test::keyDown(window_, VK_CONTROL);
    gui_test::pumpPending();
    EXPECT_TRUE(slider_->fineMode);
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120));
    EXPECT_NEAR(slider_->position, 0.5 + 1.0 / 1024, 1e-12);

    gui_test::leftDown(window_, 60, 8);
    gui_test::pumpPending();
    moveTo(70, 8);
    EXPECT_NEAR(slider_->position, 0.5 + 1.0 / 1024 + kMouseStep, 1e-12);  // 10 pixels, a tenth each
    gui_test::keyUp(window_, VK_CONTROL);
    gui_test::pumpPending();
    EXPECT_FALSE(slider_->fineMode);

    // The right button during a drag: fine; releasing Ctrl while it is held keeps it fine.
    send(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, MAKELPARAM(60, 8));
    EXPECT_TRUE(slider_->fineMode);
    gui_test::keyDown(window_, VK_CONTROL);
    setRightButtonState(true);
    gui_test::keyUp(window_, VK_CONTROL);
    gui_test::pumpPending();
    EXPECT_TRUE(slider_->fineMode);
    setRightButtonState(false);
    send(WM_RBUTTONUP, MK_LBUTTON, MAKELPARAM(60, 8));
    EXPECT_FALSE(slider_->fineMode);
    gui_test::leftUp(window_, 60, 8);
    gui_test::pumpPending();
}

TEST_F(SliderOnDialog, StoredDefaultComesBackByKeyDoubleClickAndMenu) {
    open(kVirtualRoom);
    setPosition(0.7);
    key('S');
    EXPECT_EQ(slider_->snap, 0.7);
    EXPECT_EQ(changes(), 0);

    setPosition(0.2);
    key('D');
    EXPECT_EQ(slider_->position, 0.7);
    EXPECT_EQ(changes(), 1);

    setPosition(0.2);
    gui_test::leftDoubleClick(window_, 40, 8);
    gui_test::pumpPending();
    EXPECT_EQ(slider_->position, 0.7);

    // The context menu's "Reset to &default".
    setPosition(0.2);
    gui_test::PopupMenuDriver driver;
    driver.arm(1);
    send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, 8));  // returns when the menu has closed
    gui_test::pumpPending();
    EXPECT_TRUE(driver.seen().opened);
    EXPECT_EQ(slider_->position, 0.7);

    // "&Set default to current" stores without notifying.
    setPosition(0.4);
    heard.clear();
    send(WM_COMMAND, Slider::kStoreDefaultCommand);
    EXPECT_EQ(slider_->snap, 0.4);
    EXPECT_EQ(changes(), 0);
}

// Types into the edit popups that open one after another: each text is typed into the next
// popup and ended with the key; the texts the popups showed are collected.
struct Typing {
    struct Entry {
        const char* text;  // null: leave the shown text
        UINT key;          // VK_RETURN or VK_ESCAPE
    };
    explicit Typing(std::vector<Entry> toType) : entries(std::move(toType)) {}
    std::vector<Entry> entries;
    std::vector<std::string> shown;
    HWND lastPopup = nullptr;
    RECT lastFrame{};  // the last popup's window, screen coordinates
};

void typeIntoPopups(Slider& slider, Typing& typing, const std::function<void()>& openFirst) {
    std::size_t next = 0;
    InsideModalLoop hand([&] {
        HWND popup = slider.popupWindow();
        if (!popup || popup == typing.lastPopup) return next == typing.entries.size() && !popup;
        typing.lastPopup = popup;
        GetWindowRect(popup, &typing.lastFrame);
        HWND edit = GetDlgItem(popup, EditPopup::kEditId);
        char text[64] = {};
        GetWindowTextA(edit, text, sizeof text);
        typing.shown.emplace_back(text);
        if (next == typing.entries.size()) {  // more popups than expected: end this one
            PostMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0);
            return false;
        }
        const Typing::Entry entry = typing.entries[next++];
        if (entry.text) SetWindowTextA(edit, entry.text);
        PostMessageA(edit, WM_KEYDOWN, entry.key, 0);
        return false;
    });
    openFirst();
    gui_test::pumpUntil([&] { return hand.done() || !slider.popupWindow(); }, 6s);
    gui_test::pumpPending();
}

void typeIntoPopups(Slider& slider, HWND window, Typing& typing, UINT openKey = 'E') {
    typeIntoPopups(slider, typing, [&] { gui_test::keyDown(window, openKey); });
}

TEST_F(SliderOnDialog, ContextMenuItemsAndPlace) {
    open(kVirtualRoom);
    setPosition(0.5);
    gui_test::PopupMenuDriver driver;
    driver.arm(gui_test::PopupMenuDriver::kCloseWithoutChoice);
    send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, 8));
    ASSERT_TRUE(driver.seen().opened);
    EXPECT_EQ(driver.seen().items, (std::vector<std::string>{"&Edit", "Reset to &default",
                                                             "&Set default to current"}));
    RECT frame{};
    GetWindowRect(window_, &frame);
    EXPECT_EQ(driver.seen().frame.left, frame.left + 40 - 32);  // "&Edit" under the pointer
    EXPECT_EQ(driver.seen().frame.top, frame.top + 8 - 8);
    gui_test::pumpPending();
    EXPECT_EQ(slider_->position, 0.5);  // closed without a choice: nothing happens
    EXPECT_EQ(changes(), 0);

    // "&Edit" chosen in the menu opens the edit popup.
    Typing typing({{nullptr, VK_ESCAPE}});
    driver.arm(0);
    typeIntoPopups(*slider_, typing, [&] {
        PostMessageA(window_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, 8));
    });
    EXPECT_TRUE(driver.seen().opened);
    EXPECT_EQ(typing.shown, std::vector<std::string>{"50.00"});
}

TEST_F(SliderOnDialog, EditPopupAppliesANumber) {
    open(kVirtualRoom);
    setPosition(0.3);
    Typing typing({{"42.5", VK_RETURN}});
    typeIntoPopups(*slider_, window_, typing);
    EXPECT_EQ(typing.shown, std::vector<std::string>{"30.00"});
    RECT frame{};
    GetWindowRect(window_, &frame);
    EXPECT_EQ(typing.lastFrame.right, frame.right);  // laid over the value text
    EXPECT_EQ(typing.lastFrame.top, frame.top);
    EXPECT_GT(typing.lastFrame.right - typing.lastFrame.left, 0);
    EXPECT_NEAR(slider_->position, 0.425, 1e-12);
    EXPECT_GE(changes(), 1);
    EXPECT_EQ(slider_->popupWindow(), nullptr);
    EXPECT_FALSE(IsWindow(typing.lastPopup));
    EXPECT_EQ(GetFocus(), window_);
}

TEST_F(SliderOnDialog, TextWithoutANumberReopensWithTheCurrentValue) {
    open(kOutputGain);
    setPosition(slider_->valueToPosition(0.5));
    Typing typing({{"loud", VK_RETURN}, {nullptr, VK_ESCAPE}});
    typeIntoPopups(*slider_, window_, typing);
    EXPECT_EQ(typing.shown, (std::vector<std::string>{"-6.021", "-6.021"}));
    EXPECT_NEAR(slider_->currentValue(), 0.5, 1e-12);
    EXPECT_EQ(changes(), 0);
}

TEST_F(SliderOnDialog, EscapeChangesNothing) {
    open(kVirtualRoom);
    setPosition(0.3);
    Typing typing({{"90", VK_ESCAPE}});
    typeIntoPopups(*slider_, window_, typing, VK_SPACE);
    EXPECT_EQ(typing.shown.size(), 1u);
    EXPECT_EQ(slider_->position, 0.3);
    EXPECT_EQ(changes(), 0);
}

TEST_F(SliderOnDialog, DestroyingTheDialogClosesAnOpenPopup) {
    open(kVirtualRoom);
    HWND popupSeen = nullptr;
    {
        InsideModalLoop hand([&] {
            if (!slider_->popupWindow()) return false;
            popupSeen = slider_->popupWindow();
            DestroyWindow(dialog_);
            return true;
        });
        send(WM_COMMAND, Slider::kEditCommand);  // returns when the popup has closed
        gui_test::pumpUntil([&] { return hand.done(); }, 6s);
    }
    gui_test::pumpPending();
    ASSERT_NE(popupSeen, nullptr);
    EXPECT_FALSE(IsWindow(popupSeen));
    EXPECT_FALSE(IsWindow(dialog_));
    EXPECT_EQ(slider_->window(), nullptr);  // the widget let go of its window
    EXPECT_EQ(slider_->popupWindow(), nullptr);
}

HWND openMenuWindow() {
    HWND menu = FindWindowA("#32768", nullptr);
    return menu && IsWindowVisible(menu) ? menu : nullptr;
}

TEST_F(SliderOnDialog, DestroyingTheDialogClosesAnOpenMenu) {
    open(kVirtualRoom);
    bool seen = false, destroyed = false;
    {
        InsideModalLoop hand([&] {
            if (destroyed) return openMenuWindow() == nullptr;
            if (!openMenuWindow()) return false;
            seen = true;
            destroyed = true;
            DestroyWindow(dialog_);
            return false;  // done once the menu is gone; the loop's limit ends it otherwise
        });
        send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, 8));  // returns when the menu closed
        gui_test::pumpUntil([&] { return hand.done(); }, 6s);
    }
    gui_test::pumpPending();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(IsWindow(dialog_));
    EXPECT_EQ(openMenuWindow(), nullptr);
    EXPECT_EQ(slider_->window(), nullptr);
}

TEST_F(SliderOnDialog, NotEditableGivesTheFocusAndOpensNothing) {
    open("/*$pe*/editable=false;");
    focusElsewhere();
    send(WM_COMMAND, Slider::kEditCommand);
    EXPECT_EQ(slider_->popupWindow(), nullptr);
    EXPECT_EQ(GetFocus(), window_);
}

TEST_F(SliderOnDialog, PaintedColours) {
    open(kVirtualRoom);
    setPosition(0.5);
    focusElsewhere();
    Capture rest = picture();
    const int w = rest.width, h = rest.height, y = h - 3;  // below the texts
    EXPECT_EQ(rest.at(1, y), 0x0395C8u);                  // leftmost filled column
    EXPECT_EQ(rest.at(0, y), 0x0395C8u);                  // frame without focus: borderColor
    EXPECT_EQ(rest.at(w - 1, y), 0x0395C8u);

    moveTo(40, 8);  // pointer over it: hot
    ASSERT_TRUE(slider_->hot());
    Capture hot = picture();
    EXPECT_EQ(hot.at(1, y), 0x35AAD3u);

    // At 0 with the pointer over it: the empty part's outline spans columns 1 to w - 2.
    setPosition(0.0);
    Capture empty = picture();
    const std::uint32_t dim = 0x707175;
    EXPECT_TRUE(empty.all(dim, 1, 1, w - 2, 1));       // its top row
    EXPECT_TRUE(empty.all(dim, 1, h - 2, w - 2, 1));   // its bottom row
    EXPECT_TRUE(empty.all(dim, 1, 1, 1, h - 2));       // its left column
    EXPECT_TRUE(empty.all(dim, w - 2, 1, 1, h - 2));   // its right column
    // At 1: every column filled, no outline; the top row is lit, the last column is blendColor's.
    setPosition(1.0);
    Capture full = picture();
    EXPECT_EQ(full.count(dim, 1, 1, w - 2, h - 2), 0);
    EXPECT_NE(full.at(w - 2, y), dim);

    // Away from the Slider: not hot; the empty part of the default colours runs from 0x707175
    // at the left towards backColor.
    moveTo(300, 300);
    EXPECT_FALSE(slider_->hot());
    open("title '';");
    setPosition(0.0);
    focusElsewhere();
    Capture plain = picture();
    EXPECT_EQ(plain.at(1, y), 0x707175u);
    std::uint32_t previous = 0;
    for (int x = 1; x <= w - 2; ++x) {
        const std::uint32_t c = plain.at(x, y);
        EXPECT_GE(c & 0xFF, previous & 0xFF) << "column " << x;  // blue only grows
        previous = c;
    }
    EXPECT_GE(previous & 0xFF, 0x98u);  // close to 0x9C at the right end
    EXPECT_LE(previous & 0xFF, 0x9Cu);

    // With the focus the frame is black.
    SetFocus(window_);
    Capture focused = picture();
    EXPECT_EQ(focused.at(0, y), 0x000000u);
}

TEST_F(SliderOnDialog, ObjectCountsComeBackAfterManyPopupsAndMenus) {
    open(kVirtualRoom);
    // One of each first, so that what the system makes once (classes, caches) is made.
    auto onePopup = [&] {
        Typing typing({{nullptr, VK_ESCAPE}});
        typeIntoPopups(*slider_, window_, typing);
        return typing.shown.size();
    };
    auto oneMenu = [&] {
        gui_test::PopupMenuDriver driver;
        driver.arm(gui_test::PopupMenuDriver::kCloseWithoutChoice);
        send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, 8));
        return driver.seen().opened;
    };
    ASSERT_EQ(onePopup(), 1u);
    ASSERT_TRUE(oneMenu());
    gui_test::pumpFor(50ms);
    const int gdi = gui_test::gdiObjectCount(), user = gui_test::userObjectCount();
    int popups = 0, menus = 0;
    for (int i = 0; i < 100; ++i) popups += static_cast<int>(onePopup());
    // The focus comes back from the last popup through the X server, later; a menu open at
    // that moment would be cancelled by it.
    gui_test::pumpFor(50ms);
    for (int i = 0; i < 100; ++i) menus += oneMenu();
    gui_test::pumpFor(50ms);
    EXPECT_EQ(popups, 100);
    EXPECT_EQ(menus, 100);
    EXPECT_EQ(gui_test::gdiObjectCount(), gdi);
    EXPECT_EQ(gui_test::userObjectCount(), user);
}

}  // namespace
}  // namespace corvane
