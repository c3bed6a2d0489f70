#include "host/property_page.h"

#include <objbase.h>

#include <cstdio>

#include "framework/plugin_factory.h"
#include "host/control_block.h"
#include "host/effect_editor.h"
#include "host/jetaudio_plugin.h"
#include "host/manager_link.h"
#include "host/resource_ids.h"
#include "widgets/this_module.h"

namespace corvane {

namespace {

// The module this code lives in (the plug-in DLL), with a reference the page thread holds
// until its very end: even a thread that outlived its object's destruction never runs in an
// unloaded library.
HMODULE pinThisModule() noexcept {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       reinterpret_cast<LPCWSTR>(&pinThisModule), &self);
    return self;
}

}  // namespace

HANDLE PropertyPage::startThread(JetAudioPlugin& plugin) noexcept {
    return CreateThread(nullptr, kThreadStackBytes, &PropertyPage::threadMain, &plugin,
                        STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
}

DWORD WINAPI PropertyPage::threadMain(void* argument) noexcept {
    const HMODULE pinned = pinThisModule();
    auto& plugin = *static_cast<JetAudioPlugin*>(argument);
    pollRequests(plugin);
    plugin.slotIndex.store(JetAudioPlugin::kPageThreadEnded);  // the last access to it
    if (pinned != nullptr) FreeLibraryAndExitThread(pinned, 0);
    return 0;
}

void PropertyPage::pollRequests(JetAudioPlugin& plugin) noexcept {
    ControlBlock* const block = ManagerLink::library().view();
    for (;;) {
        const int32_t slot = plugin.slotIndex.load();
        if (slot < 0) return;
        if (block != nullptr && block->pageRequest.load() == slot) {
            block->pageRequest.store(ControlBlock::kNoRequest);
            if (plugin.editor.load() == nullptr) showPage(plugin);
            // Also drops every request, for any slot, made while the page was open.
            block->pageRequest.store(ControlBlock::kNoRequest);
        }
        Sleep(kPollMilliseconds);
    }
}

void PropertyPage::showPage(JetAudioPlugin& plugin) noexcept {
    EffectEditor* const editor = plugin.factory->createEditor();
    if (editor == nullptr) return;  // the request is dropped
    editor->attachEffect(plugin.effect);
    plugin.editor.store(editor);
    // The page's widgets hand screen readers their accessible objects through COM, which
    // needs an apartment on the thread their windows live on, for as long as they live.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Returns when the page closes, or at once when the frame cannot be made.
    DialogBoxParamA(thisModule(), MAKEINTRESOURCEA(kFrameTemplate), GetDesktopWindow(),
                    &PropertyPage::frameProcedure, reinterpret_cast<LPARAM>(&plugin));
    if (SUCCEEDED(com)) CoUninitialize();
    plugin.pageWindow.store(nullptr);
    // The frame and with it the panel's window are gone: the editor may go.
    if (EffectEditor* const ended = plugin.editor.exchange(nullptr)) ended->destroy(1);
}

INT_PTR CALLBACK PropertyPage::frameProcedure(HWND frame, UINT message, WPARAM,
                                              LPARAM lParam) noexcept {
    if (message == WM_INITDIALOG) {
        auto& plugin = *reinterpret_cast<JetAudioPlugin*>(lParam);
        SetWindowLongPtrA(frame, DWLP_USER, lParam);
        return openFrame(frame, plugin);
    }
    auto* const plugin = reinterpret_cast<JetAudioPlugin*>(GetWindowLongPtrA(frame, DWLP_USER));
    if (plugin == nullptr) return FALSE;
    switch (message) {
        case WM_CLOSE:
            // The caption's close button, togglePropertyPage or the object's destruction.
            plugin->pageWindow.store(nullptr);
            EndDialog(frame, 0);
            return TRUE;
        case kShowTitleMessage:
            SetWindowTextA(frame, plugin->titleState.load() == 0 ? plugin->inactiveTitle
                                                                 : plugin->activeTitle);
            return TRUE;
        case kRefreshMessage:
            if (EffectEditor* const editor = plugin->editor.load()) editor->refresh();
            return TRUE;
        default:
            return FALSE;
    }
}

INT_PTR PropertyPage::openFrame(HWND frame, JetAudioPlugin& plugin) noexcept {
    EffectEditor* const editor = plugin.editor.load();
    plugin.pageWindow.store(frame);
    plugin.titleState.store(1);

    // The titles are written here and read only on this thread: process() merely posts.
    const char* const title = editor->getTitle();
    std::snprintf(plugin.activeTitle, sizeof plugin.activeTitle, "%s", title);
    std::snprintf(plugin.inactiveTitle, sizeof plugin.inactiveTitle, "%s (inactive)", title);
    SetWindowTextA(frame, plugin.activeTitle);

    // The frame keeps its top-left corner (DS_CENTER placed it for the template's size) and
    // its client area becomes exactly the panel's size.
    RECT outer{}, client{};
    GetWindowRect(frame, &outer);
    GetClientRect(frame, &client);
    const int32_t width = editor->getWidth();
    const int32_t height = editor->getHeight();
    MoveWindow(frame, outer.left, outer.top,
               (outer.right - outer.left) - client.right + width,
               (outer.bottom - outer.top) - client.bottom + height, TRUE);
    editor->createPanel(frame, 0, 0, width, height);
    BringWindowToTop(frame);

    // The object's destruction began while the frame was being made: it may have looked for
    // pageWindow before it was set, so the page closes itself.
    if (plugin.slotIndex.load() < 0) PostMessageA(frame, WM_CLOSE, 0, 0);
    return TRUE;
}

}  // namespace corvane
