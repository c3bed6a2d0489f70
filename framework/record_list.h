#pragma once
// RecordList: the list of ControlRecords an effect reads from and appends to. Implemented
// by the record queue of the preset store and by outside hosts; the effect never owns it.

#include <cstdint>

#include "framework/abi.h"
#include "framework/control_record.h"

namespace corvane {

class RecordList {
public:
    // 0: ends the list; frees the storage when bit 0 of flags is set; returns the object.
    virtual RecordList* CORVANE_SLOT_CALL destroy(int32_t flags) noexcept = 0;
    // 1: copies the whole head record (its `size` bytes) to `buffer`, its length to
    // `length` and its time to `time`; each may be null. 0 if the list is empty. The head
    // stays in the list. The caller must have checked the head's size against its buffer.
    virtual int32_t CORVANE_SLOT_CALL readHead(int64_t* time, void* buffer,
                                               uint32_t* length) noexcept = 0;
    // 2: copies the head record's 20-byte header; 0 if the list is empty.
    virtual int32_t CORVANE_SLOT_CALL peekHead(ControlRecordHeader* header) noexcept = 0;
    // 3: removes the head record.
    virtual int32_t CORVANE_SLOT_CALL popHead() noexcept = 0;
    // 4: takes a copy of the record's `size` bytes as the newest record of the list's output
    // side; 1 on success.
    virtual int32_t CORVANE_SLOT_CALL append(const void* record) noexcept = 0;

protected:
    RecordList() = default;
    ~RecordList() = default;
    RecordList(const RecordList&) = default;
    RecordList& operator=(const RecordList&) = default;
};

}  // namespace corvane
