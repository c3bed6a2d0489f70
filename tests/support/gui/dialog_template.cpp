#include "tests/support/gui/dialog_template.h"

#include <cstring>

namespace corvane::gui_test {
namespace {

INT_PTR CALLBACK quietProcedure(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

}  // namespace

void DialogTemplate::word(std::uint16_t value) { words_.push_back(value); }

void DialogTemplate::text(const char* value) {
    // Texts of a template are UTF-16; these are ASCII.
    for (const char* p = value; *p; ++p) word(static_cast<unsigned char>(*p));
    word(0);
}

void DialogTemplate::align(std::size_t boundary) {
    while ((words_.size() * 2) % boundary != 0) word(0);
}

DialogTemplate::DialogTemplate(int x, int y, int cx, int cy, const char* caption, DWORD style) {
    const DWORD fullStyle = style | DS_SETFONT;
    word(static_cast<std::uint16_t>(fullStyle & 0xFFFF));
    word(static_cast<std::uint16_t>(fullStyle >> 16));
    word(0);  // extended style
    word(0);
    countAt_ = words_.size();
    word(0);  // control count, raised by button()
    word(static_cast<std::uint16_t>(x));
    word(static_cast<std::uint16_t>(y));
    word(static_cast<std::uint16_t>(cx));
    word(static_cast<std::uint16_t>(cy));
    word(0);  // no menu
    word(0);  // the standard dialog class
    text(caption);
    word(8);  // point size of DS_SETFONT
    text("MS Shell Dlg");
}

DialogTemplate& DialogTemplate::button(int id, const char* label, int x, int y, int cx, int cy,
                                       DWORD extraStyle) {
    align(4);
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | extraStyle;
    word(static_cast<std::uint16_t>(style & 0xFFFF));
    word(static_cast<std::uint16_t>(style >> 16));
    word(0);  // extended style
    word(0);
    word(static_cast<std::uint16_t>(x));
    word(static_cast<std::uint16_t>(y));
    word(static_cast<std::uint16_t>(cx));
    word(static_cast<std::uint16_t>(cy));
    word(static_cast<std::uint16_t>(id));
    word(0xFFFF);  // predefined class by atom:
    word(0x0080);  // Button
    text(label);
    word(0);  // no creation data
    ++words_[countAt_];
    return *this;
}

const DLGTEMPLATE* DialogTemplate::data() const {
    // std::vector's storage is aligned for any fundamental type, so its start is DWORD-aligned.
    return reinterpret_cast<const DLGTEMPLATE*>(words_.data());
}

HWND DialogTemplate::create(DLGPROC procedure, LPARAM parameter, HWND owner) const {
    return CreateDialogIndirectParamA(GetModuleHandleA(nullptr), data(), owner,
                                      procedure ? procedure : quietProcedure, parameter);
}

}  // namespace corvane::gui_test
