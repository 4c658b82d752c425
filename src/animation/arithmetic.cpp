/*
 * Turns floats into int32 through the script arguments' own conversion, after an exact widening.
 */
#include "animation/arithmetic.h"

#include "core/script_args.h"

namespace animation_math {

int32_t TruncToInt32(float value) { return script_args::ToInt32(static_cast<double>(value)); }

}  // namespace animation_math
