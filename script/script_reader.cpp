/*
 * Reads tokens from a private copy of a text by moving one position forward and saving it on a
 * stack of marks before each attempt. A reader that fails rolls back to its mark; one that
 * succeeds leaves the mark, so a caller can later return to the token's start. Number readers
 * first delimit a token here and then pass that slice to the conversion functions. Frames group
 * marks, and rollback and commit cannot pass the base of the current one. Diagnostics take their
 * line and column from the current position, so the position has to be restored before an error is
 * reported.
 */
#include "script/script_reader.h"

#include <optional>

#include "script/number_text.h"

namespace corvane {

static_assert(ScriptReader::kMaxTextLength < ScriptReader::kMaxMarks,
              "a parse keeps at most one mark per character and must never hit the mark limit");
// Text positions are smaller still, at most 2^20, so the 32-bit casts in pushRecord() and
// beginFrame() lose nothing.
static_assert(ScriptReader::kMaxMarks <= UINT32_MAX, "mark indices are stored in 32 bits");

ScriptReader::~ScriptReader() { reset(); }

void ScriptReader::output(std::string_view line) noexcept {
    // If the text fits but the line feed does not, shrinking back to this size removes the
    // half-written line without needing memory.
    const std::size_t kept = log_.size();
    try {
        log_.append(line);
        log_.push_back('\n');
    } catch (...) {
        // Out of memory: the line is dropped; diagnostics are never worth a failure.
        log_.resize(kept);
    }
}

void ScriptReader::error(std::string_view message) noexcept { deliver("error: ", message); }

void ScriptReader::warning(std::string_view message) noexcept { deliver("warning: ", message); }

// Goes through the virtual output(), so an override there receives errors and warnings alike. A
// line that cannot be built is dropped.
void ScriptReader::deliver(std::string_view kind, std::string_view message) noexcept {
    std::string line;
    try {
        line.append(kind);
        line.append(message);
        line.append(positionText());
    } catch (...) {
        return;
    }
    output(line);
}

// The standard containers throw nothing here but std::bad_alloc: every length stays far below
// their limits (kMaxTextLength, kMaxMarks).
bool ScriptReader::outOfMemory() noexcept {
    error("out of memory");
    return false;
}

bool ScriptReader::setText(const char* text) noexcept {
    std::size_t length = 0;
    if (text != nullptr) {
        while (length < kMaxTextLength && text[length] != '\0') ++length;
    }
    // Set before the copy, so that after a failure position 0 matches the emptied text.
    // positionText() indexes the text up to the position and relies on it lying within the text.
    position_ = 0;
    try {
        text_.assign(text != nullptr ? text : "", length);
    } catch (...) {
        text_.clear();
        return outOfMemory();
    }
    return true;
}

bool ScriptReader::skipBlank() noexcept {
    const std::size_t start = position_;
    for (;;) {
        char c = charAt(position_);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++position_;
        } else if (c == '#' || (c == '/' && charAt(position_ + 1) == '/')) {
            std::size_t lineFeed = text_.find('\n', position_);
            position_ = lineFeed == std::string::npos ? text_.size() : lineFeed + 1;
        } else if (c == '/' && charAt(position_ + 1) == '*') {
            std::size_t close = text_.find("*/", position_ + 2);
            position_ = close == std::string::npos ? text_.size() : close + 2;
        } else {
            break;
        }
    }
    return position_ != start;
}

bool ScriptReader::matchToken(std::string_view literal) noexcept {
    if (!pushMark()) return false;
    skipBlank();
    // compare() shortens the range at the end of the text, so a literal longer than what is left
    // is simply a mismatch.
    if (text_.compare(position_, literal.size(), literal) != 0) {
        rollback();
        return false;
    }
    position_ += literal.size();
    // Only a literal that ends like a word needs a boundary: "on" must not match the start of
    // "once", while "{" may stand directly before a name.
    if (!literal.empty() && charsets::identifier.contains(literal.back()) &&
        charsets::identifier.contains(charAt(position_))) {
        rollback();
        return false;
    }
    return true;
}

bool ScriptReader::matchHere(std::string_view literal) noexcept {
    if (literal.empty()) {
        if (!pushMark()) return false;
        if (skipBlank()) return true;
        rollback();
        return false;
    }
    // No blank is skipped here, so the comparison can come before the mark and a plain mismatch
    // leaves the stack untouched.
    if (text_.compare(position_, literal.size(), literal) != 0) return false;
    if (!pushMark()) return false;
    position_ += literal.size();
    if (charsets::identifier.contains(literal.back()) &&
        charsets::identifier.contains(charAt(position_))) {
        rollback();
        return false;
    }
    return true;
}

// Neither set may contain NUL: charAt() answers NUL beyond the end, and that is what stops the
// scan.
bool ScriptReader::readWord(std::string& out, const CharSet& start,
                            const CharSet& continuation) noexcept {
    out.clear();
    if (!pushMark()) return false;
    skipBlank();
    char first = charAt(position_);
    if (!start.contains(first)) {
        rollback();
        return false;
    }
    ++position_;
    if (first == '~') skipBlank();
    // The first character is kept apart because blank may lie between it and the rest: for "~
    // name" the slice starts at "n" and the result is "~name".
    const std::size_t rest = position_;
    while (continuation.contains(charAt(position_))) ++position_;
    try {
        out.push_back(first);
        out.append(text_, rest, position_ - rest);
    } catch (...) {
        out.clear();
        rollback();
        return outOfMemory();
    }
    return true;
}

bool ScriptReader::readIdentifier(std::string& out) noexcept {
    return readWord(out, charsets::identifierStart, charsets::identifier);
}

// Only finds where the token ends; the conversion may use less of it. In "1e5" the first pass
// takes "1", the "e" starts a second pass that takes "5", and readDecimal() then converts the
// whole slice to 1.
bool ScriptReader::scanNumberToken(bool takesPoint) noexcept {
    // Holds for the whole token, exponent parts included, so "1.5.2" stops before its second
    // point.
    bool pointTaken = false;
    for (;;) {
        // Also reached after an exponent mark, so "1e" with nothing numeric behind it is refused
        // as a whole instead of being read as 1.
        if (!charsets::numberStart.contains(charAt(position_))) return false;
        ++position_;
        for (;;) {
            char c = charAt(position_);
            if (charsets::digits.contains(c)) {
                ++position_;
            } else if (takesPoint && c == '.' && !pointTaken) {
                pointTaken = true;
                ++position_;
            } else {
                break;
            }
        }
        char next = charAt(position_);
        if (next != 'e' && next != 'E') break;
        ++position_;
    }
    // Refuses "10px" and also the "0" of "0x1F", which is what lets readInteger() go on to
    // readHex().
    return !charsets::identifierStart.contains(charAt(position_));
}

bool ScriptReader::readDecimal(std::int32_t& out) noexcept {
    if (!pushMark()) return false;
    skipBlank();
    const std::size_t start = position_;
    std::optional<std::int32_t> value;
    if (scanNumberToken(false)) {
        value = decimalValue(std::string_view(text_).substr(start, position_ - start));
    }
    // Covers two failures: no proper token, and a token such as "-" that is delimited correctly
    // but converts to nothing.
    if (!value) {
        rollback();
        return false;
    }
    out = *value;
    return true;
}

bool ScriptReader::readReal(float& out) noexcept {
    if (!pushMark()) return false;
    skipBlank();
    const std::size_t start = position_;
    std::optional<float> value;
    if (scanNumberToken(true)) {
        value = realValue(std::string_view(text_).substr(start, position_ - start));
    }
    if (!value) {
        rollback();
        return false;
    }
    out = *value;
    return true;
}

bool ScriptReader::readHex(std::int32_t& out) noexcept {
    if (!pushMark()) return false;
    skipBlank();
    std::optional<std::int32_t> value;
    if (charAt(position_) == '0' && charAt(position_ + 1) == 'x' &&
        charsets::hexStart.contains(charAt(position_ + 2))) {
        position_ += 2;
        // The slice begins behind "0x", so a sign may come first: "0x-1" converts "-1" and gives
        // the pattern 0xFFFFFFFF, that is -1.
        const std::size_t start = position_;
        ++position_;
        while (charsets::hexDigits.contains(charAt(position_))) ++position_;
        if (!charsets::identifierStart.contains(charAt(position_))) {
            value = hexValue(std::string_view(text_).substr(start, position_ - start));
        }
    }
    if (!value) {
        rollback();
        return false;
    }
    out = *value;
    return true;
}

bool ScriptReader::readInteger(std::int32_t& out) noexcept {
    return readDecimal(out) || readHex(out); }

// False means either no quote here or no closing quote; both leave position and value as they
// were. If an append throws, neither is restored, and readString() discards its local string and
// rolls back.
bool ScriptReader::readQuoted(std::string& value) {
    const char quote = charAt(position_);
    if (quote != '\'' && quote != '"') return false;
    const std::size_t start = position_;
    const std::size_t kept = value.size();
    ++position_;
    for (;;) {
        char c = charAt(position_);
        // setText() stops at the first NUL, so NUL can only mean the end of the text, here an
        // unterminated literal.
        if (c == '\0') break;
        ++position_;
        if (c == quote) return true;
        if (c != '\\') {
            value.push_back(c);
            continue;
        }
        char escaped = charAt(position_);
        if (escaped == '\0') break;
        ++position_;
        switch (escaped) {
            case '\\': value.push_back('\\'); break;
            case '"': value.push_back('"'); break;
            case '\'': value.push_back('\''); break;
            case '?': value.push_back('?'); break;
            case 'n': value.push_back('\n'); break;
            case 'r': value.push_back('\r'); break;
            case 't': value.push_back('\t'); break;
            case 'b': value.push_back('\b'); break;
            // An unknown escape keeps its backslash: "C:\dir" stays as written, whereas the "\n"
            // in "C:\new" becomes a line feed.
            default:
                value.push_back('\\');
                value.push_back(escaped);
                break;
        }
    }
    value.resize(kept);
    position_ = start;
    return false;
}

bool ScriptReader::readString(std::string& out) noexcept {
    if (!pushMark()) return false;
    skipBlank();
    try {
        std::string value;
        if (!readQuoted(value)) {
            rollback();
            return false;
        }
        // Adjacent literals concatenate. Read them in a loop rather than by recursion, so a
        // text of a million quote pairs cannot exhaust the stack; each following literal's
        // attempt would push and drop its own mark, which leaves the stack as it is here.
        for (;;) {
            // Blank is given back unless another complete literal follows. For 'a' 'b' ; the
            // result is ab and the position is right behind the second literal.
            const std::size_t behindLiteral = position_;
            skipBlank();
            if (!readQuoted(value)) {
                position_ = behindLiteral;
                break;
            }
        }
        out.append(value);
    } catch (...) {
        rollback();
        return outOfMemory();
    }
    return true;
}

// Sets no mark, so the step can be undone only through one saved earlier.
char ScriptReader::nextChar() noexcept {
    char c = charAt(position_);
    if (c != '\0') ++position_;
    return c;
}

bool ScriptReader::isBase(std::size_t markIndex) const noexcept {
    return markIndex == 0 || (!frameBases_.empty() && frameBases_.back() == markIndex);
}

bool ScriptReader::pushRecord() noexcept {
    // At the limit the failure is silent, unlike running out of memory, which is logged.
    if (marks_.size() >= kMaxMarks) return false;
    try {
        marks_.push_back(static_cast<std::uint32_t>(position_));
    } catch (...) {
        return outOfMemory();
    }
    return true;
}

bool ScriptReader::pushMark() noexcept { return pushRecord(); }

// False does not mean nothing happened: at a base the position is restored but the mark stays. A
// token that fails on an empty stack therefore leaves its own mark behind as mark 0.
bool ScriptReader::rollback() noexcept {
    if (marks_.empty()) return false;
    position_ = marks_.back();
    if (isBase(marks_.size() - 1)) return false;
    marks_.pop_back();
    return true;
}

// Forgets the newest mark and keeps the position. A base is refused; it goes only with endFrame()
// or reset().
bool ScriptReader::commit() noexcept {
    if (marks_.empty() || isBase(marks_.size() - 1)) return false;
    marks_.pop_back();
    return true;
}

bool ScriptReader::beginFrame() noexcept {
    const bool inner = !marks_.empty();
    if (!pushRecord()) return false;
    // On an empty stack the new mark is mark 0, a base by its index alone, so frameBases_ holds
    // inner frames only.
    if (!inner) return true;
    try {
        frameBases_.push_back(static_cast<std::uint32_t>(marks_.size() - 1));
    } catch (...) {
        marks_.pop_back();
        return outOfMemory();
    }
    return true;
}

bool ScriptReader::endFrame() noexcept {
    if (marks_.empty()) return false;
    // Rolling back down to the frame's base ends on the base's own saved position.
    const std::size_t base = frameBases_.empty() ? 0 : frameBases_.back();
    // With three marks, beginFrame() adds mark 3 and records index 3. Whatever was pushed since,
    // this cuts back to four marks, restores the position from mark 3 and then drops it, leaving
    // the original three.
    marks_.resize(base + 1);
    position_ = marks_.back();
    // The outermost frame cannot be closed: its position is restored, but mark 0 remains until
    // reset().
    if (base == 0) return false;
    marks_.pop_back();
    frameBases_.pop_back();
    return true;
}

void ScriptReader::reset() noexcept {
    // Unwinding every frame and mark ends on the oldest saved position.
    if (!marks_.empty()) position_ = marks_.front();
    marks_.clear();
    frameBases_.clear();
}

std::string ScriptReader::positionText() const noexcept {
    int line = 1;
    int column = 1;
    for (std::size_t i = 0; i < position_; ++i) {
        if (text_[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    try {
        return " at line " + std::to_string(line) + " [" + std::to_string(column) + "]";
    } catch (...) {
        return std::string();
    }
}

}  // namespace corvane
