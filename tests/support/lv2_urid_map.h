#pragma once
// The URID map an LV2 host hands its plug-ins (and lilv's preset loading): each new URI gets
// the next number, the same URI always the same one. Not for the audio thread: mapping a new
// URI allocates.

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <map>
#include <string>

namespace corvane::test {

class UridMap {
public:
    UridMap() : feature_{LV2_URID__map, &map_} {}
    UridMap(const UridMap&) = delete;
    UridMap& operator=(const UridMap&) = delete;

    const LV2_Feature* feature() { return &feature_; }
    LV2_URID_Map* map() { return &map_; }
    LV2_URID id(const char* uri) { return mapUri(&ids_, uri); }
    // The URI of a number handed out before; null for any other. A search: for set-up only.
    const char* uriOf(LV2_URID id) const {
        for (const auto& [uri, number] : ids_)
            if (number == id) return uri.c_str();
        return nullptr;
    }

private:
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri) {
        auto& ids = *static_cast<std::map<std::string, LV2_URID>*>(handle);
        return ids.emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second;
    }
    std::map<std::string, LV2_URID> ids_;
    LV2_URID_Map map_{&ids_, mapUri};
    LV2_Feature feature_;
};

}  // namespace corvane::test
