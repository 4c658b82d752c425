// The graphics objects are counted and held as every object of the platform
// layer is (platform/ref.h).
#pragma once

#include "platform/ref.h"

namespace platform::gfx {

using platform::RefCounted;

template <class T>
using Ref = platform::Ref<T>;

}  // namespace platform::gfx
