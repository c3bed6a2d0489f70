#pragma once

// A dialog template built in memory, for DialogBoxIndirectParamA and CreateDialogIndirectParamA.
//
// The template is the classic DLGTEMPLATE form (not the extended one): the header, then each
// item aligned to 4 bytes, all strings in UTF-16 converted from the ANSI code page. It is
// written into one zero-filled block of global memory that this object owns and frees: hold it
// for one modal run, or until CreateDialogIndirect* has returned.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace corvane {

struct DialogItem {
    DWORD style;
    DWORD extendedStyle;
    short x, y, cx, cy;  // dialog units
    WORD id;
    WORD classAtom;    // a predefined class: 0x0080 Button, 0x0081 Edit, 0x0082 Static, ...
    const char* text;  // ANSI; at most kMaxItemText characters are kept
};

struct DialogFrame {
    DWORD style;  // DS_SETFONT is added when font is given
    DWORD extendedStyle;
    short x, y, cx, cy;  // dialog units
    const char* caption;
    WORD pointSize;
    const char* font;  // null: no font record
};

class DialogTemplate {
public:
    static constexpr std::size_t kDefaultCapacity = 1024;
    static constexpr int kMaxItemText = 50;

    // Allocates the zero-filled block; writes nothing yet.
    explicit DialogTemplate(std::size_t capacity = kDefaultCapacity);
    ~DialogTemplate();
    DialogTemplate(const DialogTemplate&) = delete;
    DialogTemplate& operator=(const DialogTemplate&) = delete;

    // Writes the header with the standard dialog class and no menu, then the items, each
    // without creation data. False when the block could not be allocated or is too small.
    bool write(const DialogFrame& frame, std::initializer_list<DialogItem> items);

    // The written template, or null when write() has not succeeded.
    const DLGTEMPLATE* get() const { return written_ ? static_cast<const DLGTEMPLATE*>(data_) : nullptr; }

private:
    bool put(const void* bytes, std::size_t count);
    bool putWord(WORD w) { return put(&w, sizeof w); }
    bool putDword(DWORD d) { return put(&d, sizeof d); }
    bool putText(const char* text, int maxCharacters);
    bool align(std::size_t boundary);

    HGLOBAL block_ = nullptr;
    void* data_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
    bool written_ = false;
};

}  // namespace corvane
