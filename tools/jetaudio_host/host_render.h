#pragma once
// One playback as jetAudio does it, through the plug-in's table only: create, getInfo, the
// numbered parameters, setFormat from the file's header, reset, process over the file in
// player-sized blocks of whole frames, destroy. The samples are rendered in place.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/jetaudio_host/jetaudio_client.h"
#include "tools/jetaudio_host/wav_file.h"

namespace corvane::jetaudio_host {

// Block sizes in bytes, used in turn and cut down to whole frames: a player's buffers are a
// few KiB and not all alike.
inline const std::vector<int32_t> kPlayerBlockBytes = {4096, 1764, 4608, 2048,
                                                       3072, 588,  8192, 1152};

struct RenderOptions {
    // setParameter(number, value) calls made after getInfo, before the format is set.
    std::vector<std::pair<int32_t, int32_t>> parameters;
    // Hands each block to process with 1 to 3 more bytes than its whole frames (the start of
    // the next frame, or marker bytes at the end) and checks they come back untouched and
    // that the full byte count is answered.
    bool partialTail = false;
    std::vector<int32_t> blockBytes = kPlayerBlockBytes;
};

struct RenderReport {
    std::string fullName, maker, description;  // from the information record
    int32_t startWidthOn = 0, startWidth = 0;  // parameters 200 and 201 right after creation
    int32_t endWidthOn = 0, endWidth = 0;      // and before destruction
    int32_t blocks = 0;                        // process calls that rendered audio
    std::string failure;                       // empty when every check held
};

// Renders `wav` in place through a plug-in created from `client` (which has the DLL loaded)
// and destroys the plug-in again. False, with the reason in report->failure, when the
// plug-in cannot be created, refuses the format or answers a call unexpectedly.
bool renderThroughPlugin(JetAudioClient& client, WavFile& wav, const RenderOptions& options,
                         RenderReport* report);

// The report as "key=value" lines.
std::string formatReport(const RenderReport& report);

}  // namespace corvane::jetaudio_host
