#include "script/property_set.h"

namespace corvane {
namespace {

template <typename Target>
void bindTarget(std::map<std::string, Target*, std::less<>>& table, const char* name,
                Target* target) {
    if (name == nullptr || target == nullptr) return;
    table.insert_or_assign(std::string(name), target);
}

template <typename Table>
auto find(const Table& table, std::string_view name) {
    auto entry = table.find(name);
    return entry != table.end() ? entry->second : nullptr;
}

}  // namespace

PropertySet::PropertySet() {
    defineConstant("true", 1);
    defineConstant("false", 0);
    defineConstant("NULL", 0);
}

void PropertySet::bindInt(const char* name, std::int32_t* target) { bindTarget(ints_, name, target); }

void PropertySet::bindFloat(const char* name, float* target) { bindTarget(floats_, name, target); }

void PropertySet::bindDouble(const char* name, double* target) {
    bindTarget(doubles_, name, target);
}

void PropertySet::bindStdString(const char* name, std::string* target) {
    bindTarget(stdStrings_, name, target);
}

void PropertySet::bindText(const char* name, WidgetText* target) {
    bindTarget(texts_, name, target);
}

void PropertySet::defineConstant(const char* name, std::int32_t value) {
    if (name == nullptr) return;
    constants_.insert_or_assign(std::string(name), value);
}

bool PropertySet::readConstant(std::int32_t& out) {
    std::string word;
    if (!readIdentifier(word)) return false;
    auto entry = constants_.find(word);
    if (entry == constants_.end()) {
        rollback();
        return false;
    }
    out = entry->second;
    return true;
}

bool PropertySet::isBound(std::string_view name) const {
    return ints_.count(name) != 0 || floats_.count(name) != 0 || doubles_.count(name) != 0 ||
           stdStrings_.count(name) != 0 || texts_.count(name) != 0;
}

bool PropertySet::readValue(std::string_view name) {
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
        float value = 0.0f;  // double properties are read in single precision, then widened
        if (!readReal(value)) {
            error("double expected");
            return false;
        }
        *target = static_cast<double>(value);
        return true;
    }
    std::string* target = find(stdStrings_, name);
    if (target == nullptr) target = find(texts_, name);
    std::string value;
    if (!readString(value)) {
        error("string value expected");
        return false;
    }
    *target = std::move(value);
    return true;
}

bool PropertySet::onlyBlankRemains() {
    // A script that ends in a line comment without a line feed, or in an unterminated block
    // comment, swallows the appended "}"; the end of the text then ends the script as well.
    // The stack is never empty here (the failed end-token attempt leaves at least its base),
    // so the rollback frees this mark again.
    if (!pushMark()) return false;
    skipBlank();
    const bool atEnd = position() == text().size();
    rollback();
    return atEnd;
}

bool PropertySet::parse(const char* script) {
    reset();
    clearLog();

    // The script with "}" appended, so that every script ends in an end token.
    std::size_t length = 0;
    if (script != nullptr) {
        while (length < kMaxTextLength - 1 && script[length] != '\0') ++length;
    }
    std::string text;
    text.reserve(length + 1);
    text.append(script != nullptr ? script : "", length);
    text.push_back('}');
    setText(text.c_str());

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
        matchToken(":");
        matchToken("=");
        if (!readValue(name)) return false;
        matchToken(",");
        matchToken(";");
    }
}

}  // namespace corvane
