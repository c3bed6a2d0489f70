#pragma once
// The output file of a render: written under a temporary name in the output's folder and
// renamed into place only when complete, so a failed or interrupted render leaves neither a
// half-written output nor its temporary file behind.

#include <sndfile.h>

#include <string>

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
};

}  // namespace corvane::render
