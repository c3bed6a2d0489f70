/*
 * Finds LV2 reverbs through lilv and runs them on plain float buffers. Host owns the lilv world,
 * the URI nodes and the URID map. Each Running hands the plug-in pointers into that Host and into
 * its own members, so the Host must outlive it and neither may move. The port lists that
 * isStereoReverb fills go to Running's constructor, and run may be called only if that leaves a
 * non-null instance. Work scheduled during a run passes through scheduleWork and respond into a
 * queue that run empties after the audio.
 */
#include "bench/lv2_peers/lv2_host.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/parameters/parameters.h>

#include <cmath>
#include <cstring>

namespace corvane::bench::peers {

namespace {

// The handle is the address of the host's urids_, stored by Host's constructor, so unmapping reads
// the same table that mapping fills.
const char* unmapUri(LV2_URID_Unmap_Handle handle, LV2_URID id) {
    return static_cast<test::UridMap*>(handle)->uriOf(id);
}

// Room for the events a plug-in may write in one run.
constexpr size_t kAtomBufferBytes = 8192;

}  // namespace

// The features every Running offers (see its constructor).
constexpr const char* kOfferedFeatures[] = {LV2_URID__map, LV2_URID__unmap, LV2_OPTIONS__options,
                                            LV2_BUF_SIZE__boundedBlockLength,
                                            LV2_WORKER__schedule};

Host::Host(const std::string& ourBundle, int rate) : world_(lilv_world_new()), rate_(rate) {
    lilv_world_load_all(world_);
    // The slash is needed: lilv takes a bundle as the URI of its directory, and that must end in
    // one.
    LilvNode* bundle = lilv_new_file_uri(world_, nullptr, (ourBundle + "/").c_str());
    lilv_world_load_bundle(world_, bundle);
    lilv_node_free(bundle);
    unmap_ = LV2_URID_Unmap{&urids_, unmapUri};
}

Host::~Host() {
    // Nodes belong to the world they were made in, so they go before it.
    for (LilvNode* node : nodes_) lilv_node_free(node);
    lilv_world_free(world_);
}

// Every call makes a new node, even for a text seen before, and keeps it until the host is
// destroyed. Callers therefore never free the result.
LilvNode* Host::uri(const char* text) {
    nodes_.push_back(lilv_new_uri(world_, text));
    return nodes_.back();
}

std::string Host::missingFeature(const LilvPlugin* plugin) {
    LilvNodes* required = lilv_plugin_get_required_features(plugin);
    std::string missing;
    LILV_FOREACH (nodes, it, required) {
        const char* wanted = lilv_node_as_uri(lilv_nodes_get(required, it));
        bool offered = false;
        for (const char* f : kOfferedFeatures) offered = offered || std::strcmp(f, wanted) == 0;
        if (!offered) {
            // Copied into the string because wanted points into a node that lilv_nodes_free
            // releases below.
            missing = wanted;
            break;
        }
    }
    lilv_nodes_free(required);
    return missing;
}

// The class must be exactly the LV2 reverb class; a plug-in that declares another one, even a
// subclass, is turned down. Ports are collected in a local and copied out only on success, so a
// false result leaves the caller's lists untouched. One input with two outputs passes; two inputs
// with one output, or three inputs, do not.
bool isStereoReverb(Host& host, const LilvPlugin* plugin, StereoPorts& ports) {
    const LilvPluginClass* kind = lilv_plugin_get_class(plugin);
    if (!lilv_node_equals(lilv_plugin_class_get_uri(kind), host.uri(LV2_CORE__ReverbPlugin)))
        return false;
    LilvNode* audio = host.uri(LV2_CORE__AudioPort);
    LilvNode* control = host.uri(LV2_CORE__ControlPort);
    LilvNode* cv = host.uri(LV2_CORE__CVPort);
    LilvNode* atom = host.uri(LV2_ATOM__AtomPort);
    LilvNode* input = host.uri(LV2_CORE__InputPort);
    StereoPorts found;
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports(plugin); ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        // Audio is tested first, and an audio port that is not an input counts as an output.
        if (lilv_port_is_a(plugin, port, audio)) {
            (lilv_port_is_a(plugin, port, input) ? found.audioIn : found.audioOut).push_back(i);
        } else if (!lilv_port_is_a(plugin, port, control) && !lilv_port_is_a(plugin, port, cv) &&
                   !lilv_port_is_a(plugin, port, atom)) {
            return false;
        }
    }
    if (found.audioOut.size() != 2 || found.audioIn.empty() || found.audioIn.size() > 2)
        return false;
    ports = found;
    return true;
}

Running::Running(Host& host, const LilvPlugin* plugin, StereoPorts ports, int32_t block)
    : block_(block), sampleRate_(static_cast<float>(host.rate())), ports_(std::move(ports)) {
    uri_ = lilv_node_as_uri(lilv_plugin_get_uri(plugin));
    LilvNode* name = lilv_plugin_get_name(plugin);
    name_ = name != nullptr ? lilv_node_as_string(name) : uri_;
    // lilv gives the caller ownership of the name but keeps the plug-in's URI, so only the name is
    // freed, after it has been copied.
    lilv_node_free(name);

    const uint32_t count = lilv_plugin_get_num_ports(plugin);
    std::vector<float> minimum(count), maximum(count), defaults(count);
    // lilv reports a missing default or minimum as NaN, which the control branch below tests for.
    lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), defaults.data());
    controls_.assign(count, 0.0f);
    const auto frames = static_cast<size_t>(block);
    outL_.assign(frames, 0.0f);
    outR_.assign(frames, 0.0f);
    spare_.assign(frames, 0.0f);
    test::UridMap& urids = host.urids();
    sequenceType_ = urids.id(LV2_ATOM__Sequence);
    chunkType_ = urids.id(LV2_ATOM__Chunk);

    const LV2_URID intType = urids.id(LV2_ATOM__Int);
    // The values are pointers to members, not copies, so block_, minBlock_ and sampleRate_ must
    // stay in place while the plug-in lives. The entry with zero key and null value ends the
    // array.
    options_ = {
        {LV2_OPTIONS_INSTANCE, 0, urids.id(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t),
         intType, &block_},
        {LV2_OPTIONS_INSTANCE, 0, urids.id(LV2_BUF_SIZE__minBlockLength), sizeof(int32_t),
         intType, &minBlock_},
        {LV2_OPTIONS_INSTANCE, 0, urids.id(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t),
         intType, &block_},
        {LV2_OPTIONS_INSTANCE, 0, urids.id(LV2_PARAMETERS__sampleRate), sizeof(float),
         urids.id(LV2_ATOM__Float), &sampleRate_},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    featureRecords_ = {
        *urids.feature(),
        {LV2_URID__unmap, host.unmap()},
        {LV2_OPTIONS__options, options_.data()},
        {LV2_BUF_SIZE__boundedBlockLength, nullptr},
        {LV2_WORKER__schedule, &schedule_},
    };
    // The addresses are taken only once featureRecords_ is complete; growing it later would leave
    // them dangling. LV2 expects the list to end in null.
    for (const LV2_Feature& f : featureRecords_) features_.push_back(&f);
    features_.push_back(nullptr);

    instance_ = lilv_plugin_instantiate(plugin, host.rate(), features_.data());
    // A refused instantiation leaves ok() false and no port connected; the destructor then has
    // nothing to release.
    if (instance_ == nullptr) return;
    worker_ = static_cast<const LV2_Worker_Interface*>(
        lilv_instance_get_extension_data(instance_, LV2_WORKER__interface));
    LilvNode* control = host.uri(LV2_CORE__ControlPort);
    LilvNode* cv = host.uri(LV2_CORE__CVPort);
    LilvNode* atom = host.uri(LV2_ATOM__AtomPort);
    LilvNode* input = host.uri(LV2_CORE__InputPort);
    // Audio ports match no branch here: outputs are connected after the loop, inputs at each run.
    for (uint32_t i = 0; i < count; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        if (lilv_port_is_a(plugin, port, control)) {
            // A control without a default sits at its minimum, or 0 without one.
            float value = defaults[i];
            if (std::isnan(value)) value = std::isnan(minimum[i]) ? 0.0f : minimum[i];
            controls_[i] = value;
            lilv_instance_connect_port(instance_, i, &controls_[i]);
        } else if (lilv_port_is_a(plugin, port, cv)) {
            // All CV ports, inputs and outputs alike, share this one buffer.
            lilv_instance_connect_port(instance_, i, spare_.data());
        } else if (lilv_port_is_a(plugin, port, atom)) {
            atoms_.push_back({i, !lilv_port_is_a(plugin, port, input),
                              std::vector<uint64_t>(kAtomBufferBytes / sizeof(uint64_t))});
        }
    }
    for (AtomBuffer& a : atoms_) lilv_instance_connect_port(instance_, a.port, a.storage.data());
    resetAtoms();
    lilv_instance_connect_port(instance_, ports_.audioOut[0], outL_.data());
    lilv_instance_connect_port(instance_, ports_.audioOut[1], outR_.data());
    lilv_instance_activate(instance_);
}

Running::~Running() {
    if (instance_ == nullptr) return;
    lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
}

// Inputs: an empty sequence. Outputs: a chunk of the whole buffer's capacity, which the
// plug-in overwrites with its sequence.
void Running::resetAtoms() {
    for (AtomBuffer& a : atoms_) {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(a.storage.data());
        if (a.output) {
            // An atom's size leaves out its own 8-byte header, so the capacity told is 8192 - 8 =
            // 8184 bytes.
            sequence->atom.size = static_cast<uint32_t>(kAtomBufferBytes - sizeof(LV2_Atom));
            sequence->atom.type = chunkType_;
        } else {
            // With no events the size covers just the 8-byte body, unit and pad. Unit 0 means time
            // stamps in frames.
            sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
            sequence->atom.type = sequenceType_;
            sequence->body.unit = 0;
            sequence->body.pad = 0;
        }
    }
}

// A plug-in with one input reads mono and ignores left and right; one with two does the reverse.
// Frames must not exceed the block given to the constructor, since the output and CV buffers hold
// no more.
void Running::run(const float* left, const float* right, const float* mono, uint32_t frames) {
    if (ports_.audioIn.size() == 1) {
        lilv_instance_connect_port(instance_, ports_.audioIn[0], const_cast<float*>(mono));
    } else {
        lilv_instance_connect_port(instance_, ports_.audioIn[0], const_cast<float*>(left));
        lilv_instance_connect_port(instance_, ports_.audioIn[1], const_cast<float*>(right));
    }
    // Repeated before each run because the plug-in has overwritten its output atoms, type and size
    // included.
    if (!atoms_.empty()) resetAtoms();
    lilv_instance_run(instance_, frames);
    if (!responses_.empty() && worker_ != nullptr) {
        for (const auto& r : responses_) {
            if (worker_->work_response != nullptr)
                worker_->work_response(lilv_instance_get_handle(instance_),
                                       static_cast<uint32_t>(r.size()), r.data());
        }
        responses_.clear();
        if (worker_->end_run != nullptr) worker_->end_run(lilv_instance_get_handle(instance_));
    }
}

// Calls the plug-in's work function directly, on the calling thread, so it has finished before
// this returns. Without a worker interface, as is still the case during instantiation, it answers
// with an error.
LV2_Worker_Status Running::scheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size,
                                        const void* data) {
    auto& self = *static_cast<Running*>(handle);
    if (self.worker_ == nullptr || self.worker_->work == nullptr) return LV2_WORKER_ERR_UNKNOWN;
    return self.worker_->work(lilv_instance_get_handle(self.instance_), respond, &self, size,
                              data);
}

LV2_Worker_Status Running::respond(LV2_Worker_Respond_Handle handle, uint32_t size,
                                   const void* data) {
    auto& self = *static_cast<Running*>(handle);
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The bytes are copied because the plug-in's data need only last for this call, while delivery
    // waits until its run has returned.
    self.responses_.emplace_back(bytes, bytes + size);
    return LV2_WORKER_SUCCESS;
}

}  // namespace corvane::bench::peers
