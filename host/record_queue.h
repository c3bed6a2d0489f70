#pragma once
// RecordQueue: the RecordList through which the preset store hands records to an effect and
// takes them back, and the packed byte form in which a preset keeps them.
//
// Two queues are used as a pair, each the other's peer: what the effect appends to the queue
// it was given lands in the peer, and what it reads comes from the queue it was given.
//
// Packed form (a preset's registry value): for each record, head first, a 32-bit
// little-endian length L followed by the L bytes of the record. No header, count or checksum;
// the sequence ends where the data ends.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>

#include "framework/abi.h"
#include "framework/control_record.h"
#include "framework/record_list.h"

namespace corvane {

class RecordQueue final : public RecordList {
public:
    // Largest record length the packed form accepts; a larger length word ends the parse.
    static constexpr uint32_t kPackedLengthLimit = 0x10000000;
    // Bytes of the length word in front of each packed record.
    static constexpr uint32_t kLengthWordSize = 4;

    RecordQueue() noexcept = default;
    RecordQueue(const RecordQueue&) = delete;
    RecordQueue& operator=(const RecordQueue&) = delete;
    ~RecordQueue();

    // 0: frees every entry's copy; frees the queue itself when bit 0 of flags is set.
    RecordList* CORVANE_SLOT_CALL destroy(int32_t flags) noexcept override;
    // 1: copies the head record's stored bytes, its length and its time (the first 8 bytes
    // of its header, as peekHead sees them); each pointer may be null. 0 when empty.
    int32_t CORVANE_SLOT_CALL readHead(int64_t* time, void* destination,
                                       uint32_t* length) noexcept override;
    // 2: copies the first 20 bytes of the head record; a stored record shorter than its
    // header reads as zeros past its end (so its size field says 0). 0 when empty.
    int32_t CORVANE_SLOT_CALL peekHead(ControlRecordHeader* header) noexcept override;
    // 3: removes the head entry and frees its copy. 0 when empty.
    int32_t CORVANE_SLOT_CALL popHead() noexcept override;
    // 4: copies as many bytes as the record's size field (offset 12) says to the end of the
    // peer's queue. 0 without a peer, for a null record, for a size below the header or above
    // kPackedLengthLimit (it could not be packed), and when memory runs out.
    int32_t CORVANE_SLOT_CALL append(const void* record) noexcept override;

    // Makes two queues each other's peer.
    static void pair(RecordQueue& a, RecordQueue& b) noexcept {
        a.peer = &b;
        b.peer = &a;
    }
    void setPeer(RecordQueue* queue) noexcept { peer = queue; }
    RecordQueue* peerQueue() const noexcept { return peer; }

    // Appends the records of a packed sequence to this queue's own entries (not the peer's).
    // Returns 0 for null data. Stops and returns 1 at a length word of 0 or below (read as
    // signed). Returns 0, keeping the whole records before it, at a length word above
    // kPackedLengthLimit, at a length word or record cut short by the end of the data, and
    // when memory runs out. Never reads outside [data, data + size).
    int32_t loadPacked(const void* data, uint32_t size) noexcept;

    // Writes the entries, head first, as a packed sequence into `buffer` when it is not null
    // (it must hold the measured size), and stores the sequence's size through `size` when
    // that is not null. The entries stay. Returns 1; 0, writing nothing, when the sequence
    // would not fit in 32 bits. Call once with a null buffer to measure.
    int32_t pack(void* buffer, uint32_t* size) const noexcept;

    size_t entryCount() const noexcept { return entries.size(); }
    // appends that failed through this queue (no peer, bad size, out of memory): a caller
    // that must not store an incomplete set checks it after the effect is done.
    uint32_t failedAppends() const noexcept { return appendFailures; }

private:
    struct Entry {
        uint32_t length;
        std::unique_ptr<unsigned char[]> bytes;
    };

    // Adds a copy of `length` bytes at the end of the entries; false when memory runs out.
    bool pushCopy(const unsigned char* bytes, uint32_t length) noexcept;

    // Oldest first.
    std::list<Entry> entries;
    RecordQueue* peer = nullptr;  // not owned
    uint32_t appendFailures = 0;
};

}  // namespace corvane
