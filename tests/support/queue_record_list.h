#pragma once
// QueueRecordList: the simplest RecordList, a queue of whole records, for tests. append adds
// to its own tail (or to `appendedTo`), so saveState into an empty list followed by loadState
// from it restores what was saved. It counts what the effect asks of it, and records can be
// queued with any length, so that malformed ones can be offered.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "framework/abi.h"
#include "framework/control_record.h"
#include "framework/record_list.h"

namespace corvane::test {

class QueueRecordList final : public RecordList {
public:
    using Bytes = std::vector<unsigned char>;

    ~QueueRecordList() = default;

    RecordList* CORVANE_SLOT_CALL destroy(int32_t flags) noexcept override {
        return destroyObject(this, flags);
    }
    int32_t CORVANE_SLOT_CALL readHead(int64_t* time, void* buffer,
                                       uint32_t* length) noexcept override {
        if (records.empty()) return 0;
        const Bytes& head = records.front();
        if (buffer != nullptr) {
            std::memcpy(buffer, head.data(), head.size());
            ++bufferCopies;
            largestCopy = std::max(largestCopy, head.size());
        }
        if (length != nullptr) *length = static_cast<uint32_t>(head.size());
        if (time != nullptr) std::memcpy(time, storedHeader(head).data(), sizeof *time);
        return 1;
    }
    int32_t CORVANE_SLOT_CALL peekHead(ControlRecordHeader* header) noexcept override {
        if (records.empty()) return 0;
        if (header != nullptr) {
            std::memcpy(header, storedHeader(records.front()).data(), sizeof *header);
        }
        return 1;
    }
    int32_t CORVANE_SLOT_CALL popHead() noexcept override {
        if (records.empty()) return 0;
        records.pop_front();
        return 1;
    }
    // Copies `size` bytes of a record whose size field is valid; 0 for any other.
    int32_t CORVANE_SLOT_CALL append(const void* record) noexcept override {
        ControlRecordHeader header;
        std::memcpy(&header, record, sizeof header);
        ++appendCount;
        if (header.size < kRecordHeaderSize || header.size > kRecordMaxSize) return 0;
        const auto* bytes = static_cast<const unsigned char*>(record);
        appendedTo->records.emplace_back(bytes, bytes + header.size);
        return 1;
    }

    // Queues an encoded record, as many bytes as its size field says.
    void push(const unsigned char* record) {
        ControlRecordHeader header;
        std::memcpy(&header, record, sizeof header);
        records.emplace_back(record, record + header.size);
    }
    // Queues a record as its size field says (within 0 ... kRecordMaxSize).
    void push(const ControlRecord& record) {
        pushStored(record, static_cast<size_t>(std::clamp(record.header.size, 0, kRecordMaxSize)));
    }
    // Queues the first `length` bytes of a record (zero-padded beyond it), whatever its size
    // field says.
    void pushStored(const ControlRecord& record, size_t length) {
        Bytes bytes(length, 0);
        std::memcpy(bytes.data(), record.bytes(), std::min(length, sizeof record));
        records.push_back(bytes);
    }

    // Types of the queued records, head first.
    std::vector<int32_t> types() const {
        std::vector<int32_t> result;
        for (const Bytes& r : records) {
            ControlRecordHeader h;
            std::memcpy(&h, storedHeader(r).data(), sizeof h);
            result.push_back(h.type);
        }
        return result;
    }
    size_t byteCount() const {
        size_t total = 0;
        for (const Bytes& r : records) total += r.size();
        return total;
    }

    std::deque<Bytes> records;
    QueueRecordList* appendedTo = this;  // where append puts its copies
    int appendCount = 0;
    int bufferCopies = 0;    // readHead calls that copied into a buffer
    size_t largestCopy = 0;  // largest number of bytes such a call copied

private:
    // The header as peekHead sees it; a stored record shorter than a header reads as zeros
    // beyond its end (the list must not overrun its own storage).
    static std::array<unsigned char, sizeof(ControlRecordHeader)> storedHeader(const Bytes& r) {
        std::array<unsigned char, sizeof(ControlRecordHeader)> h{};
        std::memcpy(h.data(), r.data(), std::min(r.size(), h.size()));
        return h;
    }
};

}  // namespace corvane::test
