#include "host/property_page.h"

#include "framework/plugin_factory.h"
#include "host/control_block.h"
#include "host/jetaudio_plugin.h"
#include "host/manager_link.h"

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
    // The factory makes no editor yet: the request is dropped.
    if (plugin.factory->createEditor() == nullptr) return;
}

}  // namespace corvane
