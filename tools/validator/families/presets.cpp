// Family 6: corrupt "(autosave_jaud)" values planted in the registry: every truncation of a
// good value, random bytes, huge length words, values of the wrong type. JPluginCreate must
// still give a working object, and destroying it must write a good value back.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/common/tray_manager_process.h"
#include "tools/jetaudio_host/jetaudio_client.h"
#include "tools/validator/family.h"
#include "tools/validator/plugin_dll.h"
#include "tools/validator/preset_registry.h"
#include "tools/validator/record_bytes.h"
#include "tools/validator/seeded_random.h"
#include "tools/validator/wave_format.h"

namespace corvane::validator {
namespace {

using Bytes = std::vector<unsigned char>;

// A saved set as the plug-in writes it: length word, record, for seven records in order.
constexpr uint32_t kExpectedLengths[] = {21, 36, 36, 28, 36, 24, 21};
// Matched index by index with kExpectedLengths, so a change to the saved set must change both. The
// lengths add up to 202 and the seven length words to 28, which makes a good value 230 bytes.
constexpr int32_t kExpectedTypes[] = {record_type::SetBegin, record_type::FloatValue,
                                      record_type::FloatValue, record_type::IntValue,
                                      record_type::FloatValue, record_type::Bypass,
                                      record_type::SetEnd};

// Walks the value record by record and returns the first problem found, or an empty text when the
// value is good. A missing value is a problem too, so callers may pass the result of a read as it
// is.
std::string goodValueProblem(const std::optional<RegistryValue>& value) {
    if (!value) return "no value written back";
    if (value->type != REG_BINARY) return "value written back with type " + std::to_string(value->type);
    const Bytes& b = value->bytes;
    size_t at = 0;
    for (size_t k = 0; k < std::size(kExpectedLengths); ++k) {
        if (at + 4 > b.size()) return "value written back is cut short";
        uint32_t length;
        std::memcpy(&length, b.data() + at, 4);
        // Compared before the length is used in a sum. From here on it is at most 36, so the end
        // of the record cannot wrap around, whatever was read.
        if (length != kExpectedLengths[k])
            return "record " + std::to_string(k) + " written back with length " + std::to_string(length);
        if (at + 4 + length > b.size()) return "value written back is cut short";
        const RecordBytes record(b.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                 b.begin() + static_cast<std::ptrdiff_t>(at + 4 + length));
        // The type is the word at offset 8. The shortest record expected has 21 bytes, so that
        // word always lies inside.
        if (static_cast<int32_t>(wordAt(record, 8)) != kExpectedTypes[k])
            return "record " + std::to_string(k) + " written back with the wrong type";
        // The value is the four bytes at offset 24, so the record needs at least 28. Float records
        // have 36; the integer record has no range check here.
        if (record.size() >= 28 && kExpectedTypes[k] == record_type::FloatValue) {
            float v;
            const uint32_t bits = wordAt(record, 24);
            std::memcpy(&v, &bits, 4);
            // Written as a negated range so that NaN, for which both comparisons are false, is
            // reported as well.
            if (!(v >= 0.0f && v <= 2.0f)) return "a value written back is out of range";
        }
        at += 4 + length;
    }
    // Seven records must use up the value exactly: for a good one, at ends at 230.
    if (at != b.size()) return "value written back has trailing bytes";
    return {};
}

// One planted value through one plug-in lifetime.
void plantAndCheck(jetaudio_host::JetAudioClient& client, const PresetRegistry& registry,
                   const RegistryValue& planted, ValidationReport& report,
                   const std::string& name) {
    // The order matters: the value is planted before create and read back after destroy, which is
    // what saves. The client must hold no object on entry, and holds none on return.
    if (!report.check(registry.write(planted), name, "cannot plant the value")) return;
    if (!report.check(client.create(0), name, "JPluginCreate gave null")) return;
    const WAVEFORMATEX format = pcmFormat(2, 44100);
    std::vector<int16_t> samples(2 * 576, 1000);
    const auto bytes = static_cast<int32_t>(samples.size() * sizeof(int16_t));
    report.check(client.setFormat(&format) == 1, name, "44100 Hz stereo PCM refused");
    report.check(client.process(samples.data(), bytes) == bytes, name, "process refused the block");
    // -1 lies outside 0 to 100, so an answer of 1 without a width written fails too.
    int32_t width = -1;
    report.check(client.getParameter(201, &width) == 1 && width >= 0 && width <= 100, name,
                 "width out of range: " + std::to_string(width));
    client.destroy();
    const std::string problem = goodValueProblem(registry.read());
    report.check(problem.empty(), name, problem);
}

}  // namespace

void runPresets(FamilyContext& context) {
    ValidationReport& report = *context.report;
    PluginDll dll;
    if (!loadDllUnderTest(context, dll)) return;
    const std::string id = dll.pluginId();
    // The id tells where the preset lives, so without one the registry is left untouched.
    if (!report.check(!id.empty(), "set-up", "no plug-in id")) return;
    const PresetRegistry registry(id);
    // Has to stand before the first remove or write below, since every step from there on replaces
    // the user's preset.
    PresetGuard keepPreset(registry);

    // jetAudio objects register with the tray manager; this family runs one of its own.
    TrayManagerProcess manager;
    if (!report.check(manager.start(), "set-up", kNeedsTrayManager)) return;
    jetaudio_host::JetAudioClient client;
    std::string error;
    if (!client.load(context.dllPath, &error)) return report.fail("loading", error);

    // A good value: what a first run writes.
    registry.remove();
    // The value was removed just before, so what this object saves comes from its defaults and not
    // from an earlier preset.
    if (!report.check(client.create(0), "first run", "JPluginCreate gave null")) return;
    client.destroy();
    const std::optional<RegistryValue> good = registry.read();
    // Also covers a missing value, so good can be dereferenced from here on.
    if (!report.check(goodValueProblem(good).empty(), "first run", goodValueProblem(good))) return;

    int64_t planted = 0;
    // Every length from 0 to one byte short of the whole, so the cuts fall inside length words,
    // inside records and between them. What the previous round wrote back is replaced by the next
    // plant.
    for (size_t length = 0; length < good->bytes.size(); ++length) {
        RegistryValue cut{REG_BINARY, Bytes(good->bytes.begin(),
                                            good->bytes.begin() + static_cast<std::ptrdiff_t>(length))};
        plantAndCheck(client, registry, cut, report, "good value cut to " + std::to_string(length) + " bytes");
        ++planted;
    }
    // Seeded from the context, so a run with the same seed and level plants the same values and
    // "random value 17" can be tried again.
    SeededRandom random(context.seed);
    // The level scales the work: level 1 plants 40 random values, level 3 plants 120.
    const int64_t randomValues = 40 * int64_t{context.level};
    for (int64_t n = 0; n < randomValues; ++n) {
        RegistryValue noise{REG_BINARY, Bytes(random.below(400))};
        for (unsigned char& b : noise.bytes) b = static_cast<unsigned char>(random.next());
        // Often start with a plausible length word, so that the parse goes further.
        if (noise.bytes.size() >= 4 && random.chance(50)) putWord(noise.bytes, 0, 21 + random.below(16));
        plantAndCheck(client, registry, noise, report, "random value " + std::to_string(n));
        ++planted;
    }
    // Lengths that reach past the data, each in its own way. 0xFFFFFFFF plus the 4 bytes of the
    // word itself wraps to 3 in 32 bits, 0x80000000 is negative as a signed number, and 1000 and
    // 230 look harmless but are more than what follows.
    for (uint32_t huge : {0x10000001u, 0x20000000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu,
                          0xFFFFFF00u, 1000u, 230u}) {
        // Only four bytes follow the length word, fewer than any of these lengths asks for.
        RegistryValue alone{REG_BINARY, Bytes(8, 0)};
        putWord(alone.bytes, 0, huge);
        plantAndCheck(client, registry, alone, report, "length word " + std::to_string(huge));
        RegistryValue behind = *good;
        // The first record ends at 4 + 21 = 25. The good value shrinks to 29 bytes, so parsing
        // starts well and meets the huge word with nothing behind it.
        behind.bytes.resize(25 + 4, 0);  // the SetBegin record, then the huge word
        putWord(behind.bytes, 25, huge);
        plantAndCheck(client, registry, behind, report,
                      "length word " + std::to_string(huge) + " after the first record");
        planted += 2;
    }
    const std::string text = "room=1;gain=2";
    for (DWORD type : {static_cast<DWORD>(REG_SZ), static_cast<DWORD>(REG_EXPAND_SZ),
                       static_cast<DWORD>(REG_MULTI_SZ), static_cast<DWORD>(REG_DWORD),
                       static_cast<DWORD>(REG_QWORD), static_cast<DWORD>(REG_NONE)}) {
        RegistryValue typed{type, Bytes(text.begin(), text.end())};
        // Two zero bytes end the text even for a reader of wide characters. The 13 letters and
        // these make 15 bytes, an odd size for such a reader.
        typed.bytes.push_back(0);
        typed.bytes.push_back(0);
        // The number types get the size they should have, 4 or 8 bytes, so that only the type is
        // wrong for them. REG_NONE keeps the text.
        if (type == REG_DWORD) typed.bytes.assign(4, 0x15);
        if (type == REG_QWORD) typed.bytes.assign(8, 0x15);
        plantAndCheck(client, registry, typed, report, "value of type " + std::to_string(type));
        // Here the bytes would parse and only the type is wrong. The check afterwards wants
        // REG_BINARY, so the plug-in must replace the type as well.
        RegistryValue goodBytes{type, good->bytes};
        plantAndCheck(client, registry, goodBytes, report,
                      "good bytes as type " + std::to_string(type));
        planted += 2;
    }
    // Counts attempts, whether they passed or not. With a good value of 230 bytes and level 1 that
    // is 230 cuts, 40 random values, 16 length words and 12 typed values: 298.
    report.figure("planted_values", planted);
    report.figure("good_value_bytes", static_cast<int64_t>(good->bytes.size()));
}

}  // namespace corvane::validator
