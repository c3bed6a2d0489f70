#include "framework/effect_interface.h"

namespace corvane {

// Concrete effects override this to end their whole object; this body only serves a class
// that ends nothing beyond the interface itself.
EffectInterface* EffectInterface::destroy(int32_t flags) noexcept {
    return destroyObject(this, flags);
}

}  // namespace corvane
