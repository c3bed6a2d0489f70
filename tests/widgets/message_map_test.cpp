// The message-map rules every widget class dispatches by: table order, the handled flag,
// WM_COMMAND entries by command identifier, and which messages are reflected notifications.
#include <gtest/gtest.h>

#include <string>

#include "widgets/message_map.h"

namespace corvane {
namespace {

// The numbers Windows gives to WM_MOUSEMOVE and WM_PAINT.
constexpr MessageId kMove = 0x0200;
constexpr MessageId kPaint = 0x000F;

// Each handler adds its own letter to calls, so the string shows which ones ran and in what order.
class Recorder {
public:
    MessageResult passOn(MessageId, WordParam, LongParam, bool& handled) {
        calls += "p";
        handled = false;
        // Must never reach the caller, because the handler has declined the message.
        return 99;
    }
    // Leaves the flag alone, so it counts as handled only if the flag is set again after passOn
    // cleared it. The sum shows that both parameters arrive.
    MessageResult answer(MessageId, WordParam wParam, LongParam lParam, bool&) {
        calls += "a";
        return static_cast<MessageResult>(wParam) + lParam;
    }
    MessageResult command7(MessageId, WordParam, LongParam, bool&) {
        calls += "7";
        return 7;
    }
    MessageResult anyCommand(MessageId, WordParam, LongParam, bool&) {
        calls += "c";
        return 1;
    }

    std::string calls;
};

// Order matters: the entry for command 7 stands before the one without an identifier, which would
// otherwise take every command.
const MessageEntry<Recorder> kMap[] = {
    {kMove, &Recorder::passOn},
    {kPaint, &Recorder::passOn},
    {kPaint, &Recorder::answer},
    {kCommandMessage, &Recorder::command7, 7},
    {kCommandMessage, &Recorder::anyCommand},
};

TEST(MessageMap, HandlerThatClearsTheFlagPassesTheMessageOn) {
    Recorder r;
    MessageResult result = -1;
    EXPECT_FALSE(dispatchMessageMap(r, kMap, kMove, 1, 2, result));
    EXPECT_EQ(r.calls, "p");
    EXPECT_EQ(result, -1);  // untouched when not handled
}

TEST(MessageMap, LaterEntriesRunAfterAPassedOnOneAndTheFirstHandlerWins) {
    Recorder r;
    MessageResult result = 0;
    EXPECT_TRUE(dispatchMessageMap(r, kMap, kPaint, 3, 4, result));
    EXPECT_EQ(r.calls, "pa");
    EXPECT_EQ(result, 7);
}

TEST(MessageMap, CommandEntriesMatchTheLowWordOfWParam) {
    Recorder r;
    MessageResult result = 0;
    // The high word, 5 here, is the notification code and must not disturb the match on 7.
    EXPECT_TRUE(dispatchMessageMap(r, kMap, kCommandMessage, (5u << 16) | 7u, 0, result));
    EXPECT_EQ(result, 7);
    EXPECT_TRUE(dispatchMessageMap(r, kMap, kCommandMessage, 8, 0, result));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(r.calls, "7c");
}

TEST(MessageMap, UnlistedMessageIsNotHandled) {
    Recorder r;
    MessageResult result = 0;
    EXPECT_FALSE(dispatchMessageMap(r, kMap, 0x0100, 0, 0, result));
    EXPECT_EQ(r.calls, "");
}

TEST(MessageMap, ReflectedNotifications) {
    // Reflected messages are the original number plus 0x2000, so 0x2111 gives 0x111.
    const MessageId reflected[] = {0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x39, 0x4E, 0x111, 0x114,
                                   0x115, 0x132, 0x135, 0x138, 0x210};
    for (const MessageId m : reflected) EXPECT_EQ(reflectedMessage(0x2000 + m), m) << std::hex << m;
    // Zero means not a reflected notification. The list has a bare 0x111, numbers just outside the
    // accepted ones such as 0x131 and 0x139, and 0x4111, whose low part fits but whose base does
    // not.
    const MessageId plain[] = {0x111, 0x2000, 0x2000 + 0x0F, 0x2000 + 0x131, 0x2000 + 0x139,
                               0x2000 + 0x200, 0x4111};
    for (const MessageId m : plain) EXPECT_EQ(reflectedMessage(m), 0u) << std::hex << m;
}

}  // namespace
}  // namespace corvane
