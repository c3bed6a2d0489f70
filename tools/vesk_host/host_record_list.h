#pragma once
// HostRecordList: a record list as an outside host implements it. What the effect receives
// (object()) is a plain record whose first word points at a table of five thiscall functions
// (destroy, readHead, peekHead, popHead, append); the effect calls them by position. The host
// fills and reads the queue directly.
//
// append adds to the tail of the same queue, so saveState into an empty list followed by
// loadState from it restores what was saved.
//
// i686 Windows only.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace vesk_host {

class HostRecordList {
public:
    HostRecordList();
    HostRecordList(const HostRecordList&) = delete;
    HostRecordList& operator=(const HostRecordList&) = delete;

    // The pointer to hand to the effect as its RecordList.
    void* object() { return &raw_; }

    // Queues a copy of an encoded record (its size field says how many bytes).
    void push(const unsigned char* record);
    size_t byteCount() const;

    std::deque<std::vector<unsigned char>> records;
    int appendCalls = 0;

    // What the table's functions receive as their object.
    struct Raw {
        const void* const* table;
        HostRecordList* owner;
    };

private:
    Raw raw_;
};

}  // namespace vesk_host
