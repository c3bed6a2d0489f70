// Family 1: every sample rate the capability list accepts x the block sizes hosts use x
// inputs a host may hand over (silence, full scale, huge, infinite, not a number, denormal,
// a Nyquist square). Each block must come back finite and only inside its frames; after the
// bad input and 30 s of silence the tail must be back below -90 dBFS.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tools/validator/family.h"
#include "tools/validator/guarded_audio.h"
#include "tools/validator/plugin_dll.h"

namespace corvane::validator {
namespace {

// Odd ones included, and the two ends within the list's 1 Hz tolerance.
constexpr float kRates[] = {3999.5f, 4000.0f,  4001.0f,  7350.0f,  8000.0f,   11025.0f,
                            12000.0f, 16000.0f, 22050.0f, 32000.0f, 37800.0f, 44100.0f,
                            47999.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f,
                            192001.0f};
constexpr int32_t kBlocks[] = {1, 17, 64, 511, 512, 4096, 65536};
// The block size whose cases also check the tail (every block from level 6 on).
constexpr int32_t kSettleBlock = 4096;
constexpr double kSettleSeconds = 30.0;
constexpr double kResidueLimitDbfs = -90.0;

enum class Input { Silence, FullScale, Huge, Infinite, NotANumber, Denormal, NyquistSquare };
struct InputKind {
    Input kind;
    const char* name;
};
constexpr InputKind kInputs[] = {
    {Input::Silence, "silence"},      {Input::FullScale, "full scale"},
    {Input::Huge, "+-1e30"},          {Input::Infinite, "+-Inf"},
    {Input::NotANumber, "NaN"},       {Input::Denormal, "denormals"},
    {Input::NyquistSquare, "Nyquist square"},
};

float sampleOf(Input kind, int64_t frame, int channel) {
    const bool odd = (frame & 1) != 0;
    const float sign = (odd != (channel == 1)) ? -1.0f : 1.0f;
    switch (kind) {
        case Input::Silence: return 0.0f;
        case Input::FullScale: return channel == 0 ? 1.0f : -1.0f;
        case Input::Huge: return sign * 1e30f;
        case Input::Infinite: return sign * std::numeric_limits<float>::infinity();
        case Input::NotANumber: return std::numeric_limits<float>::quiet_NaN();
        case Input::Denormal: return sign * std::numeric_limits<float>::denorm_min() * 3.0f;
        case Input::NyquistSquare: return odd ? -1.0f : 1.0f;
    }
    return 0.0f;
}

void fill(GuardedStereo& audio, Input kind, int64_t firstFrame, int32_t frames) {
    for (int c = 0; c < 2; ++c)
        for (int32_t f = 0; f < frames; ++f) audio.input(c)[f] = sampleOf(kind, firstFrame + f, c);
}

std::string caseName(float rate, int32_t block, const char* input) {
    char text[96];
    std::snprintf(text, sizeof text, "rate %.1f Hz, block %d, input %s", rate, block, input);
    return text;
}

struct Totals {
    int64_t cases = 0;
    int64_t blocks = 0;
    int64_t settles = 0;
    double worstResidueDbfs = -400.0;
};

// Silence for 30 s, then the peak of the next tenth of a second in dBFS.
double settledResidue(RawEffect& effect, GuardedStereo& audio, float rate, int64_t position,
                      std::string& problem) {
    const int32_t block = audio.capacity;
    fill(audio, Input::Silence, 0, block);
    const auto silentFrames = static_cast<int64_t>(kSettleSeconds * rate);
    const auto windowFrames = static_cast<int64_t>(rate / 10);
    float peak = 0.0f;
    for (int64_t done = 0; done < silentFrames + windowFrames; done += block) {
        audio.arm();
        effect.processEvents(position + done, audio.inputPointers(), 1, audio.outputPointers(), 1,
                             nullptr, block);
        if (problem.empty()) problem = audio.verify(block);
        if (done >= silentFrames) peak = std::fmax(peak, audio.peak(block));
    }
    return peak > 0.0f ? 20.0 * std::log10(peak) : -400.0;
}

void runCase(const PluginDll& dll, FamilyContext& context, float rate, int32_t block,
             const InputKind& input, Totals& totals) {
    ValidationReport& report = *context.report;
    const std::string name = caseName(rate, block, input.name);
    RawEffect effect(dll);
    if (!report.check(effect.valid(), name, "createEffect gave null")) return;
    if (!report.check(effect.prepare(rate, 2, block), name, "the format was refused")) return;
    effect.setParameterValue(0, 1.0f);  // full room: the longest tail
    GuardedStereo audio(block);
    ++totals.cases;

    // At least two blocks, and more of the small ones with the level.
    const int64_t frames = std::max<int64_t>(2 * int64_t{block}, 1024 * int64_t{context.level});
    int64_t position = 0;
    for (; position < frames; position += block) {
        fill(audio, input.kind, position, block);
        audio.arm();
        const int32_t answer = effect.processEvents(position, audio.inputPointers(), 1,
                                                    audio.outputPointers(), 1, nullptr, block);
        ++totals.blocks;
        if (!report.check(answer == 1, name, "processEvents answered " + std::to_string(answer)))
            return;
        const std::string problem = audio.verify(block);
        if (!report.check(problem.empty(), name + " at frame " + std::to_string(position),
                          problem))
            return;
    }

    if (block == kSettleBlock || context.level >= 6) {
        std::string problem;
        const double residue = settledResidue(effect, audio, rate, position, problem);
        ++totals.settles;
        totals.worstResidueDbfs = std::fmax(totals.worstResidueDbfs, residue);
        report.check(problem.empty(), name + ", 30 s of silence after it", problem);
        char text[64];
        std::snprintf(text, sizeof text, "residue %.1f dBFS after 30 s of silence", residue);
        report.check(residue < kResidueLimitDbfs, name, text);
    }
}

}  // namespace

void runFormats(FamilyContext& context) {
    PluginDll dll;
    if (!loadDllUnderTest(context, dll)) return;
    Totals totals;
    for (float rate : kRates)
        for (int32_t block : kBlocks)
            for (const InputKind& input : kInputs) runCase(dll, context, rate, block, input, totals);
    ValidationReport& report = *context.report;
    report.figure("rates", static_cast<int64_t>(std::size(kRates)));
    report.figure("blocks", static_cast<int64_t>(std::size(kBlocks)));
    report.figure("inputs", static_cast<int64_t>(std::size(kInputs)));
    report.figure("cases", totals.cases);
    report.figure("calls", totals.blocks);
    report.figure("settled", totals.settles);
    report.figure("worst_residue_dbfs", totals.worstResidueDbfs, 1);
}

}  // namespace corvane::validator
