#pragma once
// What a screen reader does with a window, for the accessibility tests: it asks oleacc for the
// window's client object (AccessibleObjectFromWindow, OBJID_CLIENT, IID_IAccessible) and reads
// it, and it watches WinEvents with an out-of-context hook. Both on the calling thread, which
// must pump its messages for the hook's events to arrive.

#include <windows.h>
#include <oleacc.h>

#include <string>
#include <vector>

namespace corvane::gui_test {

// COM on this thread for the test's span (a screen reader's own thread is in an apartment).
class ComApartment {
public:
    ComApartment() : status_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment() {
        if (SUCCEEDED(status_)) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    HRESULT status_;
};

// What one read of an object gives; the status of each question is kept with its answer.
struct ReadOut {
    std::string name, value, description, defaultAction;
    HRESULT nameStatus = E_FAIL, valueStatus = E_FAIL, actionStatus = E_FAIL;
    long role = 0, state = 0;
    RECT location{};  // screen pixels: left, top, right, bottom
};

// One reference to a window's client object, released at the end.
class AccessibleHandle {
public:
    explicit AccessibleHandle(HWND window);
    ~AccessibleHandle();
    AccessibleHandle(const AccessibleHandle&) = delete;
    AccessibleHandle& operator=(const AccessibleHandle&) = delete;

    HRESULT status() const { return status_; }
    IAccessible* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

    ReadOut read() const;
    HRESULT doDefaultAction() const;
    HRESULT putValue(const wchar_t* text) const;

private:
    IAccessible* object_ = nullptr;
    HRESULT status_;
};

// VT_I4 CHILDID_SELF, and any other child id.
VARIANT selfChild();
VARIANT childNumber(long id);

struct WinEvent {
    DWORD event;
    HWND window;
    LONG object, child;
};

// An out-of-context WinEvent hook on this process, recording the object events for the
// windows of this thread. Events come while the thread pumps its messages.
class WinEventRecorder {
public:
    WinEventRecorder();
    ~WinEventRecorder();
    WinEventRecorder(const WinEventRecorder&) = delete;
    WinEventRecorder& operator=(const WinEventRecorder&) = delete;

    bool hooked() const { return hook_ != nullptr; }
    // How many of `event` came for the client object of `window`.
    int count(DWORD event, HWND window) const;
    void clear() { events_.clear(); }
    const std::vector<WinEvent>& events() const { return events_; }

private:
    static void CALLBACK onEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object,
                                 LONG child, DWORD thread, DWORD time);
    HWINEVENTHOOK hook_ = nullptr;
    std::vector<WinEvent> events_;
};

}  // namespace corvane::gui_test
