#pragma once
// Owned<T>: sole ownership of an object that hosts see (effect, factory, record list, ...).
// Such objects have no virtual destructor and are ended through their slot 0, destroy(flags);
// bit 0 of the flags also frees the storage (framework/abi.h). Use it wherever this library's
// own code creates one of them with `new`:
//
//     Owned<HeadphonesEffect> effect{HeadphonesEffect::create()};
//     if (!effect) ...;   // out of memory

#include <memory>

namespace corvane {

struct DestroyAndFree {
    template <class T>
    void operator()(T* object) const noexcept {
        object->destroy(1);
    }
};

template <class T>
using Owned = std::unique_ptr<T, DestroyAndFree>;

}  // namespace corvane
