#pragma once
// What a widget kind tells a screen reader. Every kind answers these few questions; the one
// accessible object class (accessible_object.h) turns the answers into IAccessible, and the
// Widget base turns changes of them into WinEvents. The numbers are those of oleacc.h
// (ROLE_SYSTEM_*, STATE_SYSTEM_*).
//
// Windows layer; asked on the widget's own thread.

#include <cstdint>

#include "script/widget_text.h"

namespace corvane {

struct AccessibleFacts {
    WidgetText name;                      // the script's title: the control's human label
    std::int32_t role = 0;                // ROLE_SYSTEM_*
    std::int32_t states = 0;              // the kind's own: CHECKED, PRESSED (the base adds the rest)
    bool hasValue = false;                // a Slider's text, a Choice's item
    WidgetText value;
    const char* defaultAction = nullptr;  // "Press", "Check", "Uncheck", "Open"; null: none
    const char* description = nullptr;    // one short plain sentence, or null
};

class AccessibleAnswers {
public:
    virtual AccessibleFacts accessibleFacts() const = 0;
    // The default action that accessibleFacts names, run on the widget's thread as the user's
    // own input would do it (the parent hears it the same way).
    virtual void runDefaultAction() {}
    // A value typed by a screen reader's user; false when it is refused (nothing changed).
    virtual bool takeTypedValue(const char* /*text*/) { return false; }

protected:
    ~AccessibleAnswers() = default;  // never deleted through this interface
};

}  // namespace corvane
