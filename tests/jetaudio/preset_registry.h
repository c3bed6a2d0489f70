#pragma once
// Registry helpers for the jetAudio tests: the plug-in's preset key in HKEY_CURRENT_USER, read,
// written and deleted directly. Tests run under Wine in the build's private prefix; on any
// other system a test that needs a fresh registry skips instead of touching a real user's
// presets.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/control_record.h"

namespace corvane::test {

inline constexpr const char* kPresetKey = "Software\\VESK\\corvane-zozeriz-1a";
inline constexpr const char* kAutosaveName = "(autosave_jaud)";

using Bytes = std::vector<unsigned char>;

inline bool runningUnderWine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Skips the test unless the registry is Wine's private one.
#define CORVANE_REQUIRE_PRIVATE_REGISTRY()                                                  \
    do {                                                                                    \
        if (!::corvane::test::runningUnderWine())                                           \
            GTEST_SKIP() << "changes HKEY_CURRENT_USER; runs only in the private Wine prefix"; \
    } while (0)

inline void deletePresetKey() {
    const LSTATUS status = RegDeleteKeyA(HKEY_CURRENT_USER, kPresetKey);
    ASSERT_TRUE(status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) << status;
}

struct StoredValue {
    DWORD type;
    Bytes bytes;
};

inline std::optional<StoredValue> readPresetValue(const char* name = kAutosaveName) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kPresetKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    StoredValue value{};
    DWORD size = 0;
    std::optional<StoredValue> result;
    if (RegQueryValueExA(key, name, nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS) {
        value.bytes.resize(size);
        if (RegQueryValueExA(key, name, nullptr, &value.type,
                             size ? value.bytes.data() : nullptr, &size) == ERROR_SUCCESS) {
            value.bytes.resize(size);
            result = value;
        }
    }
    RegCloseKey(key);
    return result;
}

inline void writePresetValue(const Bytes& bytes, DWORD type = REG_BINARY,
                             const char* name = kAutosaveName) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kPresetKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, name, 0, type, bytes.empty() ? nullptr : bytes.data(),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Bytes from hexadecimal text; blanks are ignored.
inline Bytes hexBytes(const std::string& text) {
    Bytes out;
    int high = -1;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<unsigned char>(high << 4 | v));
            high = -1;
        }
    }
    return out;
}

// A packed preset value: each record's size as a length word, then its bytes.
inline Bytes packedRecords(std::initializer_list<ControlRecord> records) {
    Bytes out;
    for (const ControlRecord& r : records) {
        const uint32_t size = static_cast<uint32_t>(r.header.size);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(size >> (8 * i)));
        out.insert(out.end(), r.bytes(), r.bytes() + size);
    }
    return out;
}

// The whole state of a headphones effect as saveState writes it.
inline Bytes packedState(float room, float gain, int32_t widthOn, float width, int32_t bypass) {
    return packedRecords({makeSetBeginRecord(), makeFloatValueRecord(0, room),
                          makeFloatValueRecord(1, gain), makeIntValueRecord(2, widthOn),
                          makeFloatValueRecord(3, width), makeBypassRecord(bypass),
                          makeSetEndRecord()});
}

}  // namespace corvane::test
