// RecordQueue: the five slots, the peer hand-over, and the packed form, including packed values
// that are cut short, lie about their lengths or are plain noise. Every packed value is parsed
// from a heap block of exactly its size, so a sanitizer build reports any read past its end.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "framework/control_record.h"
#include "host/record_queue.h"

namespace corvane {
namespace {

using Bytes = std::vector<unsigned char>;

// Writes the low byte first by shifting, so the result does not depend on the machine's byte
// order: 21 becomes 15 00 00 00 in hex.
void putWord(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// The record's own size field decides how many bytes are copied, so it must not exceed the
// record's storage. A SetBegin record of 21 bytes adds 25 bytes here.
void putRecord(Bytes& out, const ControlRecord& r) {
    putWord(out, static_cast<uint32_t>(r.header.size));
    out.insert(out.end(), r.bytes(), r.bytes() + r.header.size);
}

// Parses `bytes` from an exactly sized heap copy.
int32_t loadExact(RecordQueue& queue, const Bytes& bytes) {
    std::unique_ptr<unsigned char[]> copy(new unsigned char[bytes.size() + (bytes.empty() ? 1 : 0)]);
    // An empty vector may return a null data(), which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
    return queue.loadPacked(copy.get(), static_cast<uint32_t>(bytes.size()));
}

// Packs in two passes: a null destination asks for the size, then the buffer of that size is
// filled. The checks are EXPECT rather than ASSERT because ASSERT returns without a value and does
// not compile in a function that returns one.
Bytes packed(const RecordQueue& queue) {
    uint32_t size = 0;
    EXPECT_EQ(queue.pack(nullptr, &size), 1);
    Bytes out(size);
    EXPECT_EQ(queue.pack(out.data(), nullptr), 1);
    return out;
}

// Callers that also want the packed form must take it before this call.
std::vector<uint32_t> storedLengths(RecordQueue& queue) {
    std::vector<uint32_t> lengths;
    // Read and pop; the queue is left empty.
    uint32_t length = 0;
    while (queue.readHead(nullptr, nullptr, &length)) {
        lengths.push_back(length);
        queue.popHead();
    }
    return lengths;
}

TEST(RecordQueue, EmptyQueueAnswersZeroAndPacksToNothing) {
    RecordQueue queue;
    ControlRecordHeader header;
    // An arbitrary non-zero start value, so that a write by readHead on the empty queue would
    // show.
    int64_t time = 7;
    EXPECT_EQ(queue.peekHead(&header), 0);
    EXPECT_EQ(queue.readHead(&time, nullptr, nullptr), 0);
    EXPECT_EQ(time, 7);
    EXPECT_EQ(queue.popHead(), 0);
    EXPECT_EQ(queue.pack(nullptr, nullptr), 1);
    // Starts away from 0 to prove that pack stores the size of an empty queue instead of leaving
    // the variable alone.
    uint32_t size = 99;
    EXPECT_EQ(queue.pack(nullptr, &size), 1);
    EXPECT_EQ(size, 0u);
}

TEST(RecordQueue, AppendWithoutPeerQueuesNothing) {
    RecordQueue queue;
    const ControlRecord r = makeBypassRecord(1);
    EXPECT_EQ(queue.append(&r), 0);
    EXPECT_EQ(queue.entryCount(), 0u);
    EXPECT_EQ(queue.failedAppends(), 1u);
}

TEST(RecordQueue, AppendLandsInPeerAndHeadStaysUntilPopped) {
    RecordQueue given, other;
    // After pairing, what is appended to one queue is stored in the other, so the test writes
    // through `given` and reads through `other`.
    RecordQueue::pair(given, other);
    const ControlRecord first = makeFloatValueRecord(0, 0.3f, 0, 0, 1234);
    const ControlRecord second = makeSetEndRecord();
    EXPECT_EQ(given.append(&first), 1);
    EXPECT_EQ(given.append(&second), 1);
    EXPECT_EQ(given.entryCount(), 0u);
    ASSERT_EQ(other.entryCount(), 2u);

    ControlRecord copy{};
    int64_t time = 0;
    uint32_t length = 0;
    EXPECT_EQ(other.readHead(&time, &copy, &length), 1);
    EXPECT_EQ(time, 1234);
    EXPECT_EQ(length, 36u);
    EXPECT_EQ(std::memcmp(copy.bytes(), first.bytes(), 36), 0);
    EXPECT_EQ(other.entryCount(), 2u);  // readHead leaves the head in place

    ControlRecordHeader header{};
    EXPECT_EQ(other.peekHead(&header), 1);
    EXPECT_EQ(header.type, RecordType::FloatValue);
    EXPECT_EQ(other.popHead(), 1);
    EXPECT_EQ(other.peekHead(&header), 1);
    EXPECT_EQ(header.type, RecordType::SetEnd);
    EXPECT_EQ(other.popHead(), 1);
    EXPECT_EQ(other.popHead(), 0);
}

TEST(RecordQueue, AppendRefusesSizesOutsideHeaderAndPackedLimit) {
    RecordQueue given, other;
    RecordQueue::pair(given, other);
    // Only the size field changes while the record's storage stays as it is. The refusal therefore
    // has to come before any copy, since copying the last size would read far beyond `r`.
    for (int32_t size : {-1, 0, 19, static_cast<int32_t>(RecordQueue::kPackedLengthLimit + 1)}) {
        ControlRecord r = makeSetBeginRecord();
        r.header.size = size;
        EXPECT_EQ(given.append(&r), 0) << size;
    }
    EXPECT_EQ(given.append(nullptr), 0);
    EXPECT_EQ(other.entryCount(), 0u);
    // Four refused sizes and the null record; each failure counts once.
    EXPECT_EQ(given.failedAppends(), 5u);
}

TEST(RecordQueue, PackWritesLengthWordsAndBytesHeadFirstAndKeepsEntries) {
    RecordQueue given, other;
    RecordQueue::pair(given, other);
    const ControlRecord begin = makeSetBeginRecord();
    const ControlRecord value = makeIntValueRecord(2, 1);
    given.append(&begin);
    given.append(&value);

    Bytes expected;
    putRecord(expected, begin);
    putRecord(expected, value);
    // Two length words and two payloads, 57 bytes in all; this pins the record sizes 21 and 28 as
    // well as the layout.
    EXPECT_EQ(expected.size(), 4u + 21u + 4u + 28u);
    EXPECT_EQ(packed(other), expected);
    EXPECT_EQ(other.entryCount(), 2u);

    // No peer is needed here, because loadPacked stores into the queue it is called on, unlike
    // append.
    RecordQueue reloaded;
    EXPECT_EQ(loadExact(reloaded, expected), 1);
    EXPECT_EQ(packed(reloaded), expected);
}

TEST(RecordQueue, LoadPackedOfNullDataIsRefused) {
    RecordQueue queue;
    // The size is non-zero, so the refusal comes from the null pointer and not from an empty
    // value.
    EXPECT_EQ(queue.loadPacked(nullptr, 8), 0);
    EXPECT_EQ(queue.entryCount(), 0u);
}

// A record stored shorter than its header reads as zeros beyond its end, so its size field
// is 0 and the effect drops it unread.
TEST(RecordQueue, ShortStoredRecordPeeksAsZeroBeyondItsEnd) {
    const Bytes value{3, 0, 0, 0, 0xFF, 0xFF, 0xFF};  // length word 3, then three bytes
    RecordQueue queue;
    ASSERT_EQ(loadExact(queue, value), 1);
    ControlRecordHeader header;
    // Filled with a pattern first, so the zeros checked below must have been written by peekHead.
    std::memset(&header, 0xAB, sizeof header);
    ASSERT_EQ(queue.peekHead(&header), 1);
    EXPECT_EQ(header.time, int64_t{0x0000000000FFFFFF});
    EXPECT_EQ(header.type, 0);
    EXPECT_EQ(header.size, 0);
}

// `result` is what loadPacked returns. A zero or negative length word counts as a normal end and
// gives 1; a cut-off word or record, or a length above the limit, gives 0. In both cases the
// records already read stay in the queue.
struct CorruptCase {
    const char* name;
    Bytes value;
    int32_t result;
    std::vector<uint32_t> lengths;  // what the queue holds afterwards
};

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes word(uint32_t v) {
    Bytes out;
    putWord(out, v);
    return out;
}
Bytes record(const ControlRecord& r) {
    Bytes out;
    putRecord(out, r);
    return out;
}

TEST(RecordQueue, CorruptPackedValuesKeepTheWholeRecordsBeforeTheFault) {
    const Bytes begin = record(makeSetBeginRecord());
    const Bytes gain = record(makeFloatValueRecord(1, 0.5f));
    // The 64 bytes sit on the boundary of the length check: a length word of 64 fits exactly, 65
    // is one too many.
    const Bytes filler(64, 0x5A);
    const std::vector<CorruptCase> cases = {
        {"empty value", {}, 1, {}},
        {"four zero bytes", word(0), 1, {}},
        {"negative first length", word(0xFFFFFFFF), 1, {}},
        {"zero length ends the sequence", concat({begin, word(0), gain}), 1, {21}},
        {"negative length ends the sequence", concat({begin, word(0x80000000), gain}), 1, {21}},
        {"length word cut short", Bytes{0x15, 0x00}, 0, {}},
        {"stray bytes after a record", concat({begin, Bytes{1, 2, 3}}), 0, {21}},
        {"record cut short", concat({word(21), Bytes(10, 0)}), 0, {}},
        {"second record cut short", concat({begin, word(36), Bytes(35, 0)}), 0, {21}},
        {"length above the limit", concat({begin, word(0x20000000), filler}), 0, {21}},
        {"limit plus one", concat({word(0x10000001), filler}), 0, {}},
        {"length at the limit, value too short", concat({word(0x10000000), filler}), 0, {}},
        {"length one beyond the end", concat({word(65), filler}), 0, {}},
        {"length exactly to the end", concat({word(64), filler}), 1, {64}},
        {"whole set", concat({begin, gain, record(makeSetEndRecord())}), 1, {21, 36, 21}},
    };
    for (const CorruptCase& c : cases) {
        RecordQueue queue;
        EXPECT_EQ(loadExact(queue, c.value), c.result) << c.name;
        // Draining comes after the load result is checked, and each case has its own queue, so no
        // entries carry over.
        EXPECT_EQ(storedLengths(queue), c.lengths) << c.name;
    }
}

TEST(RecordQueue, RandomBytesNeverReadPastTheValue) {
    // The fixed seed makes mt19937 produce the same sequence on each run, so a failing round can
    // be repeated.
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        Bytes value(random() % 160);
        for (auto& b : value) b = static_cast<unsigned char>(random());
        // Small length words now and then, so that some records parse.
        for (size_t at = 0; at + 4 <= value.size(); at += 4 + random() % 40) {
            // A purely random word is nearly always negative or far longer than the value, which
            // would end parsing at once. Lengths from 0 to 47 let the parser get further in.
            if (random() % 2) {
                const Bytes w = word(random() % 48);
                std::copy(w.begin(), w.end(), value.begin() + static_cast<long>(at));
            }
        }
        RecordQueue queue;
        // The result is ignored because noise may legitimately give either 0 or 1.
        loadExact(queue, value);
        uint32_t size = 0;
        queue.pack(nullptr, &size);
        // Each kept entry packs to its length word plus its bytes, all of which came out of the
        // value, so the total cannot be larger.
        EXPECT_LE(size, value.size());
        // Whatever was kept reads back without touching memory outside the entries.
        ControlRecordHeader header;
        unsigned char buffer[256];
        uint32_t length = 0;
        while (queue.readHead(nullptr, nullptr, &length)) {
            // Must stay ahead of the read into `buffer`. A value has at most 159 bytes, so an
            // entry has at most 155 and 256 is ample; ASSERT leaves the test before a longer one
            // could overflow it.
            ASSERT_LE(length, sizeof buffer);
            queue.peekHead(&header);
            queue.readHead(nullptr, buffer, nullptr);
            queue.popHead();
        }
    }
}

TEST(RecordQueue, HugeValuesParseCompletely) {
    // One record filling 32 MiB, then a hundred thousand small records.
    Bytes single = word(32u << 20);
    // 32 MiB is 0x2000000, below the 0x10000000 limit used in the corrupt cases, so the size alone
    // must not cause a refusal.
    single.resize(single.size() + (32u << 20), 0x11);
    RecordQueue one;
    EXPECT_EQ(loadExact(one, single), 1);
    EXPECT_EQ(storedLengths(one), std::vector<uint32_t>{32u << 20});

    const Bytes begin = record(makeSetBeginRecord());
    Bytes many;
    for (int i = 0; i < 100000; ++i) many.insert(many.end(), begin.begin(), begin.end());
    RecordQueue lots;
    EXPECT_EQ(loadExact(lots, many), 1);
    EXPECT_EQ(lots.entryCount(), 100000u);
    // Compares all 2,500,000 bytes (100,000 times 25), so order and content are checked along with
    // the count.
    EXPECT_EQ(packed(lots), many);
}

TEST(RecordQueue, DestroyWithoutFreeEndsTheEntries) {
    // Raw storage for placement new; it needs the queue's alignment, and the object in it must
    // never be passed to delete.
    alignas(RecordQueue) unsigned char storage[sizeof(RecordQueue)];
    auto* queue = new (storage) RecordQueue;
    EXPECT_EQ(loadExact(*queue, record(makeSetBeginRecord())), 1);
    // Called through the RecordList base, as a caller knowing only that interface would do it.
    RecordList* list = queue;
    EXPECT_EQ(list->destroy(0), queue);  // storage is ours; a sanitizer build reports a leak

    auto* owned = new RecordQueue;
    EXPECT_EQ(loadExact(*owned, record(makeSetEndRecord())), 1);
    RecordList* ownedList = owned;
    // With 1 the object's memory is released too, so no delete follows; the returned pointer is
    // only compared, not dereferenced.
    EXPECT_EQ(ownedList->destroy(1), owned);
}

}  // namespace
}  // namespace corvane
