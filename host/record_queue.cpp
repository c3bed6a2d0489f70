/*
 * Keeps records as separately allocated byte copies in arrival order, so a caller's buffer may go
 * as soon as a call returns. append is the one operation that crosses to the peer; reading,
 * popping, loadPacked and pack work on the queue's own entries. Reading removes nothing, so a
 * consumer moves on to the next record with popHead. The peer is a bare pointer and nothing here
 * locks, so both queues must outlive the last append and be used by one thread at a time.
 */
#include "host/record_queue.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace corvane {

namespace {

// Assembled byte by byte because p may be unaligned: after a 21-byte record the next length word
// starts at offset 25.
uint32_t readLittleEndian32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void writeLittleEndian32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

}  // namespace

RecordQueue::~RecordQueue() = default;

RecordList* RecordQueue::destroy(int32_t flags) noexcept { return destroyObject(this, flags); }

bool RecordQueue::pushCopy(const unsigned char* bytes, uint32_t length) noexcept {
    // A zero-length copy still gets storage, so every entry has a valid pointer.
    std::unique_ptr<unsigned char[]> copy(new (std::nothrow) unsigned char[std::max(length, 1u)]);
    if (!copy) return false;
    std::memcpy(copy.get(), bytes, length);
    try {
        // If the list node cannot be allocated, the temporary Entry already owns the copy and
        // frees it while unwinding.
        entries.push_back(Entry{length, std::move(copy)});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int32_t RecordQueue::peekHead(ControlRecordHeader* header) noexcept {
    if (entries.empty()) return 0;
    if (header != nullptr) {
        const Entry& head = entries.front();
        unsigned char bytes[sizeof(ControlRecordHeader)] = {};
        std::memcpy(bytes, head.bytes.get(), std::min<size_t>(head.length, sizeof bytes));
        std::memcpy(header, bytes, sizeof bytes);
    }
    return 1;
}

int32_t RecordQueue::readHead(int64_t* time, void* destination, uint32_t* length) noexcept {
    if (entries.empty()) return 0;
    const Entry& head = entries.front();
    // The destination must have room for the whole stored length; a call with a null destination
    // gets that length first.
    if (destination != nullptr) std::memcpy(destination, head.bytes.get(), head.length);
    if (length != nullptr) *length = head.length;
    if (time != nullptr) {
        ControlRecordHeader header{};
        peekHead(&header);
        *time = header.time;
    }
    return 1;
}

int32_t RecordQueue::popHead() noexcept {
    if (entries.empty()) return 0;
    entries.pop_front();
    return 1;
}

int32_t RecordQueue::append(const void* record) noexcept {
    if (peer == nullptr || record == nullptr) {
        // Counted on the queue the effect was given, not on the peer that would have received the
        // record.
        ++appendFailures;
        return 0;
    }
    ControlRecordHeader header;
    // Copies a whole header before the size is known, so at least that many bytes must be readable
    // even for a record that is then refused.
    std::memcpy(&header, record, sizeof header);
    // The size field must at least cover the header it was read from, and a record longer
    // than the packed form allows could never be stored.
    if (header.size < kRecordHeaderSize ||
        static_cast<uint32_t>(header.size) > kPackedLengthLimit ||
        !peer->pushCopy(static_cast<const unsigned char*>(record),
                        static_cast<uint32_t>(header.size))) {
        ++appendFailures;
        return 0;
    }
    return 1;
}

int32_t RecordQueue::loadPacked(const void* data, uint32_t size) noexcept {
    if (data == nullptr) return 0;
    const auto* p = static_cast<const unsigned char*>(data);
    uint32_t remaining = size;
    while (remaining > 0) {
        if (remaining < kLengthWordSize) return 0;  // a length word cut short
        const int32_t length = static_cast<int32_t>(readLittleEndian32(p));
        // The signed reading makes 0x80000000 and above end the parse as a success, whereas
        // 0x10000001 to 0x7FFFFFFF fail just below.
        if (length <= 0) return 1;
        const uint32_t recordLength = static_cast<uint32_t>(length);
        if (recordLength > kPackedLengthLimit) return 0;
        // A length word that claims more than the value holds ends the parse; the whole
        // records before it stay.
        if (recordLength > remaining - kLengthWordSize) return 0;
        if (!pushCopy(p + kLengthWordSize, recordLength)) return 0;
        p += kLengthWordSize + recordLength;
        remaining -= kLengthWordSize + recordLength;
    }
    return 1;
}

int32_t RecordQueue::pack(void* buffer, uint32_t* size) const noexcept {
    uint64_t total = 0;
    // Summed in 64 bits: sixteen records of 0x10000000 bytes need 2^32 + 64, which 32 bits would
    // wrap to 64.
    for (const Entry& e : entries) total += uint64_t{kLengthWordSize} + e.length;
    if (total > UINT32_MAX) return 0;
    if (buffer != nullptr) {
        auto* out = static_cast<unsigned char*>(buffer);
        for (const Entry& e : entries) {
            writeLittleEndian32(out, e.length);
            std::memcpy(out + kLengthWordSize, e.bytes.get(), e.length);
            out += kLengthWordSize + e.length;
        }
    }
    if (size != nullptr) *size = static_cast<uint32_t>(total);
    return 1;
}

}  // namespace corvane
