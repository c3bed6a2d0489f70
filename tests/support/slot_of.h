#pragma once
// slotOf(&Class::operation): the table slot of a virtual member function, for compile-time
// layouts checked at run time. In the Itanium C++ ABI (g++, mingw included) a pointer to a
// virtual member holds 1 + the byte offset of its table entry; -1 for a non-virtual member.

#include <cstdint>
#include <cstring>

namespace corvane::test {

template <class MemberPointer>
long slotOf(MemberPointer member) {
    static_assert(sizeof(MemberPointer) == 2 * sizeof(std::uintptr_t));
    std::uintptr_t raw;
    std::memcpy(&raw, &member, sizeof raw);
    if ((raw & 1) == 0) return -1;
    return static_cast<long>((raw - 1) / sizeof(void*));
}

}  // namespace corvane::test
