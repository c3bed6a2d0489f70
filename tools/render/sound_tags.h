#pragma once
// The text fields of a sound file (title, artist, album...), carried from the input to the
// output as far as the output's container has a place for each, with the software field
// naming this tool.

#include <sndfile.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/render/wav_header.h"

namespace corvane::render {

// The fields libsndfile reads, as (SF_STR_* kind, text) in libsndfile's order; empty texts
// are left out.
struct SoundTags {
    std::vector<std::pair<int, std::string>> fields;
    bool empty() const { return fields.empty(); }
};

SoundTags readTags(SNDFILE* file);

// "title", "track number".
const char* tagName(int kind);

// What writeTags did.
struct TagsWritten {
    std::vector<int> lost;  // kinds of the input's fields the container has no place for
    std::string note;       // names them, or empty when nothing was lost
};

// Writes `tags` into `output` (open for writing, nothing written yet), whose libsndfile
// format is `format`, with the software field set to `software`. An input without any
// field gives an output without any: nothing is invented. `containerName` names the output's
// container in the note ("AU", "a WAV stream").
TagsWritten writeTags(SNDFILE* output, int format, const SoundTags& tags,
                      const std::string& software, const std::string& containerName);

// The same for a WAV whose header the tool writes itself (one to a pipe): the fields of its
// LIST INFO chunk, with what cannot go there in `written`.
std::vector<WavInfoField> wavInfoFields(const SoundTags& tags, const std::string& software,
                                        TagsWritten& written);

// "AU", "FLAC": the short name of a libsndfile format's container.
std::string containerShortName(int format);

}  // namespace corvane::render
