#include "tests/support/gui/screen_reader.h"

namespace corvane::gui_test {

namespace {

std::string narrow(BSTR text) {
    if (text == nullptr) return {};
    const int wide = static_cast<int>(SysStringLen(text));
    const int length = WideCharToMultiByte(CP_ACP, 0, text, wide, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) WideCharToMultiByte(CP_ACP, 0, text, wide, out.data(), length, nullptr, nullptr);
    return out;
}

// Reads one text property, freeing the string.
template <class Getter>
HRESULT readText(Getter get, std::string& out) {
    BSTR text = nullptr;
    const HRESULT status = get(&text);
    out = narrow(text);
    if (text) SysFreeString(text);
    return status;
}

WinEventRecorder* recorder = nullptr;  // the one hook of the test thread

}  // namespace

VARIANT childNumber(long id) {
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

VARIANT selfChild() { return childNumber(CHILDID_SELF); }

AccessibleHandle::AccessibleHandle(HWND window)
    : status_(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                         reinterpret_cast<void**>(&object_))) {}

AccessibleHandle::~AccessibleHandle() {
    if (object_) object_->Release();
}

ReadOut AccessibleHandle::read() const {
    ReadOut out;
    if (!object_) return out;
    const VARIANT self = selfChild();
    out.nameStatus = readText([&](BSTR* t) { return object_->get_accName(self, t); }, out.name);
    out.valueStatus = readText([&](BSTR* t) { return object_->get_accValue(self, t); }, out.value);
    readText([&](BSTR* t) { return object_->get_accDescription(self, t); }, out.description);
    out.actionStatus = readText([&](BSTR* t) { return object_->get_accDefaultAction(self, t); },
                                out.defaultAction);
    VARIANT answer;
    VariantInit(&answer);
    if (object_->get_accRole(self, &answer) == S_OK && answer.vt == VT_I4) out.role = answer.lVal;
    VariantClear(&answer);
    if (object_->get_accState(self, &answer) == S_OK && answer.vt == VT_I4) out.state = answer.lVal;
    VariantClear(&answer);
    long x = 0, y = 0, w = 0, h = 0;
    if (object_->accLocation(&x, &y, &w, &h, self) == S_OK) out.location = {x, y, x + w, y + h};
    return out;
}

HRESULT AccessibleHandle::doDefaultAction() const {
    return object_ ? object_->accDoDefaultAction(selfChild()) : E_POINTER;
}

HRESULT AccessibleHandle::putValue(const wchar_t* text) const {
    if (!object_) return E_POINTER;
    BSTR value = SysAllocString(text);
    const HRESULT status = object_->put_accValue(selfChild(), value);
    SysFreeString(value);
    return status;
}

WinEventRecorder::WinEventRecorder() {
    hook_ = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_END, nullptr, &onEvent,
                            GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    if (hook_) recorder = this;
}

WinEventRecorder::~WinEventRecorder() {
    if (hook_) UnhookWinEvent(hook_);
    if (recorder == this) recorder = nullptr;
}

void CALLBACK WinEventRecorder::onEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object,
                                        LONG child, DWORD, DWORD) {
    if (recorder) recorder->events_.push_back({event, window, object, child});
}

int WinEventRecorder::count(DWORD event, HWND window) const {
    int n = 0;
    for (const WinEvent& e : events_)
        if (e.event == event && e.window == window && e.object == OBJID_CLIENT &&
            e.child == CHILDID_SELF)
            ++n;
    return n;
}

}  // namespace corvane::gui_test
