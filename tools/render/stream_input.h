#pragma once
// Input read in one pass from a descriptor that cannot seek (standard input, a pipe, a FIFO,
// a device), offered to libsndfile through its virtual I/O.
//
// libsndfile's own pipe support cannot go back after recognising the format, which loses
// FLAC's first bytes. Here the first kPrefixBytes are kept, so that format recognition and
// header parsing may seek anywhere within them; after that the input only moves forward.
// A seek far beyond what has been read is refused, which parsers take as "no more chunks":
// they then return to the start of the audio, still within the kept prefix.

#include <sndfile.h>

#include <cstdint>
#include <vector>

namespace corvane::render {

class StreamInput {
public:
    static constexpr int64_t kPrefixBytes = 1 << 20;
    static constexpr int64_t kShortSkipBytes = 1 << 16;

    // Reads `descriptor`; closes it at the end when `owned`.
    StreamInput(int descriptor, bool owned);
    ~StreamInput();
    StreamInput(const StreamInput&) = delete;
    StreamInput& operator=(const StreamInput&) = delete;

    SF_VIRTUAL_IO* io() { return &io_; }
    // True once the descriptor failed (not merely ended).
    bool failed() const { return failed_; }

private:
    static sf_count_t length(void* self);
    static sf_count_t seek(sf_count_t offset, int whence, void* self);
    static sf_count_t read(void* buffer, sf_count_t count, void* self);
    static sf_count_t write(const void* buffer, sf_count_t count, void* self);
    static sf_count_t tell(void* self);

    // Reads up to `count` bytes from the descriptor, waiting for them but giving up when a
    // stop signal arrives; 0 at the end.
    int64_t readDescriptor(char* buffer, int64_t count);
    // Extends the kept prefix to `end` bytes (or to the end of the input).
    void fillPrefix(int64_t end);

    int descriptor_;
    bool owned_;
    bool ended_ = false;
    bool failed_ = false;
    std::vector<char> prefix_;  // the input's first bytes
    int64_t position_ = 0;      // where libsndfile reads next
    int64_t consumed_ = 0;      // bytes taken from the descriptor
    SF_VIRTUAL_IO io_;
};

}  // namespace corvane::render
