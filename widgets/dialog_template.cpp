/*
 * Serialises a dialog and its items into one global memory block, in the order Windows reads them.
 * write() restarts at offset zero and chains the put helpers, which advance used_ only on success.
 * The first failure skips all later writes and leaves get() null.
 */
#include "widgets/dialog_template.h"

#include <cstring>

namespace corvane {

DialogTemplate::DialogTemplate(std::size_t capacity) {
    block_ = GlobalAlloc(GMEM_ZEROINIT, capacity);
    if (block_) data_ = GlobalLock(block_);
    if (data_) capacity_ = capacity;
}

DialogTemplate::~DialogTemplate() {
    if (!block_) return;
    if (data_) GlobalUnlock(block_);
    GlobalFree(block_);
}

bool DialogTemplate::put(const void* bytes, std::size_t count) {
    // Comparing with the space left cannot wrap around, because used_ never exceeds capacity_.
    if (!data_ || count > capacity_ - used_) return false;
    std::memcpy(static_cast<char*>(data_) + used_, bytes, count);
    used_ += count;
    return true;
}

bool DialogTemplate::align(std::size_t boundary) {
    // Rounds up to a multiple: with boundary 4, 50 becomes 53 / 4 * 4 = 52, while 52 stays 52.
    const std::size_t aligned = (used_ + boundary - 1) / boundary * boundary;
    if (aligned > capacity_) return false;
    used_ = aligned;  // the block is zero-filled, so the padding is already 0
    return true;
}

bool DialogTemplate::putText(const char* text, int maxCharacters) {
    WCHAR wide[256] = {};
    int length = 0;
    if (text && *text) {
        const int limit = maxCharacters < 255 ? maxCharacters : 255;
        // The whole text (up to a sane bound) is converted before it is cut to the limit: a cut
        // in the ANSI text could split a double-byte character.
        WCHAR full[1024];
        const int bytes = static_cast<int>(strnlen(text, 1024));
        length = MultiByteToWideChar(CP_ACP, 0, text, bytes, full, 1024);
        if (length < 0) length = 0;
        if (length > limit) length = limit;
        std::memcpy(wide, full, static_cast<std::size_t>(length) * sizeof(WCHAR));
    }
    // The extra unit is the terminator, already zero in wide; null or empty text writes just that.
    return put(wide, (static_cast<std::size_t>(length) + 1) * sizeof(WCHAR));
}

bool DialogTemplate::write(const DialogFrame& frame, std::initializer_list<DialogItem> items) {
    written_ = false;
    used_ = 0;
    if (!data_) return false;
    // A reused block still holds the previous template, and align() skips padding without clearing
    // it.
    std::memset(data_, 0, capacity_);

    // The flag must match the font record below: Windows reads a point size and face name only
    // when it is set.
    const DWORD style = frame.font ? frame.style | DS_SETFONT : frame.style & ~DWORD{DS_SETFONT};
    bool ok = putDword(style) && putDword(frame.extendedStyle) &&
              putWord(static_cast<WORD>(items.size())) && putWord(frame.x) && putWord(frame.y) &&
              putWord(frame.cx) && putWord(frame.cy) && putWord(0) /* no menu */ &&
              putWord(0) /* the standard dialog class */ && putText(frame.caption, 255);
    if (ok && frame.font) ok = putWord(frame.pointSize) && putText(frame.font, 31);

    for (const DialogItem& item : items) {
        // 0xFFFF announces that the class follows as an atom, not as a string.
        ok = ok && align(4) && putDword(item.style) && putDword(item.extendedStyle) &&
             putWord(item.x) && putWord(item.y) && putWord(item.cx) && putWord(item.cy) &&
             putWord(item.id) && putWord(0xFFFF) && putWord(item.classAtom) &&
             putText(item.text, kMaxItemText) && putWord(0) /* no creation data */;
    }
    written_ = ok;
    return ok;
}

}  // namespace corvane
