// Without memory the script classes fail through their one out-of-memory path: an operation
// answers false, leaves the reader where it was, and nothing throws (they run inside window
// procedures).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "script/property_set.h"
#include "tests/support/failing_allocator.h"

namespace corvane {
namespace {

using test::FailAllocations;

TEST(ScriptOutOfMemory, ParseFailsAndSaysSo) {
    // A script too long to copy while large allocations fail; the log line is short enough
    // to be kept.
    const std::string script = "title '" + std::string(100000, 'x') + "';";
    std::string title = "unchanged";
    PropertySet set;
    ASSERT_TRUE(set.bindStdString("title", &title));
    bool parsed = true;
    {
        FailAllocations failing(50000);
        parsed = set.parse(script.c_str());
    }
    EXPECT_FALSE(parsed);
    EXPECT_EQ(title, "unchanged");
    EXPECT_NE(set.log().find("error: out of memory"), std::string::npos) << set.log();

    // With memory back the same set parses the same script.
    EXPECT_TRUE(set.parse(script.c_str())) << set.log();
    EXPECT_EQ(title.size(), 100000u);
}

TEST(ScriptOutOfMemory, EveryOperationAnswersInsteadOfThrowing) {
    PropertySet set;
    std::int32_t value = 7;
    bool answers[4] = {true, true, true, true};
    bool textEmpty = false;
    {
        // Nothing but the calls themselves while every allocation fails.
        FailAllocations failing;
        answers[0] = set.bindInt("a property name longer than any short string", &value);
        answers[1] = set.defineConstant("a constant name longer than any short string", 1);
        answers[2] = set.setText("a text longer than any short string, to be copied");
        textEmpty = set.text().empty();
        answers[3] = set.parse("value = 1;");
    }
    for (bool answer : answers) EXPECT_FALSE(answer);
    EXPECT_TRUE(textEmpty);
    EXPECT_EQ(value, 7);
}

TEST(ScriptOutOfMemory, FailedTokenLeavesThePositionAlone) {
    ScriptReader reader;
    const std::string text = "  identifier_" + std::string(1000, 'y') + " 'quoted " +
                             std::string(1000, 'z') + "'";
    ASSERT_TRUE(reader.setText(text.c_str()));
    std::string out;
    bool read = true;
    {
        FailAllocations failing(500);
        read = reader.readIdentifier(out);
    }
    EXPECT_FALSE(read);
    EXPECT_EQ(reader.position(), 0u);
    ASSERT_TRUE(reader.readIdentifier(out));
    const std::size_t behindIdentifier = reader.position();

    std::string quoted = "kept";
    {
        FailAllocations failing(500);
        read = reader.readString(quoted);
    }
    EXPECT_FALSE(read);
    EXPECT_EQ(quoted, "kept");
    EXPECT_EQ(reader.position(), behindIdentifier);
}

}  // namespace
}  // namespace corvane
