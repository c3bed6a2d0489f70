#pragma once
// The small LV2 host of the peer benchmark: a lilv world with every installed bundle plus
// ours, the features plug-ins commonly require (URID map and unmap, options with the block
// lengths, bounded block length, a worker), and running instances with every port connected
// as a live host connects it.

#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/lv2_urid_map.h"

namespace corvane::bench::peers {

class Host {
public:
    // Loads every bundle on the LV2 path and then `ourBundle` (a folder).
    Host(const std::string& ourBundle, int rate);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    LilvWorld* world() { return world_; }
    const LilvPlugins* plugins() { return lilv_world_get_all_plugins(world_); }
    LilvNode* uri(const char* text);  // owned by the host
    // The first feature `plugin` requires that this host does not offer; empty when none.
    std::string missingFeature(const LilvPlugin* plugin);
    test::UridMap& urids() { return urids_; }
    LV2_URID_Unmap* unmap() { return &unmap_; }
    int rate() const { return rate_; }

private:
    LilvWorld* world_;
    std::vector<LilvNode*> nodes_;
    int rate_;
    test::UridMap urids_;
    LV2_URID_Unmap unmap_{};
};

// The ports of a plug-in that the benchmark feeds: audio in (one or two), audio out (two).
struct StereoPorts {
    std::vector<uint32_t> audioIn;
    std::vector<uint32_t> audioOut;
};

// Whether `plugin` is a reverb with one or two audio inputs and two audio outputs (and no
// port kind this host cannot serve); fills `ports` when it is.
bool isStereoReverb(Host& host, const LilvPlugin* plugin, StereoPorts& ports);

// One instance at the host's rate for blocks of `block` frames (told as the nominal and
// largest block length), activated, its controls at their defaults, its other ports on
// buffers of the block's size. Work the plug-in schedules runs at once, its responses after
// the run, as an offline host does it.
class Running {
public:
    Running(Host& host, const LilvPlugin* plugin, StereoPorts ports, int32_t block);
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    bool ok() const { return instance_ != nullptr; }
    const std::string& name() const { return name_; }
    const std::string& uri() const { return uri_; }
    // Runs `frames` frames from the inputs to the block-sized outputs.
    void run(const float* left, const float* right, const float* mono, uint32_t frames);
    const float* outLeft() const { return outL_.data(); }

private:
    static LV2_Worker_Status scheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size,
                                          const void* data);
    static LV2_Worker_Status respond(LV2_Worker_Respond_Handle handle, uint32_t size,
                                     const void* data);

    LilvInstance* instance_ = nullptr;
    int32_t block_;
    int32_t minBlock_ = 1;
    float sampleRate_;
    std::vector<LV2_Options_Option> options_;
    LV2_Worker_Schedule schedule_{this, scheduleWork};
    const LV2_Worker_Interface* worker_ = nullptr;
    std::vector<std::vector<unsigned char>> responses_;
    std::vector<LV2_Feature> featureRecords_;
    std::vector<const LV2_Feature*> features_;
    std::string name_;
    std::string uri_;
    StereoPorts ports_;
    std::vector<float> controls_;     // one per port; only control ports use theirs
    std::vector<float> outL_, outR_;  // block-sized
    std::vector<float> spare_;        // CV ports, block-sized
    struct AtomBuffer {
        uint32_t port;
        bool output;
        std::vector<uint64_t> storage;  // 8-byte aligned, as atoms must be
    };
    std::vector<AtomBuffer> atoms_;
    uint32_t sequenceType_ = 0, chunkType_ = 0;
    void resetAtoms();
};

}  // namespace corvane::bench::peers
