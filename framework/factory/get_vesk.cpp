/*
 * Gives a host its starting object, the factory that creates effects and editors.
 */
#include "framework/factory/get_vesk.h"

#include <new>

#include "framework/factory/corvane_factory.h"

extern "C" corvane::PluginFactory* CORVANE_CDECL get_vesk(int32_t request) noexcept {
    if (request != 0) return nullptr;
    return new (std::nothrow) corvane::CorvaneFactory();
}
