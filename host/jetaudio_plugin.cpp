#include "host/jetaudio_plugin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "framework/effect_base.h"
#include "framework/effect_observer.h"
#include "framework/plugin_factory.h"
#include "host/pcm16_conversion.h"
#include "host/preset_store.h"
#include "host/property_page.h"

namespace corvane {

namespace {

// The observer jetAudio's effects get: it answers and keeps nothing. One instance with static
// lifetime serves every plug-in object, so destroy ends nothing.
class JetAudioObserver final : public EffectObserver {
public:
    constexpr JetAudioObserver() = default;
    EffectObserver* CORVANE_SLOT_CALL destroy(int32_t) noexcept override { return this; }
    int32_t CORVANE_SLOT_CALL attached(EffectInterface*) noexcept override { return 1; }
    int32_t CORVANE_SLOT_CALL detached(EffectInterface*) noexcept override { return 1; }
    int32_t CORVANE_SLOT_CALL notifyA(int32_t) noexcept override { return 0; }
    int32_t CORVANE_SLOT_CALL notifyB(int32_t) noexcept override { return 0; }
    int32_t CORVANE_SLOT_CALL notifyC(int32_t) noexcept override { return 0; }
    int32_t CORVANE_SLOT_CALL notifyD(int32_t, int32_t) noexcept override { return 0; }
};

constinit JetAudioObserver jetAudioObserver;

// Processing modes of the effect under which processEvents takes float blocks.
constexpr int32_t kFloatProcessingModes = 0x9;

// Copies at most `limit` characters of `text` (null: nothing) into `field`, which the caller
// has zeroed and which has room for `limit` + 1 characters.
void copyCut(char* field, const char* text, size_t limit) {
    if (text == nullptr) return;
    size_t length = 0;
    while (length < limit && text[length] != '\0') ++length;
    std::memcpy(field, text, length);
}

}  // namespace

EffectObserver* JetAudioPlugin::sharedObserver() noexcept { return &jetAudioObserver; }

JetAudioPlugin* JetAudioPlugin::create(int32_t argument) noexcept {
    auto* plugin = new (std::nothrow) JetAudioPlugin(argument);
    if (plugin == nullptr) return nullptr;
    if (plugin->effect == nullptr) {
        plugin->destroy(1);
        return nullptr;
    }
    return plugin;
}

JetAudioPlugin::JetAudioPlugin(int32_t) noexcept {
    // The fields start as declared: unregistered, format accepted, no caption chosen,
    // 44100 Hz, 2 channels, 16 bits, no buffers, empty cache.
    factory = get_vesk(0);
    if (factory == nullptr) return;
    effect = factory->createEffect();
    if (effect == nullptr) return;
    effect->attachObserver(&jetAudioObserver);
    effectTakesFloat = (effect->processModes() & kFloatProcessingModes) != 0;
    noteEffectChannels();
    effectMaxBlock = effect->getMaxBlockSize();
    PresetStore::loadPreset(effect, kPresetName);
    effect->reset();
    registerWithTrayManager();
}

JetAudioPlugin::~JetAudioPlugin() {
    if (effect != nullptr) effect->destroy(1);
    effect = nullptr;
    if (factory != nullptr) factory->destroy(1);
    factory = nullptr;
    delete[] inputBuffer;
    delete[] outputBuffer;
    inputBuffer = outputBuffer = nullptr;
    bufferCapacity = 0;
    parameterCache.clear();
}

JetAudioPlugin* JetAudioPlugin::destroy(int32_t flags) noexcept {
    // The effect's state is saved before anything is taken down; a failed save is not
    // reported (there is no one to tell), and the earlier preset then stays as it was.
    if (effect != nullptr) PresetStore::savePreset(effect, kPresetName);
    // A page thread that would not end may still reach the object, its effect and its
    // factory: they are left alive rather than freed under it.
    if (slotIndex.load() >= 0 && !leaveTrayManager()) return this;
    return destroyObject(this, flags);
}

int32_t JetAudioPlugin::getInfo(void* info) noexcept {
    if (info == nullptr) return 0;
    JetAudioInfo record{};
    copyCut(record.fullName, factory->infoString(InfoIndex::FullName), JetAudioInfo::kFullNameLimit);
    copyCut(record.maker, factory->infoString(InfoIndex::Maker), JetAudioInfo::kMakerLimit);
    copyCut(record.description, factory->infoString(InfoIndex::Description), JetAudioInfo::kDescriptionLimit);
    std::copy(std::begin(JetAudioInfo::kNumbers), std::end(JetAudioInfo::kNumbers),
              record.numbers);
    // jetAudio's record need not be aligned for our struct.
    std::memcpy(info, &record, sizeof record);
    return 0;
}

int32_t JetAudioPlugin::unusedSlot2(int32_t, int32_t, int32_t) noexcept { return 0; }
int32_t JetAudioPlugin::unusedSlot3(int32_t, int32_t, int32_t) noexcept { return 0; }
void JetAudioPlugin::unusedSlot7(int32_t) noexcept {}
int32_t JetAudioPlugin::unusedSlot8(int32_t, int32_t) noexcept { return 0; }
int32_t JetAudioPlugin::unusedSlot12() noexcept { return 0; }

void JetAudioPlugin::formatCommandKey(char (&key)[kCommandKeyCapacity], const char* prefix,
                                      int32_t number) noexcept {
    // A number too long for the buffer gives a cut key of full length, longer than any key
    // the effect knows, so it matches no command.
    std::snprintf(key, sizeof key, "%s%d", prefix, static_cast<int>(number));
}

int32_t JetAudioPlugin::setParameter(int32_t number, int32_t value) noexcept {
    try {
        parameterCache.insert_or_assign(number, value);
    } catch (const std::bad_alloc&) {
        // The number is not remembered; the effect still gets the command.
    }
    char key[kCommandKeyCapacity];
    formatCommandKey(key, "jaud_set_", number);
    int32_t argument = value;
    const int32_t understood = effect->command(key, &argument);
    // An open page shows the new state; its own thread reads it back into the widgets.
    if (understood != 0 && editor.load() != nullptr) {
        const HWND window = pageWindow.load();
        if (window != nullptr) PostMessageA(window, PropertyPage::kRefreshMessage, 0, 0);
    }
    return 1;
}

int32_t JetAudioPlugin::getParameter(int32_t number, int32_t* out) noexcept {
    if (out == nullptr) return 0;
    int32_t cached = 0;
    try {
        cached = parameterCache.try_emplace(number, 0).first->second;
    } catch (const std::bad_alloc&) {
        // An absent number reads 0 either way.
    }
    *out = cached;
    char key[kCommandKeyCapacity];
    formatCommandKey(key, "jaud_get_", number);
    effect->command(key, out);
    return 1;
}

int32_t JetAudioPlugin::setFormat(const WAVEFORMATEX* format) noexcept {
    if (format == nullptr) {
        // Nothing to read: no format that could be processed.
        formatAccepted = 0;
        return 0;
    }
    // Only the first eight bytes are read, so the shorter PCMWAVEFORMAT serves as well.
    uint16_t tag;
    int16_t channelCount;
    uint32_t rate;
    const auto* bytes = reinterpret_cast<const unsigned char*>(format);
    std::memcpy(&tag, bytes + offsetof(WAVEFORMATEX, wFormatTag), sizeof tag);
    std::memcpy(&channelCount, bytes + offsetof(WAVEFORMATEX, nChannels), sizeof channelCount);
    std::memcpy(&rate, bytes + offsetof(WAVEFORMATEX, nSamplesPerSec), sizeof rate);

    sampleRate = static_cast<int32_t>(rate);
    channels = channelCount;
    // Every PCM stream is taken as 16-bit; wBitsPerSample is not read.
    bitsPerSample = tag == WAVE_FORMAT_PCM ? 16 : 0;
    formatAccepted = 0;

    const float rateHz = static_cast<float>(sampleRate);
    if (channels >= 1 && channels <= kMaxChannels &&
        effect->supportsChannels(0, channels, channels) != 0 &&
        effect->supportsSampleRate(rateHz) != 0 && bitsPerSample == 16) {
        formatAccepted = 1;
        effect->setSampleRate(rateHz);
        effect->setChannelCount(0, channels);
        effect->setChannelCount(1, channels);
    }
    // The counts the effect took (or kept, for a format it refused).
    noteEffectChannels();
    return formatAccepted;
}

void JetAudioPlugin::noteEffectChannels() noexcept {
    effectChannelsMatch =
        effect->getChannelCount(0) == channels && effect->getChannelCount(1) == channels;
}

int32_t JetAudioPlugin::reset() noexcept {
    const int32_t accepted = formatAccepted;
    if (accepted != 0) effect->reset();
    return accepted;
}

int32_t JetAudioPlugin::isFormatAccepted() noexcept { return formatAccepted; }

void JetAudioPlugin::showTitle() noexcept {
    // Posted, so the audio thread never waits for the page thread; the page reads
    // titleState when the message arrives.
    const HWND window = pageWindow.load();
    if (window != nullptr) PostMessageA(window, PropertyPage::kShowTitleMessage, 0, 0);
}

int32_t JetAudioPlugin::processInactive() noexcept {
    if (titleState.load(std::memory_order_relaxed) != 0) {
        titleState.store(0, std::memory_order_relaxed);
        showTitle();
    }
    return 0;
}

bool JetAudioPlugin::growBuffers(int32_t samples) noexcept {
    delete[] inputBuffer;
    delete[] outputBuffer;
    inputBuffer = outputBuffer = nullptr;
    bufferCapacity = 0;
    // Never fewer entries than channel pointers, so that all of them point into the buffer.
    const int32_t capacity = std::max<int32_t>(samples, kChannelTableSize);
    inputBuffer = new (std::nothrow) float[static_cast<size_t>(capacity)];
    outputBuffer = new (std::nothrow) float[static_cast<size_t>(capacity)];
    if (inputBuffer == nullptr || outputBuffer == nullptr) {
        delete[] inputBuffer;
        delete[] outputBuffer;
        inputBuffer = outputBuffer = nullptr;
        return false;
    }
    bufferCapacity = capacity;
    for (int c = 0; c < kChannelTableSize; ++c) {
        inputTable[c] = inputBuffer + c;
        outputTable[c] = outputBuffer + c;
    }
    return true;
}

int32_t JetAudioPlugin::process(void* samples, int32_t bytes) noexcept {
    // No buffer: nothing to process and nothing to show.
    if (samples == nullptr) return 0;
    if (formatAccepted == 0) return processInactive();

    const int32_t frameBytes = bitsPerSample * channels / 8;
    if (frameBytes <= 0) return 0;
    const int32_t frames = bytes / frameBytes;
    if (frames <= 0) return 0;  // caption unchanged
    if (!effectTakesFloat) return processInactive();
    // The buffers are interleaved with `channels` samples per frame; the effect walks them
    // with its own channel counts as strides, so those must agree.
    if (!effectChannelsMatch) return processInactive();

    if (effectMaxBlock < frames) {
        effect->setMaxBlockSize(frames);
        effectMaxBlock = effect->getMaxBlockSize();
    }
    const int32_t count = channels * frames;  // at most bytes / 2
    if (!reserveSamples(count)) return processInactive();

    convertPcm16ToFloat(samples, inputBuffer, static_cast<size_t>(count));

    if (titleState.load(std::memory_order_relaxed) != 1) {
        titleState.store(1, std::memory_order_relaxed);
        showTitle();
    }
    effect->processEvents(position, inputTable, channels, outputTable, channels, nullptr,
                          frames);
    position += frames;

    // Bytes beyond the last whole frame stay as they were.
    convertFloatToPcm16(outputBuffer, samples, static_cast<size_t>(count));
    return bytes;
}

}  // namespace corvane
