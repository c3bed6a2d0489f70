// The resources of the shipped files as Windows reads them: each file's version (the fixed
// numbers and the strings Explorer shows) equal to the project's, read back with
// GetFileVersionInfo/VerQueryValue; the tray manager's own icon (Explorer takes the first icon
// group) at the sizes the shell asks for, and its manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "corvane_version.h"
#include "tools/common/beside_this_program.h"
#include "tools/tray_manager/tray_resources.h"

namespace corvane {
namespace {

struct ShippedFile {
    const char* name;
    DWORD fileType;
};
constexpr ShippedFile kShippedFiles[] = {{kPluginDllName, VFT_DLL}, {"veduvuvu.exe", VFT_APP}};

class VersionInfo {
public:
    explicit VersionInfo(const std::string& path) {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
        if (size == 0) return;
        data_.resize(size);
        if (!GetFileVersionInfoA(path.c_str(), 0, size, data_.data())) data_.clear();
    }

    bool present() const { return !data_.empty(); }

    const VS_FIXEDFILEINFO* fixed() {
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(data_.data(), "\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
            return nullptr;
        return static_cast<const VS_FIXEDFILEINFO*>(value);
    }

    // A string of the U.S. English, Unicode table; "(missing)" if there is none.
    std::string text(const char* name) {
        const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(data_.data(), key.c_str(), &value, &length) || value == nullptr)
            return "(missing)";
        return std::string(static_cast<const char*>(value));
    }

    // The first language and code page of the translation table, as 0xLLLLCCCC.
    uint32_t translation() {
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(data_.data(), "\\VarFileInfo\\Translation", &value, &length) ||
            length < 4)
            return 0;
        const auto* words = static_cast<const uint16_t*>(value);
        return uint32_t{words[0]} << 16 | words[1];
    }

private:
    std::vector<unsigned char> data_;
};

TEST(ShippedFiles, VersionResourceCarriesTheProjectVersion) {
    for (const ShippedFile& file : kShippedFiles) {
        SCOPED_TRACE(file.name);
        VersionInfo info(besideThisProgram(file.name));
        ASSERT_TRUE(info.present()) << "no version resource, error " << GetLastError();
        const VS_FIXEDFILEINFO* fixed = info.fixed();
        ASSERT_NE(fixed, nullptr);
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        const DWORD high = MAKELONG(CORVANE_VERSION_MINOR, CORVANE_VERSION_MAJOR);
        const DWORD low = MAKELONG(0, CORVANE_VERSION_PATCH);
        EXPECT_EQ(fixed->dwFileVersionMS, high);
        EXPECT_EQ(fixed->dwFileVersionLS, low);
        EXPECT_EQ(fixed->dwProductVersionMS, high);
        EXPECT_EQ(fixed->dwProductVersionLS, low);
        EXPECT_EQ(fixed->dwFileType, file.fileType);
        EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "a debug or pre-release flag";

        EXPECT_EQ(info.translation(), 0x040904B0u);
        EXPECT_EQ(info.text("FileVersion"), CORVANE_VERSION_STRING);
        EXPECT_EQ(info.text("ProductVersion"), CORVANE_VERSION_STRING);
        EXPECT_EQ(info.text("ProductName"), "Corvane Headphones");
        EXPECT_EQ(info.text("OriginalFilename"), file.name);
        EXPECT_EQ(info.text("LegalCopyright"), CORVANE_COPYRIGHT);
        const std::string description = info.text("FileDescription");
        EXPECT_NE(description, "(missing)");
        EXPECT_EQ(description.rfind("Corvane Headphones ", 0), 0u) << description;
    }
}

class TrayManagerModule : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryExA(besideThisProgram("veduvuvu.exe").c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr) << GetLastError();
    }
    void TearDown() override {
        if (module != nullptr) FreeLibrary(module);
    }
    HMODULE module = nullptr;
};

// The pixels of an icon at its own size, top row first, as straight BGRA.
std::vector<RGBQUAD> iconPixels(HICON icon, int size) {
    std::vector<RGBQUAD> pixels(static_cast<size_t>(size * size));
    ICONINFO parts{};
    if (!GetIconInfo(icon, &parts)) return {};
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = size;
    format.bmiHeader.biHeight = -size;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, parts.hbmColor, 0, static_cast<UINT>(size), pixels.data(),
                               &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
    if (rows != size) return {};
    return pixels;
}

// The first icon group is the program's own, at the small (tray) and large (Explorer) sizes:
// clear corners, and the amber ear cups low at both sides.
TEST_F(TrayManagerModule, FirstIconIsTheProgramsOwnAtBothSizes) {
    ASSERT_NE(FindResourceA(module, MAKEINTRESOURCEA(VEDUVUVU_IDI_APPLICATION), RT_GROUP_ICON),
              nullptr);
    for (const int size : {16, 32, 48}) {
        SCOPED_TRACE(size);
        HICON icon = static_cast<HICON>(LoadImageA(module,
                                                   MAKEINTRESOURCEA(VEDUVUVU_IDI_APPLICATION),
                                                   IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr);
        const std::vector<RGBQUAD> pixels = iconPixels(icon, size);
        DestroyIcon(icon);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(size * size));
        const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * size + x)]; };
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{size - 1, 0},
                                   std::pair{size / 2, size - 1}}) {
            EXPECT_EQ(at(x, y).rgbReserved, 0) << "corner or gap " << x << "," << y;
        }
        for (const int x : {size * 17 / 100, size * 83 / 100}) {
            const RGBQUAD cup = at(x, size * 3 / 4);
            EXPECT_EQ(cup.rgbReserved, 255) << "ear cup at x " << x;
            EXPECT_GT(cup.rgbRed, cup.rgbBlue + 100) << "ear cup at x " << x << " is not amber";
        }
    }
}

// The manifest: the program runs with the rights of whoever starts it, and names the Windows
// versions it was made for.
TEST_F(TrayManagerModule, ManifestAsksForNoElevation) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
    ASSERT_NE(found, nullptr);
    HGLOBAL loaded = LoadResource(module, found);
    ASSERT_NE(loaded, nullptr);
    const std::string manifest(static_cast<const char*>(LockResource(loaded)),
                               SizeofResource(module, found));
    for (const char* part : {"level=\"asInvoker\"", "uiAccess=\"false\"",
                             "{e2011457-1546-43c5-a5fe-008deee3d3f0}",    // Vista
                             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {  // 10 and 11
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
    }
}

}  // namespace
}  // namespace corvane
