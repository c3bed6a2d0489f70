// The DLL's resources as a host finds them: FindResource/LoadResource of the panel's dialog
// template 203, the frame's template 30010 and the panel's bitmap 205, each read field by field
// from the raw resource data (the extended dialog template layout), the property scripts of
// the panel's items compared character for character.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/resource_ids.h"
#include "tools/common/beside_this_program.h"

namespace {

// A name-or-ordinal field of a dialog template: 0x0000 (none), 0xFFFF + ordinal, or a
// NUL-terminated UTF-16 string.
struct NameOrOrdinal {
    bool isOrdinal = false;
    uint16_t ordinal = 0;
    std::u16string text;

    // An ordinal counts as present whatever its value, so only the 0x0000 form, which leaves the
    // other members at their defaults, is empty.
    bool empty() const { return !isOrdinal && text.empty(); }
};

struct ItemTemplate {
    uint32_t helpId, exStyle, style;
    int16_t x, y, cx, cy;
    uint32_t id;
    NameOrOrdinal windowClass, title;
    uint16_t extraCount;
};

// itemCount is what the header claims, items is what was really parsed; the two differ when the
// data ends early. The font fields stay zero or empty unless the style has DS_SETFONT.
struct DialogTemplate {
    uint16_t dlgVer, signature;
    uint32_t helpId, exStyle, style;
    uint16_t itemCount;
    int16_t x, y, cx, cy;
    NameOrOrdinal menu, windowClass;
    std::u16string title;
    uint16_t pointSize, weight;
    uint8_t italic, charset;
    std::u16string typeface;
    std::vector<ItemTemplate> items;
};

// Reads DLGTEMPLATEEX and its DLGITEMTEMPLATEEX records; every read is bounds-checked.
class TemplateReader {
public:
    TemplateReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool failed() const { return failed_; }
    size_t position() const { return at_; }

    // A read that would cross the end returns zero, leaves the position alone and marks the reader
    // as failed. A smaller read may still succeed afterwards, so values obtained after a failure
    // mean nothing.
    template <class T>
    T read() {
        T v{};
        if (at_ + sizeof(T) > size_) {
            failed_ = true;
            return v;
        }
        std::memcpy(&v, data_ + at_, sizeof(T));
        at_ += sizeof(T);
        return v;
    }

    // Consumes the terminating NUL but leaves it out of the result. A failed read yields 0 as
    // well, so the loop stops at the end of the data even when the NUL is absent.
    std::u16string readString() {
        std::u16string s;
        for (char16_t c; !failed_ && (c = read<char16_t>()) != 0;) s += c;
        return s;
    }

    NameOrOrdinal readNameOrOrdinal() {
        NameOrOrdinal n;
        const size_t start = at_;
        const uint16_t first = read<uint16_t>();
        if (first == 0xFFFF) {
            n.isOrdinal = true;
            n.ordinal = read<uint16_t>();
        } else if (first != 0) {
            // The word just read is the first character of the string, so step back and read it
            // again. The string "AB" takes 6 bytes, an ordinal 4 and an absent field 2.
            at_ = start;
            n.text = readString();
        }
        return n;
    }

    // Rounds up relative to the start of the template: 98 becomes 100 and 100 stays.
    void alignTo4() { at_ = (at_ + 3) & ~size_t{3}; }
    // Not checked against the size: the position may pass the end, which the next read() or the
    // caller's look at position() has to notice.
    void skip(size_t n) { at_ += n; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    bool failed_ = false;
};

// Reads in the exact order of the raw layout, since each offset follows from the lengths before
// it. Short data is reported with non-fatal expectations, and the partly filled template is still
// returned.
DialogTemplate parseDialog(const uint8_t* data, size_t size) {
    TemplateReader r(data, size);
    DialogTemplate d{};
    d.dlgVer = r.read<uint16_t>();
    d.signature = r.read<uint16_t>();
    d.helpId = r.read<uint32_t>();
    d.exStyle = r.read<uint32_t>();
    d.style = r.read<uint32_t>();
    d.itemCount = r.read<uint16_t>();
    d.x = r.read<int16_t>();
    d.y = r.read<int16_t>();
    d.cx = r.read<int16_t>();
    d.cy = r.read<int16_t>();
    d.menu = r.readNameOrOrdinal();
    d.windowClass = r.readNameOrOrdinal();
    d.title = r.readString();
    // The font fields are present only with DS_SETFONT; reading them without it would eat into the
    // first item.
    if (d.style & DS_SETFONT) {
        d.pointSize = r.read<uint16_t>();
        d.weight = r.read<uint16_t>();
        d.italic = r.read<uint8_t>();
        d.charset = r.read<uint8_t>();
        d.typeface = r.readString();
    }
    // Stopping on failure keeps a wrong count from adding up to 65535 zeroed items; the item in
    // which the data ran out is still added.
    for (unsigned i = 0; i < d.itemCount && !r.failed(); ++i) {
        // Each item starts on a 4-byte boundary. In template 203 the header and font end at 64,
        // already aligned; the first item, with two ordinals and no extra data, ends at 98, so the
        // second starts at 100.
        r.alignTo4();
        ItemTemplate item{};
        item.helpId = r.read<uint32_t>();
        item.exStyle = r.read<uint32_t>();
        item.style = r.read<uint32_t>();
        item.x = r.read<int16_t>();
        item.y = r.read<int16_t>();
        item.cx = r.read<int16_t>();
        item.cy = r.read<int16_t>();
        item.id = r.read<uint32_t>();
        item.windowClass = r.readNameOrOrdinal();
        item.title = r.readNameOrOrdinal();
        item.extraCount = r.read<uint16_t>();
        r.skip(item.extraCount);
        d.items.push_back(item);
    }
    EXPECT_FALSE(r.failed()) << "template data ends early";
    // Catches what failed() can't: extra data of the last item that skip() carried past the end
    // with no read after it.
    EXPECT_LE(r.position(), size) << "template data ends early";
    return d;
}

std::u16string utf16(const char* ascii) {
    std::u16string s;
    for (const char* p = ascii; *p; ++p) s += static_cast<char16_t>(static_cast<unsigned char>(*p));
    return s;
}

// Printable form of a template string, for failure messages.
std::string narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

constexpr uint16_t kButtonClass = 0x0080;
constexpr uint16_t kStaticClass = 0x0082;

class DllResources : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests use module_
    // unchecked. TearDown still runs, hence its null check.
    void SetUp() override {
        module_ = LoadLibraryA(corvane::besideThisProgram(corvane::kPluginDllName).c_str());
        ASSERT_NE(module_, nullptr) << "LoadLibrary failed with error " << GetLastError();
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
    }

    // The resource's bytes as LoadResource/LockResource give them to a host.
    std::vector<uint8_t> load(int id, LPCSTR type) {
        HRSRC found = FindResourceA(module_, MAKEINTRESOURCEA(id), type);
        EXPECT_NE(found, nullptr) << "resource " << id << " not found";
        // ASSERT macros can't be used in a function that returns a value, so a failure ends in an
        // empty vector and the tests must check the size before reading.
        if (!found) return {};
        HGLOBAL loaded = LoadResource(module_, found);
        EXPECT_NE(loaded, nullptr);
        const auto* bytes = static_cast<const uint8_t*>(LockResource(loaded));
        EXPECT_NE(bytes, nullptr);
        if (!bytes) return {};
        return std::vector<uint8_t>(bytes, bytes + SizeofResource(module_, found));
    }

    HMODULE module_ = nullptr;
};

void expectShellDlgFont(const DialogTemplate& d) {
    EXPECT_EQ(d.pointSize, 8);
    EXPECT_EQ(d.weight, 400);
    EXPECT_EQ(d.italic, 0);
    EXPECT_EQ(d.charset, 1);
    EXPECT_EQ(narrow(d.typeface), "MS Shell Dlg");
}

TEST_F(DllResources, PanelTemplate203IsTheExtendedChildDialogWithItsFourItems) {
    const std::vector<uint8_t> raw = load(CORVANE_IDD_PANEL, MAKEINTRESOURCEA(5) /*RT_DIALOG*/);
    ASSERT_FALSE(raw.empty());
    const DialogTemplate d = parseDialog(raw.data(), raw.size());
    // These two words mark the extended layout; the older one begins with the style, and every
    // later offset would be wrong.
    EXPECT_EQ(d.dlgVer, 1);
    EXPECT_EQ(d.signature, 0xFFFF);
    EXPECT_EQ(d.helpId, 0u);
    EXPECT_EQ(d.style, 0x40080048u);  // WS_CHILD | WS_SYSMENU | DS_SETFONT | DS_FIXEDSYS
    EXPECT_EQ(d.exStyle, 0x00010000u);
    // Dialog units, not pixels: with 6 x 13 base units, 264 x 150 becomes 396 x 244, the size of
    // bitmap 205 (150 * 13 / 8 = 243.75, rounded).
    EXPECT_EQ((std::vector<int>{d.x, d.y, d.cx, d.cy}), (std::vector<int>{0, 0, 264, 150}));
    EXPECT_TRUE(d.menu.empty());
    EXPECT_TRUE(d.windowClass.empty());
    EXPECT_EQ(d.title, u"");
    expectShellDlgFont(d);

    struct Expected {
        int32_t id;
        uint16_t windowClass;
        uint32_t style;
        int x, y, cx, cy;
        const char* script;  // null: the title is the ordinal of bitmap 205
    };
    // Compared by index, so the order of the items in the template counts as well.
    const Expected expected[] = {
        {-1, kStaticClass, 0x5000000E, 0, 0, 264, 150, nullptr},
        {1000, kButtonClass, 0x50010000, 84, 90, 90, 12,
         "/*$%$c*/title 'Virtual Room';snap=0.3;darkColor=0x0395C8;borderColor=0x0395C8;"
         "blendColor=0x96D5F5;"},
        {1001, kButtonClass, 0x50010000, 84, 114, 90, 12,
         "/*$v$c*/title 'Output Gain';maxValue=1.0;borderColor=0x226D9B;"},
        {1002, kButtonClass, 0x50010000, 222, 118, 40, 10,
         "title 'Bypass';borderColor=0xFFFFFF;backColor=0xFFFFFF;foreColor=0x000000;"
         "litColor=0xFF8888;"},
    };
    ASSERT_EQ(d.itemCount, 4);
    // The header's count alone isn't enough: parsing may have stopped early, and the loop below
    // indexes items 0 to 3.
    ASSERT_EQ(d.items.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const ItemTemplate& item = d.items[i];
        const Expected& e = expected[i];
        SCOPED_TRACE("item " + std::to_string(e.id));
        // The raw id is unsigned, so the static's -1 is stored as 0xFFFFFFFF and needs the cast to
        // compare equal.
        EXPECT_EQ(static_cast<int32_t>(item.id), e.id);
        EXPECT_EQ(item.helpId, 0u);
        EXPECT_EQ(item.exStyle, 0u);
        EXPECT_EQ(item.style, e.style);
        EXPECT_EQ((std::vector<int>{item.x, item.y, item.cx, item.cy}),
                  (std::vector<int>{e.x, e.y, e.cx, e.cy}));
        EXPECT_TRUE(item.windowClass.isOrdinal) << narrow(item.windowClass.text);
        EXPECT_EQ(item.windowClass.ordinal, e.windowClass);
        if (e.script) {
            EXPECT_FALSE(item.title.isOrdinal);
            EXPECT_EQ(item.title.text, utf16(e.script)) << narrow(item.title.text);
        } else {
            EXPECT_TRUE(item.title.isOrdinal);
            EXPECT_EQ(item.title.ordinal, CORVANE_IDB_PANEL_BACKGROUND);
        }
        EXPECT_EQ(item.extraCount, 0);
    }
}

TEST_F(DllResources, FrameTemplate30010IsTheExtendedCaptionedPopupWithoutItems) {
    const std::vector<uint8_t> raw = load(CORVANE_IDD_PAGE_FRAME, MAKEINTRESOURCEA(5));
    ASSERT_FALSE(raw.empty());
    const DialogTemplate d = parseDialog(raw.data(), raw.size());
    EXPECT_EQ(d.dlgVer, 1);
    EXPECT_EQ(d.signature, 0xFFFF);
    // WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_CENTER | DS_MODALFRAME |
    // DS_SETFONT | DS_FIXEDSYS
    EXPECT_EQ(d.style, 0x80CA08C8u);
    EXPECT_EQ(d.exStyle, 0x00010000u);
    EXPECT_EQ((std::vector<int>{d.x, d.y, d.cx, d.cy}), (std::vector<int>{0, 0, 279, 160}));
    EXPECT_TRUE(d.menu.empty());
    EXPECT_TRUE(d.windowClass.empty());
    EXPECT_EQ(d.title, utf16("VESK for musicmatch Jukebox"));
    expectShellDlgFont(d);
    EXPECT_EQ(d.itemCount, 0);
}

TEST_F(DllResources, Bitmap205Is396By244With256ColoursUncompressedBottomUp) {
    // A bitmap resource is the .bmp file without its 14-byte file header.
    const std::vector<uint8_t> raw = load(CORVANE_IDB_PANEL_BACKGROUND, MAKEINTRESOURCEA(2));
    ASSERT_GE(raw.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER h;
    std::memcpy(&h, raw.data(), sizeof h);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 396);
    EXPECT_EQ(h.biHeight, 244);  // positive: rows from the bottom up
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biCompression, static_cast<DWORD>(BI_RGB));
    EXPECT_EQ(h.biClrUsed, 256u);
    // Header, palette and pixels: 40 + 1024 + 96624 = 97688. 396 is a multiple of 4, so the rows
    // carry no padding; a 14-byte file header left in front would break the equality.
    EXPECT_EQ(raw.size(), 40u + 256u * 4u + 396u * 244u);

    // And Windows itself reads it as that bitmap.
    HBITMAP bitmap = LoadBitmapA(module_, MAKEINTRESOURCEA(CORVANE_IDB_PANEL_BACKGROUND));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_EQ(GetObjectA(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 396);
    EXPECT_EQ(info.bmHeight, 244);
    DeleteObject(bitmap);
}

}  // namespace
