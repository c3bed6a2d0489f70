#include "tools/render/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/render/render_options.h"
#include "tools/render/sound_files.h"
#include "tools/render/stop_signals.h"
#include "tools/render/wav_header.h"

namespace corvane::render {
namespace {

// Writes all `size` bytes unless the descriptor fails (errno then says why); the bytes written.
size_t writeAll(int descriptor, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t written = ::write(descriptor, bytes + done, size - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        done += static_cast<size_t>(written);
    }
    return done;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mode a newly created file gets from the user's umask (mkstemp itself uses 0600).
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// About 8 MB of 32-bit stereo; less for smaller or compressed samples.
constexpr int64_t kWritebackFrames = 1 << 20;

constexpr int kReaderWaitMilliseconds = 100;

// Opens a FIFO for writing once a reader has it open, the way a shell redirection does, but
// giving up when a stop signal arrives; other files open at once.
int openForWritingWhenRead(const std::string& path) {
    for (;;) {
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor >= 0) {
            // The writes themselves wait for the reader as usual.
            ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
            return descriptor;
        }
        if (errno != ENXIO) return -1;  // ENXIO: a FIFO nobody reads yet
        ::poll(nullptr, 0, kReaderWaitMilliseconds);
        if (stopRequested()) {
            errno = EINTR;
            return -1;
        }
    }
}

}  // namespace

// Hands libsndfile a descriptor that only moves forward, through its virtual I/O: headerless
// samples written after a header the tool wrote itself. (Given the descriptor as it is,
// libsndfile would take a regular file at a non-zero offset for a file embedded in another.)
class OneWayWriter {
public:
    explicit OneWayWriter(int descriptor)
        : descriptor_(descriptor), io_{length, seek, read, write, tell} {}
    SF_VIRTUAL_IO* io() { return &io_; }

private:
    static sf_count_t length(void* self) { return static_cast<OneWayWriter*>(self)->written_; }
    static sf_count_t seek(sf_count_t offset, int whence, void* self) {
        // Only "where am I" questions: there is no going back.
        auto& writer = *static_cast<OneWayWriter*>(self);
        const bool here = (whence == SEEK_CUR && offset == 0) ||
                          ((whence == SEEK_SET || whence == SEEK_END) && offset == writer.written_);
        return here ? writer.written_ : -1;
    }
    static sf_count_t read(void*, sf_count_t, void*) { return 0; }
    static sf_count_t write(const void* buffer, sf_count_t count, void* self) {
        auto& writer = *static_cast<OneWayWriter*>(self);
        const auto done = static_cast<sf_count_t>(
            writeAll(writer.descriptor_, buffer, static_cast<size_t>(count)));
        writer.written_ += done;
        return done;
    }
    static sf_count_t tell(void* self) { return static_cast<OneWayWriter*>(self)->written_; }

    int descriptor_;
    sf_count_t written_ = 0;
    SF_VIRTUAL_IO io_;
};

RenderOutput::RenderOutput() = default;
RenderOutput::~RenderOutput() { discard(); }

bool namesSameFile(const std::string& first, const std::string& second) {
    struct stat a{};
    struct stat b{};
    if (::stat(first.c_str(), &a) != 0 || ::stat(second.c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

OutputPlace findOutputPlace(const std::string& path) {
    OutputPlace place;
    if (path == kStandardStream) {
        place.kind = OutputPlace::Kind::Stream;
        place.path = path;
        place.shownName = "standard output";
        return place;
    }
    place.path = path;
    place.shownName = "'" + path + "'";
    struct stat status{};
    if (::lstat(path.c_str(), &status) != 0) {
        // A new file (or a missing folder, which creating the temporary file reports).
        return place;
    }
    if (S_ISLNK(status.st_mode)) {
        char target[PATH_MAX];
        if (::realpath(path.c_str(), target) == nullptr || ::stat(target, &status) != 0) {
            place.error = "cannot write " + place.shownName +
                          ": it is a symbolic link to a missing file (" + std::strerror(errno) +
                          ")";
            return place;
        }
        place.path = target;
    }
    if (S_ISDIR(status.st_mode)) {
        place.error = "cannot write " + place.shownName + ": it is a folder";
    } else if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) {
        place.kind = OutputPlace::Kind::Stream;
    } else if (!S_ISREG(status.st_mode)) {
        place.error = "cannot write " + place.shownName +
                      ": the tool writes regular files, FIFOs, character devices and "
                      "standard output, not " +
                      (S_ISBLK(status.st_mode) ? "block devices" : "sockets");
    } else if (::faccessat(AT_FDCWD, place.path.c_str(), W_OK, AT_EACCESS) != 0) {
        place.error = "cannot write " + place.shownName + ": " + std::strerror(errno);
    } else {
        place.replacesFile = true;
        place.mode = status.st_mode & 07777;
        place.owner = status.st_uid;
        place.group = status.st_gid;
        place.otherNames = status.st_nlink > 1 ? status.st_nlink - 1 : 0;
    }
    return place;
}

bool RenderOutput::open(const OutputPlace& place, SF_INFO& info, std::string& error,
                        const std::vector<WavInfoField>& wavInfo) {
    discard();
    place_ = place;
    if (!place.error.empty()) {
        error = place.error;
        return false;
    }
    if (place.kind == OutputPlace::Kind::Stream) return openStream(place, info, error, wavInfo);
    if (!openFile(place, error)) return false;
    handle_ = sf_open_fd(descriptor_, SFM_WRITE, &info, SF_FALSE);
    if (handle_ == nullptr) {
        error = "cannot write " + place.shownName + ": " + sf_strerror(nullptr);
        discard();
        return false;
    }
    return true;
}

bool RenderOutput::openFile(const OutputPlace& place, std::string& error) {
    const std::string folder = folderOf(place.path);
    // A hidden name in the same folder, so that the final rename stays on one file system.
    std::string pattern = (folder == "/" ? "/" : folder + "/") + "." + nameOf(place.path) +
                          ".part-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    descriptor_ = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (descriptor_ < 0) {
        error = "cannot write " + place.shownName + ": cannot create a file in '" + folder +
                "': " + std::strerror(errno);
        return false;
    }
    ownsDescriptor_ = true;
    tempPath_ = buffer.data();
    if (!place.replacesFile) {
        ::fchmod(descriptor_, newFileMode());
        return true;
    }
    // The replaced file's owner first: a change of owner clears the set-ID bits of the mode.
    // Only root can give a file away; others keep what they may set (the permission bits).
    const bool root = ::geteuid() == 0;
    if (root && ::fchown(descriptor_, place.owner, place.group) != 0) {
        error = "cannot give the new " + place.shownName + " the old one's owner: " +
                std::strerror(errno);
        discard();
        return false;
    }
    ::fchmod(descriptor_, root ? place.mode : place.mode & 0777);
    return true;
}

bool RenderOutput::openStream(const OutputPlace& place, SF_INFO& info, std::string& error,
                              const std::vector<WavInfoField>& wavInfo) {
    if (place.path == kStandardStream) {
        descriptor_ = STDOUT_FILENO;
    } else {
        descriptor_ = openForWritingWhenRead(place.path);
        if (descriptor_ < 0) {
            error = "cannot write " + place.shownName + ": " + std::strerror(errno);
            return false;
        }
        ownsDescriptor_ = true;
    }
    SF_INFO streamInfo = info;
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV) {
        // libsndfile writes WAV only where it can seek back; the tool writes the header of
        // unknown length itself and has libsndfile write the samples after it.
        const int subtype = info.format & SF_FORMAT_SUBMASK;
        const bool floats = holdsFloatSamples(info.format);
        const int bits = floats ? 32 : integerSampleBits(info.format);
        const std::vector<uint8_t> header =
            streamingWavHeader(info.samplerate, info.channels, bits, floats, wavInfo);
        if (writeAll(descriptor_, header.data(), header.size()) < header.size()) {
            error = "cannot write " + place.shownName + ": " + std::strerror(errno);
            discard();
            return false;
        }
        streamInfo.format = SF_FORMAT_RAW | subtype | SF_ENDIAN_LITTLE;
        writer_ = std::make_unique<OneWayWriter>(descriptor_);
        handle_ = sf_open_virtual(writer_->io(), SFM_WRITE, &streamInfo, writer_.get());
    } else {
        handle_ = sf_open_fd(descriptor_, SFM_WRITE, &streamInfo, SF_FALSE);
    }
    if (handle_ == nullptr) {
        error = "cannot write " + place.shownName + ": " + sf_strerror(nullptr);
        discard();
        return false;
    }
    return true;
}

bool RenderOutput::commit(std::string& error) {
    if (descriptor_ < 0) {
        error = "no output is open";
        return false;
    }
    const int closeResult = handle_ != nullptr ? sf_close(handle_) : 0;
    handle_ = nullptr;
    if (closeResult != 0) {
        error = "cannot finish " + place_.shownName + ": " + sf_error_number(closeResult);
        discard();
        return false;
    }
    writer_.reset();
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (ownsDescriptor_ && ::close(descriptor) != 0) {
        error = "cannot finish " + place_.shownName + ": " + std::strerror(errno);
        discard();
        return false;
    }
    if (tempPath_.empty()) return true;  // a stream: nothing to rename
    if (std::rename(tempPath_.c_str(), place_.path.c_str()) != 0) {
        error = "cannot rename the finished file to " + place_.shownName + ": " +
                std::strerror(errno);
        discard();
        return false;
    }
    tempPath_.clear();
    return true;
}

void RenderOutput::startWriteback() {
#if defined(__linux__)
    // Whole file, without waiting: pages already on their way or clean are skipped. A failure
    // only means the data is written later, at the latest when the file is finished.
    if (place_.replacesFile && !tempPath_.empty() && descriptor_ >= 0)
        ::sync_file_range(descriptor_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

void RenderOutput::discard() {
    if (handle_ != nullptr) sf_close(handle_);
    handle_ = nullptr;
    writer_.reset();
    if (descriptor_ >= 0 && ownsDescriptor_) ::close(descriptor_);
    descriptor_ = -1;
    ownsDescriptor_ = false;
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
    tempPath_.clear();
}

void RenderOutputSink::countForWriteback(int64_t frames) {
    framesSinceWriteback_ += frames;
    if (framesSinceWriteback_ >= kWritebackFrames) {
        output_.startWriteback();
        framesSinceWriteback_ = 0;
    }
}

bool RenderOutputSink::write(const float* interleaved, int64_t frames) {
    if (sf_writef_float(output_.handle(), interleaved, frames) != frames) return false;
    countForWriteback(frames);
    return true;
}

bool RenderOutputSink::writeIntegers(const int32_t* interleaved, int64_t frames) {
    if (sf_writef_int(output_.handle(), interleaved, frames) != frames) return false;
    countForWriteback(frames);
    return true;
}

}  // namespace corvane::render
