/*
 * Carries the input's text fields over to the output and reports those that get lost. readTags
 * collects them; writeTags sets them on an output that libsndfile writes, while wavInfoFields
 * turns them into INFO entries for a WAV header. Both replace the input's software field with the
 * name they are given and describe losses through TagsWritten. For writeTags, what a format keeps
 * is found by a trial write in memory, whose result is shared by all threads for the rest of the
 * run.
 */
#include "tools/render/sound_tags.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

namespace corvane::render {
namespace {

struct TagKind {
    int kind;
    const char* name;
    const char* wavInfoId;  // where a WAV's INFO chunk keeps it, as libsndfile reads it
};
// readTags goes through the table in this order, so lists of lost tags follow it too. A kind
// without an entry is neither read from the input nor probed.
constexpr TagKind kTagKinds[] = {
    {SF_STR_TITLE, "title", "INAM"},
    {SF_STR_ARTIST, "artist", "IART"},
    {SF_STR_ALBUM, "album", "IPRD"},
    {SF_STR_COMMENT, "comment", "ICMT"},
    {SF_STR_DATE, "date", "ICRD"},
    {SF_STR_GENRE, "genre", "IGNR"},
    {SF_STR_TRACKNUMBER, "track number", "ITRK"},
    {SF_STR_COPYRIGHT, "copyright", "ICOP"},
    {SF_STR_SOFTWARE, "software", "ISFT"},
    {SF_STR_LICENSE, "license", nullptr},
};

const TagKind* findKind(int kind) {
    for (const TagKind& tag : kTagKinds)
        if (tag.kind == kind) return &tag;
    return nullptr;
}

// The note that names the input's fields in `written.lost`.
void nameTheLost(TagsWritten& written, const std::string& containerName) {
    if (written.lost.empty()) return;
    std::string names;
    for (const int kind : written.lost)
        names += std::string(names.empty() ? "" : ", ") + tagName(kind);
    // A single loss reads "the tag license is not kept: WAV has no place for it"; more take the
    // plural forms.
    const bool one = written.lost.size() == 1;
    written.note = std::string(one ? "the tag " : "the tags ") + names + (one ? " is" : " are") +
                   " not kept: " + containerName + " has no place for " + (one ? "it" : "them");
}

// A growable file in memory for libsndfile's virtual I/O.
class MemoryFile {
public:
    // The callbacks find their object through the user data pointer, so this table must be passed
    // to libsndfile together with the address of the same MemoryFile.
    SF_VIRTUAL_IO* io() { return &io_; }

private:
    static MemoryFile& of(void* self) { return *static_cast<MemoryFile*>(self); }
    static sf_count_t length(void* self) { return static_cast<sf_count_t>(of(self).bytes_.size()); }
    static sf_count_t seek(sf_count_t offset, int whence, void* self) {
        MemoryFile& file = of(self);
        const sf_count_t base = whence == SEEK_SET   ? 0
                                : whence == SEEK_CUR ? file.position_
                                                     : static_cast<sf_count_t>(file.bytes_.size());
        // Only positions before the start are refused. One past the end is allowed: a read there
        // returns 0, and a write fills the gap with zero bytes.
        if (base + offset < 0) return -1;
        file.position_ = base + offset;
        return file.position_;
    }
    static sf_count_t read(void* buffer, sf_count_t count, void* self) {
        MemoryFile& file = of(self);
        const sf_count_t size = static_cast<sf_count_t>(file.bytes_.size());
        // Past the end the difference is negative and clamps to 0: with 10 bytes and position 12,
        // -2 becomes 0. At position 8 a request for 4 bytes gets 2.
        const sf_count_t done = std::clamp<sf_count_t>(size - file.position_, 0, count);
        if (done > 0)
            std::memcpy(buffer, file.bytes_.data() + file.position_, static_cast<size_t>(done));
        file.position_ += done;
        return done;
    }
    static sf_count_t write(const void* buffer, sf_count_t count, void* self) {
        MemoryFile& file = of(self);
        const size_t end = static_cast<size_t>(file.position_ + count);
        // The file only ever grows. Writing 8 bytes at position 4 of a 10-byte file extends it to
        // 12, while a header rewritten at the start leaves the length alone.
        if (file.bytes_.size() < end) file.bytes_.resize(end);
        std::memcpy(file.bytes_.data() + file.position_, buffer, static_cast<size_t>(count));
        file.position_ += count;
        return count;
    }
    static sf_count_t tell(void* self) { return of(self).position_; }

    std::vector<char> bytes_;
    sf_count_t position_ = 0;
    // SF_VIRTUAL_IO fixes this order: length, seek, read, write, tell.
    SF_VIRTUAL_IO io_{length, seek, read, write, tell};
};

// The kinds of field a container keeps, found by writing a short file with every field into
// memory and reading it back: libsndfile accepts every field for any container that takes
// text at all and then writes only those its container has a place for.
std::vector<int> probeKeptKinds(int format) {
    MemoryFile memory;
    SF_INFO info{};
    info.samplerate = 48000;  // a rate every container codes, Opus included
    info.channels = 2;
    info.format = format;
    SNDFILE* file = sf_open_virtual(memory.io(), SFM_WRITE, &info, &memory);
    // With no trial file the list is empty, and writeTags then counts the input's fields as lost.
    if (file == nullptr) return {};
    // The results are ignored on purpose, as acceptance proves nothing; what counts is what can be
    // read back below.
    for (const TagKind& tag : kTagKinds) sf_set_string(file, tag.kind, "1");
    const float silence[2 * 64] = {};
    sf_writef_float(file, silence, 64);
    // Closing completes the file in memory, so it has to happen before the reading handle is
    // opened.
    sf_close(file);

    // The object's one position serves writing and reading alike and stands where the writer left
    // it, so it goes back to the start.
    memory.io()->seek(0, SEEK_SET, &memory);
    SF_INFO readInfo{};
    file = sf_open_virtual(memory.io(), SFM_READ, &readInfo, &memory);
    if (file == nullptr) return {};
    std::vector<int> kept;
    for (const TagKind& tag : kTagKinds) {
        const char* text = sf_get_string(file, tag.kind);
        if (text != nullptr && *text != '\0') kept.push_back(tag.kind);
    }
    sf_close(file);
    return kept;
}

// Probed once per format for the whole run; renders of several files ask at once.
const std::vector<int>& keptKinds(int format) {
    static std::mutex guard;
    static std::map<int, std::vector<int>> known;
    // The lock is held through the probe as well, so threads asking for the same new format wait
    // for one trial instead of each running their own.
    const std::lock_guard lock(guard);
    auto found = known.find(format);
    // An empty result is stored like any other, so a format whose trial failed is not tried again.
    if (found == known.end()) found = known.emplace(format, probeKeptKinds(format)).first;
    // The reference stays valid after the lock is released: std::map does not move its entries
    // when others are added, and none is changed or erased here.
    return found->second;
}

}  // namespace

SoundTags readTags(SNDFILE* file) {
    SoundTags tags;
    for (const TagKind& tag : kTagKinds) {
        const char* text = sf_get_string(file, tag.kind);
        // An empty text is treated as no field at all, so it cannot show up later as a lost tag.
        if (text != nullptr && *text != '\0') tags.fields.emplace_back(tag.kind, text);
    }
    return tags;
}

const char* tagName(int kind) {
    const TagKind* tag = findKind(kind);
    return tag != nullptr ? tag->name : "field";
}

TagsWritten writeTags(SNDFILE* output, int format, const SoundTags& tags,
                      const std::string& software, const std::string& containerName) {
    TagsWritten result;
    // Without tags on the input the output gets none either, not even the software name.
    if (tags.empty()) return result;
    const std::vector<int>& kept = keptKinds(format);
    auto keeps = [&kept](int kind) {
        return std::find(kept.begin(), kept.end(), kind) != kept.end();
    };
    for (const auto& [kind, text] : tags.fields) {
        if (kind == SF_STR_SOFTWARE) continue;  // the output's software is this tool
        // The probe's answer is checked first because sf_set_string would accept a field that the
        // container then silently drops. A field also counts as lost if setting it fails.
        if (!keeps(kind) || sf_set_string(output, kind, text.c_str()) != 0)
            result.lost.push_back(kind);
    }
    // The software name is set even if the input had no such field; where the container has no
    // place for it, that is not reported as a loss.
    if (keeps(SF_STR_SOFTWARE)) sf_set_string(output, SF_STR_SOFTWARE, software.c_str());
    nameTheLost(result, containerName);
    return result;
}

std::vector<WavInfoField> wavInfoFields(const SoundTags& tags, const std::string& software,
                                        TagsWritten& written) {
    // Clears what an earlier call may have left, so the caller can reuse the object.
    written = {};
    std::vector<WavInfoField> fields;
    if (tags.empty()) return fields;
    for (const auto& [kind, text] : tags.fields) {
        if (kind == SF_STR_SOFTWARE) continue;
        const TagKind* tag = findKind(kind);
        // No probe is needed here, as the table itself says which fields have an INFO id. The
        // license has none and is listed as lost.
        if (tag != nullptr && tag->wavInfoId != nullptr) fields.push_back({tag->wavInfoId, text});
        else written.lost.push_back(kind);
    }
    // The pointer is used unchecked, so the table must keep its software entry, with an INFO id.
    fields.push_back({findKind(SF_STR_SOFTWARE)->wavInfoId, software});
    nameTheLost(written, "WAV");
    return fields;
}

std::string containerShortName(int format) {
    SF_FORMAT_INFO info{};
    info.format = format & SF_FORMAT_TYPEMASK;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 ||
        info.extension == nullptr)
        return "this container";
    // The extension serves as the short name: "flac" becomes "FLAC", which fits a note better than
    // libsndfile's longer format name.
    std::string name = info.extension;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace corvane::render
