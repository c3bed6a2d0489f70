/*
 * Keeps one named value under a per-user registry key. Each call opens the key for itself and
 * closes it again before returning, so no handle is held between calls and the object carries
 * nothing but the key path. What read returns can be handed back to write unchanged, since type
 * and bytes travel together.
 */
#include "tools/validator/preset_registry.h"

namespace corvane::validator {

std::optional<RegistryValue> PresetRegistry::read() const {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    RegistryValue value;
    DWORD size = 0;
    std::optional<RegistryValue> result;
    // This first query passes no buffer and only learns the size, which may be 0 for an existing
    // value.
    if (RegQueryValueExA(key, kAutosaveName, nullptr, &value.type, nullptr, &size) ==
        ERROR_SUCCESS) {
        value.bytes.resize(size);
        if (RegQueryValueExA(key, kAutosaveName, nullptr, &value.type,
                             size ? value.bytes.data() : nullptr, &size) == ERROR_SUCCESS) {
            // The second query sets size to the bytes really copied, so a value that shrank in
            // between loses its stale tail.
            value.bytes.resize(size);
            result = value;
        }
    }
    RegCloseKey(key);
    return result;
}

bool PresetRegistry::write(const RegistryValue& value) const {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const bool ok = RegSetValueExA(key, kAutosaveName, 0, value.type,
                                   value.bytes.empty() ? nullptr : value.bytes.data(),
                                   static_cast<DWORD>(value.bytes.size())) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

bool PresetRegistry::remove() const {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_WRITE, &key) != ERROR_SUCCESS)
        return true;
    const LSTATUS status = RegDeleteValueA(key, kAutosaveName);
    RegCloseKey(key);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace corvane::validator
