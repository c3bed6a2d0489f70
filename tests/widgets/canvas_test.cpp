// The Canvas drawing into a bitmap of a memory DC, read back pixel by pixel: line ends, frame
// rings, empty fills, fonts by styled face name, pens and brushes made only when needed,
// every GDI object returned, nothing reaching the target without present().
#include <gtest/gtest.h>

#include <windows.h>

#include "tests/support/gui/pixel_capture.h"
#include "tests/support/gui/resource_count.h"
#include "widgets/canvas.h"

namespace corvane {
namespace {

using gui_test::Capture;
using gui_test::captureDc;

constexpr Colour kPaper = 0x203040;
constexpr Colour kInk = 0xF0E0D0;

// A 32-bit bitmap in a memory DC, filled with kPaper: the target a Canvas presents to.
class Target {
public:
    Target(int width, int height) : width_(width), height_(height) {
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        previous_ = SelectObject(dc_, bitmap_);
        HBRUSH paper = CreateSolidBrush(deviceColour(kPaper));
        const RECT all{0, 0, width, height};
        FillRect(dc_, &all, paper);
        DeleteObject(paper);
    }
    ~Target() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    RECT rect() const { return {0, 0, width_, height_}; }
    Capture pixels() const { return captureDc(dc_, 0, 0, width_, height_); }

private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
};

// Draws on a buffered Canvas over the whole target, presents, and reads the target back.
template <class Draw>
Capture drawn(int width, int height, Draw&& draw) {
    Target target(width, height);
    const RECT rect = target.rect();
    {
        Canvas canvas(target.dc(), &rect, true);
        canvas.setColor(kPaper);
        canvas.fillRect(0, 0, width, height);
        canvas.setColor(kInk);
        draw(canvas);
        canvas.present();
    }
    return target.pixels();
}

TEST(Canvas, HlineAndVlineDrawBothEndsInEitherDirection) {
    const Capture p = drawn(12, 12, [](Canvas& c) {
        c.hline(5, 1, 5);  // one pixel
        c.hline(8, 3, 5);  // right to left: 5..8
        c.hline(2, 5, 9);  // left to right: 2..9
        c.vline(1, 9, 6);  // bottom to top: rows 6..9
    });
    EXPECT_EQ(p.count(kInk, 0, 1, 12, 1), 1);
    EXPECT_EQ(p.at(5, 1), static_cast<std::uint32_t>(kInk));
    EXPECT_TRUE(p.all(kInk, 5, 3, 4, 1));
    EXPECT_EQ(p.count(kInk, 0, 3, 12, 1), 4);
    EXPECT_TRUE(p.all(kInk, 2, 5, 8, 1));
    EXPECT_EQ(p.count(kInk, 0, 5, 12, 1), 8);
    EXPECT_TRUE(p.all(kInk, 1, 6, 1, 4));
    EXPECT_EQ(p.count(kInk, 1, 0, 1, 12), 4);
    EXPECT_EQ(p.count(kInk), 1 + 4 + 8 + 4);
}

TEST(Canvas, FrameRectDrawsExactlyTheOutermostRing) {
    const int w = 9, h = 6;
    const Capture p = drawn(w, h, [&](Canvas& c) { c.frameRect(0, 0, c.width(), c.height()); });
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool ring = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            EXPECT_EQ(p.at(x, y), static_cast<std::uint32_t>(ring ? kInk : kPaper)) << x << "," << y;
        }
}

TEST(Canvas, EmptyShapesDrawNothing) {
    const Capture p = drawn(2, 8, [](Canvas& c) {
        c.fillRect(1, 1, c.width() - 2, c.height() - 2);  // 0 wide on a 2-pixel Canvas
        c.fillRect(0, 0, 5, 0);
        c.fillRect(0, 0, -3, 4);
        c.frameRect(1, 3, 1, 1);
    });
    EXPECT_EQ(p.count(kInk), 0);
}

TEST(Canvas, FillRectCoversExactlyWidthTimesHeight) {
    const Capture p = drawn(10, 10, [](Canvas& c) { c.fillRect(2, 3, 4, 5); });
    EXPECT_TRUE(p.all(kInk, 2, 3, 4, 5));
    EXPECT_EQ(p.count(kInk), 20);
}

TEST(Canvas, OffsetRectangleShiftsDrawingInTheTargetWhenNotBuffered) {
    Target target(10, 10);
    const RECT rect{3, 2, 8, 9};
    {
        Canvas canvas(target.dc(), &rect, false);
        EXPECT_EQ(canvas.width(), 5);
        EXPECT_EQ(canvas.height(), 7);
        canvas.setColor(kInk);
        canvas.fillRect(0, 0, 1, 1);
        canvas.hline(0, 2, 1);
    }
    const Capture p = target.pixels();
    EXPECT_EQ(p.at(3, 2), static_cast<std::uint32_t>(kInk));
    EXPECT_TRUE(p.all(kInk, 3, 4, 2, 1));
    EXPECT_EQ(p.count(kInk), 3);
}

TEST(Canvas, BufferedCanvasWithoutPresentLeavesTheTargetUntouched) {
    Target target(6, 6);
    const RECT rect = target.rect();
    {
        Canvas canvas(target.dc(), &rect, true);
        canvas.setColor(kInk);
        canvas.fillRect(0, 0, 6, 6);
    }
    EXPECT_EQ(target.pixels().count(kPaper), 36);
}

TEST(Canvas, PensAndBrushesAreMadeOnlyWhenTheColourChanges) {
    Target target(8, 8);
    const RECT rect = target.rect();
    Canvas canvas(target.dc(), &rect, true);
    canvas.setColor(kInk);
    canvas.fillRect(0, 0, 2, 2);
    const int objects = gui_test::gdiObjectCount();
    canvas.setColor(kInk);  // already current: same pen, same brush slot
    canvas.fillRect(2, 2, 2, 2);
    canvas.fillRect(4, 4, 2, 2);
    EXPECT_EQ(gui_test::gdiObjectCount(), objects);
    canvas.setColor(kPaper);  // new pen; the old colour's brush stays in the pool
    EXPECT_EQ(gui_test::gdiObjectCount(), objects);
    canvas.fillRect(0, 0, 1, 1);  // new brush
    EXPECT_EQ(gui_test::gdiObjectCount(), objects + 1);
}

// A gradient's columns: each its own colour, exactly its box, no object made, and the current
// colour's pen still the one lines draw with afterwards.
TEST(Canvas, FillSolidPaintsItsColourWithoutMakingObjects) {
    constexpr Colour kColumn[] = {0x112233, 0x445566, 0x778899};
    Target target(6, 4);
    const RECT rect = target.rect();
    int made = -1;
    {
        Canvas canvas(target.dc(), &rect, true);
        canvas.setColor(kPaper);
        canvas.fillRect(0, 0, 6, 4);
        canvas.setColor(kInk);
        const int before = gui_test::gdiObjectCount();
        for (int i = 0; i < 3; ++i) canvas.fillSolid(i, 1, 1, 2, kColumn[i]);
        canvas.fillSolid(4, 0, 0, 3, kColumn[0]);  // empty
        made = gui_test::gdiObjectCount() - before;
        canvas.hline(0, 3, 5);
        canvas.present();
    }
    EXPECT_EQ(made, 0);
    const Capture p = target.pixels();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(p.all(kColumn[i], i, 1, 1, 2)) << i;
    EXPECT_EQ(p.count(kColumn[0]) + p.count(kColumn[1]) + p.count(kColumn[2]), 6);
    EXPECT_TRUE(p.all(kInk, 0, 3, 6, 1));
}

TEST(Canvas, EveryObjectItMadeIsGoneAfterwardsAndTheDcHasItsOwnBack) {
    Target target(40, 20);
    const RECT rect = target.rect();
    const HGDIOBJ pen = GetCurrentObject(target.dc(), OBJ_PEN);
    const HGDIOBJ brush = GetCurrentObject(target.dc(), OBJ_BRUSH);
    const HGDIOBJ font = GetCurrentObject(target.dc(), OBJ_FONT);
    const int objects = gui_test::gdiObjectCount();
    for (const bool buffered : {true, false}) {
        Canvas canvas(target.dc(), &rect, buffered);
        for (int colour = 0; colour < 40; ++colour) {  // more colours than brush slots
            canvas.setColor(colour * 0x010203);
            canvas.fillRect(colour % 40, 0, 1, 1);
        }
        canvas.setFont(11, "BArial");
        canvas.setFont(11, "Arial");
        canvas.drawText(0, 0, "x");
        canvas.setLineStyle(0x0200, 3, "42");
        canvas.line(0, 0, 10, 10);
        canvas.present();
    }
    EXPECT_EQ(gui_test::gdiObjectCount(), objects);
    EXPECT_EQ(GetCurrentObject(target.dc(), OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(target.dc(), OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(target.dc(), OBJ_FONT), font);
}

LOGFONTA selectedFont(Canvas& canvas) {
    LOGFONTA font{};
    GetObjectA(GetCurrentObject(canvas.drawingDc(), OBJ_FONT), sizeof font, &font);
    return font;
}

TEST(Canvas, SetFontReadsTheStyleLetterAndFallsThroughTheFaces) {
    Target target(8, 8);
    const RECT rect = target.rect();
    Canvas canvas(target.dc(), &rect, true);
    struct Case {
        const char* styledName;
        LONG weight;
        bool italic;
        const char* face;
    };
    const Case cases[] = {
        {"Arial", 400, false, "Arial"},   {" Arial", 400, false, "Arial"},
        {"BArial", 700, false, "Arial"},  {"IArial", 400, true, "Arial"},
        {"pArial", 700, true, "Arial"},   {"Courier New", 400, false, "Courier New"},
    };
    for (const Case& c : cases) {
        canvas.setFont(11, c.styledName);
        const LOGFONTA font = selectedFont(canvas);
        EXPECT_EQ(font.lfHeight, -11) << c.styledName;
        EXPECT_EQ(font.lfWeight, c.weight) << c.styledName;
        EXPECT_EQ(font.lfItalic != 0, c.italic) << c.styledName;
        EXPECT_STREQ(font.lfFaceName, c.face) << c.styledName;
        EXPECT_GT(canvas.textWidth("Bypass"), 0);
    }
    // Faces after the first one are tried in order; null ones are skipped.
    canvas.setFont(11, "BArial", nullptr, "IArial");
    EXPECT_EQ(selectedFont(canvas).lfWeight, 700);
}

TEST(Canvas, TextInTheCurrentColourWithoutBackground) {
    const Capture p = drawn(40, 16, [](Canvas& c) {
        c.drawText(2, 2, "W");  // no font yet: nothing
        c.setFont(14, "BArial");
        c.drawText(2, 2, "W");
    });
    EXPECT_GT(p.count(kInk, 2, 2, 20, 14), 10);
    EXPECT_EQ(p.count(kInk, 0, 0, 40, 2), 0);  // nothing above the cell's glyph area
    // Only ink, paper and the blends between them: no background box.
    EXPECT_GT(p.count(kPaper, 2, 2, 20, 14), 10);
}

TEST(Canvas, LineDrawsItsEndPointAndLineStyleWidensThePen) {
    const Capture thin = drawn(12, 12, [](Canvas& c) { c.line(1, 1, 6, 1); });
    EXPECT_TRUE(thin.all(kInk, 1, 1, 6, 1));
    EXPECT_EQ(thin.count(kInk), 6);
    const Capture wide = drawn(20, 20, [](Canvas& c) {
        c.setLineStyle(0x0300, 5, nullptr);  // solid, square caps, 5 pixels
        c.line(5, 10, 14, 10);
    });
    EXPECT_TRUE(wide.all(kInk, 5, 8, 10, 5));  // the band is 5 rows high around row 10
    EXPECT_EQ(wide.count(kInk, 0, 0, 20, 7), 0);
}

TEST(Canvas, WideTextTakesItsLengthFromThePrefix) {
    // An automation string: its byte length in the 4 bytes before the first character; the
    // characters after the length are not drawn.
    struct {
        std::uint32_t bytes;
        wchar_t text[4];
    } automation{2 * sizeof(wchar_t), {L'W', L'W', L'W', 0}};
    const wchar_t* two = automation.text;
    int widthTwo = 0, widthOne = 0;
    const Capture p = drawn(60, 20, [&](Canvas& c) {
        c.setFont(14, "BArial");
        widthTwo = c.textWidth(two);
        widthOne = c.textWidth("W");
        c.drawText(2, 2, two);
        EXPECT_GT(c.textHeight(two), 0);
    });
    EXPECT_EQ(widthTwo, 2 * widthOne);
    EXPECT_GT(p.count(kInk, 2, 2, widthTwo, 16), 10);
    EXPECT_EQ(p.count(kInk, 2 + widthTwo + 1, 0, 60 - widthTwo - 3, 20), 0);
}

TEST(Canvas, SystemColorSwapsRedAndBlue) {
    EXPECT_EQ(Canvas::systemColor(0x123456), 0x563412);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(Canvas::systemColor(0x80000000u | COLOR_WINDOW), swapRedBlue(window));
}

}  // namespace
}  // namespace corvane
