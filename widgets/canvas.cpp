/*
 * Wraps GDI drawing for one widget paint. The constructor chooses the DC to draw into, the target
 * or a memory DC, and selects a first pen and brush; drawing calls then add the rectangle's
 * origin, and present() copies a buffered result to the target. Pen, fillRect() brush and text
 * colour all follow colour_, which setColor() changes. GDI will not delete a pen or bitmap that is
 * still selected, so each one is deselected before it is deleted.
 */
#include "widgets/canvas.h"

#include <cstring>

#include "widgets/styled_face.h"

namespace corvane {
namespace {

// An OLE automation string keeps its length in bytes just before its first character.
int automationLength(const wchar_t* text) {
    if (text == nullptr) return 0;
    // The four bytes before the text hold its length, 4 for two characters, so a plain wide string
    // must not be passed here.
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<const char*>(text) - sizeof bytes, sizeof bytes);
    return static_cast<int>(bytes / sizeof(wchar_t));
}

int narrowLength(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

}  // namespace

bool CanvasFont::make(HDC dc, int size, const char* styledName) {
    // The old font goes first, so that displaced_ is the DC's own font and not one that is about
    // to be deleted.
    release();
    const StyledFace face = parseStyledFace(styledName);
    HFONT font = CreateFontA(-size, 0, 0, 0, face.weight, face.italic ? TRUE : FALSE, FALSE,
                             FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.name.c_str());
    if (font == nullptr) return false;
    font_ = font;
    dc_ = dc;
    displaced_ = SelectObject(dc, font);
    return true;
}

void CanvasFont::release() {
    // Makes a second call harmless: ~Canvas releases the font while its DC still exists, and
    // ~CanvasFont calls this again afterwards.
    if (font_ == nullptr) return;
    SelectObject(dc_, displaced_);
    DeleteObject(font_);
    font_ = nullptr;
    dc_ = nullptr;
    displaced_ = nullptr;
}

Canvas::Canvas(HDC target, const RECT* rect, bool buffered)
    : buffered_(buffered), target_(target), drawing_(target) {
    if (rect) rect_ = *rect;
    if (buffered_) {
        // Made from the target, because a fresh memory DC holds a one-pixel monochrome bitmap and
        // a bitmap compatible with that would have no colours.
        bitmap_ = CreateCompatibleBitmap(target_, width(), height());
        memory_ = CreateCompatibleDC(target_);
        savedBitmap_ = SelectObject(memory_, bitmap_);
        drawing_ = memory_;
    }
    defaultPen_ = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    savedPen_ = SelectObject(drawing_, defaultPen_);
    defaultBrush_ = CreateSolidBrush(RGB(0, 0, 0));
    savedBrush_ = SelectObject(drawing_, defaultBrush_);
    SetBkMode(drawing_, TRANSPARENT);
    setColor(kBlack);
}

Canvas::~Canvas() {
    // Order matters: this puts the saved pen and brush back, which frees the default ones for
    // deletion, and the font must leave the memory DC before DeleteDC().
    releaseColourPen();
    DeleteObject(defaultBrush_);
    DeleteObject(defaultPen_);
    brushes_.clear();
    font_.release();
    if (buffered_) {
        SelectObject(memory_, savedBitmap_);
        DeleteDC(memory_);
        DeleteObject(bitmap_);
    }
}

BrushHandle Canvas::makeBrush(std::uint32_t device) { return CreateSolidBrush(device); }

void Canvas::deleteBrush(BrushHandle brush) { DeleteObject(static_cast<HBRUSH>(brush)); }

void Canvas::releaseColourPen() {
    if (colourPen_ == nullptr) return;
    SelectObject(drawing_, savedPen_);
    SelectObject(drawing_, savedBrush_);
    DeleteObject(colourPen_);
    colourPen_ = nullptr;
    brushes_.forgetCurrent();
}

void Canvas::setColor(Colour colour) {
    const COLORREF device = deviceColour(colour);
    // The same colour keeps its pen, also one shaped by setLineStyle(); a change of colour goes
    // back to a solid pen one pixel wide.
    if (colourPen_ == nullptr || device != colour_) {
        releaseColourPen();
        colourPen_ = CreatePen(PS_SOLID, 1, device);
        colour_ = device;
    }
    SelectObject(drawing_, colourPen_);
}

void Canvas::fillRect(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    // FillRect leaves out the right and bottom edges, so x + w and y + h give exactly w by h
    // pixels.
    const RECT box{rect_.left + x, rect_.top + y, rect_.left + x + w, rect_.top + y + h};
    FillRect(drawing_, &box, static_cast<HBRUSH>(brushes_.brushForCurrent(colour_)));
}

void Canvas::fillSolid(int x, int y, int w, int h, Colour colour) {
    if (w <= 0 || h <= 0) return;
    HGDIOBJ previous = SelectObject(drawing_, GetStockObject(DC_BRUSH));
    SetDCBrushColor(drawing_, deviceColour(colour));
    PatBlt(drawing_, rect_.left + x, rect_.top + y, w, h, PATCOPY);
    SelectObject(drawing_, previous);
}

void Canvas::frameRect(int x, int y, int w, int h) {
    // Each LineTo leaves out its end point, where the next side starts.
    moveTo(x, y);
    // Subtracting 1 keeps the ring inside the box: 10 x 10 at (2, 2) runs through columns and rows
    // 2 to 11.
    lineTo(x + w - 1, y);
    lineTo(x + w - 1, y + h - 1);
    lineTo(x, y + h - 1);
    lineTo(x, y);
}

void Canvas::hline(int x, int y, int x2) {
    moveTo(x, y);
    // LineTo stops short of its end point, so the target lies one pixel further on: from 5 to 2 it
    // aims at 1 and draws 5, 4, 3, 2.
    lineTo(x2 >= x ? x2 + 1 : x2 - 1, y);
}

void Canvas::vline(int x, int y, int y2) {
    moveTo(x, y);
    lineTo(x, y2 >= y ? y2 + 1 : y2 - 1);
}

void Canvas::line(int x1, int y1, int x2, int y2) {
    moveTo(x1, y1);
    lineTo(x2, y2);
    // A slanted line has no simple next pixel to aim at, so its end point is set by itself, one
    // pixel whatever the pen width.
    SetPixelV(drawing_, rect_.left + x2, rect_.top + y2, colour_);
}

void Canvas::setFont(int size, const char* face1, const char* face2, const char* face3,
                     const char* face4) {
    font_.release();
    for (const char* face : {face1, face2, face3, face4}) {
        if (face == nullptr) continue;
        // Windows substitutes a similar font for a face it lacks, so a later face is tried only
        // when creation itself fails.
        if (font_.make(drawing_, size, face)) return;
    }
}

void Canvas::drawText(int x, int y, const char* text) {
    if (!font_.held() || text == nullptr) return;
    const COLORREF previous = SetTextColor(drawing_, colour_);
    SelectObject(drawing_, font_.handle());
    TextOutA(drawing_, rect_.left + x, rect_.top + y, text, narrowLength(text));
    SetTextColor(drawing_, previous);
}

void Canvas::drawText(int x, int y, const wchar_t* text) {
    if (!font_.held() || text == nullptr) return;
    const COLORREF previous = SetTextColor(drawing_, colour_);
    SelectObject(drawing_, font_.handle());
    TextOutW(drawing_, rect_.left + x, rect_.top + y, text, automationLength(text));
    SetTextColor(drawing_, previous);
}

int Canvas::textWidth(const char* text) {
    SIZE extent{};
    GetTextExtentPoint32A(drawing_, text ? text : "", narrowLength(text), &extent);
    return extent.cx;
}

int Canvas::textHeight(const char* text) {
    SIZE extent{};
    GetTextExtentPoint32A(drawing_, text ? text : "", narrowLength(text), &extent);
    return extent.cy;
}

int Canvas::textWidth(const wchar_t* text) {
    SIZE extent{};
    GetTextExtentPoint32W(drawing_, text ? text : L"", automationLength(text), &extent);
    return extent.cx;
}

int Canvas::textHeight(const wchar_t* text) {
    SIZE extent{};
    GetTextExtentPoint32W(drawing_, text ? text : L"", automationLength(text), &extent);
    return extent.cy;
}

void Canvas::setLineStyle(std::uint32_t style, int width, const char* pattern) {
    static constexpr DWORD kCaps[4] = {PS_ENDCAP_FLAT, PS_ENDCAP_FLAT, PS_ENDCAP_ROUND,
                                       PS_ENDCAP_SQUARE};
    static constexpr DWORD kJoins[4] = {PS_JOIN_ROUND, PS_JOIN_MITER, PS_JOIN_ROUND,
                                        PS_JOIN_BEVEL};
    DWORD dashes[16];
    DWORD dashCount = 0;
    // The pattern "31" gives lengths 3 and 1; a '-' gives its character code, 45.
    for (const char* p = pattern; p && *p && dashCount < 16; ++p)
        dashes[dashCount++] = *p >= '0' && *p <= '9' ? static_cast<DWORD>(*p - '0')
                                                     : static_cast<unsigned char>(*p);
    const DWORD penStyle = dashCount > 0 ? PS_USERSTYLE : (style & 0xFF);
    if ((style != 0 || dashCount > 0) && width == 0) width = 1;
    const LOGBRUSH brush{BS_SOLID, colour_, 0};
    // For style 0x1200, bits 8-9 hold 2, a round cap, and bits 12-13 hold 1, a mitre join.
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | penStyle | kCaps[(style >> 8) & 3] |
                                kJoins[(style >> 12) & 3],
                            static_cast<DWORD>(width), &brush, dashCount,
                            dashCount > 0 ? dashes : nullptr);
    if (pen == nullptr) return;
    // The pen it replaces is the colour's own (or, before any colour, the default pen, which
    // the destructor deletes): only the colour's pen is deleted here.
    SelectObject(drawing_, pen);
    if (colourPen_) DeleteObject(colourPen_);
    colourPen_ = pen;
}

void Canvas::present() {
    if (buffered_) BitBlt(target_, 0, 0, width(), height(), memory_, 0, 0, SRCCOPY);
}

Colour Canvas::systemColor(std::uint32_t value) {
    // 0x80000005 asks for system colour 5. GetSysColor answers with red in the low byte, hence the
    // exchange.
    if (value > 0xFFFFFF) return swapRedBlue(GetSysColor(static_cast<int>(value & 0xFFFFFF)));
    return swapRedBlue(value);
}

}  // namespace corvane
