// The LV2 bundle of the build tree loaded by a small lilv host: its description against the
// effect's parameters, the rates it refuses, its presets, and sessions of odd block sizes,
// changed controls and restarts whose output must equal the effect run directly, with no
// allocation inside run.

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "corvane_version.h"
#include "effects/headphones_effect.h"
#include "effects/headphones_parameters.h"
#include "framework/owned.h"
#include "lv2/plugin_ports.h"
#include "tests/lv2/counting_allocator.h"
#include "tests/support/lcg.h"
#include "tests/support/lv2_urid_map.h"

namespace corvane::lv2_test {
namespace {

using namespace corvane::lv2;

using EffectHandle = Owned<EffectInterface>;

// Turns a failed create() into an exception, so callers can dereference the handle without a null
// check of their own.
EffectHandle makeEffect() {
    EffectHandle effect{HeadphonesEffect::create()};
    if (!effect) throw std::bad_alloc();
    return effect;
}

// URIDs for lilv's preset loading.
using test::UridMap;

// A lilv world that knows only the bundle of the build tree.
class Bundle {
public:
    // Loads this one bundle instead of lilv's whole search path, so a copy installed on the
    // machine cannot be picked up by mistake. The slash after the path matters: lilv expects a
    // bundle URI to end in one. plugin_ stays null when the bundle does not hold kPluginUri, so
    // tests assert on plugin() before using it.
    Bundle() : world_(lilv_world_new()) {
        LilvNode* bundle = lilv_new_file_uri(world_, nullptr, CORVANE_LV2_BUNDLE "/");
        lilv_world_load_bundle(world_, bundle);
        lilv_node_free(bundle);
        plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri(kPluginUri));
    }
    ~Bundle() {
        // Nodes belong to the world that made them, so they are freed before it.
        for (LilvNode* node : nodes_) lilv_node_free(node);
        lilv_world_free(world_);
    }
    // A copy would free the same nodes and world a second time.
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    LilvWorld* world() const { return world_; }
    const LilvPlugin* plugin() const { return plugin_; }

    // A URI node that lives as long as the bundle.
    const LilvNode* uri(const char* text) {
        nodes_.push_back(lilv_new_uri(world_, text));
        return nodes_.back();
    }
    // Gives null when no port has this symbol. The port itself belongs to the plugin and is not
    // freed; only the symbol node is kept for the destructor.
    const LilvPort* port(const char* symbol) {
        nodes_.push_back(lilv_new_string(world_, symbol));
        return lilv_plugin_get_port_by_symbol(plugin_, nodes_.back());
    }
    // Asks for a port property such as toggled, while portIsA asks for the port's RDF class, such
    // as ControlPort.
    bool portIs(const LilvPort* port, const char* propertyUri) {
        return lilv_port_has_property(plugin_, port, uri(propertyUri));
    }
    bool portIsA(const LilvPort* port, const char* classUri) {
        return lilv_port_is_a(plugin_, port, uri(classUri));
    }

private:
    LilvWorld* world_;
    const LilvPlugin* plugin_ = nullptr;
    // Owns the nodes made by uri() and port(). Each call adds one, even for a text asked for
    // before, and they are freed together in the destructor.
    std::vector<LilvNode*> nodes_;
};

// NaN marks a value the bundle does not state. Comparisons with NaN are false, so a missing
// default or bound fails the checks that use it instead of passing as zero.
struct Range {
    float defaultValue = std::numeric_limits<float>::quiet_NaN();
    float minimum = std::numeric_limits<float>::quiet_NaN();
    float maximum = std::numeric_limits<float>::quiet_NaN();
};

// lilv hands back up to three new nodes, in the order default, minimum, maximum, and the caller
// has to free them. The fields array follows the same order, so index k means the same value in
// both.
Range portRange(const LilvPlugin* plugin, const LilvPort* port) {
    LilvNode* values[3] = {};
    lilv_port_get_range(plugin, port, &values[0], &values[1], &values[2]);
    float* fields[3] = {};
    Range range;
    fields[0] = &range.defaultValue;
    fields[1] = &range.minimum;
    fields[2] = &range.maximum;
    for (int k = 0; k < 3; ++k) {
        // A null node leaves the field at NaN.
        if (values[k] != nullptr) *fields[k] = lilv_node_as_float(values[k]);
        lilv_node_free(values[k]);
    }
    return range;
}

std::string portName(const LilvPlugin* plugin, const LilvPort* port) {
    LilvNode* name = lilv_port_get_name(plugin, port);
    // The text is copied into the string before the node that holds it is freed.
    std::string text = name != nullptr ? lilv_node_as_string(name) : "";
    lilv_node_free(name);
    return text;
}

TEST(Lv2Description, ControlPortsCarryTheEffectsParameterTable) {
    Bundle bundle;
    const LilvPlugin* plugin = bundle.plugin();
    ASSERT_NE(plugin, nullptr) << "no " << kPluginUri << " in " << CORVANE_LV2_BUNDLE;
    // The loop below looks ports up by symbol and would not notice an extra one; the count does.
    EXPECT_EQ(lilv_plugin_get_num_ports(plugin), uint32_t{kPortCount});

    EffectHandle effect = makeEffect();
    for (const ParameterPort& expected : kParameterPorts) {
        const HeadphonesParameter& parameter = expected.entry();
        SCOPED_TRACE(expected.symbol);
        const LilvPort* port = bundle.port(expected.symbol);
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(lilv_port_get_index(plugin, port), uint32_t{expected.port});
        EXPECT_TRUE(bundle.portIsA(port, LV2_CORE__ControlPort));
        EXPECT_TRUE(bundle.portIsA(port, LV2_CORE__InputPort));
        EXPECT_EQ(bundle.portIs(port, LV2_CORE__toggled), parameter.isSwitch());

        const Range range = portRange(plugin, port);
        // Compared exactly: the decimal text in the bundle has to parse to the very float in the
        // effect's table.
        EXPECT_EQ(range.defaultValue, parameter.defaultValue);
        EXPECT_EQ(range.minimum, parameter.min);
        EXPECT_EQ(range.maximum, parameter.max);
        // The port may leave out the effect's note on the jetAudio origin of a control.
        const std::string name = portName(plugin, port);
        // An empty name is a prefix of every string and would pass the next check.
        EXPECT_FALSE(name.empty());
        // rfind with position 0 can match just at the start, so this asks whether the port name is
        // a prefix. For a parameter "abc def", port name "abc" gives 0, while "def" gives npos.
        EXPECT_EQ(std::string(parameter.name).rfind(name, 0), 0u)
            << "port '" << name << "', parameter '" << parameter.name << "'";
        // The plug-in finds the parameter by its key in the effect.
        EXPECT_EQ(effect->findParameter(parameter.key), expected.parameter);
    }
}

TEST(Lv2Description, AudioBypassAndLatencyPorts) {
    Bundle bundle;
    const LilvPlugin* plugin = bundle.plugin();
    ASSERT_NE(plugin, nullptr);

    struct AudioPort {
        const char* symbol;
        Port index;
        const char* direction;
    };
    for (const AudioPort& expected : {AudioPort{"in_l", kInLeft, LV2_CORE__InputPort},
                                      AudioPort{"in_r", kInRight, LV2_CORE__InputPort},
                                      AudioPort{"out_l", kOutLeft, LV2_CORE__OutputPort},
                                      AudioPort{"out_r", kOutRight, LV2_CORE__OutputPort}}) {
        SCOPED_TRACE(expected.symbol);
        const LilvPort* port = bundle.port(expected.symbol);
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(lilv_port_get_index(plugin, port), uint32_t{expected.index});
        EXPECT_TRUE(bundle.portIsA(port, LV2_CORE__AudioPort));
        EXPECT_TRUE(bundle.portIsA(port, expected.direction));
        // Only the right input may stay unconnected (a mono source).
        EXPECT_EQ(bundle.portIs(port, LV2_CORE__connectionOptional), expected.index == kInRight);
    }

    // Hosts show their own bypass for the lv2:enabled port; on by default, as the effect
    // starts unbypassed.
    const LilvPort* enabled = lilv_plugin_get_port_by_designation(
        plugin, bundle.uri(LV2_CORE__InputPort), bundle.uri(LV2_CORE__enabled));
    ASSERT_NE(enabled, nullptr);
    EXPECT_EQ(lilv_port_get_index(plugin, enabled), uint32_t{kEnabled});
    EXPECT_TRUE(bundle.portIs(enabled, LV2_CORE__toggled));
    // The port has the opposite sense of the effect's bypass: getBypass() of 0 asks for a default
    // of 1.0.
    EXPECT_EQ(portRange(plugin, enabled).defaultValue, makeEffect()->getBypass() == 0 ? 1.0f : 0.0f);

    const LilvPort* latency = lilv_plugin_get_port_by_designation(
        plugin, bundle.uri(LV2_CORE__OutputPort), bundle.uri(LV2_CORE__latency));
    ASSERT_NE(latency, nullptr);
    EXPECT_EQ(lilv_port_get_index(plugin, latency), uint32_t{kLatency});
    // The bundle promises that the reported latency stays at zero; runThroughLilv checks the value
    // the plug-in writes.
    EXPECT_EQ(portRange(plugin, latency).maximum, 0.0f);
    EXPECT_TRUE(lilv_plugin_has_latency(plugin));
    EXPECT_EQ(lilv_plugin_get_latency_port_index(plugin), uint32_t{kLatency});
}

// The release's version as hosts read it (LV2 has no major version: minor = 100 * major +
// minor, at least 1, micro = patch), and the licence.
TEST(Lv2Description, VersionAndLicenceOfTheRelease) {
    Bundle bundle;
    const LilvPlugin* plugin = bundle.plugin();
    ASSERT_NE(plugin, nullptr);
    // Reads a property that must have exactly one integer value. A missing, repeated or
    // non-integer value gives -1, which none of the expected version numbers can equal. Release
    // 1.2.3, for example, has to read as minor 102 and micro 3.
    const auto integer = [&](const char* predicate) {
        LilvNodes* values = lilv_plugin_get_value(plugin, bundle.uri(predicate));
        int value = -1;
        if (values != nullptr && lilv_nodes_size(values) == 1 &&
            lilv_node_is_int(lilv_nodes_get_first(values)))
            value = lilv_node_as_int(lilv_nodes_get_first(values));
        lilv_nodes_free(values);
        return value;
    };
    EXPECT_EQ(integer(LV2_CORE__minorVersion),
              100 * CORVANE_VERSION_MAJOR + CORVANE_VERSION_MINOR);
    // Release 0.0.x would satisfy the equality above with minor 0, which is below the least value
    // allowed here.
    EXPECT_GE(integer(LV2_CORE__minorVersion), 1);
    EXPECT_EQ(integer(LV2_CORE__microVersion), CORVANE_VERSION_PATCH);

    LilvNodes* licences =
        lilv_plugin_get_value(plugin, bundle.uri("http://usefulinc.com/ns/doap#license"));
    ASSERT_NE(licences, nullptr);
    ASSERT_EQ(lilv_nodes_size(licences), 1u);
    EXPECT_STREQ(lilv_node_as_uri(lilv_nodes_get_first(licences)),
                 "http://opensource.org/licenses/MIT");
    lilv_nodes_free(licences);
}

TEST(Lv2Instantiate, RefusesRatesOutsideTheEngineLimits) {
    Bundle bundle;
    ASSERT_NE(bundle.plugin(), nullptr);
    struct Case {
        double rate;
        bool accepted;
    };
    // Both limits are tried from each side. The fractions catch a rate converted to an integer
    // before the check: 192000.5 truncates to 192000 and 3999.99 rounds to 4000, both of which
    // would be accepted. NaN is false in every ordered comparison, so a test of the form "below
    // minimum or above maximum" would let it through.
    const Case cases[] = {
        {3999.0, false},   {3999.99, false}, {192000.5, false}, {192001.0, false},
        {0.0, false},      {-44100.0, false}, {std::nan(""), false},
        {4000.0, true},    {44100.0, true},  {192000.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        LilvInstance* instance = lilv_plugin_instantiate(bundle.plugin(), c.rate, nullptr);
        EXPECT_EQ(instance != nullptr, c.accepted);
        if (instance != nullptr) lilv_instance_free(instance);
    }
}

// Restores each preset into a callback instead of a running plug-in, and checks the symbol, size
// and range of every value it delivers.
TEST(Lv2Presets, EveryPresetSetsKnownControlsInsideTheirRanges) {
    Bundle bundle;
    const LilvPlugin* plugin = bundle.plugin();
    ASSERT_NE(plugin, nullptr);
    UridMap urids;

    std::set<std::string> labels;
    LilvNodes* presets = lilv_plugin_get_related(plugin, bundle.uri(LV2_PRESETS__Preset));
    LILV_FOREACH (nodes, i, presets) {
        const LilvNode* preset = lilv_nodes_get(presets, i);
        SCOPED_TRACE(lilv_node_as_uri(preset));
        // Loads the data the preset refers to; before this the world may know little more than
        // that the preset exists.
        lilv_world_load_resource(bundle.world(), preset);
        LilvState* state = lilv_state_new_from_world(bundle.world(), urids.map(), preset);
        ASSERT_NE(state, nullptr);
        // A preset without a label adds an empty string, which fails the comparison after the
        // loop.
        labels.insert(lilv_state_get_label(state) ? lilv_state_get_label(state) : "");

        // lilv's callback is a plain C function pointer, so the lambda below cannot capture. What
        // it needs travels through the void pointer in this struct.
        struct Check {
            Bundle* bundle;
            std::set<std::string> symbols;
        } check{&bundle, {}};
        auto setValue = [](const char* symbol, void* data, const void* value, uint32_t size,
                           uint32_t) {
            auto& check = *static_cast<Check*>(data);
            // Recorded before the checks, because a failing ASSERT leaves just the lambda and the
            // restore goes on to the next value.
            check.symbols.insert(symbol);
            const LilvPort* port = check.bundle->port(symbol);
            ASSERT_NE(port, nullptr) << symbol;
            ASSERT_EQ(size, sizeof(float));
            float v = 0.0f;
            // The value arrives as untyped bytes, so it is copied out instead of being read
            // through a cast pointer.
            std::memcpy(&v, value, sizeof v);
            const Range range = portRange(check.bundle->plugin(), port);
            EXPECT_GE(v, range.minimum) << symbol;
            EXPECT_LE(v, range.maximum) << symbol;
        };
        // With no instance given, just the port values are delivered, each through setValue.
        lilv_state_restore(state, nullptr, setValue, &check, 0, nullptr);
        // A preset sets the whole sound, so switching presets leaves nothing behind.
        EXPECT_EQ(check.symbols,
                  (std::set<std::string>{"room", "gain", "width_enable", "width"}));
        lilv_state_free(state);
    }
    lilv_nodes_free(presets);
    // Also fails when no preset was found, in which case the loop above ran no checks. A preset
    // added to the bundle needs its label here.
    EXPECT_EQ(labels, (std::set<std::string>{"Small room", "Default room", "Large room"}));
}

// --- sessions: the plug-in through lilv against the effect run directly ------------------

struct Controls {
    // The brace initialisers in the sessions rely on this field order. All are floats, as on the
    // ports; for enabled and widthEnable a value above zero means on.
    float room, gain, enabled, widthEnable, width;
};

struct Step {
    uint32_t frames;
    Controls controls;
    bool restart;  // deactivate and activate (the effect: reset) before this run
};

// InPlace makes the output ports share the input buffers; LeftOnly leaves the right input port
// unconnected.
enum class Wiring { Separate, InPlace, LeftOnly };

// A fixed-seed stereo test signal: noise bursts with decaying envelopes over two tones.
std::vector<float> testSignal(size_t frames, uint32_t seed) {
    // Interleaved: frame i has its left sample at 2 * i and its right one at 2 * i + 1.
    std::vector<float> samples(2 * frames);
    corvane::test::Lcg random(seed);
    for (size_t i = 0; i < frames; ++i) {
        // Each burst starts at full level and falls by a factor of e every 400 frames. At frame
        // 3000 it is down to exp(-7.5), about 0.0006, and at 3001 the next one starts.
        const double envelope = std::exp(-static_cast<double>(i % 3001) / 400.0);
        for (int c = 0; c < 2; ++c) {
            const double noise = (static_cast<double>(random.next() >> 8) / 16777216.0 - 0.5) * 1.2;
            // Each channel has its own tone and its own noise draws, so swapped or merged channels
            // change the output.
            const double tone = 0.2 * std::sin(static_cast<double>(i) * (c == 0 ? 0.031 : 0.047));
            samples[2 * i + c] = static_cast<float>(noise * envelope + tone);
        }
    }
    return samples;
}

std::vector<Step> sessionSteps() {
    const Controls awayFromDefaults{0.7f, 1.3f, 1.0f, 1.0f, 0.5f};
    const Controls bypassedNarrow{0.2f, 0.8f, 0.0f, 0.0f, 0.9f};
    // The raw values go to both the plug-in and the effect, so this compares how the two treat
    // them. The switches at 0.5 count as on, since runDirectly tests for above zero.
    const Controls beyondRanges{1.5f, 3.0f, 0.5f, 0.5f, -1.0f};
    std::vector<Step> steps;
    // 4096 fills the host's buffers exactly and is the most a step may have. The run of 0 frames
    // must neither fail nor disturb the runs after it.
    const uint32_t sizes[] = {1, 17, 4096, 0, 17, 1, 4096};
    for (const Controls& controls : {awayFromDefaults, bypassedNarrow, beyondRanges,
                                     awayFromDefaults}) {
        for (uint32_t frames : sizes) steps.push_back({frames, controls, false});
    }
    // A restart mid-session, then more of the same controls.
    steps[steps.size() - 4].restart = true;
    // Four control sets of seven sizes make 28 steps, so the restart falls on index 24. The last
    // set starts at index 21, which makes this its fourth step, the one with 0 frames: the restart
    // comes before an empty run, and runs of 17, 1 and 4096 frames follow it.
    return steps;
}

size_t totalFrames(const std::vector<Step>& steps) {
    size_t frames = 0;
    for (const Step& step : steps) frames += step.frames;
    return frames;
}

// Output of all steps joined together. If instantiation is refused the vectors stay empty, which
// firstDifference reports as a mismatch against a session that has frames.
struct HostRun {
    std::vector<float> left, right;
    int64_t allocationsInRun = 0;
    bool latencyZero = true;
};

// Plays the session the way a host does: ports are connected once, then each step refills the same
// buffers and runs. A step may have at most kCapacity frames, and input must hold two samples for
// every frame of the session.
HostRun runThroughLilv(const LilvPlugin* plugin, double rate, Wiring wiring,
                       const std::vector<Step>& steps, const std::vector<float>& input) {
    HostRun result;
    LilvInstance* instance = lilv_plugin_instantiate(plugin, rate, nullptr);
    if (instance == nullptr) {
        // ADD_FAILURE instead of an ASSERT, which cannot be used in a function that returns a
        // value.
        ADD_FAILURE() << "instantiate refused " << rate;
        return result;
    }
    constexpr size_t kCapacity = 4096;
    // The ports keep pointers into these vectors, so they must not be resized while the instance
    // lives.
    std::vector<float> inL(kCapacity), inR(kCapacity), outL(kCapacity), outR(kCapacity);
    float* writeL = wiring == Wiring::InPlace ? inL.data() : outL.data();
    float* writeR = wiring == Wiring::InPlace ? inR.data() : outR.data();
    Controls controls{};
    // Starts at a value the check rejects, so a plug-in that does not write the port is noticed.
    float latency = -1.0f;
    lilv_instance_connect_port(instance, kInLeft, inL.data());
    lilv_instance_connect_port(instance, kInRight, wiring == Wiring::LeftOnly ? nullptr : inR.data());
    lilv_instance_connect_port(instance, kOutLeft, writeL);
    lilv_instance_connect_port(instance, kOutRight, writeR);
    lilv_instance_connect_port(instance, kRoom, &controls.room);
    lilv_instance_connect_port(instance, kGain, &controls.gain);
    lilv_instance_connect_port(instance, kEnabled, &controls.enabled);
    lilv_instance_connect_port(instance, kWidthEnable, &controls.widthEnable);
    lilv_instance_connect_port(instance, kWidth, &controls.width);
    lilv_instance_connect_port(instance, kLatency, &latency);
    lilv_instance_activate(instance);

    size_t at = 0;
    for (const Step& step : steps) {
        // The input is copied again for every step; with in-place wiring the previous run has
        // overwritten it.
        for (uint32_t i = 0; i < step.frames; ++i) {
            inL[i] = input[2 * (at + i)];
            inR[i] = input[2 * (at + i) + 1];
        }
        // Copied into the struct the control ports point at; the plug-in sees new values without
        // being connected again.
        controls = step.controls;
        if (step.restart) {
            lilv_instance_deactivate(instance);
            lilv_instance_activate(instance);
        }
        {
            // The scope holds run and nothing else of the host's work. The inserts below allocate
            // and would otherwise be counted against the plug-in.
            AllocationCount allocations;
            lilv_instance_run(instance, step.frames);
            result.allocationsInRun += allocations.count();
        }
        result.latencyZero = result.latencyZero && latency == 0.0f;
        // Saved before the next step reuses the buffers.
        result.left.insert(result.left.end(), writeL, writeL + step.frames);
        result.right.insert(result.right.end(), writeR, writeR + step.frames);
        at += step.frames;
    }
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
    return result;
}

// The same session on the effect itself: stereo input, or the left channel as a mono input.
void runDirectly(double rate, bool mono, const std::vector<Step>& steps,
                 const std::vector<float>& input, std::vector<float>& left,
                 std::vector<float>& right) {
    EffectHandle effect = makeEffect();
    // A refused rate returns from this function with both outputs untouched; the caller's
    // comparison then fails as well.
    ASSERT_EQ(effect->setSampleRate(static_cast<float>(rate)), 1);
    // Index 0 sets the input channels and index 1 the output channels. The output is stereo even
    // for a mono input.
    effect->setChannelCount(0, mono ? 1 : 2);
    effect->setChannelCount(1, 2);
    effect->reset();
    const int32_t room = effect->findParameter("room");
    const int32_t gain = effect->findParameter("gain");
    // The effect's own keys differ from the port symbols here: "wyde_enable" and "wyde" stand
    // behind width_enable and width.
    const int32_t widthEnable = effect->findParameter("wyde_enable");
    const int32_t width = effect->findParameter("wyde");

    const size_t frames = totalFrames(steps);
    std::vector<float> inL(frames), inR(frames);
    for (size_t i = 0; i < frames; ++i) {
        inL[i] = input[2 * i];
        inR[i] = input[2 * i + 1];
    }
    left.assign(frames, 0.0f);
    right.assign(frames, 0.0f);
    size_t at = 0;
    for (const Step& step : steps) {
        effect->setParameterValue(room, step.controls.room);
        effect->setParameterValue(gain, step.controls.gain);
        // Turns the float switches of the ports into the effect's integers; 0.5 becomes 1. Bypass
        // has the opposite sense of enabled, so 0.5 there gives bypass 0.
        effect->setParameterIntValue(widthEnable, step.controls.widthEnable > 0.0f ? 1 : 0);
        effect->setParameterValue(width, step.controls.width);
        effect->setBypass(step.controls.enabled > 0.0f ? 0 : 1);
        if (step.restart) effect->reset();
        // The right pointer is set in the mono case too; the channel count chosen above says how
        // many inputs there are.
        float* in[2] = {inL.data() + at, inR.data() + at};
        float* out[2] = {left.data() + at, right.data() + at};
        // Called once per step with the same frame count as the host's run, so both sides get the
        // same block boundaries, the empty block included.
        effect->processEvents(0, in, 1, out, 1, nullptr, static_cast<int32_t>(step.frames));
        at += step.frames;
    }
}

// Index of the first sample whose bits differ, or -1.
int64_t firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    // Vectors of different length count as different even if one begins with the other; the result
    // is then the shorter length. For 0 and 512 samples that is 0, not -1.
    if (a.size() != b.size()) return static_cast<int64_t>(std::min(a.size(), b.size()));
    // Compares bits, not values: 0.0 and -0.0 differ here, though == calls them equal, and two
    // NaNs with the same bits match.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) return static_cast<int64_t>(i);
    return -1;
}

// Shows that the counter works. Without this, the zero expected in the next test would also come
// from a counter that sees nothing.
TEST(Lv2Session, CountingReallySeesAllocations) {
    // Calls, not new-expressions, so that the compiler cannot leave them out.
    AllocationCount allocations;
    void* block = ::operator new(16);
    ::operator delete(block);
    EXPECT_GE(allocations.count(), 1);
    if (countsMalloc()) {
        // The volatile pointer has to be read at run time, so the compiler cannot recognise malloc
        // and drop the unused pair of calls.
        void* (*volatile allocate)(size_t) = std::malloc;
        // The counter already holds the allocation made above, so the malloc is measured from
        // here.
        const int64_t before = allocations.count();
        std::free(allocate(16));
        EXPECT_GE(allocations.count(), before + 1);
    }
}

TEST(Lv2Session, RunsLikeTheEffectItselfWithoutAllocating) {
    Bundle bundle;
    ASSERT_NE(bundle.plugin(), nullptr);
    const std::vector<Step> steps = sessionSteps();
    // One pass over the sizes is 8228 frames and there are four, so the signal has 32912 frames,
    // or 65824 samples.
    const std::vector<float> input = testSignal(totalFrames(steps), 7);

    struct Case {
        const char* name;
        double rate;
        Wiring wiring;
    };
    // Each wiring is paired with a different sample rate, so one pass covers both.
    for (const Case& c : {Case{"separate buffers", 48000.0, Wiring::Separate},
                          Case{"in place", 44100.0, Wiring::InPlace},
                          Case{"left input only", 22050.0, Wiring::LeftOnly}}) {
        SCOPED_TRACE(c.name);
        const HostRun host = runThroughLilv(bundle.plugin(), c.rate, c.wiring, steps, input);
        std::vector<float> left, right;
        runDirectly(c.rate, c.wiring == Wiring::LeftOnly, steps, input, left, right);
        // Bit for bit, with no tolerance: the plug-in may add no arithmetic of its own to the
        // effect's output.
        EXPECT_EQ(firstDifference(host.left, left), -1);
        EXPECT_EQ(firstDifference(host.right, right), -1);
        EXPECT_EQ(host.allocationsInRun, 0);
        EXPECT_TRUE(host.latencyZero);
    }
}

TEST(Lv2Session, ActivateRestartsTheTail) {
    // The same block after a restart sounds as it did from a fresh instance, and differs
    // from the same block run into the previous tail.
    Bundle bundle;
    ASSERT_NE(bundle.plugin(), nullptr);
    const Controls controls{1.0f, 1.0f, 1.0f, 0.0f, 0.0f};
    // Uses just the first 512 of the signal's 1024 frames; the other two sessions play both
    // halves.
    const std::vector<Step> fresh{{512, controls, false}};
    const std::vector<Step> continued{{512, controls, false}, {512, controls, false}};
    const std::vector<Step> restarted{{512, controls, false}, {512, controls, true}};
    std::vector<float> input = testSignal(1024, 3);
    // The 1024 floats copied are 512 interleaved stereo frames. Frames 512 to 1023 then repeat
    // frames 0 to 511, so different output can come only from what the effect remembers.
    std::copy(input.begin(), input.begin() + 1024, input.begin() + 1024);  // same block twice

    const HostRun a = runThroughLilv(bundle.plugin(), 48000.0, Wiring::Separate, fresh, input);
    const HostRun b = runThroughLilv(bundle.plugin(), 48000.0, Wiring::Separate, continued, input);
    const HostRun c = runThroughLilv(bundle.plugin(), 48000.0, Wiring::Separate, restarted, input);
    // The iterators at offset 512 below need both runs to be complete.
    ASSERT_EQ(b.left.size(), 1024u);
    ASSERT_EQ(c.left.size(), 1024u);
    const std::vector<float> secondOfContinued(b.left.begin() + 512, b.left.end());
    const std::vector<float> secondOfRestarted(c.left.begin() + 512, c.left.end());
    EXPECT_EQ(firstDifference(secondOfRestarted, a.left), -1);
    // Proves that the first block leaves a tail at all; without one, the check above would pass
    // even if activate reset nothing.
    EXPECT_NE(firstDifference(secondOfContinued, a.left), -1);
}

}  // namespace
}  // namespace corvane::lv2_test
