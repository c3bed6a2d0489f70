#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/char_set.h"

namespace corvane {

// Backtracking tokenizer over an owned copy of a text, with line/column diagnostics.
//
// No operation throws (widgets parse their scripts inside window procedures). Running out of
// memory takes one path, outOfMemory(): the operation fails as if its token were not there,
// leaves the reader where it was, and the log gets "error: out of memory ..." if it can still
// take a line.
//
// Every token reader saves the position on the mark stack before it starts (and before the
// blank and comments it skips) and restores it when it fails, so a failed attempt consumes
// nothing and callers can try alternatives one after another. A successful reader leaves its
// mark on the stack: the stack is the history of token starts until reset().
//
// The marks live in one vector of 32-bit positions (4 bytes per token, amortised O(1)), with
// the frame bases kept in a second, short vector. Texts are cut to kMaxTextLength bytes and
// the stack holds at most kMaxMarks marks; a reader that cannot save its starting point fails
// without moving. Both limits are far beyond any real script and bound the memory a hostile
// text can make the reader use.
class ScriptReader {
public:
    static constexpr std::size_t kMaxTextLength = std::size_t{1} << 20;
    static constexpr std::size_t kMaxMarks = std::size_t{1} << 22;

    ScriptReader() = default;
    ScriptReader(const ScriptReader&) = delete;
    ScriptReader& operator=(const ScriptReader&) = delete;

    // Virtual operations, in this order. None of them throws; overrides must not either.
    virtual ~ScriptReader();
    // One finished diagnostic line; appends it and "\n" to log() (dropped without memory).
    virtual void output(std::string_view line) noexcept;
    // "error: " + message + positionText(), handed to output().
    virtual void error(std::string_view message) noexcept;
    // "warning: " + message + positionText(), handed to output().
    virtual void warning(std::string_view message) noexcept;

    // Copies the text (up to its NUL, at most kMaxTextLength bytes; null is an empty text)
    // and moves to its first character. The mark stack is left alone. False when memory ran
    // out: the text is empty then.
    bool setText(const char* text) noexcept;

    // Skips spaces, tabs, line breaks, "//" and "#" line comments and "/* */" block comments
    // (unterminated comments run to the end). True if anything was skipped.
    bool skipBlank() noexcept;

    // After blank, the literal follows and does not run into a longer word: when both the
    // literal's last character and the next character are identifier characters, no match.
    bool matchToken(std::string_view literal) noexcept;
    // As matchToken, but at the position itself. The empty literal matches blank.
    bool matchHere(std::string_view literal) noexcept;

    // A character of start, then characters of continuation. out is cleared first. A leading
    // "~" may be followed by blank, which is dropped ("~ name" reads as "~name").
    bool readWord(std::string& out, const CharSet& start,
                  const CharSet& continuation) noexcept;
    bool readIdentifier(std::string& out) noexcept;

    // Number tokens: a sign or digit, digits (readReal: with at most one point), repeated
    // after each "e"/"E" as the exponent part; not followed by an identifier-start character.
    // A token without a digit before its exponent mark ("-", "+.", "-e5") is no number.
    // readDecimal converts like "%d" (1e5 gives 1), readReal like "%f" into a float.
    bool readDecimal(std::int32_t& out) noexcept;
    bool readReal(float& out) noexcept;
    // "0x" (lower-case x), a hex digit or sign, hex digits; converted like "%x".
    bool readHex(std::int32_t& out) noexcept;
    // readDecimal, else readHex.
    bool readInteger(std::int32_t& out) noexcept;
    // One or more adjacent quoted literals ('...' or "..."), blank allowed between them,
    // with backslash escapes; the concatenated text is appended to out (out unchanged when
    // this fails).
    bool readString(std::string& out) noexcept;

    // The character at the position, stepping past it; NUL at the end, without moving.
    char nextChar() noexcept;

    // Mark stack.
    bool pushMark() noexcept;
    bool rollback() noexcept;
    bool commit() noexcept;
    bool beginFrame() noexcept;
    bool endFrame() noexcept;
    void reset() noexcept;

    // " at line L [C]" for the current position; lines and columns count from 1. Empty when
    // memory runs out.
    std::string positionText() const noexcept;

    const std::string& log() const noexcept { return log_; }
    void clearLog() noexcept { log_.clear(); }

    const std::string& text() const noexcept { return text_; }
    std::size_t position() const noexcept { return position_; }
    std::size_t markCount() const noexcept { return marks_.size(); }

protected:
    // The one out-of-memory path of the reader and of what derives from it: logs
    // "error: out of memory" and answers false, for the failing operation to return. Call it
    // from a catch (...) block around the allocating part, after undoing that part.
    bool outOfMemory() noexcept;

private:
    char charAt(std::size_t index) const noexcept {
        return index < text_.size() ? text_[index] : '\0';
    }
    bool isBase(std::size_t markIndex) const noexcept;
    bool pushRecord() noexcept;
    // Steps over a number token's characters after blank; true when it ends properly.
    bool scanNumberToken(bool takesPoint) noexcept;
    // One quoted literal at the position; on failure value is unchanged. May throw
    // std::bad_alloc (readString catches it).
    bool readQuoted(std::string& value);
    void deliver(std::string_view kind, std::string_view message) noexcept;

    std::string text_;
    std::size_t position_ = 0;
    // Saved positions, oldest first. Mark 0 is the outermost frame's base.
    std::vector<std::uint32_t> marks_;
    // Indices of the inner frames' base marks, oldest first; the frame of such a base is
    // the mark just below it.
    std::vector<std::uint32_t> frameBases_;
    std::string log_;
};

}  // namespace corvane
