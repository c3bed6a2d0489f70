/*
 * Runs a property script as a series of assignments into variables that the caller has bound by
 * name. Binding fills one table per target type; parse() then hands the reader a copy of the
 * script closed by "}", and a loop takes a name, optional separators and a value, with the name's
 * table deciding which kind of value is read. Tokens come from the inherited reader, which
 * restores its position when one does not fit, so alternatives can be tried in turn. Names and
 * constants must be in place before parse().
 */
#include "script/property_set.h"

namespace corvane {
namespace {

// For the tables of pointers only: nullptr means "not in this table", which is unambiguous because
// bindTarget() refuses null targets.
template <typename Table>
auto find(const Table& table, std::string_view name) noexcept {
    auto entry = table.find(name);
    return entry != table.end() ? entry->second : nullptr;
}

}  // namespace

PropertySet::PropertySet() noexcept {
    defineConstant("true", 1);
    defineConstant("false", 0);
    defineConstant("NULL", 0);
}

template <typename Target>
bool PropertySet::bindTarget(Table<Target*>& table, const char* name, Target* target) noexcept {
    if (name == nullptr || target == nullptr) return false;
    try {
        table.insert_or_assign(std::string(name), target);
    } catch (...) {
        return outOfMemory();  // the table stays as it was
    }
    return true;
}

bool PropertySet::bindInt(const char* name, std::int32_t* target) noexcept {
    return bindTarget(ints_, name, target);
}

bool PropertySet::bindFloat(const char* name, float* target) noexcept {
    return bindTarget(floats_, name, target);
}

bool PropertySet::bindDouble(const char* name, double* target) noexcept {
    return bindTarget(doubles_, name, target);
}

bool PropertySet::bindStdString(const char* name, std::string* target) noexcept {
    return bindTarget(stdStrings_, name, target);
}

bool PropertySet::bindText(const char* name, WidgetText* target) noexcept {
    return bindTarget(texts_, name, target);
}

bool PropertySet::defineConstant(const char* name, std::int32_t value) noexcept {
    if (name == nullptr) return false;
    try {
        constants_.insert_or_assign(std::string(name), value);
    } catch (...) {
        return outOfMemory();
    }
    return true;
}

bool PropertySet::readConstant(std::int32_t& out) noexcept {
    std::string word;
    if (!readIdentifier(word)) return false;
    auto entry = constants_.find(word);
    if (entry == constants_.end()) {
        // Undoes the identifier that was read, so an unknown word is still there for the caller's
        // error position.
        rollback();
        return false;
    }
    out = entry->second;
    return true;
}

bool PropertySet::isBound(std::string_view name) const noexcept {
    return ints_.count(name) != 0 || floats_.count(name) != 0 || doubles_.count(name) != 0 ||
           stdStrings_.count(name) != 0 || texts_.count(name) != 0;
}

bool PropertySet::readValue(std::string_view name) noexcept {
    if (std::int32_t* target = find(ints_, name)) {
        std::int32_t value = 0;
        if (!readInteger(value) && !readConstant(value)) {
            error("integer expected");
            return false;
        }
        *target = value;
        return true;
    }
    if (float* target = find(floats_, name)) {
        float value = 0.0f;
        if (!readReal(value)) {
            error("float expected");
            return false;
        }
        *target = value;
        return true;
    }
    if (double* target = find(doubles_, name)) {
        // 0.1 therefore arrives as 0.10000000149011612.
        float value = 0.0f;  // double properties are read in single precision, then widened
        if (!readReal(value)) {
            error("double expected");
            return false;
        }
        *target = static_cast<double>(value);
        return true;
    }
    // One of these two lookups must succeed, since the result is used unchecked; parseText() calls
    // isBound() first for that reason.
    std::string* target = find(stdStrings_, name);
    if (target == nullptr) target = find(texts_, name);
    // readString() appends, so a fresh string makes the assignment replace the old text, and a
    // failure leaves the target alone.
    std::string value;
    if (!readString(value)) {
        error("string value expected");
        return false;
    }
    *target = std::move(value);
    return true;
}

bool PropertySet::onlyBlankRemains() noexcept {
    // A script that ends in a line comment without a line feed, or in an unterminated block
    // comment, swallows the appended "}"; the end of the text then ends the script as well.
    // The stack is never empty here (the failed end-token attempt leaves at least its base),
    // so the rollback frees this mark again.
    if (!pushMark()) return false;
    // With "x=1 // end" the appended "}" belongs to the comment, and skipping it reaches the end
    // of the text.
    skipBlank();
    const bool atEnd = position() == text().size();
    rollback();
    return atEnd;
}

bool PropertySet::parse(const char* script) noexcept {
    // Old marks are offsets into the previous script, so they go before setText() replaces it.
    reset();
    clearLog();
    try {
        return parseText(script);
    } catch (...) {
        reset();
        return outOfMemory();
    }
}

bool PropertySet::parseText(const char* script) {
    // The script with "}" appended, so that every script ends in an end token.
    std::size_t length = 0;
    if (script != nullptr) {
        while (length < kMaxTextLength - 1 && script[length] != '\0') ++length;
    }
    std::string text;
    text.reserve(length + 1);
    text.append(script != nullptr ? script : "", length);
    text.push_back('}');
    // Cutting at kMaxTextLength - 1 above left room for the "}", so setText() does not cut it off.
    if (!setText(text.c_str())) return false;

    std::string name;
    for (;;) {
        if (matchToken("}") || onlyBlankRemains()) return true;
        if (matchToken("{")) continue;
        if (!readIdentifier(name)) {
            error("parse error");
            return false;
        }
        if (!isBound(name)) {
            error("unknown identifier `" + name + "'");
            return false;
        }
        // Results are ignored because separators are optional, but their order counts: ":="
        // passes, while in "=:" the colon is left for the value reader, which fails.
        matchToken(":");
        matchToken("=");
        if (!readValue(name)) return false;
        matchToken(",");
        matchToken(";");
    }
}

}  // namespace corvane
