#pragma once
// The system's high-contrast mode as a module sees it, switched on for a test. Wine keeps no
// high-contrast setting (SPI_SETHIGHCONTRAST fails, SPI_GETHIGHCONTRAST always says off), so
// the test points the module's import of SystemParametersInfoA at a stand-in that answers
// SPI_GETHIGHCONTRAST with HCF_HIGHCONTRASTON and hands every other request to the real
// function. Only that module's import changes, only for the object's lifetime; the system
// colours are the real ones (GetSysColor).

#include <windows.h>

#include <cstdint>

namespace corvane::gui_test {

// A system colour (COLOR_WINDOW and the like) as 0xRRGGBB, the form a Capture reads.
std::uint32_t systemColour(int index);

class HighContrastForModule {
public:
    // module: the image whose import is replaced (the test program itself for widgets linked
    // into it, the plug-in DLL for its panel).
    explicit HighContrastForModule(HMODULE module);
    ~HighContrastForModule();
    HighContrastForModule(const HighContrastForModule&) = delete;
    HighContrastForModule& operator=(const HighContrastForModule&) = delete;

    // Whether the module imports the function and the import now leads to the stand-in.
    bool active() const { return slot_ != nullptr; }

private:
    void** slot_ = nullptr;
    void* original_ = nullptr;
};

}  // namespace corvane::gui_test
