#pragma once
// How a widget handles its window's messages: one message map per widget class, a table that
// reads like the class's contract, one handler per message.
//
//   // push.cpp
//   const MessageEntry<Push> Push::kMessageMap[] = {
//       {WM_MOUSELEAVE,   &Push::onMouseLeave},     // handled
//       {WM_MOUSEMOVE,    &Push::onMouseMove},      // passed on to the button
//       {WM_LBUTTONDOWN,  &Push::onLeftDown},       // passed on to the button
//       {WM_PAINT,        &Push::onPaint},          // handled
//   };
//   bool Push::processMessage(...) { return runMessageMap(*this, kMessageMap, ...); }
//
// The rules:
//  - Entries are tried in table order; in our tables every message stands once. A WM_COMMAND
//    entry may name a command identifier, compared with the low word of wParam (kAnyCommand:
//    every command).
//  - A handler has the form
//        MessageResult onX(MessageId message, WordParam wParam, LongParam lParam, bool& handled)
//    and is called with handled = true. Left true, the message is handled and the return value
//    is its result. Set to false, the following entries are tried, and when none handles it the
//    message goes on to the control's previous window procedure: this is how a widget lets the
//    button underneath keep focus, capture and its click notification (the handler runs first).
//  - A message no entry handled is, if it is a notification reflected back to the control
//    (0x2000 + WM_COMMAND and the like, reflectedMessage()), answered by the default window
//    procedure as the original message; anything else goes to the previous procedure.
//  - A derived widget has a table of its own and may list its base's handlers in it
//    (&Push::onMouseLeave in Choice's table): the table, not a chain of calls, says what the
//    class does with every message.
//
// Platform-free so the dispatch rules are tested natively; the integer types are those of the
// Win32 window procedure (checked at compile time in the Windows build, widget.cpp).

#include <cstddef>
#include <cstdint>

namespace corvane {

using MessageId = std::uint32_t;
#if defined(_WIN64)
using WordParam = unsigned long long;
using LongParam = long long;
#elif defined(_WIN32)
using WordParam = unsigned int;
using LongParam = long;
#else
using WordParam = std::uintptr_t;
using LongParam = std::intptr_t;
#endif
using MessageResult = LongParam;

inline constexpr MessageId kCommandMessage = 0x0111;  // WM_COMMAND
inline constexpr std::uint32_t kAnyCommand = 0xFFFFFFFFu;

template <class Owner>
struct MessageEntry {
    using Handler = MessageResult (Owner::*)(MessageId, WordParam, LongParam, bool& handled);

    MessageId message;
    Handler handler;
    std::uint32_t command = kAnyCommand;  // WM_COMMAND entries: the command identifier

    bool matches(MessageId id, WordParam wParam) const {
        if (id != message) return false;
        return id != kCommandMessage || command == kAnyCommand || command == (wParam & 0xFFFF);
    }
};

// Runs the table for one message: true when an entry handled it, with its result.
template <class Owner, std::size_t N>
bool dispatchMessageMap(Owner& owner, const MessageEntry<Owner> (&table)[N], MessageId message,
                        WordParam wParam, LongParam lParam, MessageResult& result) {
    for (const MessageEntry<Owner>& entry : table) {
        if (!entry.matches(message, wParam)) continue;
        bool handled = true;
        const MessageResult answer = (owner.*entry.handler)(message, wParam, lParam, handled);
        if (handled) {
            result = answer;
            return true;
        }
    }
    return false;
}

// The original message of a notification reflected to a control (0x2000 + M for M one of
// WM_DRAWITEM, WM_MEASUREITEM, WM_DELETEITEM, WM_VKEYTOITEM, WM_CHARTOITEM, WM_COMPAREITEM,
// WM_NOTIFY, WM_COMMAND, WM_HSCROLL, WM_VSCROLL, WM_CTLCOLORMSGBOX..WM_CTLCOLORSTATIC,
// WM_PARENTNOTIFY); 0 for any other message.
constexpr MessageId reflectedMessage(MessageId message) {
    constexpr MessageId kReflectBase = 0x2000;
    if (message < kReflectBase) return 0;
    const MessageId original = message - kReflectBase;
    switch (original) {
    case 0x002B:  // WM_DRAWITEM
    case 0x002C:  // WM_MEASUREITEM
    case 0x002D:  // WM_DELETEITEM
    case 0x002E:  // WM_VKEYTOITEM
    case 0x002F:  // WM_CHARTOITEM
    case 0x0039:  // WM_COMPAREITEM
    case 0x004E:  // WM_NOTIFY
    case 0x0111:  // WM_COMMAND
    case 0x0114:  // WM_HSCROLL
    case 0x0115:  // WM_VSCROLL
    case 0x0210:  // WM_PARENTNOTIFY
        return original;
    default:
        // WM_CTLCOLORMSGBOX (0x0132) to WM_CTLCOLORSTATIC (0x0138)
        return original >= 0x0132 && original <= 0x0138 ? original : 0;
    }
}

}  // namespace corvane
