// libFuzzer target: arbitrary bytes as a property script, parsed into the bindings a slider
// and a check box make, then tokenized once more with every reader of ScriptReader. Besides
// the sanitizers' findings it stops on broken invariants of the parse result and the log.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "script/property_set.h"

namespace {

using corvane::PropertySet;
using corvane::ScriptReader;
using corvane::WidgetText;

void require(bool condition) {
    if (!condition) std::abort();
}

struct WidgetLike {
    WidgetText title;
    WidgetText format;
    std::int32_t borderColor = 0;
    std::int32_t backColor = 0;
    std::int32_t editable = 0;
    std::int32_t scale = 0;
    double snap = 0.0;
    double minValue = 0.0;
    double maxValue = 1.0;
    float gain = 0.0f;
    std::string path;

    void bind(PropertySet& set) {
        set.bindText("title", &title);
        set.bindText("format", &format);
        set.bindInt("borderColor", &borderColor);
        set.bindInt("backColor", &backColor);
        set.bindInt("editable", &editable);
        set.bindInt("scale", &scale);
        set.bindDouble("snap", &snap);
        set.bindDouble("minValue", &minValue);
        set.bindDouble("maxValue", &maxValue);
        set.bindFloat("gain", &gain);
        set.bindStdString("path", &path);
        set.defineConstant("LIN", 0);
        set.defineConstant("LOG", 1);
        set.defineConstant("DB", 2);
    }
};

void checkParse(const char* script) {
    WidgetLike widget;
    PropertySet set;
    widget.bind(set);
    const bool ok = set.parse(script);
    const std::string log = set.log();
    if (ok) {
        require(log.empty());
    } else {
        // Exactly one diagnostic line, positioned.
        require(log.rfind("error: ", 0) == 0);
        require(log.back() == '\n');
        require(log.find('\n') == log.size() - 1);
        require(log.find(" at line ") != std::string::npos);
    }
    require(set.position() <= set.text().size());
    require(set.markCount() <= set.text().size() + 1);

    // A second parse on the same set starts afresh and gives the same answer.
    require(set.parse(script) == ok);
    require(set.log() == log);
}

void checkTokens(const char* script) {
    ScriptReader reader;
    reader.setText(script);
    std::string word;
    std::string text;
    std::int32_t integer = 0;
    float real = 0.0f;
    for (;;) {
        const std::size_t before = reader.position();
        const bool read = reader.matchToken("max") || reader.matchToken("=") ||
                          reader.readInteger(integer) || reader.readReal(real) ||
                          reader.readString(text) || reader.readIdentifier(word) ||
                          reader.readWord(word, corvane::charsets::identifierStart,
                                          corvane::charsets::pathName);
        if (read) {
            require(reader.position() > before);
        } else {
            require(reader.position() == before);
            if (reader.nextChar() == '\0') break;
        }
        require(reader.position() <= reader.text().size());
    }
    (void)reader.positionText();
    reader.warning("end");
    require(reader.markCount() <= reader.text().size() + 1);
    reader.beginFrame();
    reader.pushMark();
    while (reader.endFrame()) {
    }
    while (reader.rollback()) {
    }
    reader.reset();
    require(reader.markCount() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Scripts are C strings: the parser sees the bytes up to the first NUL.
    const std::string script(reinterpret_cast<const char*>(data), size);
    checkParse(script.c_str());
    checkTokens(script.c_str());
    return 0;
}
