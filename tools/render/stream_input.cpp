#include "tools/render/stream_input.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tools/render/stop_signals.h"

namespace corvane::render {
namespace {

constexpr int kPollMilliseconds = 100;

}  // namespace

StreamInput::StreamInput(int descriptor, bool owned)
    : descriptor_(descriptor), owned_(owned), io_{length, seek, read, write, tell} {}

StreamInput::~StreamInput() {
    if (owned_ && descriptor_ >= 0) ::close(descriptor_);
}

int64_t StreamInput::readDescriptor(char* buffer, int64_t count) {
    while (!ended_ && count > 0) {
        // Waiting in poll rather than in read lets a stop signal end the wait.
        pollfd ready{descriptor_, POLLIN, 0};
        const int polled = ::poll(&ready, 1, kPollMilliseconds);
        if (stopRequested()) {
            ended_ = true;
            break;
        }
        if (polled == 0 || (polled < 0 && errno == EINTR)) continue;
        const ssize_t got = ::read(descriptor_, buffer, static_cast<size_t>(count));
        if (got > 0) {
            consumed_ += got;
            return got;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        ended_ = true;
        failed_ = got < 0;
    }
    return 0;
}

void StreamInput::fillPrefix(int64_t end) {
    end = std::min(end, kPrefixBytes);
    while (static_cast<int64_t>(prefix_.size()) < end && consumed_ == static_cast<int64_t>(prefix_.size())) {
        const size_t had = prefix_.size();
        prefix_.resize(static_cast<size_t>(end));
        const int64_t got = readDescriptor(prefix_.data() + had, end - static_cast<int64_t>(had));
        prefix_.resize(had + static_cast<size_t>(got));
        if (got == 0) break;
    }
}

sf_count_t StreamInput::length(void*) {
    // Unknown: libsndfile then takes the lengths in headers as they stand.
    return SF_COUNT_MAX;
}

sf_count_t StreamInput::seek(sf_count_t offset, int whence, void* self) {
    auto& in = *static_cast<StreamInput*>(self);
    const int64_t target = whence == SEEK_SET   ? offset
                           : whence == SEEK_CUR ? in.position_ + offset
                                                : -1;
    if (target < 0) return -1;
    // A short skip forward (to the audio after a header, say) is read into the prefix; a long
    // one (over a whole data chunk, in search of chunks after it) is refused rather than
    // waiting for all of the stream.
    if (target <= kPrefixBytes && target <= in.consumed_ + kShortSkipBytes) in.fillPrefix(target);
    const bool kept = target <= static_cast<int64_t>(in.prefix_.size());
    // Past the prefix only the current position of the descriptor is reachable.
    const bool next = target == in.consumed_ && target >= static_cast<int64_t>(in.prefix_.size());
    if (!kept && !next) return -1;
    in.position_ = target;
    return target;
}

sf_count_t StreamInput::read(void* buffer, sf_count_t count, void* self) {
    auto& in = *static_cast<StreamInput*>(self);
    char* out = static_cast<char*>(buffer);
    int64_t done = 0;
    if (in.position_ < kPrefixBytes) {
        in.fillPrefix(in.position_ + count);
        const int64_t available = static_cast<int64_t>(in.prefix_.size()) - in.position_;
        const int64_t part = std::clamp<int64_t>(available, 0, count);
        std::memcpy(out, in.prefix_.data() + in.position_, static_cast<size_t>(part));
        in.position_ += part;
        done = part;
    }
    // Beyond the prefix, reading goes on from the descriptor where it stands.
    while (done < count && in.position_ == in.consumed_ &&
           in.position_ >= static_cast<int64_t>(in.prefix_.size())) {
        const int64_t got = in.readDescriptor(out + done, count - done);
        if (got == 0) break;
        in.position_ += got;
        done += got;
    }
    return done;
}

sf_count_t StreamInput::write(const void*, sf_count_t, void*) { return 0; }

sf_count_t StreamInput::tell(void* self) { return static_cast<StreamInput*>(self)->position_; }

}  // namespace corvane::render
