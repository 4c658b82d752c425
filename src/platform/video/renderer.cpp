/*
 * Supplies the shared parts of renderers: access to a picture's bytes, which fails for a null
 * output pointer or missing data, and a constructor that reports Ok.
 */
#include "platform/video/renderer.h"

namespace platform::video {

Result MediaSample::GetPointer(uint8_t** out) const {
    if (!out) return Result::Pointer;
    *out = data_;
    return data_ ? Result::Ok : Result::Unexpected;
}

BaseVideoRenderer::BaseVideoRenderer(const ClassId& classId, const char* name, Result& result)
    : classId_(classId), name_(name ? name : "") {
    result = Result::Ok;
}

}  // namespace platform::video
