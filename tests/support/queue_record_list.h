#pragma once
// QueueRecordList: the simplest RecordList, a queue of whole records. append adds to its own
// tail, so saveState into an empty list followed by loadState from it restores what was saved.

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
        if (buffer != nullptr) std::memcpy(buffer, head.data(), head.size());
        if (length != nullptr) *length = static_cast<uint32_t>(head.size());
        if (time != nullptr) std::memcpy(time, head.data(), sizeof *time);
        return 1;
    }
    int32_t CORVANE_SLOT_CALL peekHead(ControlRecordHeader* header) noexcept override {
        if (records.empty()) return 0;
        if (header != nullptr) std::memcpy(header, records.front().data(), sizeof *header);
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
        if (header.size < kRecordHeaderSize || header.size > kRecordMaxSize) return 0;
        const auto* bytes = static_cast<const unsigned char*>(record);
        records.emplace_back(bytes, bytes + header.size);
        return 1;
    }

    // Queues an encoded record, as many bytes as its size field says.
    void push(const unsigned char* record) {
        ControlRecordHeader header;
        std::memcpy(&header, record, sizeof header);
        records.emplace_back(record, record + header.size);
    }
    void push(const ControlRecord& record) { push(record.bytes()); }
    size_t byteCount() const {
        size_t total = 0;
        for (const Bytes& r : records) total += r.size();
        return total;
    }

    std::deque<Bytes> records;
};

}  // namespace corvane::test
