// Calls a function the way an outside host calls our objects: thiscall (object in ECX, 32-bit
// stack arguments, the callee removes them), entered on a stack that is deliberately not
// 16-byte aligned, and reports what the callee handed back and whether it left the caller's
// state as it found it (ESP, MXCSR, x87 control word, EBX/ESI/EDI, direction flag, x87 stack).
//
// Typical use, calling slot 36 of an effect (a float result) held only as a raw pointer:
//
//     for (unsigned skew : corvane::abi::kSkews) {
//       auto r = corvane::abi::callSlot(effect, 36, {}, skew, corvane::abi::Result::x87);
//       EXPECT_TRUE(corvane::abi::preservesCallerState(r));
//       EXPECT_EQ(r.floatResult(), 44100.0f);
//     }
//
// Arguments are stack words, the first argument at the lowest address; words() packs C++
// values into them (a 64-bit value takes two words, low word first).
//
// i686 Windows only.
#pragma once

#if !defined(_WIN32) || !defined(__i386__)
#error "abi_call.h is for the 32-bit Windows build"
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace corvane::abi {

// Stack misalignments (ESP mod 16 at the call instruction) to try. 0 is what GCC's own code
// assumes; hosts built by other compilers only guarantee 4.
inline constexpr unsigned kSkews[] = {0, 4, 8, 12};

// Where the callee leaves its result: EAX (and EDX for 64-bit values), or st(0) for float and
// double. It decides whether the caller must pop the x87 stack after the call.
enum class Result { integer, x87 };

struct CallReport {
  Result result = Result::integer;
  std::uint32_t argCount = 0;
  std::uint32_t espBefore = 0;  // ESP before the arguments were pushed
  std::uint32_t espAfter = 0;   // ESP right after the callee returned
  std::uint32_t mxcsrBefore = 0;
  std::uint32_t mxcsrAfter = 0;
  std::uint16_t x87ControlBefore = 0;
  std::uint16_t x87ControlAfter = 0;
  bool calleeSavedKept = false;    // EBX, ESI and EDI came back unchanged
  bool directionFlagClear = false;
  unsigned x87DepthAfter = 0;      // values the callee left on the x87 stack
  std::uint32_t eax = 0;
  std::uint32_t edx = 0;
  double st0 = 0.0;  // the value popped from st(0), with Result::x87 only

  std::uint32_t espAtCall() const { return espBefore - 4 * argCount; }
  std::uint64_t eaxEdx() const { return (std::uint64_t{edx} << 32) | eax; }
  float floatResult() const { return static_cast<float>(st0); }
};

// Calls `function` with `self` in ECX and `args` on the stack, ESP at the call instruction being
// `skew` (0, 4, 8 or 12) above a multiple of 16. A callee that breaks the convention is reported,
// not propagated: ESP, the FPU state and the x87 stack are put right before this returns. Only a
// callee that damages EBP or memory it does not own can take the caller down with it.
CallReport callThiscall(const void* function, void* self, const std::vector<std::uint32_t>& args,
                        unsigned skew, Result result = Result::integer);

// The address in slot `slot` of the table of virtual operations that `object` points to.
inline const void* slotAddress(const void* object, unsigned slot) {
  const void* const* table = *static_cast<const void* const* const*>(object);
  return table[slot];
}

// Calls slot `slot` of `object`'s table with `object` as the hidden first argument.
inline CallReport callSlot(void* object, unsigned slot, const std::vector<std::uint32_t>& args,
                           unsigned skew, Result result = Result::integer) {
  return callThiscall(slotAddress(object, slot), object, args, skew, result);
}

// Succeeds when the callee kept everything the caller owns: the stack balanced (the callee
// removed exactly its arguments), MXCSR and the x87 control word unchanged, EBX/ESI/EDI kept,
// the direction flag clear, and the x87 stack holding nothing but the result it was asked for.
testing::AssertionResult preservesCallerState(const CallReport& report);

std::string describe(const CallReport& report);

namespace detail {
template <class T>
void appendWords(std::vector<std::uint32_t>& out, T value) {
  if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>) {
    out.push_back(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(value)));
  } else if constexpr (std::is_enum_v<T>) {
    appendWords(out, static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (std::is_floating_point_v<T> || sizeof(T) == 8) {
    static_assert(sizeof(T) == 4 || sizeof(T) == 8, "arguments are 32- or 64-bit values");
    std::uint32_t w[sizeof(T) / 4];
    std::memcpy(w, &value, sizeof(T));
    for (std::uint32_t word : w) out.push_back(word);
  } else {
    static_assert(std::is_integral_v<T> && sizeof(T) <= 4, "unsupported argument type");
    // Narrow integers are widened to a full word as the caller's compiler would.
    out.push_back(static_cast<std::uint32_t>(static_cast<std::conditional_t<
        std::is_signed_v<T>, std::int32_t, std::uint32_t>>(value)));
  }
}
}  // namespace detail

// Packs values into stack words in argument order: integers and pointers take one word,
// float its bit pattern, 64-bit integers and double two words (low word first).
template <class... A>
std::vector<std::uint32_t> words(A... values) {
  std::vector<std::uint32_t> out;
  (detail::appendWords(out, values), ...);
  return out;
}

}  // namespace corvane::abi
