#pragma once
// The output file of a render: written under a temporary name in the output's folder and
// renamed into place only when complete, so a failed or interrupted render leaves neither a
// half-written output nor its temporary file behind.

#include <sndfile.h>

#include <cstdint>
#include <string>

#include "tools/render/frame_streams.h"

namespace corvane::render {

// True when both paths exist and name the same file (same device and inode); this also sees
// through symbolic links, hard links and different spellings of one path.
bool namesSameFile(const std::string& first, const std::string& second);

class PendingOutput {
public:
    PendingOutput() = default;
    ~PendingOutput() { discard(); }
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    // Creates the temporary file next to `finalPath` and opens it for libsndfile with the
    // format in `info`. On failure returns false with a message and leaves no file.
    bool open(const std::string& finalPath, SF_INFO& info, std::string& error);

    SNDFILE* handle() const { return handle_; }

    // When the output replaces an existing file: starts writing what has been written so far
    // out to the disk, without waiting for it. File systems such as ext4 write all of a file
    // out before renaming it over an existing one; started as the render goes, those disk
    // writes overlap the render instead of all falling on the final rename. A new file is left
    // to the system's own writeback.
    void startWriteback();

    // Finishes the file and renames it to the final path (replacing a file of that name).
    // On failure returns false with a message and removes the temporary file.
    bool commit(std::string& error);

    // Closes and removes the temporary file, if any.
    void discard();

private:
    std::string finalPath_;
    std::string tempPath_;
    int descriptor_ = -1;
    SNDFILE* handle_ = nullptr;
    bool replacesFile_ = false;  // a file of the final name existed when the output was opened
};

// Writes the render into a PendingOutput, starting the writeback every few megabytes.
class PendingOutputSink final : public FrameSink {
public:
    explicit PendingOutputSink(PendingOutput& output) : output_(output) {}
    bool write(const float* interleaved, int64_t frames) override;

private:
    PendingOutput& output_;
    int64_t framesSinceWriteback_ = 0;
};

}  // namespace corvane::render
