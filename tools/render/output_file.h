#pragma once
// Where a render's output goes, the way cp and sox treat their destinations:
//  - a regular file (new or existing, also behind a symbolic link) is written under a
//    temporary name in its folder and renamed into place only when complete, so a failed or
//    interrupted render leaves neither a half-written output nor its temporary file behind.
//    An existing file keeps its mode (and, for root, its owner and group); one the user may
//    not write is refused;
//  - standard output ("-"), a FIFO or a character device is written straight through in one
//    pass, in a container that needs no seeking back.

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>

#include <vector>

#include "tools/render/frame_streams.h"
#include "tools/render/wav_header.h"

namespace corvane::render {

// True when both paths exist and name the same file (same device and inode); this also sees
// through symbolic links, hard links and different spellings of one path.
bool namesSameFile(const std::string& first, const std::string& second);

struct OutputPlace {
    enum class Kind { File, Stream };
    Kind kind = Kind::File;
    std::string path;       // what to open: a symbolic link's target, "-" for standard output
    std::string shownName;  // for messages: 'name' as given, or "standard output"
    bool replacesFile = false;
    uint32_t mode = 0;      // an existing file's mode bits
    uint32_t owner = 0;
    uint32_t group = 0;
    uint64_t otherNames = 0;  // an existing file's hard links besides this name
    std::string error;        // set when the tool must not write there
};

// Looks at what `path` names. Refuses folders, files the user may not write, symbolic links
// to nothing and kinds of file the tool cannot write (block devices, sockets).
OutputPlace findOutputPlace(const std::string& path);

// The output file of a render, written where findOutputPlace says.
class OneWayWriter;

class RenderOutput {
public:
    RenderOutput();
    ~RenderOutput();
    RenderOutput(const RenderOutput&) = delete;
    RenderOutput& operator=(const RenderOutput&) = delete;

    // Opens the output for libsndfile with the format in `info`. A file gets its temporary
    // name next to its final one; a stream is opened as it is (waiting for a FIFO's reader).
    // On failure returns false with a message and leaves no file. A WAV to a stream, whose
    // header the tool writes itself, gets the text fields of `wavInfo` there.
    bool open(const OutputPlace& place, SF_INFO& info, std::string& error,
              const std::vector<WavInfoField>& wavInfo = {});

    SNDFILE* handle() const { return handle_; }

    // When the output replaces an existing file: starts writing what has been written so far
    // out to the disk, without waiting for it. File systems such as ext4 write all of a file
    // out before renaming it over an existing one; started as the render goes, those disk
    // writes overlap the render instead of all falling on the final rename. A new file is left
    // to the system's own writeback.
    void startWriteback();

    // Finishes the output; a file is renamed to its final name (replacing a file of that
    // name). On failure returns false with a message and removes the temporary file.
    bool commit(std::string& error);

    // Closes the output and removes the temporary file, if any.
    void discard();

private:
    bool openFile(const OutputPlace& place, std::string& error);
    bool openStream(const OutputPlace& place, SF_INFO& info, std::string& error,
                    const std::vector<WavInfoField>& wavInfo);

    OutputPlace place_;
    std::string tempPath_;
    int descriptor_ = -1;
    bool ownsDescriptor_ = false;
    SNDFILE* handle_ = nullptr;
    std::unique_ptr<OneWayWriter> writer_;  // a WAV's samples after the tool's own header
};

// Writes the render into a RenderOutput, starting the writeback every few megabytes.
class RenderOutputSink final : public FrameSink {
public:
    explicit RenderOutputSink(RenderOutput& output) : output_(output) {}
    bool write(const float* interleaved, int64_t frames) override;
    bool writeIntegers(const int32_t* interleaved, int64_t frames) override;

private:
    void countForWriteback(int64_t frames);

    RenderOutput& output_;
    int64_t framesSinceWriteback_ = 0;
};

}  // namespace corvane::render
