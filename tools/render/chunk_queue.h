#pragma once
// A hand-off of chunks between two threads of the render: the producer pushes, the consumer
// waits for the next one. The pipeline owns a fixed set of chunks and every queue can hold all
// of them, so pushing never waits and nothing is allocated while the render runs.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace corvane::render {

template <typename Item>
class ChunkQueue {
public:
    // `capacity`: the most items that can ever be in the queue at once.
    explicit ChunkQueue(size_t capacity) : ring_(capacity) {}
    ChunkQueue(const ChunkQueue&) = delete;
    ChunkQueue& operator=(const ChunkQueue&) = delete;

    void push(Item* item) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ring_[(first_ + count_) % ring_.size()] = item;
            ++count_;
        }
        ready_.notify_one();
    }

    // The oldest item, waiting for one; nullptr once the queue is closed and empty.
    Item* pop() {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return count_ > 0 || closed_; });
        if (count_ == 0) return nullptr;
        Item* const item = ring_[first_];
        first_ = (first_ + 1) % ring_.size();
        --count_;
        return item;
    }

    // No more items will come; the consumer still gets the ones already pushed.
    void close() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<Item*> ring_;
    size_t first_ = 0;
    size_t count_ = 0;
    bool closed_ = false;
};

}  // namespace corvane::render
