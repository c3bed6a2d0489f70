// widget_gallery: draws every widget kind in each of its states on one sheet and writes it as
// a PNG, so the widgets can be looked at without a Windows machine.
//
//   widget_gallery.exe [output.png]      (default: widgets.png in the current folder)
//
// Runs under Wine on an X display (scripts/pictures.sh puts it on a virtual one). The
// widgets take over Button controls of a dialog made from an in-memory template, are put into
// their states by the messages a mouse and keyboard produce, and each cell is captured the
// moment its widget shows its state; the sheet is the dialog with those cells.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/gui/dialog_template.h"
#include "tests/support/gui/message_pump.h"
#include "tests/support/gui/pixel_capture.h"
#include "tests/support/gui/screen.h"
#include "resources/panel_scripts.h"
#include "tools/common/png_writer.h"
#include "widgets/check.h"
#include "widgets/choice.h"
#include "widgets/group.h"
#include "widgets/push.h"
#include "widgets/slider.h"

namespace corvane {
namespace {

using gui_test::Capture;

enum class Look {
    Rest, Hover, Pressed, Focused, Checked, Chosen,
    // Sliders: the pointer over it, a drag under way, Ctrl held, and three positions.
    Hot, Dragging, Fine, AtZero, AtSnap, AtOne,
};

struct Cell {
    const char* kind;    // "Push", "Check", "Bypass", "Choice", "Group", "Room", "Gain"
    const char* script;  // the control's text
    Look look;
    int row, column;
};

// The panel's own scripts for its two Sliders and the Bypass check.
using panel_scripts::kBypass;
using panel_scripts::kGain;
using panel_scripts::kRoom;

const Cell kCells[] = {
    {"Push", "title 'rest'", Look::Rest, 0, 1},
    {"Push", "title 'hover'", Look::Hover, 0, 2},
    {"Push", "title 'pressed'", Look::Pressed, 0, 3},
    {"Push", "title 'focused'", Look::Focused, 0, 4},
    {"Check", "title 'rest'", Look::Rest, 1, 1},
    {"Check", "title 'hover'", Look::Hover, 1, 2},
    {"Check", "title 'pressed'", Look::Pressed, 1, 3},
    {"Check", "title 'focused'", Look::Focused, 1, 4},
    {"Check", "title 'checked'", Look::Checked, 1, 5},
    {"Bypass", kBypass, Look::Rest, 2, 1},
    {"Bypass", kBypass, Look::Hover, 2, 2},
    {"Bypass", kBypass, Look::Pressed, 2, 3},
    {"Bypass", kBypass, Look::Checked, 2, 4},
    {"Choice", "", Look::Rest, 3, 1},
    {"Choice", "", Look::Hover, 3, 2},
    {"Choice", "", Look::Pressed, 3, 3},
    {"Choice", "", Look::Chosen, 3, 4},
    {"Group", "title 'Group'", Look::Rest, 4, 1},
    {"Room", kRoom, Look::Rest, 5, 1},
    {"Room", kRoom, Look::Hot, 5, 2},
    {"Room", kRoom, Look::Dragging, 5, 3},
    {"Room", kRoom, Look::Fine, 5, 4},
    {"Room", kRoom, Look::AtZero, 6, 1},
    {"Room", kRoom, Look::AtSnap, 6, 2},
    {"Room", kRoom, Look::AtOne, 6, 3},
    {"Gain", kGain, Look::Rest, 7, 1},
    {"Gain", kGain, Look::Hot, 7, 2},
    {"Gain", kGain, Look::Dragging, 7, 3},
    {"Gain", kGain, Look::Fine, 7, 4},
    {"Gain", kGain, Look::AtZero, 8, 1},
    {"Gain", kGain, Look::AtSnap, 8, 2},
    {"Gain", kGain, Look::AtOne, 8, 3},
};
constexpr int kCellCount = static_cast<int>(sizeof kCells / sizeof kCells[0]);
constexpr const char* kRowNames[] = {"Push", "Check", "Bypass", "Choice", "Group",
                                     "Room",  "Room",  "Gain",   "Gain"};
constexpr int kRows = 9;
constexpr int kGroupRow = 4;

// Dialog units: a label column, then cells 60 wide, rows 20 apart (the Group row taller).
constexpr int kMargin = 6, kLabelWidth = 36, kCellWidth = 60, kGap = 6, kRowPitch = 20;
bool isSlider(const Cell& c) {
    return std::strcmp(c.kind, "Room") == 0 || std::strcmp(c.kind, "Gain") == 0;
}
int cellX(int column) { return kMargin + kLabelWidth + kGap + (column - 1) * (kCellWidth + kGap); }
// Sliders at the editor panel's size: 90 x 12.
constexpr int kSliderWidth = 90, kSliderHeight = 12;
int sliderX(int column) {
    return kMargin + kLabelWidth + kGap + (column - 1) * (kSliderWidth + kGap);
}
// The Group row is taller; the rows below it move down.
int rowY(int row) { return kMargin + row * kRowPitch + (row > kGroupRow ? 24 - 14 : 0); }
int cellHeight(const Cell& c) {
    if (isSlider(c)) return kSliderHeight;
    if (std::strcmp(c.kind, "Bypass") == 0) return 10;  // the editor panel's bypass size
    if (std::strcmp(c.kind, "Group") == 0) return 24;
    return std::strcmp(c.kind, "Check") == 0 ? 12 : 14;
}
int cellWidth(const Cell& c) {
    if (isSlider(c)) return kSliderWidth;
    return std::strcmp(c.kind, "Bypass") == 0 ? 40 : kCellWidth;
}
int cellLeft(const Cell& c) { return isSlider(c) ? sliderX(c.column) : cellX(c.column); }

std::unique_ptr<Widget> makeWidget(const Cell& cell, HWND control) {
    std::unique_ptr<Widget> widget;
    const std::string kind = cell.kind;
    if (kind == "Push") {
        auto push = std::make_unique<Push>();
        push->attach(control);
        push->configure(nullptr);
        widget = std::move(push);
    } else if (kind == "Check" || kind == "Bypass") {
        auto check = std::make_unique<Check>();
        check->attach(control);
        check->configure(nullptr);
        widget = std::move(check);
    } else if (kind == "Choice") {
        auto choice = std::make_unique<Choice>();
        choice->attach(control);
        choice->configure(nullptr);
        choice->setItems({"Small", "Medium", "Large"});
        widget = std::move(choice);
    } else if (isSlider(cell)) {
        auto slider = std::make_unique<Slider>();
        slider->attach(control);
        slider->configure(nullptr);
        widget = std::move(slider);
    } else {
        auto group = std::make_unique<Group>();
        group->attach(control);
        group->configure(nullptr);
        widget = std::move(group);
    }
    return widget;
}

void setSliderPosition(Widget& widget, double position) {
    auto& slider = static_cast<Slider&>(widget);
    slider.position = position;
    slider.quantize();
}

// Puts the widget into its look with the messages a user's input produces.
void showLook(const Cell& cell, HWND control, Widget& widget) {
    RECT client{};
    GetClientRect(control, &client);
    const LPARAM middle = MAKELPARAM(client.right / 2, client.bottom / 2);
    switch (cell.look) {
    case Look::Rest:
        break;
    case Look::Hover:
        SendMessageA(control, WM_MOUSEHOVER, 0, 0);
        break;
    case Look::Pressed:
        SendMessageA(control, WM_MOUSEHOVER, 0, 0);
        SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        break;
    case Look::Focused:
        SetFocus(control);
        break;
    case Look::Checked:
        SendMessageA(control, BM_SETCHECK, 1, 0);
        InvalidateRect(control, nullptr, FALSE);
        break;
    case Look::Chosen:
        SendMessageA(control, WM_COMMAND, 30002, 0);  // "Large" chosen from the list
        break;
    case Look::Hot:
        SendMessageA(control, WM_MOUSEMOVE, 0, middle);
        break;
    case Look::Dragging:  // pressed in the middle, moved 40 pixels to the right
        SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, middle);
        SendMessageA(control, WM_MOUSEMOVE, MK_LBUTTON,
                     MAKELPARAM(client.right / 2 + 40, client.bottom / 2));
        break;
    case Look::Fine:
        SendMessageA(control, WM_KEYDOWN, VK_CONTROL, 1);
        break;
    case Look::AtZero:
        setSliderPosition(widget, 0.0);
        break;
    case Look::AtSnap:
        setSliderPosition(widget, static_cast<Slider&>(widget).snap);
        break;
    case Look::AtOne:
        setSliderPosition(widget, 1.0);
        break;
    }
}

// Lets go of the control without a release message: a Choice would open its list on one.
void endLook(const Cell& cell, HWND control) {
    if (isSlider(cell)) {  // released and left: the pointer goes, the drag and Ctrl end
        if (cell.look == Look::Fine) SendMessageA(control, WM_KEYUP, VK_CONTROL, 0xC0000001);
        if (cell.look == Look::Dragging) SendMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(-50, -50));
        if (cell.look == Look::Hot) SendMessageA(control, WM_MOUSEMOVE, 0, MAKELPARAM(-50, -50));
        return;
    }
    if (cell.look == Look::Pressed) ReleaseCapture();
    if (cell.look != Look::Rest) SendMessageA(control, WM_MOUSELEAVE, 0, 0);
}

// Should anything wait for input that never comes, the tool ends instead of hanging a run.
DWORD WINAPI watchdog(LPVOID) {
    Sleep(30000);
    std::fprintf(stderr, "widget_gallery: no sheet after 30 s, giving up\n");
    std::fflush(stderr);
    ExitProcess(3);
}

void paste(Capture& sheet, const Capture& cell, POINT at) {
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x) {
            const int sx = at.x + x, sy = at.y + y;
            if (sx >= 0 && sy >= 0 && sx < sheet.width && sy < sheet.height)
                sheet.pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(sheet.width) +
                             static_cast<std::size_t>(sx)] = cell.at(x, y);
        }
}

int run(const std::string& output) {
    if (HANDLE thread = CreateThread(nullptr, 0, watchdog, nullptr, 0, nullptr)) CloseHandle(thread);
    if (!gui_test::haveScreen()) {
        std::fprintf(stderr, "widget_gallery: %s\n", gui_test::kNoScreen);
        return 1;
    }
    // The real cursor away from the sheet: only the messages below make a widget hot.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    const int width = sliderX(5) + kMargin - kGap;
    const int height = rowY(kRows - 1) + 14 + kMargin;
    gui_test::DialogTemplate form(0, 0, width, height, "Corvane widgets",
                                  WS_POPUP | WS_VISIBLE);
    int id = 100;
    for (int row = 0; row < kRows; ++row)  // each row's label: a Group titled with the kind
        form.button(id++, (std::string("title '") + kRowNames[row] + "'").c_str(), kMargin,
                    rowY(row), kLabelWidth, row == kGroupRow ? 24 : 14);
    for (const Cell& c : kCells) form.button(id++, c.script, cellLeft(c), rowY(c.row),
                                             cellWidth(c), cellHeight(c));
    HWND dialog = form.create();
    if (dialog == nullptr) {
        std::fprintf(stderr, "widget_gallery: the dialog could not be made (error %lu)\n",
                     GetLastError());
        return 1;
    }
    std::vector<std::unique_ptr<Widget>> widgets;
    for (int row = 0; row < kRows; ++row) {
        auto label = std::make_unique<Group>();
        label->attach(GetDlgItem(dialog, 100 + row));
        label->configure(nullptr);
        widgets.push_back(std::move(label));
    }
    for (int i = 0; i < kCellCount; ++i)
        widgets.push_back(makeWidget(kCells[i], GetDlgItem(dialog, 100 + kRows + i)));
    SetForegroundWindow(dialog);
    SetFocus(dialog);
    gui_test::pumpFor(std::chrono::milliseconds(50));

    std::vector<Capture> cells;
    for (int i = 0; i < kCellCount; ++i) {
        HWND control = GetDlgItem(dialog, 100 + kRows + i);
        showLook(kCells[i], control, *widgets[static_cast<std::size_t>(kRows + i)]);
        cells.push_back(gui_test::captureClient(control));
        endLook(kCells[i], control);
        SetFocus(dialog);
    }
    gui_test::pumpFor(std::chrono::milliseconds(20));
    Capture sheet = gui_test::captureClient(dialog);
    for (int row = 0; row < kRows; ++row) {
        HWND label = GetDlgItem(dialog, 100 + row);
        POINT at{0, 0};
        MapWindowPoints(label, dialog, &at, 1);
        paste(sheet, gui_test::captureClient(label), at);
    }
    for (int i = 0; i < kCellCount; ++i) {
        POINT at{0, 0};
        MapWindowPoints(GetDlgItem(dialog, 100 + kRows + i), dialog, &at, 1);
        paste(sheet, cells[static_cast<std::size_t>(i)], at);
    }
    DestroyWindow(dialog);

    if (!png::writeRgbFile(output, sheet.width, sheet.height, sheet.pixels)) {
        std::fprintf(stderr, "widget_gallery: cannot write %s\n", output.c_str());
        return 1;
    }
    std::printf("widget_gallery: %d x %d sheet written to %s\n", sheet.width, sheet.height,
                output.c_str());
    return 0;
}

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (std::strcmp(argv[1], "--help") == 0 ||
                                   std::strcmp(argv[1], "-h") == 0))) {
        std::printf("usage: widget_gallery.exe [output.png]\n"
                    "Draws every widget kind in each of its states on one sheet and writes it\n"
                    "as a PNG (default widgets.png). Needs a display: under Wine run it on an X\n"
                    "screen (scripts/pictures.sh draws docs/widgets.png that way).\n");
        return argc > 2 ? 2 : 0;
    }
    return corvane::run(argc == 2 ? argv[1] : "widgets.png");
}
