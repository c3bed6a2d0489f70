#include "widgets/dialog_binding.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace corvane {
namespace {

struct Registration {
    DWORD thread;
    std::uint64_t serial;
    void* object;
};

// Constructed with the module, before any export can be called; std::mutex has a constant
// initializer, so the lock exists even before that.
std::mutex registryLock;
std::vector<Registration> registry;  // guarded by registryLock
std::uint64_t nextSerial = 1;        // guarded by registryLock

// Stored in a window whose first message found no registration: "claimed, no object".
char noObjectMark;

}  // namespace

PendingDialog::PendingDialog(void* object) {
    const std::lock_guard<std::mutex> lock(registryLock);
    serial_ = nextSerial++;
    registry.push_back({GetCurrentThreadId(), serial_, object});
}

PendingDialog::~PendingDialog() {
    const std::lock_guard<std::mutex> lock(registryLock);
    std::erase_if(registry, [this](const Registration& r) { return r.serial == serial_; });
}

bool PendingDialog::claimed() const {
    const std::lock_guard<std::mutex> lock(registryLock);
    return std::none_of(registry.begin(), registry.end(),
                        [this](const Registration& r) { return r.serial == serial_; });
}

void* dialogObject(HWND dialog) {
    void* stored = reinterpret_cast<void*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (stored == &noObjectMark) return nullptr;
    if (stored) return stored;

    void* claimed = nullptr;
    {
        const std::lock_guard<std::mutex> lock(registryLock);
        const DWORD thread = GetCurrentThreadId();
        const auto latest = std::find_if(registry.rbegin(), registry.rend(),
                                         [thread](const Registration& r) { return r.thread == thread; });
        if (latest != registry.rend()) {
            claimed = latest->object;
            registry.erase(std::next(latest).base());
        }
    }
    SetWindowLongPtrA(dialog, DWLP_USER,
                      reinterpret_cast<LONG_PTR>(claimed ? claimed : &noObjectMark));
    return claimed;
}

void releaseDialogObject(HWND dialog) { SetWindowLongPtrA(dialog, DWLP_USER, 0); }

}  // namespace corvane
