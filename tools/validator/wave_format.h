#pragma once
// The WAVEFORMATEX jetAudio hands to setFormat: 16-bit PCM unless `tag` says otherwise.
#include <windows.h>
#include <mmreg.h>

#include <cstdint>

namespace corvane::validator {

inline WAVEFORMATEX pcmFormat(int16_t channels, DWORD rate, WORD tag = WAVE_FORMAT_PCM) {
    WAVEFORMATEX f{};
    f.wFormatTag = tag;
    f.nChannels = static_cast<WORD>(channels);
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = 16;
    f.nBlockAlign = static_cast<WORD>(2 * channels);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

}  // namespace corvane::validator
