#pragma once
// The drawing surface of one widget paint: integer-pixel rectangles, lines whose both ends are
// drawn, and text in one font, all in one current colour (0xRRGGBB), optionally into an
// off-screen bitmap that present() copies to the window in one step.
//
// Every widget paints the same way: BeginPaint, a buffered Canvas over the client rectangle,
// draw, present(), the Canvas destroyed, EndPaint. The Canvas owns every GDI object it makes
// (pens, brushes, font, memory DC, bitmap), puts back what it displaced in the DC and deletes
// each of them exactly once, at the latest in its destructor; it never owns the target DC.
// A pen is made only when the colour changes, and up to 16 brushes stay alive for the paint
// (brush_pool.h), so repeated fills in one colour make nothing new.
//
// Coordinates are offsets from the rectangle's top-left corner. A buffered Canvas draws into a
// bitmap of the rectangle's size at its offset while present() copies from (0, 0): build it
// over a rectangle at (0, 0), as the widgets do with their client rectangle.
//
// Windows layer; one paint, one thread, never copied or kept.

#include <windows.h>

#include <cstdint>

#include "widgets/brush_pool.h"
#include "widgets/colour.h"

namespace corvane {

// A font made for the Canvas and selected into a DC, with the font it displaced there.
class CanvasFont {
public:
    CanvasFont() = default;
    ~CanvasFont() { release(); }
    CanvasFont(const CanvasFont&) = delete;
    CanvasFont& operator=(const CanvasFont&) = delete;

    // Makes the font of a styled face name (styled_face.h) at size pixels of character
    // height and selects it into dc; false (and nothing held) when it cannot be made.
    bool make(HDC dc, int size, const char* styledName);
    // Puts the displaced font back and deletes this one.
    void release();
    bool held() const { return font_ != nullptr; }
    HFONT handle() const { return font_; }

private:
    HFONT font_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ displaced_ = nullptr;
};

class Canvas final : private BrushMaker {
public:
    // rect null: all four edges 0.
    Canvas(HDC target, const RECT* rect, bool buffered);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return rect_.right - rect_.left; }
    int height() const { return rect_.bottom - rect_.top; }

    void setColor(Colour colour);
    // w x h pixels; nothing when w or h is 0 or less.
    void fillRect(int x, int y, int w, int h);
    // w x h pixels of the given colour, leaving the current colour and pen as they are and
    // making no GDI object (the DC's own recolourable brush): for drawing that changes colour
    // every pixel or two, such as a gradient, where a pen per colour costs more than the pixels.
    void fillSolid(int x, int y, int w, int h, Colour colour);
    // The one-pixel ring of the w x h box at (x, y), corners included; 1 x 1 draws nothing.
    void frameRect(int x, int y, int w, int h);
    // Pixels x..x2 of row y (either order, both ends included); vline likewise down a column.
    void hline(int x, int y, int x2);
    void vline(int x, int y, int y2);
    // From (x1, y1) to (x2, y2) with the current pen, the end point included.
    void line(int x1, int y1, int x2, int y2);

    // The first styled face name whose font can be made, at size pixels; faces after the
    // first may be null. None made: no font (drawText draws nothing, textWidth measures in the
    // DC's own font).
    void setFont(int size, const char* face1, const char* face2 = nullptr,
                 const char* face3 = nullptr, const char* face4 = nullptr);
    // The text's first character cell at (x, y), in the current colour, no background.
    void drawText(int x, int y, const char* text);
    int textWidth(const char* text);
    int textHeight(const char* text);
    // The same for an OLE automation string (its length is taken from its prefix).
    void drawText(int x, int y, const wchar_t* text);
    int textWidth(const wchar_t* text);
    int textHeight(const wchar_t* text);

    // A geometric pen of the current colour replaces the colour's pen: Win32 pen style in the
    // low byte of style (PS_USERSTYLE when pattern is not empty), end cap in bits 8-9 (0, 1
    // flat, 2 round, 3 square), join in bits 12-13 (0, 2 round, 1 mitre, 3 bevel); pattern: up
    // to 16 dash lengths, a digit for its value, any other character for its code.
    void setLineStyle(std::uint32_t style, int width, const char* pattern);

    // Copies the off-screen bitmap to the target DC at (0, 0); nothing when not buffered.
    void present();

    // A value above 0xFFFFFF names the system colour of index value & 0xFFFFFF; the result
    // is 0xRRGGBB. Any other value comes back with its red and blue bytes exchanged.
    static Colour systemColor(std::uint32_t value);
    static Colour blend(Colour a, Colour b, float t) { return corvane::blend(a, b, t); }

    // For tests and the resource checks: the DC drawn into.
    HDC drawingDc() const { return drawing_; }

private:
    BrushHandle makeBrush(std::uint32_t device) override;
    void deleteBrush(BrushHandle brush) override;
    void releaseColourPen();
    void lineTo(int x, int y) { LineTo(drawing_, rect_.left + x, rect_.top + y); }
    void moveTo(int x, int y) { MoveToEx(drawing_, rect_.left + x, rect_.top + y, nullptr); }

    RECT rect_{};
    bool buffered_;
    HDC target_;
    HDC drawing_;
    HDC memory_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ savedBitmap_ = nullptr;
    HGDIOBJ savedPen_ = nullptr;
    HGDIOBJ savedBrush_ = nullptr;
    HPEN defaultPen_ = nullptr;
    HBRUSH defaultBrush_ = nullptr;
    COLORREF colour_ = 0;
    HPEN colourPen_ = nullptr;
    BrushPool brushes_{*this};
    CanvasFont font_;
};

}  // namespace corvane
