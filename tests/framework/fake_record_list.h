#pragma once
// FakeRecordList: a RecordList for tests that behaves like the record queue (readHead copies
// the stored length, append copies `size` bytes) and counts what the effect asks of it.
// Records can be stored with any length, so malformed ones can be offered.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "framework/control_record.h"
#include "framework/record_list.h"

namespace corvane::test {

class FakeRecordList final : public RecordList {
public:
    using Bytes = std::vector<unsigned char>;

    ~FakeRecordList() = default;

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
        if (header != nullptr) std::memcpy(header, storedHeader(records.front()).data(), 20);
        return 1;
    }

    int32_t CORVANE_SLOT_CALL popHead() noexcept override {
        if (records.empty()) return 0;
        records.pop_front();
        return 1;
    }

    int32_t CORVANE_SLOT_CALL append(const void* record) noexcept override {
        ControlRecordHeader header;
        std::memcpy(&header, record, sizeof header);
        const auto* bytes = static_cast<const unsigned char*>(record);
        appendedTo->records.emplace_back(bytes, bytes + header.size);
        ++appendCount;
        return 1;
    }

    // Queues a record as its `size` field says.
    void push(const ControlRecord& record) {
        pushStored(record, static_cast<size_t>(
                               std::clamp(record.header.size, 0, kRecordMaxSize)));
    }
    // Queues the first `length` bytes of a record (zero-padded beyond 36), whatever its
    // `size` field says.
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

    std::deque<Bytes> records;
    FakeRecordList* appendedTo = this;  // where append puts its copies
    int appendCount = 0;
    int bufferCopies = 0;     // readHead calls that copied into a buffer
    size_t largestCopy = 0;   // largest number of bytes such a call copied

private:
    // The header as peekHead sees it; a stored record shorter than 20 bytes reads as zeros
    // beyond its end (the fake must not overrun its own storage).
    static std::array<unsigned char, 20> storedHeader(const Bytes& r) {
        std::array<unsigned char, 20> h{};
        std::memcpy(h.data(), r.data(), std::min<size_t>(r.size(), 20));
        return h;
    }
};

}  // namespace corvane::test
