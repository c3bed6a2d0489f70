#pragma once
// Rules for every object whose table of virtual operations is called by position from
// outside this library (effects, factories, observers, record lists):
//
//  - Slot 0 is destroy(flags); the table pointer sits at offset 0 of the object and points
//    straight at slot 0 (no virtual base classes, no multiple inheritance).
//  - No virtual destructors: g++ would put two destructor entries into the table and shift
//    every later slot. Interfaces get a protected non-virtual destructor instead, and each
//    concrete class's destroy() ends the object itself (see destroyObject below).
//  - Slots are declared in table order, each name once (no overloaded virtuals), and every
//    slot is noexcept: an exception must never unwind into a host compiled by someone else.
//  - Member functions use the platform's member-function convention. On i686 mingw g++
//    that is already thiscall (object in ECX, callee pops its stack arguments), which is what
//    outside hosts use; natively there is nothing to choose. CORVANE_SLOT_CALL stays in the
//    declarations so that the convention has one place to change should a compiler differ.
//  - Every integer that crosses the boundary is exactly 32 bits (int32_t/uint32_t), frame
//    positions are int64_t (two stack words on i686, low word first), floats are 32-bit.

#include <cstdint>
#include <new>

#define CORVANE_SLOT_CALL

namespace corvane {

// Body of destroy(flags) for a concrete class T: runs T's destructor and, when bit 0 of
// flags is set, frees the storage that `new T` obtained. Returns the object's address, as
// hosts expect (the value only; the object is gone).
template <class T>
T* destroyObject(T* self, int32_t flags) noexcept {
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(self);
    self->T::~T();  // qualified: the destructors are not virtual, T is the exact type
    if (flags & 1) ::operator delete(static_cast<void*>(self));
    return reinterpret_cast<T*>(address);
}

}  // namespace corvane
