#include "tools/render/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace corvane::render {
namespace {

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

}  // namespace

bool namesSameFile(const std::string& first, const std::string& second) {
    struct stat a{};
    struct stat b{};
    if (::stat(first.c_str(), &a) != 0 || ::stat(second.c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool PendingOutput::open(const std::string& finalPath, SF_INFO& info, std::string& error) {
    discard();
    struct stat status{};
    const bool exists = ::stat(finalPath.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) {
        error = "cannot write '" + finalPath + "': it is a folder";
        return false;
    }
    const std::string folder = folderOf(finalPath);
    // A hidden name in the same folder, so that the final rename stays on one file system.
    std::string pattern = (folder == "/" ? "/" : folder + "/") + "." + nameOf(finalPath) +
                          ".part-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    descriptor_ = ::mkstemp(buffer.data());
    if (descriptor_ < 0) {
        error = "cannot write '" + finalPath + "': cannot create a file in '" + folder +
                "': " + std::strerror(errno);
        return false;
    }
    tempPath_ = buffer.data();
    finalPath_ = finalPath;
    replacesFile_ = exists;
    ::fchmod(descriptor_, newFileMode());

    handle_ = sf_open_fd(descriptor_, SFM_WRITE, &info, SF_FALSE);
    if (handle_ == nullptr) {
        error = "cannot write '" + finalPath + "': " + sf_strerror(nullptr);
        discard();
        return false;
    }
    return true;
}

bool PendingOutput::commit(std::string& error) {
    if (descriptor_ < 0) {
        error = "no output file is open";
        return false;
    }
    const int closeResult = handle_ != nullptr ? sf_close(handle_) : 0;
    handle_ = nullptr;
    if (closeResult != 0) {
        error = "cannot finish '" + finalPath_ + "': " + sf_error_number(closeResult);
        discard();
        return false;
    }
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) != 0) {
        error = "cannot finish '" + finalPath_ + "': " + std::strerror(errno);
        discard();
        return false;
    }
    if (std::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) {
        error = "cannot rename the finished file to '" + finalPath_ + "': " +
                std::strerror(errno);
        discard();
        return false;
    }
    tempPath_.clear();
    return true;
}

void PendingOutput::startWriteback() {
#if defined(__linux__)
    // Whole file, without waiting: pages already on their way or clean are skipped. A failure
    // only means the data is written later, at the latest when the file is finished.
    if (replacesFile_ && descriptor_ >= 0)
        ::sync_file_range(descriptor_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

bool PendingOutputSink::write(const float* interleaved, int64_t frames) {
    if (sf_writef_float(output_.handle(), interleaved, frames) != frames) return false;
    framesSinceWriteback_ += frames;
    if (framesSinceWriteback_ >= kWritebackFrames) {
        output_.startWriteback();
        framesSinceWriteback_ = 0;
    }
    return true;
}

void PendingOutput::discard() {
    if (handle_ != nullptr) sf_close(handle_);
    handle_ = nullptr;
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
    tempPath_.clear();
}

}  // namespace corvane::render
