/*
 * Serves a widget to screen readers as a single IAccessible object with no children. A call first
 * clears its outputs, then checks that the widget is still attached and that the child asked for
 * is the control itself; after that it asks the widget's AccessibleAnswers for fresh facts and
 * turns them into COM values. Focus, enabled state, visibility and position come from the window
 * instead. The default action is posted to the window as a registered message, while a typed value
 * is handed over within the call. Once disconnect() has run, the object may live on in a client's
 * hands, but its property calls are refused.
 */
#include "widgets/accessible_object.h"

#include <string>

namespace corvane {

namespace {

// The widgets keep ANSI texts; a screen reader gets them as OLE strings.
BSTR toBstr(const char* text) {
    // The length -1 makes the count include the terminating zero, so "Push" gives 5 here and 4
    // characters are passed on below; SysAllocStringLen adds its own terminator.
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0) return SysAllocString(L"");
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(length - 1));
}

// A text the widget may lack (description, default action): S_FALSE with no string when it
// has none, as MSAA expects for an absent property.
HRESULT optionalText(const char* text, BSTR* out) {
    // Callers have already set *out to null, so this early return leaves them with no string.
    if (text == nullptr) return S_FALSE;
    *out = toBstr(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

// A null BSTR is a valid empty string and becomes "". The length comes from the BSTR's own prefix,
// so the counts here include no terminator.
std::string fromBstr(BSTR text) {
    if (text == nullptr) return {};
    const int wideLength = static_cast<int>(SysStringLen(text));
    const int length =
        WideCharToMultiByte(CP_ACP, 0, text, wideLength, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_ACP, 0, text, wideLength, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

void setLong(VARIANT* out, long value) {
    out->vt = VT_I4;
    out->lVal = value;
}

void setEmpty(VARIANT* out) { out->vt = VT_EMPTY; }

// Whether window has the keyboard focus of its own thread (the caller may be on another).
bool hasFocus(HWND window) {
    // GetFocus would see only the calling thread's focus, hence the query by thread. cbSize must
    // be filled in first or the call fails.
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) &&
           info.hwndFocus == window;
}

}  // namespace

AccessibleObject::AccessibleObject(HWND window, AccessibleAnswers& answers)
    : window_(window), answers_(&answers) {}

// Clears both borrowed pointers; nothing is deleted here, because the object's life is governed by
// its reference count. Calls that arrive later get RPC_E_DISCONNECTED instead of reaching a widget
// that is gone.
void AccessibleObject::disconnect() {
    answers_ = nullptr;
    window_ = nullptr;
}

// The system returns the same number for the same string, so the window's message handling has to
// compare against this function's result, not a constant. The static registers it once.
UINT AccessibleObject::defaultActionMessage() {
    static const UINT message = RegisterWindowMessageA("Corvane.Widget.DefaultAction");
    return message;
}

// Adds what the window knows to the states the kind reported. A checked, focused, enabled and
// visible control gives 0x10 | 0x100000 | 0x4 = 0x100014. IsWindowVisible is also false when a
// parent is hidden.
long AccessibleObject::statesOf(HWND window, long kindStates) {
    long states = kindStates | STATE_SYSTEM_FOCUSABLE;
    if (hasFocus(window)) states |= STATE_SYSTEM_FOCUSED;
    if (!IsWindowEnabled(window)) states |= STATE_SYSTEM_UNAVAILABLE;
    if (!IsWindowVisible(window)) states |= STATE_SYSTEM_INVISIBLE;
    return states;
}

// The gate before any use of answers_ or window_ in the calls that take a child. Disconnection is
// tested first, so it wins over a bad child; child id 1 or an empty VARIANT gives E_INVALIDARG.
HRESULT AccessibleObject::check(const VARIANT& child) const {
    if (!connected()) return RPC_E_DISCONNECTED;
    if (child.vt != VT_I4 || child.lVal != CHILDID_SELF) return E_INVALIDARG;
    return S_OK;
}

// --- IUnknown ---

HRESULT AccessibleObject::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    // IAccessible derives from IDispatch, which derives from IUnknown, so one pointer serves all
    // three. The caller owns the reference added here.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible) {
        *object = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG AccessibleObject::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

ULONG AccessibleObject::Release() {
    // The decision rests on the value returned by the decrement: references_ must not be read
    // again, since the object may already be deleted.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

// --- IDispatch: no type information ---

HRESULT AccessibleObject::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT AccessibleObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT AccessibleObject::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

HRESULT AccessibleObject::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                 UINT*) {
    return E_NOTIMPL;
}

// --- IAccessible ---

HRESULT AccessibleObject::get_accParent(IDispatch** parent) {
    if (parent == nullptr) return E_POINTER;
    *parent = nullptr;
    if (!connected()) return RPC_E_DISCONNECTED;
    // The control's window object, which the system makes and which leads on to the dialog.
    return AccessibleObjectFromWindow(window_, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                      reinterpret_cast<void**>(parent));
}

HRESULT AccessibleObject::get_accChildCount(long* count) {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return connected() ? S_OK : RPC_E_DISCONNECTED;
}

HRESULT AccessibleObject::get_accChild(VARIANT, IDispatch** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    return connected() ? E_INVALIDARG : RPC_E_DISCONNECTED;  // no children at all
}

HRESULT AccessibleObject::get_accName(VARIANT child, BSTR* name) {
    if (name == nullptr) return E_POINTER;
    *name = nullptr;
    if (const HRESULT status = check(child); status != S_OK) return status;
    *name = toBstr(answers_->accessibleFacts().name.c_str());
    return *name ? S_OK : E_OUTOFMEMORY;
}

HRESULT AccessibleObject::get_accValue(VARIANT child, BSTR* value) {
    if (value == nullptr) return E_POINTER;
    *value = nullptr;
    if (const HRESULT status = check(child); status != S_OK) return status;
    // One snapshot supplies both the flag and the text, so the two agree.
    const AccessibleFacts facts = answers_->accessibleFacts();
    if (!facts.hasValue) return DISP_E_MEMBERNOTFOUND;
    *value = toBstr(facts.value.c_str());
    return *value ? S_OK : E_OUTOFMEMORY;
}

HRESULT AccessibleObject::get_accDescription(VARIANT child, BSTR* description) {
    if (description == nullptr) return E_POINTER;
    *description = nullptr;
    if (const HRESULT status = check(child); status != S_OK) return status;
    return optionalText(answers_->accessibleFacts().description, description);
}

HRESULT AccessibleObject::get_accRole(VARIANT child, VARIANT* role) {
    if (role == nullptr) return E_POINTER;
    setEmpty(role);
    if (const HRESULT status = check(child); status != S_OK) return status;
    setLong(role, answers_->accessibleFacts().role);
    return S_OK;
}

HRESULT AccessibleObject::get_accState(VARIANT child, VARIANT* state) {
    if (state == nullptr) return E_POINTER;
    setEmpty(state);
    if (const HRESULT status = check(child); status != S_OK) return status;
    setLong(state, statesOf(window_, answers_->accessibleFacts().states));
    return S_OK;
}

HRESULT AccessibleObject::get_accHelp(VARIANT child, BSTR* help) {
    if (help == nullptr) return E_POINTER;
    *help = nullptr;
    if (const HRESULT status = check(child); status != S_OK) return status;
    return S_FALSE;
}

HRESULT AccessibleObject::get_accHelpTopic(BSTR* file, VARIANT child, long* topic) {
    // Both outputs are optional here, so a null pointer is skipped rather than answered with
    // E_POINTER.
    if (file) *file = nullptr;
    if (topic) *topic = 0;
    if (const HRESULT status = check(child); status != S_OK) return status;
    return S_FALSE;
}

HRESULT AccessibleObject::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
    if (shortcut == nullptr) return E_POINTER;
    *shortcut = nullptr;
    if (const HRESULT status = check(child); status != S_OK) return status;
    return S_FALSE;
}

HRESULT AccessibleObject::get_accFocus(VARIANT* focus) {
    if (focus == nullptr) return E_POINTER;
    setEmpty(focus);
    if (!connected()) return RPC_E_DISCONNECTED;
    if (!hasFocus(window_)) return S_FALSE;
    setLong(focus, CHILDID_SELF);
    return S_OK;
}

HRESULT AccessibleObject::get_accSelection(VARIANT* selection) {
    if (selection == nullptr) return E_POINTER;
    setEmpty(selection);
    return connected() ? S_FALSE : RPC_E_DISCONNECTED;
}

HRESULT AccessibleObject::get_accDefaultAction(VARIANT child, BSTR* action) {
    if (action == nullptr) return E_POINTER;
    *action = nullptr;
    if (const HRESULT status = check(child); status != S_OK) return status;
    return optionalText(answers_->accessibleFacts().defaultAction, action);
}

HRESULT AccessibleObject::accSelect(long flags, VARIANT child) {
    if (const HRESULT status = check(child); status != S_OK) return status;
    // An exact match: TAKEFOCUS combined with another selection flag is refused too.
    if (flags != SELFLAG_TAKEFOCUS) return E_INVALIDARG;  // nothing else to select in a control
    // Focus moves only on the window's own thread: a caller elsewhere asks that thread.
    if (GetWindowThreadProcessId(window_, nullptr) == GetCurrentThreadId()) {
        SetFocus(window_);
    } else {
        // TRUE says that the WPARAM is a window handle, not a direction. The message is only
        // queued, so S_OK does not mean the focus has moved yet.
        PostMessageA(GetParent(window_), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(window_), TRUE);
    }
    return S_OK;
}

HRESULT AccessibleObject::accLocation(long* left, long* top, long* width, long* height,
                                      VARIANT child) {
    if (!left || !top || !width || !height) return E_POINTER;
    *left = *top = *width = *height = 0;
    if (const HRESULT status = check(child); status != S_OK) return status;
    // A client rectangle starts at 0,0, so its right and bottom are the width and height. Only the
    // origin needs converting to screen coordinates.
    RECT client{};
    GetClientRect(window_, &client);
    POINT origin{0, 0};
    ClientToScreen(window_, &origin);
    *left = origin.x;
    *top = origin.y;
    *width = client.right;
    *height = client.bottom;
    return S_OK;
}

HRESULT AccessibleObject::accNavigate(long, VARIANT start, VARIANT* end) {
    if (end == nullptr) return E_POINTER;
    setEmpty(end);
    if (const HRESULT status = check(start); status != S_OK) return status;
    return S_FALSE;  // no children; siblings are the window object's to find
}

HRESULT AccessibleObject::accHitTest(long x, long y, VARIANT* child) {
    if (child == nullptr) return E_POINTER;
    setEmpty(child);
    if (!connected()) return RPC_E_DISCONNECTED;
    RECT frame{};
    GetWindowRect(window_, &frame);
    // PtInRect leaves out the right and bottom edges: a frame from 100 to 190 contains x = 189 but
    // not 190.
    if (!PtInRect(&frame, POINT{x, y})) return S_FALSE;
    setLong(child, CHILDID_SELF);
    return S_OK;
}

HRESULT AccessibleObject::accDoDefaultAction(VARIANT child) {
    if (const HRESULT status = check(child); status != S_OK) return status;
    if (answers_->accessibleFacts().defaultAction == nullptr) return DISP_E_MEMBERNOTFOUND;
    // Disabling a window stops mouse and keyboard input but not posted messages, so a disabled
    // control has to be refused here.
    if (!IsWindowEnabled(window_)) return E_FAIL;
    // Run after this call returns, on the window's thread, as a user's click or key would be.
    return PostMessageA(window_, defaultActionMessage(), 0, 0) ? S_OK : E_FAIL;
}

HRESULT AccessibleObject::put_accName(VARIANT child, BSTR) {
    if (const HRESULT status = check(child); status != S_OK) return status;
    return E_NOTIMPL;  // the name is the script's
}

HRESULT AccessibleObject::put_accValue(VARIANT child, BSTR value) {
    if (const HRESULT status = check(child); status != S_OK) return status;
    if (!answers_->accessibleFacts().hasValue) return DISP_E_MEMBERNOTFOUND;
    // The temporary string lives until takeTypedValue returns, so a kind that wants to keep the
    // text must copy it. A null value arrives as "", and a kind that does not override
    // takeTypedValue refuses everything.
    return answers_->takeTypedValue(fromBstr(value).c_str()) ? S_OK : E_INVALIDARG;
}

}  // namespace corvane
