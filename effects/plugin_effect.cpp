// The product's answer to the framework's hooks (framework/product_hooks.h).
#include "framework/product_hooks.h"

#include "effects/headphones_effect.h"

namespace corvane {

EffectBase* createPluginEffect() noexcept { return HeadphonesEffect::create(); }

}  // namespace corvane
