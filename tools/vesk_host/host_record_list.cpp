/*
 * Implements a first-in, first-out queue of encoded records behind a table of thiscall functions.
 * Each function gets a Raw, follows its owner pointer to the HostRecordList and works on the same
 * deque that the host reaches directly. The reading functions answer 0 on an empty queue and leave
 * their outputs untouched.
 */
#include "host_record_list.h"

#include <cstring>
#include <type_traits>

#include "raw_slots.h"

namespace vesk_host {
namespace {

using Raw = HostRecordList::Raw;
// The effect finds the table by reading the object's first word, so table has to stay at offset 0.
static_assert(std::is_standard_layout_v<Raw> && offsetof(Raw, table) == 0);

constexpr size_t kHeaderSize = 20;
constexpr size_t kLargestRecord = 36;

uint32_t sizeField(const unsigned char* record) {
    uint32_t size;
    std::memcpy(&size, record + 12, sizeof size);
    return size;
}

// Frees nothing, because the Raw is a member of its HostRecordList. The unused flags parameter
// must stay: under thiscall the callee removes it from the stack.
void* VESK_THISCALL listDestroy(Raw* self, int32_t) { return self; }

// Copies the head without removing it. length is output only, so buffer must already have room for
// the whole record.
int32_t VESK_THISCALL listReadHead(Raw* self, int64_t* time, void* buffer, uint32_t* length) {
    auto& records = self->owner->records;
    if (records.empty()) return 0;
    const std::vector<unsigned char>& head = records.front();
    if (buffer != nullptr) std::memcpy(buffer, head.data(), head.size());
    if (length != nullptr) *length = static_cast<uint32_t>(head.size());
    if (time != nullptr) std::memcpy(time, head.data(), sizeof *time);
    return 1;
}

int32_t VESK_THISCALL listPeekHead(Raw* self, void* header) {
    auto& records = self->owner->records;
    if (records.empty()) return 0;
    if (header != nullptr) std::memcpy(header, records.front().data(), kHeaderSize);
    return 1;
}

int32_t VESK_THISCALL listPopHead(Raw* self) {
    auto& records = self->owner->records;
    if (records.empty()) return 0;
    records.pop_front();
    return 1;
}

int32_t VESK_THISCALL listAppend(Raw* self, const void* record) {
    ++self->owner->appendCalls;
    const auto* bytes = static_cast<const unsigned char*>(record);
    const uint32_t size = sizeField(bytes);
    // Both limits are inclusive: 20 and 36 are stored, 19 and 37 are refused. A refused record
    // still counts in appendCalls.
    if (size < kHeaderSize || size > kLargestRecord) return 0;  // not a record we can hold
    self->owner->records.emplace_back(bytes, bytes + size);
    return 1;
}

// In slot order.
const void* const kTable[] = {
    reinterpret_cast<const void*>(&listDestroy),  reinterpret_cast<const void*>(&listReadHead),
    reinterpret_cast<const void*>(&listPeekHead), reinterpret_cast<const void*>(&listPopHead),
    reinterpret_cast<const void*>(&listAppend),
};

}  // namespace

HostRecordList::HostRecordList() : raw_{kTable, this} {}

// Applies no size limits, unlike listAppend, so the size field must match the bytes really present
// at record.
void HostRecordList::push(const unsigned char* record) {
    records.emplace_back(record, record + sizeField(record));
}

size_t HostRecordList::byteCount() const {
    size_t total = 0;
    for (const auto& r : records) total += r.size();
    return total;
}

}  // namespace vesk_host
