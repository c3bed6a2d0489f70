/*
 * Exercises the script reader from the outside, through its position, its return values, its
 * output arguments and its log. Tables of cases drive the blank, literal, word, number, string and
 * position tests, with a fresh reader for each row so that no position or mark carries over. A row
 * that expects failure also expects the position back at 0. The mark tests at the end treat the
 * position and the mark stack as one shared state: token readers that succeed leave a mark at
 * their start, and rollback, commit, endFrame and reset walk that history.
 */
#include "script/script_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace corvane {
namespace {

// --- Blank and comments ------------------------------------------------------------------

struct BlankCase {
    const char* text;
    bool skipped;
    // Offset of the first character not skipped; it stays 0 when there is nothing to skip.
    std::size_t end;
};

// One call must take a whole run of blanks and comments, not just the first piece. In the row
// ending at 19, the block comment ends at 7, the "//" comment and its line feed at 13, the "#"
// comment and its line feed at 18, and the last space at 19, right before the x. A lone "/" starts
// no comment, so "/x" stays at 0.
TEST(ScriptReaderBlank, SkipsSpacesAndCommentsToTheirEnd) {
    const BlankCase cases[] = {
        {" \t\r\nx", true, 4},
        {"// line\nx", true, 8},
        {"# line\nx", true, 7},
        {"// last line", true, 12},  // no line feed: to the end of the text
        {"/* a */x", true, 7},
        {"/* open", true, 7},        // unterminated block comment
        {"/*/ x", true, 5},          // "*/" must follow the opening "/*"
        {"/* a */ // b\n # c\n x", true, 19},
        {"/*$v$c*/title", true, 8},  // slider tags are plain blank here
        {"x", false, 0},
        {"/x", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        ScriptReader reader;
        reader.setText(c.text);
        // False means nothing was skipped, not that an error occurred; the empty text gives the
        // same answer as "x".
        EXPECT_EQ(reader.skipBlank(), c.skipped) << c.text;
        EXPECT_EQ(reader.position(), c.end) << c.text;
    }
}

// --- Literals ------------------------------------------------------------------------------

struct MatchCase {
    const char* text;
    const char* literal;
    bool here;  // matchHere instead of matchToken
    bool matched;
    std::size_t end;
};

// A literal that ends in an identifier character must not match the front of a longer identifier:
// "max" fails on "maxValue" because "V" would continue the name. Symbols have no such rule, so "}"
// takes just the first character of "}}" and "=" matches right before an x.
TEST(ScriptReaderMatch, LiteralsObeyTheWordBoundary) {
    const MatchCase cases[] = {
        {"maxValue", "max", false, false, 0},
        {"max=2", "max", false, true, 3},
        {"max 2", "max", false, true, 3},
        {"max", "max", false, true, 3},  // the end of the text is no identifier character
        {"max~", "max", false, true, 3},  // "~" only starts identifiers
        {"max_", "max", false, false, 0},
        {"max1", "max", false, false, 0},
        {"Max", "max", false, false, 0},
        {"ma", "max", false, false, 0},
        {"  /* c */ =x", "=", false, true, 11},
        {"}}", "}", false, true, 1},
        {";x", ";", false, true, 1},
        {"  =", "=", true, false, 0},
        {"=", "=", true, true, 1},
        {"maxValue", "max", true, false, 0},
        {"  x", "", true, true, 2},  // the empty literal matches blank
        {"x", "", true, false, 0},
    };
    for (const auto& c : cases) {
        ScriptReader reader;
        reader.setText(c.text);
        // matchToken skips blanks and comments before it compares, while matchHere compares at the
        // current position. That is why "=" fails on "  =" with matchHere, yet matchToken finds it
        // behind two spaces and a comment.
        bool matched = c.here ? reader.matchHere(c.literal) : reader.matchToken(c.literal);
        EXPECT_EQ(matched, c.matched) << c.text << " / " << c.literal;
        EXPECT_EQ(reader.position(), c.end) << c.text << " / " << c.literal;
    }
}

// --- Words -----------------------------------------------------------------------------------

enum class WordForm { Identifier, Plain, Dotted, Path, Slashed };

struct WordCase {
    const char* text;
    WordForm form;
    bool ok;
    // Expected to be empty for a failing row, because a failed word read clears its output.
    const char* word;
    std::size_t end;
};

// Turns the form into a call with two character sets, the first for the opening character and the
// second for those that follow. Plain passes the same set twice, so "9a" is a word there, while
// readIdentifier refuses it because of the leading digit.
bool readForm(ScriptReader& reader, WordForm form, std::string& out) {
    switch (form) {
        case WordForm::Identifier: return reader.readIdentifier(out);
        case WordForm::Plain: return reader.readWord(out, charsets::identifier, charsets::identifier);
        case WordForm::Dotted:
            return reader.readWord(out, charsets::identifierStart, charsets::dottedName);
        case WordForm::Path: return reader.readWord(out, charsets::identifierStart, charsets::pathName);
        case WordForm::Slashed:
            return reader.readWord(out, charsets::identifierStart, charsets::slashedName);
    }
    // Not reached for the listed forms, since each case returns; it gives the function a defined
    // result for a value outside the enum.
    return false;
}

TEST(ScriptReaderWord, ReadsEachSetPair) {
    const WordCase cases[] = {
        {"  backColor=1", WordForm::Identifier, true, "backColor", 11},
        {"$v$c x", WordForm::Identifier, true, "$v$c", 4},
        {"@x~y", WordForm::Identifier, true, "@x", 2},
        {"~ /* c */ name", WordForm::Identifier, true, "~name", 14},
        {"9a", WordForm::Identifier, false, "", 0},
        {"  =5", WordForm::Identifier, false, "", 0},  // fails before its blank
        {"9a", WordForm::Plain, true, "9a", 2},
        {"~a", WordForm::Plain, false, "", 0},
        {"a.b/c", WordForm::Dotted, true, "a.b", 3},
        {"a.b/c d", WordForm::Path, true, "a.b/c", 5},
        {"a/b.c", WordForm::Slashed, true, "a/b", 3},
    };
    for (const auto& c : cases) {
        ScriptReader reader;
        reader.setText(c.text);
        // Filled beforehand so that the comparison below proves the output is replaced on success
        // and emptied on failure; an empty start could not show either.
        std::string word = "stale";
        EXPECT_EQ(readForm(reader, c.form, word), c.ok) << c.text;
        EXPECT_EQ(word, c.word) << c.text;
        EXPECT_EQ(reader.position(), c.end) << c.text;
    }
}

// --- Numbers ---------------------------------------------------------------------------------

enum class NumberReader { Decimal, Real, Hex, Integer };

struct NumberCase {
    const char* text;
    NumberReader reader;
    bool ok;
    double value;  // exact: every expected value is representable in its target type
    std::size_t end;
};

// A double holds every 32-bit integer exactly, so one column can carry the expected results of the
// integer and the float readers without rounding.
constexpr double kMaxInt = std::numeric_limits<std::int32_t>::max();
constexpr double kMinInt = std::numeric_limits<std::int32_t>::min();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Reading has two stages, the token rule and then the conversion, and they may stop at different
// places. "1e5" as Decimal passes the token rule up to 3, but the conversion stops at the "e" and
// gives 1; Real gives 100000 for the same text.
TEST(ScriptReaderNumber, ReadsTokensAndRestoresOnFailure) {
    using R = NumberReader;
    // Out-of-range decimals clamp to the nearest limit, so 2147483648 becomes 2147483647.
    // Hexadecimal values clamp as unsigned 32-bit numbers and are then taken as signed: 0xFFFFFFFF
    // is -1, and so is the longer 0x123456789. A sign may follow the prefix, as in "0x-1F" for
    // -31.
    const NumberCase cases[] = {
        {"1e5", R::Decimal, true, 1, 3},
        {"1e5", R::Real, true, 100000, 3},
        {"1e;", R::Decimal, false, 0, 0},
        {"1e;", R::Real, false, 0, 0},
        {"12abc", R::Decimal, false, 0, 0},
        {"12abc", R::Real, false, 0, 0},
        {"12abc", R::Hex, false, 0, 0},
        {"12abc", R::Integer, false, 0, 0},
        {"0x1Fg", R::Decimal, false, 0, 0},
        {"0x1Fg", R::Hex, false, 0, 0},
        {"0x1Fg", R::Integer, false, 0, 0},
        {"3.5x", R::Real, false, 0, 0},
        {"3.5x", R::Decimal, true, 3, 1},
        {"1.5", R::Decimal, true, 1, 1},
        {"1.2.3", R::Real, true, static_cast<double>(1.2f), 3},
        {"0x0395C8", R::Integer, true, 234952, 8},
        {"0x0395C8", R::Decimal, false, 0, 0},
        // Sign-only tokens pass the token rules but hold no number.
        {"-", R::Decimal, false, 0, 0},
        {"+;", R::Decimal, false, 0, 0},
        {"-.", R::Real, false, 0, 0},
        {"+.;", R::Real, false, 0, 0},
        {"-e5", R::Real, false, 0, 0},
        {"0x-", R::Hex, false, 0, 0},
        {"0x+;", R::Integer, false, 0, 0},
        // Decimal ("%d").
        {"  -12 ", R::Decimal, true, -12, 5},
        {"+5", R::Decimal, true, 5, 2},
        {"2147483647", R::Decimal, true, kMaxInt, 10},
        {"2147483648", R::Decimal, true, kMaxInt, 10},
        {"-2147483648", R::Decimal, true, kMinInt, 11},
        {"-99999999999999999999", R::Decimal, true, kMinInt, 21},
        {"1e-", R::Decimal, true, 1, 3},
        // Real ("%f" into a float).
        {".5", R::Real, false, 0, 0},
        {"0.5", R::Real, true, 0.5, 3},
        {"-.5", R::Real, true, -0.5, 3},
        {"5.", R::Real, true, 5, 2},
        {"0.3", R::Real, true, static_cast<double>(0.3f), 3},
        {"2.5E-1", R::Real, true, 0.25, 6},
        {"1e-", R::Real, true, 1, 3},  // an exponent without digits is not part of the value
        {"1e50", R::Real, true, kInf, 4},
        {"-1e50", R::Real, true, -kInf, 5},
        {"1e-50", R::Real, true, 0, 5},
        {"0.000000000000000000000000000000000000000000000001", R::Real, true, 0, 50},
        // Hexadecimal ("%x").
        {"0x1F", R::Hex, true, 31, 4},
        {"0X1F", R::Hex, false, 0, 0},
        {"0x", R::Hex, false, 0, 0},
        {"0x-1F", R::Hex, true, -31, 5},
        {"0xFFFFFFFF", R::Hex, true, -1, 10},
        {"0x123456789", R::Hex, true, -1, 11},
        {"0xff8888", R::Integer, true, 16746632, 8},
        // Integer.
        {"-1", R::Integer, true, -1, 2},
        {" 42;", R::Integer, true, 42, 3},
        {"red", R::Integer, false, 0, 0},
    };
    for (const auto& c : cases) {
        ScriptReader reader;
        reader.setText(c.text);
        bool ok = false;
        double value = 0;
        // No row expects -777, so finding it after a failed read proves that the reader left its
        // argument alone.
        std::int32_t integer = -777;
        float real = -777.0f;
        switch (c.reader) {
            case R::Decimal: ok = reader.readDecimal(integer); value = integer; break;
            case R::Hex: ok = reader.readHex(integer); value = integer; break;
            case R::Integer: ok = reader.readInteger(integer); value = integer; break;
            // Widening a float to double changes nothing, which is why the table casts 0.3f
            // instead of writing 0.3: the double 0.3 is a different number and would not compare
            // equal.
            case R::Real: ok = reader.readReal(real); value = real; break;
        }
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(reader.position(), c.end) << c.text;
        if (c.ok) {
            // Exact equality is intended; it also holds for the infinities expected from "1e50"
            // and "-1e50".
            EXPECT_EQ(value, c.value) << c.text;
        } else {
            EXPECT_EQ(value, -777) << c.text << ": a failed reader keeps its output";
        }
    }
}

TEST(ScriptReaderNumber, RealIsIndependentOfTheDecimalMarkOfTheLocale) {
    // Rounded once, straight to single precision: the float nearest to the decimal text.
    ScriptReader reader;
    reader.setText("0.1 16777217 3.4028235e38");
    float value = 0;
    ASSERT_TRUE(reader.readReal(value));
    EXPECT_EQ(value, 0.1f);
    ASSERT_TRUE(reader.readReal(value));
    // 16777217 is 2^24 + 1, which a float cannot hold. It lies midway between 16777216 and
    // 16777218, and the tie goes to the even neighbour.
    EXPECT_EQ(value, 16777216.0f);
    ASSERT_TRUE(reader.readReal(value));
    // The shortened decimal text must round to the largest finite float and not overflow to
    // infinity.
    EXPECT_EQ(value, std::numeric_limits<float>::max());
}

// --- Strings ---------------------------------------------------------------------------------

struct StringCase {
    const char* text;
    bool ok;
    // Only the part that readString adds; the loop puts the text that was there before in front of
    // it.
    const char* value;
    std::size_t end;
};

// An unknown escape keeps its backslash, so "\q" stays two characters. Neighbouring literals join
// across blanks and comments and may mix quote kinds. With "'ab' 'cd" the read still succeeds with
// "ab" and ends at 4, before the space, because neither the broken follower nor the blank in front
// of it is consumed.
TEST(ScriptReaderString, ReadsEscapesAndConcatenates) {
    const StringCase cases[] = {
        {R"('It\'s')", true, "It's", 7},
        {R"('a\qb')", true, R"(a\qb)", 6},
        {R"("\\\"\'\?")", true, R"(\"'?)", 10},
        {R"('\n\r\t\b')", true, "\n\r\t\b", 10},
        {"'one\ntwo'", true, "one\ntwo", 9},
        {R"('say "hi"')", true, "say \"hi\"", 10},
        {"  'ab' 'cd'", true, "abcd", 11},
        {"'ab'/* c */\"cd\"", true, "abcd", 15},
        {"'ab' // c\n 'cd' 'ef';", true, "abcdef", 20},
        {"'ab' 'cd", true, "ab", 4},  // an unterminated follower is not taken
        {"'ab' x", true, "ab", 4},
        {"''", true, "", 2},
        {"'abc", false, "", 0},
        {"  'abc\\", false, "", 0},  // ends right after a backslash
        {"x'a'", false, "", 0},
        {"", false, "", 0},
    };
    for (const auto& c : cases) {
        ScriptReader reader;
        reader.setText(c.text);
        // Shows that readString appends to its argument, and that a failed read adds nothing, not
        // even the characters seen before the text ran out.
        std::string out = "pre:";
        EXPECT_EQ(reader.readString(out), c.ok) << c.text;
        EXPECT_EQ(out, std::string("pre:") + c.value) << c.text;
        EXPECT_EQ(reader.position(), c.end) << c.text;
    }
}

TEST(ScriptReaderString, AdjacentLiteralsKeepOneMark) {
    ScriptReader reader;
    reader.setText("x 'a' 'b' 'c'");
    ASSERT_EQ(reader.nextChar(), 'x');
    ASSERT_TRUE(reader.pushMark());  // base
    std::string out;
    ASSERT_TRUE(reader.readString(out));
    // One mark is the base and one belongs to the whole string. A mark per literal would give 4
    // here, and the rollback below would land between the literals instead of at 1, before the
    // first one.
    EXPECT_EQ(reader.markCount(), 2u);
    EXPECT_TRUE(reader.rollback());
    EXPECT_EQ(reader.position(), 1u);
}

// --- Characters, positions and diagnostics -------------------------------------------------

TEST(ScriptReaderText, NextCharStopsAtTheEnd) {
    ScriptReader reader;
    reader.setText("ab");
    EXPECT_EQ(reader.nextChar(), 'a');
    EXPECT_EQ(reader.nextChar(), 'b');
    // Past the end the reader keeps answering a null character and does not advance, so repeated
    // calls leave the position at the length of the text.
    EXPECT_EQ(reader.nextChar(), '\0');
    EXPECT_EQ(reader.nextChar(), '\0');
    EXPECT_EQ(reader.position(), 2u);
}

TEST(ScriptReaderText, LongTextsAreCut) {
    // Ten characters over the limit, so that the excess must be dropped instead of the text being
    // refused.
    std::string text(ScriptReader::kMaxTextLength + 10, ' ');
    ScriptReader reader;
    reader.setText(text.c_str());
    EXPECT_EQ(reader.text().size(), ScriptReader::kMaxTextLength);
    // Null counts as an empty text and replaces the one set before.
    reader.setText(nullptr);
    EXPECT_EQ(reader.text(), "");
}

struct PositionCase {
    const char* text;
    // Number of nextChar calls made before the position is asked for.
    std::size_t steps;
    const char* expected;
};

TEST(ScriptReaderDiagnostics, PositionTextCountsLinesAndColumns) {
    const PositionCase cases[] = {
        {"abc", 0, " at line 1 [1]"},
        {"abcdef", 3, " at line 1 [4]"},
        {"ab\ncd", 3, " at line 2 [1]"},
        {"ab\n\tc\rd", 6, " at line 2 [4]"},  // tab and carriage return are one column each
        {"a\n\n\nb", 5, " at line 4 [2]"},
    };
    for (const auto& c : cases) {
        ScriptReader reader;
        reader.setText(c.text);
        for (std::size_t i = 0; i < c.steps; ++i) reader.nextChar();
        EXPECT_EQ(reader.positionText(), c.expected) << c.text;
    }
}

TEST(ScriptReaderDiagnostics, ErrorAndWarningAppendLinesToTheLog) {
    ScriptReader reader;
    reader.setText("ab\ncd");
    reader.error("parse error");
    EXPECT_EQ(reader.log(), "error: parse error at line 1 [1]\n");
    reader.nextChar();
    reader.nextChar();
    reader.nextChar();
    // Gives the reader a mark, so that the checks after the warning can show that reporting
    // changes neither the position nor the stack.
    ASSERT_TRUE(reader.pushMark());
    reader.warning("odd");
    EXPECT_EQ(reader.log(), "error: parse error at line 1 [1]\nwarning: odd at line 2 [1]\n");
    EXPECT_EQ(reader.position(), 3u);
    EXPECT_EQ(reader.markCount(), 1u);
    reader.clearLog();
    EXPECT_EQ(reader.log(), "");
}

TEST(ScriptReaderDiagnostics, OutputCanBeReplaced) {
    struct Collector : ScriptReader {
        std::vector<std::string> lines;
        // The line arrives without the line feed that the default log adds.
        void output(std::string_view line) noexcept override {
            // An exception leaving a noexcept function ends the program, so a failed append is
            // swallowed here; the size check below would then report the missing line.
            try {
                lines.emplace_back(line);
            } catch (...) {
            }
        }
    } reader;
    reader.setText("x");
    reader.nextChar();
    reader.error("integer expected");
    ASSERT_EQ(reader.lines.size(), 1u);
    EXPECT_EQ(reader.lines[0], "error: integer expected at line 1 [2]");
    EXPECT_EQ(reader.log(), "");
}

// --- Mark stack --------------------------------------------------------------------------------

TEST(ScriptReaderMarks, EmptyStackRefusesEverything) {
    ScriptReader reader;
    reader.setText("abc");
    // Moves off 0 first, so that a wrongful jump to the start would show in the position check.
    reader.nextChar();
    EXPECT_FALSE(reader.rollback());
    EXPECT_FALSE(reader.commit());
    EXPECT_FALSE(reader.endFrame());
    reader.reset();
    EXPECT_EQ(reader.position(), 1u);
    EXPECT_EQ(reader.markCount(), 0u);
}

// The return value tells whether a mark was removed, not whether the position moved. The first
// rollback goes from 5 to 2 and frees that mark; the second goes from 3 to 0 but answers false,
// because only the base is left and it stays.
TEST(ScriptReaderMarks, FirstMarkIsABaseThatRollbackNeverFrees) {
    ScriptReader reader;
    reader.setText("abcdef");
    ASSERT_TRUE(reader.pushMark());  // base at 0
    reader.nextChar();
    reader.nextChar();
    ASSERT_TRUE(reader.pushMark());  // at 2
    reader.nextChar();
    reader.nextChar();
    reader.nextChar();
    EXPECT_TRUE(reader.rollback());
    EXPECT_EQ(reader.position(), 2u);
    reader.nextChar();
    EXPECT_FALSE(reader.rollback());
    EXPECT_EQ(reader.position(), 0u);
    EXPECT_EQ(reader.markCount(), 1u);
    // The base cannot be committed either, so the count stays at 1.
    EXPECT_FALSE(reader.commit());
    EXPECT_EQ(reader.markCount(), 1u);
}

// Unlike rollback, commit leaves the position at 2 and only forgets the mark at 1, which accepts
// what was read since.
TEST(ScriptReaderMarks, CommitDropsTheNewestMarkAndKeepsThePosition) {
    ScriptReader reader;
    reader.setText("abcdef");
    ASSERT_TRUE(reader.pushMark());
    reader.nextChar();
    ASSERT_TRUE(reader.pushMark());
    reader.nextChar();
    EXPECT_TRUE(reader.commit());
    EXPECT_EQ(reader.position(), 2u);
    EXPECT_EQ(reader.markCount(), 1u);
}

TEST(ScriptReaderMarks, FramesUnwindToTheirBase) {
    ScriptReader reader;
    reader.setText("0123456789");
    // Moves forward only, and would loop forever for a target beyond the text, since nextChar
    // stops advancing at the end. The targets here stay below the ten characters available.
    auto moveTo = [&](std::size_t target) {
        while (reader.position() < target) reader.nextChar();
    };
    ASSERT_TRUE(reader.pushMark());  // outermost base at 0
    moveTo(1);
    ASSERT_TRUE(reader.pushMark());  // 1
    moveTo(3);
    // Starts a frame whose base is a mark at the current position. The marks are now 0, 1 and 3,
    // and rollback cannot go below 3 until the frame ends.
    ASSERT_TRUE(reader.beginFrame());  // inner base at 3
    moveTo(4);
    ASSERT_TRUE(reader.pushMark());  // 4
    moveTo(5);
    ASSERT_TRUE(reader.pushMark());  // 5
    moveTo(7);

    EXPECT_TRUE(reader.rollback());
    EXPECT_EQ(reader.position(), 5u);
    EXPECT_TRUE(reader.rollback());
    EXPECT_EQ(reader.position(), 4u);
    EXPECT_FALSE(reader.rollback());  // the inner base stays
    EXPECT_EQ(reader.position(), 3u);
    EXPECT_FALSE(reader.commit());

    ASSERT_TRUE(reader.pushMark());  // 3
    moveTo(8);
    // Drops the mark just pushed together with the inner base, leaving the marks 0 and 1, and
    // returns from 8 to the base's position.
    EXPECT_TRUE(reader.endFrame());
    EXPECT_EQ(reader.position(), 3u);
    EXPECT_EQ(reader.markCount(), 2u);
    EXPECT_TRUE(reader.rollback());  // the outer frame's mark at 1 is newest again
    EXPECT_EQ(reader.position(), 1u);

    moveTo(6);
    // Ending the outermost frame still rewinds to its base; false only says that no frame was
    // removed.
    EXPECT_FALSE(reader.endFrame());  // outermost frame: its base stays
    EXPECT_EQ(reader.position(), 0u);
    EXPECT_EQ(reader.markCount(), 1u);
}

// reset empties the stack across frames, base included, which rollback cannot do. It goes back to
// the oldest mark, not to the start of the text: the first mark was set at 1, after the nextChar
// call.
TEST(ScriptReaderMarks, ResetUnwindsToTheOldestPosition) {
    ScriptReader reader;
    reader.setText("a b c d");
    reader.nextChar();
    std::string word;
    ASSERT_TRUE(reader.readIdentifier(word));  // base at 1
    ASSERT_TRUE(reader.beginFrame());
    ASSERT_TRUE(reader.readIdentifier(word));
    reader.reset();
    EXPECT_EQ(reader.markCount(), 0u);
    EXPECT_EQ(reader.position(), 1u);
}

TEST(ScriptReaderMarks, TokensLeaveTheirStartsAsHistory) {
    ScriptReader reader;
    reader.setText("a  = 5 ;");
    std::string name;
    std::int32_t value = 0;
    ASSERT_TRUE(reader.readIdentifier(name));
    // A refused literal must leave neither a mark nor a moved position, or the count of 4 below
    // would be off.
    EXPECT_FALSE(reader.matchToken(":"));
    ASSERT_TRUE(reader.matchToken("="));
    ASSERT_TRUE(reader.readInteger(value));  // the failed decimal attempt leaves nothing
    ASSERT_TRUE(reader.matchToken(";"));
    // The marks lie at 0, 1, 4 and 6, one for each token read successfully.
    EXPECT_EQ(reader.markCount(), 4u);
    // Rolling back walks the token starts, each before the blank its token skipped.
    EXPECT_TRUE(reader.rollback());
    EXPECT_EQ(reader.position(), 6u);
    EXPECT_TRUE(reader.rollback());
    EXPECT_EQ(reader.position(), 4u);
    EXPECT_TRUE(reader.rollback());
    EXPECT_EQ(reader.position(), 1u);
    EXPECT_FALSE(reader.rollback());
    EXPECT_EQ(reader.position(), 0u);
}

// A token reader needs a free slot for its start before it may consume anything, since it could
// not be rolled back otherwise. With a full stack it must fail even where the text fits.
TEST(ScriptReaderMarks, AReaderThatCannotSaveItsStartFailsWithoutMoving) {
    ScriptReader reader;
    reader.setText("  x");
    for (std::size_t i = 0; i < ScriptReader::kMaxMarks; ++i) {
        ASSERT_TRUE(reader.matchToken(""));  // the empty literal matches without consuming
    }
    EXPECT_EQ(reader.markCount(), ScriptReader::kMaxMarks);
    // Puts the position back at 0 but keeps the marks; the refused pushMark below depends on the
    // stack still being full.
    reader.setText("  x");
    std::string word;
    EXPECT_FALSE(reader.pushMark());
    EXPECT_FALSE(reader.beginFrame());
    EXPECT_FALSE(reader.readIdentifier(word));
    EXPECT_FALSE(reader.matchHere(""));
    EXPECT_EQ(reader.position(), 0u);
    // Frees a single slot, which is enough for the identifier that failed before to be read.
    EXPECT_TRUE(reader.commit());
    EXPECT_TRUE(reader.readIdentifier(word));
    EXPECT_EQ(word, "x");
}

}  // namespace
}  // namespace corvane
