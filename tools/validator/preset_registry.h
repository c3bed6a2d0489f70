#pragma once
// The jetAudio preset "(autosave_jaud)" in the current user's registry, as the validator
// plants and reads it. The key is formed from the factory's plug-in id, as the plug-in forms
// it. PresetGuard keeps a user's own value and puts it back when the family is done.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace corvane::validator {

inline constexpr const char* kAutosaveName = "(autosave_jaud)";

struct RegistryValue {
    DWORD type = REG_BINARY;
    std::vector<unsigned char> bytes;
};

class PresetRegistry {
public:
    explicit PresetRegistry(std::string pluginId)
        : keyPath("Software\\VESK\\" + std::move(pluginId)) {}

    std::optional<RegistryValue> read() const;
    bool write(const RegistryValue& value) const;
    bool remove() const;  // true also when there was nothing to remove
    const std::string& path() const { return keyPath; }

private:
    std::string keyPath;
};

class PresetGuard {
public:
    explicit PresetGuard(const PresetRegistry& registry)
        : registry(registry), saved(registry.read()) {}
    ~PresetGuard() {
        if (saved) registry.write(*saved);
        else registry.remove();
    }
    PresetGuard(const PresetGuard&) = delete;
    PresetGuard& operator=(const PresetGuard&) = delete;

private:
    const PresetRegistry& registry;
    std::optional<RegistryValue> saved;
};

}  // namespace corvane::validator
