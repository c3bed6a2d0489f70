#pragma once
// AccessibleObject: the IAccessible that every widget answers WM_GETOBJECT / OBJID_CLIENT with,
// one class for all kinds. It asks the widget's AccessibleAnswers for name, role, value, the
// kind's states and default action, and the window for the rest (focus, enabled, visible,
// location). A widget has no children: every child id but CHILDID_SELF is E_INVALIDARG.
//
// Life: made by the widget at the first request and handed out through LresultFromObject;
// reference counted. When the widget's window goes, the widget disconnects it: from then on
// the object is an empty shell that answers RPC_E_DISCONNECTED to everything but IUnknown, so a
// screen reader that still holds it gets an error, never a call into a widget that is gone.
//
// IDispatch is there because IAccessible derives from it; it offers no type information, which
// is all that oleacc's callers ask of it.
//
// Windows layer; called on the widget's thread (the apartment the window lives in).

#include <windows.h>
#include <oleacc.h>

#include "widgets/accessible_answers.h"

namespace corvane {

class AccessibleObject final : public IAccessible {
public:
    // One reference, the creator's.
    AccessibleObject(HWND window, AccessibleAnswers& answers);
    AccessibleObject(const AccessibleObject&) = delete;
    AccessibleObject& operator=(const AccessibleObject&) = delete;

    // The window is gone: every later call answers RPC_E_DISCONNECTED.
    void disconnect();
    bool connected() const { return answers_ != nullptr; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                     EXCEPINFO*, UINT*) override;

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

    // The message that runs the default action on the window's thread, after the caller's
    // call has returned (a Choice's list is a modal loop that must not hold a screen reader).
    static UINT defaultActionMessage();
    // The states the window itself shows (focusable, focused, unavailable, invisible) plus
    // the kind's own; for the WinEvents the widget raises as well as for get_accState.
    static long statesOf(HWND window, long kindStates);

private:
    ~AccessibleObject() = default;
    // S_OK for CHILDID_SELF; E_INVALIDARG for any other child; RPC_E_DISCONNECTED once the
    // window is gone.
    HRESULT check(const VARIANT& child) const;

    LONG references_ = 1;
    HWND window_;
    AccessibleAnswers* answers_;
};

}  // namespace corvane
