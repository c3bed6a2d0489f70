#pragma once
// The plug-in as a VESK host holds it: the DLL loaded by name, get_vesk, and the factory, the
// effect and the editor as raw pointers called by table position (tools/vesk_host/raw_slots.h),
// with a plain top-level window of the host's own as the panel's parent.

#include <windows.h>

#include <cstdint>

#include "raw_slots.h"

namespace corvane::editor_test {

namespace editor_slot {
using namespace vesk_host::editor_slot;
}
namespace effect_slot {
using namespace vesk_host::effect_slot;
}
namespace factory_slot {
using namespace vesk_host::factory_slot;
}

using vesk_host::callSlot;

class PluginUnderTest {
public:
    // Loads the DLL and makes a factory; the effect and editor are made on request.
    PluginUnderTest();
    ~PluginUnderTest();
    PluginUnderTest(const PluginUnderTest&) = delete;
    PluginUnderTest& operator=(const PluginUnderTest&) = delete;

    bool loaded() const { return factory_ != nullptr; }
    void* factory() const { return factory_; }
    void* effect();  // made at the first call, destroyed with this object
    // A new editor from the factory's createEditor; the caller ends it with destroyEditor.
    void* createEditor();
    static void destroyEditor(void* editor);

    float parameter(int32_t index);
    void setParameter(int32_t index, float value);
    int32_t bypass();
    void setBypass(int32_t on);

private:
    HMODULE dll_ = nullptr;
    void* factory_ = nullptr;
    void* effect_ = nullptr;
};

// A visible top-level window of a plain class of the test's own, as a host's frame; its client
// area is `width` x `height`.
HWND createHostWindow(int width, int height, int x = 60, int y = 60);

RECT windowRectInParent(HWND child);

}  // namespace corvane::editor_test
