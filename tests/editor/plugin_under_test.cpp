/*
 * Loads the plug-in's DLL, gets a factory from its get_vesk export, and makes the effect and
 * editors through that factory's slots. If either step fails the factory stays null, so loaded()
 * must be checked first. The parameter and bypass helpers share one effect, which the first call
 * needing it creates. The window functions below are independent of the DLL.
 */
#include "plugin_under_test.h"

#include "tools/common/beside_this_program.h"

namespace corvane::editor_test {

PluginUnderTest::PluginUnderTest() {
    dll_ = LoadLibraryA(besideThisProgram(kPluginDllName).c_str());
    if (!dll_) return;
    auto getVesk = reinterpret_cast<vesk_host::GetVeskFunction>(
        reinterpret_cast<void*>(GetProcAddress(dll_, "get_vesk")));
    if (getVesk) factory_ = getVesk(0);
}

// The DLL goes last because the destroy slots run code inside it. Editors are not tracked here, so
// callers must end theirs before this runs.
PluginUnderTest::~PluginUnderTest() {
    if (effect_) callSlot<void*>(effect_, effect_slot::destroy, int32_t{1});
    if (factory_) callSlot<void*>(factory_, factory_slot::destroy, int32_t{1});
    if (dll_) FreeLibrary(dll_);
}

void* PluginUnderTest::effect() {
    if (!effect_ && factory_) effect_ = callSlot<void*>(factory_, factory_slot::createEffect);
    return effect_;
}

void* PluginUnderTest::createEditor() {
    return factory_ ? callSlot<void*>(factory_, factory_slot::createEditor) : nullptr;
}

void PluginUnderTest::destroyEditor(void* editor) {
    if (editor) callSlot<void*>(editor, editor_slot::destroy, int32_t{1});
}

// Needs a loaded plug-in: effect() gives null without a factory, and its result is not checked
// here.
float PluginUnderTest::parameter(int32_t index) {
    return callSlot<float>(effect(), effect_slot::getParameterValue, index);
}

void PluginUnderTest::setParameter(int32_t index, float value) {
    callSlot<void>(effect(), effect_slot::setParameterValue, index, value);
}

int32_t PluginUnderTest::bypass() { return callSlot<int32_t>(effect(), effect_slot::getBypass); }

void PluginUnderTest::setBypass(int32_t on) {
    callSlot<int32_t>(effect(), effect_slot::setBypass, on);
}

namespace {

LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

const char* hostWindowClass() {
    // The static initializer runs once per process, so repeated host windows do not register the
    // class again.
    static const char* name = [] {
        WNDCLASSA type{};
        type.lpfnWndProc = hostWindowProc;
        type.hInstance = GetModuleHandleA(nullptr);
        type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        type.lpszClassName = "CorvaneEditorTestHost";
        RegisterClassA(&type);
        return type.lpszClassName;
    }();
    return name;
}

}  // namespace

HWND createHostWindow(int width, int height, int x, int y) {
    const DWORD style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    RECT frame{0, 0, width, height};
    AdjustWindowRect(&frame, style, FALSE);
    return CreateWindowExA(0, hostWindowClass(), "editor test host", style, x, y,
                           frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

RECT windowRectInParent(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    // Passing 2 converts both corners of the rectangle: with the parent's client origin at screen
    // (60, 60), a child at (70, 80) yields left 10, top 20.
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace corvane::editor_test
