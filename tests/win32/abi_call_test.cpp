// The ABI harness itself: it calls with the stack skew it promises, passes `this` and the
// arguments where a thiscall callee looks for them, reads EAX:EDX and st(0) results, and notices
// every way a callee can break the caller's state.
#include "abi_call.h"

#include <xmmintrin.h>

#include <cstdint>
#include <string>

namespace corvane::abi {
namespace {

// A class of this test, compiled with the build's flags; tests reach its members only through
// its table of virtual operations, as a host would.
class Probe {
 public:
  explicit Probe(std::int32_t base) : base_(base) {}

  virtual std::int32_t sum(std::int32_t a, std::int32_t b) { return base_ + a + b; }  // slot 0
  virtual std::int64_t shifted(std::int64_t x, std::int32_t n) { return (x << n) + base_; }
  virtual float scaled(float x) { return x * static_cast<float>(base_); }  // slot 2

  // Slot 3: where a 16-byte-aligned local ended up (mod 16). Entered on a misaligned stack it is
  // only 0 if the function realigned its own stack (-mstackrealign, which mingw's GCC also
  // implies with SSE; -mno-stackrealign makes this fail).
  virtual std::uint32_t alignedLocalOffset() {
    alignas(16) volatile float scratch[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    std::uintptr_t address = reinterpret_cast<std::uintptr_t>(&scratch[0]);
    asm("" : "+r"(address));  // keep the compiler from folding the known alignment
    return static_cast<std::uint32_t>(address % 16);
  }

 private:
  std::int32_t base_;
};

enum ProbeSlot : unsigned { kSum = 0, kShifted = 1, kScaled = 2, kAlignedLocalOffset = 3 };

TEST(AbiCall, CallsClassMembersThroughTheirTableAtEverySkew) {
  Probe probe(100);
  for (unsigned skew : kSkews) {
    SCOPED_TRACE(skew);
    auto r = callSlot(&probe, kSum, words(20, -3), skew);
    EXPECT_TRUE(preservesCallerState(r));
    EXPECT_EQ(r.espAtCall() % 16, skew);
    EXPECT_EQ(static_cast<std::int32_t>(r.eax), 117);

    r = callSlot(&probe, kShifted, words(std::int64_t{0x123456789}, 4), skew);
    EXPECT_TRUE(preservesCallerState(r));
    EXPECT_EQ(r.eaxEdx(), (std::uint64_t{0x123456789} << 4) + 100);

    r = callSlot(&probe, kScaled, words(0.25f), skew, Result::x87);
    EXPECT_TRUE(preservesCallerState(r));
    EXPECT_EQ(r.floatResult(), 25.0f);

    r = callSlot(&probe, kAlignedLocalOffset, {}, skew);
    EXPECT_TRUE(preservesCallerState(r));
    EXPECT_EQ(r.eax, 0u);
  }
}

// Stand-in callees written in assembly, so that each does exactly one thing. They take two
// stack arguments; a well-behaved one returns with "ret $8".

// Stores its entry ESP and both arguments at ECX[0..2].
extern "C" __attribute__((naked)) void recordsEntry() {
  asm("movl %esp, (%ecx)\n\t"
      "movl 4(%esp), %eax\n\t"
      "movl %eax, 4(%ecx)\n\t"
      "movl 8(%esp), %eax\n\t"
      "movl %eax, 8(%ecx)\n\t"
      "ret $8\n\t");
}
extern "C" __attribute__((naked)) void popsNothing() { asm("ret\n\t"); }
extern "C" __attribute__((naked)) void popsTooMuch() { asm("ret $12\n\t"); }
extern "C" __attribute__((naked)) void setsFlushToZero() {
  asm("subl $4, %esp\n\t"
      "stmxcsr (%esp)\n\t"
      "orl $0x8000, (%esp)\n\t"
      "ldmxcsr (%esp)\n\t"
      "addl $4, %esp\n\t"
      "ret $8\n\t");
}
extern "C" __attribute__((naked)) void setsSinglePrecision() {
  asm("subl $4, %esp\n\t"
      "fnstcw (%esp)\n\t"
      "andw $0xfcff, (%esp)\n\t"
      "fldcw (%esp)\n\t"
      "addl $4, %esp\n\t"
      "ret $8\n\t");
}
extern "C" __attribute__((naked)) void clobbersEsi() { asm("xorl %esi, %esi\n\tret $8\n\t"); }
extern "C" __attribute__((naked)) void leavesDirectionFlag() { asm("std\n\tret $8\n\t"); }
extern "C" __attribute__((naked)) void leavesX87Value() { asm("fld1\n\tret $8\n\t"); }

TEST(AbiCall, EntersTheCalleeWithTheRequestedSkewAndArgumentOrder) {
  for (unsigned skew : kSkews) {
    SCOPED_TRACE(skew);
    std::uint32_t seen[3] = {};
    auto r = callThiscall(reinterpret_cast<const void*>(&recordsEntry), seen,
                               {0xA1u, 0xB2u}, skew);
    EXPECT_TRUE(preservesCallerState(r));
    EXPECT_EQ(seen[0], r.espAtCall() - 4);  // the return address sits at the entry ESP
    EXPECT_EQ((seen[0] + 4) % 16, skew);
    EXPECT_EQ(seen[1], 0xA1u);
    EXPECT_EQ(seen[2], 0xB2u);
  }
}

std::uint32_t currentX87Control() {
  std::uint16_t cw;
  asm volatile("fnstcw %0" : "=m"(cw));
  return cw;
}

TEST(AbiCall, ReportsEveryBrokenPieceOfCallerStateAndRepairsIt) {
  struct Case {
    void (*callee)();
    const char* fault;
  };
  const Case cases[] = {
      {popsNothing, "stack not balanced: callee removed 0 bytes of 8"},
      {popsTooMuch, "stack not balanced: callee removed 12 bytes of 8"},
      {setsFlushToZero, "MXCSR"},
      {setsSinglePrecision, "x87 control word"},
      {clobbersEsi, "EBX, ESI or EDI not restored"},
      {leavesDirectionFlag, "direction flag left set"},
      {leavesX87Value, "1 values left on the x87 stack, expected 0"},
  };
  const std::uint32_t mxcsr = _mm_getcsr();
  const std::uint32_t x87Control = currentX87Control();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    std::uint32_t self = 0;
    auto r = callThiscall(reinterpret_cast<const void*>(c.callee), &self, {1u, 2u}, 4);
    auto verdict = preservesCallerState(r);
    EXPECT_FALSE(verdict);
    EXPECT_NE(std::string(verdict.message()).find(c.fault), std::string::npos)
        << verdict.message();
    EXPECT_EQ(_mm_getcsr(), mxcsr);
    EXPECT_EQ(currentX87Control(), x87Control);
  }
}

}  // namespace
}  // namespace corvane::abi
