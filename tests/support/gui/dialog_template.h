#pragma once
// A dialog built from a template in memory, as the editor's dialogs are built from resource
// templates: DS_SETFONT with "MS Shell Dlg" 8, sizes in dialog units, controls of the Button
// class whose window texts are whatever the test puts there (a widget's property script).

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::gui_test {

class DialogTemplate {
public:
    // A top-level popup dialog (WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT | DS_MODALFRAME
    // unless style says otherwise) of cx x cy dialog units at x, y.
    DialogTemplate(int x, int y, int cx, int cy, const char* caption,
                   DWORD style = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME);

    // A Button control with the given text, WS_CHILD | WS_VISIBLE | WS_TABSTOP plus extraStyle
    // (BS_PUSHBUTTON = 0 by default).
    DialogTemplate& button(int id, const char* text, int x, int y, int cx, int cy,
                           DWORD extraStyle = 0);

    const DLGTEMPLATE* data() const;

    // A modeless dialog from the template; the procedure may be null (a do-nothing one is
    // used). Destroy it with DestroyWindow.
    HWND create(DLGPROC procedure = nullptr, LPARAM parameter = 0, HWND owner = nullptr) const;

private:
    void word(std::uint16_t value);
    void text(const char* value);
    void align(std::size_t boundary);

    std::vector<std::uint16_t> words_;  // the template, 2-byte units, DWORD-aligned start
    std::size_t countAt_ = 0;           // index of the control count in words_
};

}  // namespace corvane::gui_test
