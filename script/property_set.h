#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "script/script_reader.h"
#include "script/widget_text.h"

namespace corvane {

// Writes the values of a property script straight into bound variables.
//
// A widget binds each of its property names to one of its members, defines its named
// constants, and calls parse(). Items are "name [:] [=] value [,] [;]"; "{" is ignored and
// the first "}" ends the script. Each value is stored as soon as it is read; parsing stops at
// the first error, leaving one "error: ..." line in log(). Nothing throws: without memory an
// operation fails through ScriptReader's out-of-memory path.
class PropertySet : public ScriptReader {
public:
    // Empty tables with the constants "true" = 1, "false" = 0 and "NULL" = 0.
    PropertySet() noexcept;

    // Binding a name again in the same table replaces its target. The targets are not owned
    // and must outlive the set. A null name or target binds nothing. False when nothing was
    // bound (also when memory ran out).
    bool bindInt(const char* name, std::int32_t* target) noexcept;
    bool bindFloat(const char* name, float* target) noexcept;
    bool bindDouble(const char* name, double* target) noexcept;
    bool bindStdString(const char* name, std::string* target) noexcept;
    bool bindText(const char* name, WidgetText* target) noexcept;

    // Named value accepted by every integer property; a later definition replaces the earlier.
    // False when nothing was defined.
    bool defineConstant(const char* name, std::int32_t value) noexcept;

    // An identifier that names a constant; otherwise the position is restored and false.
    bool readConstant(std::int32_t& out) noexcept;

    // True when the whole script was read; false after the first error (or when memory ran
    // out). Scripts longer than kMaxTextLength - 1 bytes are cut to that length.
    bool parse(const char* script) noexcept;

private:
    template <typename Target>
    using Table = std::map<std::string, Target, std::less<>>;

    template <typename Target>
    bool bindTarget(Table<Target*>& table, const char* name, Target* target) noexcept;
    bool isBound(std::string_view name) const noexcept;
    bool onlyBlankRemains() noexcept;
    // The script loop of parse(); may throw std::bad_alloc, which parse() turns into failure.
    bool parseText(const char* script);
    // Reads and stores the value of a bound name; reports the error when there is none.
    bool readValue(std::string_view name) noexcept;

    Table<std::int32_t*> ints_;
    Table<float*> floats_;
    Table<double*> doubles_;
    Table<std::string*> stdStrings_;
    Table<WidgetText*> texts_;
    Table<std::int32_t> constants_;
};

}  // namespace corvane
