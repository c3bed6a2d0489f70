#include "abi_call.h"

#include <cstddef>
#include <cstdio>

namespace corvane::abi::detail {

// What the assembly routine below reads and fills. It addresses the fields by the offsets
// spelled out in the FRAME_* macros; the static_asserts keep the two in step.
struct Frame {
  const void* function;
  void* self;
  const std::uint32_t* args;
  std::uint32_t argCount;
  std::uint32_t skew;
  std::uint32_t popX87;
  std::uint32_t espBefore;
  std::uint32_t espAfter;
  std::uint32_t eax;
  std::uint32_t edx;
  std::uint32_t mxcsrBefore;
  std::uint32_t mxcsrAfter;
  std::uint16_t x87ControlBefore;
  std::uint16_t x87ControlAfter;
  std::uint32_t calleeSavedKept;
  std::uint32_t eflagsAfter;
  std::uint16_t x87StatusBefore;
  std::uint16_t x87StatusAfter;
  double st0;
};

#define FRAME_FUNCTION 0
#define FRAME_SELF 4
#define FRAME_ARGS 8
#define FRAME_ARG_COUNT 12
#define FRAME_SKEW 16
#define FRAME_POP_X87 20
#define FRAME_ESP_BEFORE 24
#define FRAME_ESP_AFTER 28
#define FRAME_EAX 32
#define FRAME_EDX 36
#define FRAME_MXCSR_BEFORE 40
#define FRAME_MXCSR_AFTER 44
#define FRAME_X87_CONTROL_BEFORE 48
#define FRAME_X87_CONTROL_AFTER 50
#define FRAME_CALLEE_SAVED_KEPT 52
#define FRAME_EFLAGS_AFTER 56
#define FRAME_X87_STATUS_BEFORE 60
#define FRAME_X87_STATUS_AFTER 62
#define FRAME_ST0 64

static_assert(offsetof(Frame, function) == FRAME_FUNCTION);
static_assert(offsetof(Frame, self) == FRAME_SELF);
static_assert(offsetof(Frame, args) == FRAME_ARGS);
static_assert(offsetof(Frame, argCount) == FRAME_ARG_COUNT);
static_assert(offsetof(Frame, skew) == FRAME_SKEW);
static_assert(offsetof(Frame, popX87) == FRAME_POP_X87);
static_assert(offsetof(Frame, espBefore) == FRAME_ESP_BEFORE);
static_assert(offsetof(Frame, espAfter) == FRAME_ESP_AFTER);
static_assert(offsetof(Frame, eax) == FRAME_EAX);
static_assert(offsetof(Frame, edx) == FRAME_EDX);
static_assert(offsetof(Frame, mxcsrBefore) == FRAME_MXCSR_BEFORE);
static_assert(offsetof(Frame, mxcsrAfter) == FRAME_MXCSR_AFTER);
static_assert(offsetof(Frame, x87ControlBefore) == FRAME_X87_CONTROL_BEFORE);
static_assert(offsetof(Frame, x87ControlAfter) == FRAME_X87_CONTROL_AFTER);
static_assert(offsetof(Frame, calleeSavedKept) == FRAME_CALLEE_SAVED_KEPT);
static_assert(offsetof(Frame, eflagsAfter) == FRAME_EFLAGS_AFTER);
static_assert(offsetof(Frame, x87StatusBefore) == FRAME_X87_STATUS_BEFORE);
static_assert(offsetof(Frame, x87StatusAfter) == FRAME_X87_STATUS_AFTER);
static_assert(offsetof(Frame, st0) == FRAME_ST0);

// Values planted in the callee-saved registers for the call; any other value afterwards means
// the callee did not restore them.
#define SENTINEL_EBX 0x1BADB001
#define SENTINEL_ESI 0x2BADB002
#define SENTINEL_EDI 0x3BADB003

#define STR2(x) #x
#define STR(x) STR2(x)
#define AT(field) STR(FRAME_##field) "(%ebx)"

// cdecl, frame pointer as the only argument. EBP anchors everything after the call, so whatever
// the callee does to ESP, this routine finds its saved registers and the frame again.
extern "C" __attribute__((naked, used)) void corvane_abi_thiscall_raw(Frame*) {
  asm(
      "pushl %ebp\n\t"
      "movl %esp, %ebp\n\t"
      "pushl %ebx\n\t"
      "pushl %esi\n\t"
      "pushl %edi\n\t"
      "movl 8(%ebp), %ebx\n\t"

      // ESP at the call = (a multiple of 16 below everything pushed so far) + skew.
      "movl " AT(ARG_COUNT) ", %ecx\n\t"
      "shll $2, %ecx\n\t"
      "movl %esp, %eax\n\t"
      "subl %ecx, %eax\n\t"
      "subl $16, %eax\n\t"
      "andl $-16, %eax\n\t"
      "movl " AT(SKEW) ", %edx\n\t"
      "andl $12, %edx\n\t"
      "addl %edx, %eax\n\t"
      "addl %ecx, %eax\n\t"
      "movl %eax, %esp\n\t"
      "movl %eax, " AT(ESP_BEFORE) "\n\t"

      // Last argument first, so the first one ends at the lowest address.
      "movl " AT(ARGS) ", %esi\n\t"
      "movl " AT(ARG_COUNT) ", %ecx\n"
      "1:\n\t"
      "testl %ecx, %ecx\n\t"
      "jz 2f\n\t"
      "pushl -4(%esi,%ecx,4)\n\t"
      "decl %ecx\n\t"
      "jmp 1b\n"
      "2:\n\t"

      "stmxcsr " AT(MXCSR_BEFORE) "\n\t"
      "fnstcw " AT(X87_CONTROL_BEFORE) "\n\t"
      "fnstsw " AT(X87_STATUS_BEFORE) "\n\t"
      "movl " AT(FUNCTION) ", %eax\n\t"
      "movl " AT(SELF) ", %ecx\n\t"
      "movl $" STR(SENTINEL_EBX) ", %ebx\n\t"
      "movl $" STR(SENTINEL_ESI) ", %esi\n\t"
      "movl $" STR(SENTINEL_EDI) ", %edi\n\t"
      "call *%eax\n\t"

      // Back onto this routine's own stack before anything else is pushed.
      "movl %esp, %ecx\n\t"
      "leal -12(%ebp), %esp\n\t"
      "pushl %ecx\n\t"
      "pushl %eax\n\t"
      "pushl %edx\n\t"
      "pushfl\n\t"
      "xorl %ecx, %ecx\n\t"
      "cmpl $" STR(SENTINEL_EBX) ", %ebx\n\t"
      "jne 3f\n\t"
      "cmpl $" STR(SENTINEL_ESI) ", %esi\n\t"
      "jne 3f\n\t"
      "cmpl $" STR(SENTINEL_EDI) ", %edi\n\t"
      "jne 3f\n\t"
      "incl %ecx\n"
      "3:\n\t"
      "movl 8(%ebp), %ebx\n\t"
      "movl %ecx, " AT(CALLEE_SAVED_KEPT) "\n\t"
      "popl " AT(EFLAGS_AFTER) "\n\t"
      "popl " AT(EDX) "\n\t"
      "popl " AT(EAX) "\n\t"
      "popl " AT(ESP_AFTER) "\n\t"
      "cld\n\t"

      "stmxcsr " AT(MXCSR_AFTER) "\n\t"
      "fnstcw " AT(X87_CONTROL_AFTER) "\n\t"
      "fnstsw " AT(X87_STATUS_AFTER) "\n\t"
      "ldmxcsr " AT(MXCSR_BEFORE) "\n\t"
      "fldcw " AT(X87_CONTROL_BEFORE) "\n\t"
      "cmpl $0, " AT(POP_X87) "\n\t"
      "je 4f\n\t"
      "fstpl " AT(ST0) "\n"
      "4:\n\t"
      // Whatever the callee left on the x87 stack, the caller gets it back empty.
      "fninit\n\t"
      "fldcw " AT(X87_CONTROL_BEFORE) "\n\t"

      "leal -12(%ebp), %esp\n\t"
      "popl %edi\n\t"
      "popl %esi\n\t"
      "popl %ebx\n\t"
      "popl %ebp\n\t"
      "ret\n\t");
}

}  // namespace corvane::abi::detail

namespace corvane::abi {

namespace {
unsigned x87Top(std::uint16_t status) { return (status >> 11) & 7u; }
constexpr std::uint32_t kDirectionFlag = 1u << 10;
}  // namespace

CallReport callThiscall(const void* function, void* self, const std::vector<std::uint32_t>& args,
                        unsigned skew, Result result) {
  detail::Frame frame{};
  frame.function = function;
  frame.self = self;
  frame.args = args.data();
  frame.argCount = static_cast<std::uint32_t>(args.size());
  frame.skew = skew;
  frame.popX87 = result == Result::x87 ? 1u : 0u;
  detail::corvane_abi_thiscall_raw(&frame);

  CallReport report;
  report.result = result;
  report.argCount = frame.argCount;
  report.espBefore = frame.espBefore;
  report.espAfter = frame.espAfter;
  report.mxcsrBefore = frame.mxcsrBefore;
  report.mxcsrAfter = frame.mxcsrAfter;
  report.x87ControlBefore = frame.x87ControlBefore;
  report.x87ControlAfter = frame.x87ControlAfter;
  report.calleeSavedKept = frame.calleeSavedKept != 0;
  report.directionFlagClear = (frame.eflagsAfter & kDirectionFlag) == 0;
  // Each value pushed moves TOP down by one (mod 8).
  report.x87DepthAfter = (x87Top(frame.x87StatusBefore) - x87Top(frame.x87StatusAfter)) & 7u;
  report.eax = frame.eax;
  report.edx = frame.edx;
  report.st0 = frame.st0;
  return report;
}

testing::AssertionResult preservesCallerState(const CallReport& r) {
  std::string faults;
  char line[160];
  if (r.espAfter != r.espBefore) {
    std::snprintf(line, sizeof line, " stack not balanced: callee removed %d bytes of %u;",
                  static_cast<int>(r.espAfter - r.espAtCall()), 4 * r.argCount);
    faults += line;
  }
  // Bits 0-5 of MXCSR are sticky exception flags: any inexact float operation may raise
  // them and the calling convention leaves them to the callee. The control bits must survive.
  constexpr std::uint32_t kMxcsrStatusFlags = 0x3Fu;
  if ((r.mxcsrAfter & ~kMxcsrStatusFlags) != (r.mxcsrBefore & ~kMxcsrStatusFlags)) {
    std::snprintf(line, sizeof line, " MXCSR %08x became %08x;", r.mxcsrBefore, r.mxcsrAfter);
    faults += line;
  }
  if (r.x87ControlAfter != r.x87ControlBefore) {
    std::snprintf(line, sizeof line, " x87 control word %04x became %04x;", r.x87ControlBefore,
                  r.x87ControlAfter);
    faults += line;
  }
  if (!r.calleeSavedKept) faults += " EBX, ESI or EDI not restored;";
  if (!r.directionFlagClear) faults += " direction flag left set;";
  const unsigned expectedDepth = r.result == Result::x87 ? 1u : 0u;
  if (r.x87DepthAfter != expectedDepth) {
    std::snprintf(line, sizeof line, " %u values left on the x87 stack, expected %u;",
                  r.x87DepthAfter, expectedDepth);
    faults += line;
  }
  if (faults.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "caller state broken:" << faults << " (" << describe(r)
                                     << ")";
}

std::string describe(const CallReport& r) {
  char text[320];
  std::snprintf(text, sizeof text,
                "ESP at call %08x (mod 16 = %u), before %08x, after %08x; MXCSR %08x -> %08x; "
                "x87 CW %04x -> %04x; x87 depth %u; EAX:EDX %08x:%08x; st0 %g",
                r.espAtCall(), r.espAtCall() % 16u, r.espBefore, r.espAfter, r.mxcsrBefore,
                r.mxcsrAfter, r.x87ControlBefore, r.x87ControlAfter, r.x87DepthAfter, r.eax, r.edx,
                r.st0);
  return text;
}

}  // namespace corvane::abi
