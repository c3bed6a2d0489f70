/*
 * Drives one live plug-in through a complete playback and holds its answers against what a player
 * expects. renderThroughPlugin overwrites the sample bytes of the caller's WAV and fills the
 * report as it goes, so a failed run leaves the report filled up to the point of failure. Exits
 * after a successful create destroy the plug-in first, which leaves the client ready for another
 * run. formatReport is independent of the outcome and turns whatever was gathered into text.
 */
#include "tools/jetaudio_host/host_render.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace corvane::jetaudio_host {

namespace {

constexpr int32_t kWidthOn = 200;
constexpr int32_t kWidth = 201;

// strnlen stops at the field's end, so a text that fills its field with no terminator does not run
// into the next one.
std::string textAt(const std::vector<unsigned char>& record, size_t offset, size_t field) {
    const char* start = reinterpret_cast<const char*>(record.data() + offset);
    return std::string(start, strnlen(start, field));
}

bool fail(RenderReport* report, const std::string& why) {
    report->failure = why;
    return false;
}

}  // namespace

bool renderThroughPlugin(JetAudioClient& client, WavFile& wav, const RenderOptions& options,
                         RenderReport* report) {
    // At least one 16-bit channel means a frame of two bytes or more, which the divisions and the
    // tail length below rely on.
    if (wav.formatTag != 1 || wav.bitsPerSample != 16 || wav.channels == 0) {
        return fail(report, "the input is not 16-bit PCM");
    }
    if (!client.create(0)) return fail(report, "JPluginCreate answered null");

    // The filler makes bytes the plug-in leaves unwritten show up in the texts instead of passing
    // for terminators.
    std::vector<unsigned char> info(kInfoRecordSize, 0xEE);
    client.getInfo(info.data());
    report->fullName = textAt(info, 260, 80);
    report->maker = textAt(info, 340, 80);
    report->description = textAt(info, 420, 1024);

    // Read before the caller's settings go in, so these are the plug-in's own starting values.
    client.getParameter(kWidthOn, &report->startWidthOn);
    client.getParameter(kWidth, &report->startWidth);
    for (const auto& [number, value] : options.parameters) client.setParameter(number, value);

    const std::array<unsigned char, 18> format = wav.waveFormatEx();
    if (client.setFormat(format.data()) != 1) {
        client.destroy();
        return fail(report, "the plug-in refused the format");
    }
    client.reset();

    const size_t frameBytes = wav.blockAlign();
    // With 4-byte frames, 1003 bytes give 1000 here and leave 3 for the check after the loop.
    const size_t wholeBytes = wav.data.size() / frameBytes * frameBytes;
    std::vector<unsigned char> scratch;
    size_t at = 0;
    for (size_t block = 0; at < wholeBytes; ++block) {
        // The sizes repeat in turn; the list must not be empty, because its length is the divisor.
        const size_t wanted = static_cast<size_t>(options.blockBytes[block % options.blockBytes.size()]);
        // With 6-byte frames, 4096 becomes 682 frames or 4092 bytes. A size below one frame is
        // raised to one, so the loop always advances.
        const size_t length = std::min(std::max(wanted / frameBytes, size_t{1}) * frameBytes,
                                       wholeBytes - at);
        unsigned char* samples = wav.data.data() + at;
        int32_t answer;
        if (options.partialTail) {
            // Always shorter than a frame: stereo blocks get 1, 2, 3, 1 bytes and so on, mono
            // blocks always 1.
            const size_t tail = 1 + block % std::min<size_t>(3, frameBytes - 1);
            scratch.assign(samples, samples + length);
            for (size_t i = 0; i < tail; ++i) {
                // Past the end of the data the markers are 0xA5, 0xB6 and 0xC7, all different, so
                // swapped bytes are noticed too.
                scratch.push_back(at + length + i < wav.data.size()
                                      ? wav.data[at + length + i]
                                      : static_cast<unsigned char>(0xA5 + 17 * i));
            }
            const std::vector<unsigned char> tailBefore(scratch.end() - static_cast<long>(tail),
                                                        scratch.end());
            answer = client.process(scratch.data(), static_cast<int32_t>(scratch.size()));
            if (answer != static_cast<int32_t>(scratch.size())) {
                client.destroy();
                return fail(report, "process did not answer the full byte count with a partial frame");
            }
            if (!std::equal(tailBefore.begin(), tailBefore.end(),
                            scratch.end() - static_cast<long>(tail))) {
                client.destroy();
                return fail(report, "process changed the bytes of a partial frame");
            }
            // The tail is dropped here; its bytes are still unrendered in the file and go through
            // with their own block.
            std::memcpy(samples, scratch.data(), length);
        } else {
            answer = client.process(samples, static_cast<int32_t>(length));
            if (answer != static_cast<int32_t>(length)) {
                client.destroy();
                return fail(report, "process did not answer the block's byte count");
            }
        }
        ++report->blocks;
        at += length;
    }
    // A partial frame at the end of the file: not processed, left as it is.
    if (wholeBytes < wav.data.size()) {
        const std::vector<unsigned char> before(wav.data.begin() + static_cast<long>(wholeBytes),
                                                wav.data.end());
        const int32_t answer = client.process(wav.data.data() + wholeBytes,
                                              static_cast<int32_t>(before.size()));
        // A partial frame handed over alone must be answered with 0, unlike one that follows whole
        // frames.
        if (answer != 0 || !std::equal(before.begin(), before.end(),
                                       wav.data.begin() + static_cast<long>(wholeBytes))) {
            client.destroy();
            return fail(report, "process touched a trailing partial frame");
        }
    }

    client.getParameter(kWidthOn, &report->endWidthOn);
    client.getParameter(kWidth, &report->endWidth);
    client.destroy();
    return true;
}

// The failure line is written even on success, with nothing after the equals sign.
std::string formatReport(const RenderReport& r) {
    std::string out;
    auto line = [&](const char* key, const std::string& value) {
        out += key;
        out += '=';
        out += value;
        out += '\n';
    };
    line("name", r.fullName);
    line("maker", r.maker);
    line("description", r.description);
    line("start_200", std::to_string(r.startWidthOn));
    line("start_201", std::to_string(r.startWidth));
    line("end_200", std::to_string(r.endWidthOn));
    line("end_201", std::to_string(r.endWidth));
    line("blocks", std::to_string(r.blocks));
    line("failure", r.failure);
    return out;
}

}  // namespace corvane::jetaudio_host
