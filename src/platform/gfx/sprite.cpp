/*
 * Collects textured rectangles between Begin and End and hands them to the device as quads. Draw
 * copies the transform current at that moment, so later SetTransform calls leave queued entries
 * alone, while the blend flag is read from Begin's flags when Flush runs. Flush empties the queue
 * whatever its result, and the batch stays begun until End.
 */
#include "platform/gfx/sprite.h"

#include "platform/gfx/compositor.h"

namespace platform::gfx {

Ref<Sprite> CreateSprite(Device& device) { return Ref<Sprite>::Adopt(new Sprite(device)); }

Result Sprite::Begin(uint32_t flags) {
    if (begun_) return Result::InvalidCall;
    begun_ = true;
    flags_ = flags;
    return Result::Ok;
}

Result Sprite::SetTransform(const Matrix& transform) {
    transform_ = transform;
    return Result::Ok;
}

Result Sprite::Draw(Texture* texture, const Rect* source, const Vector3* centre, const Vector3* position,
                    uint32_t argb) {
    if (!begun_ || !texture) return Result::InvalidCall;
    // An argb of 0x80FFFFFF passes and gives alpha 128; 0x80FF0000 is refused with NotAvailable.
    if ((argb & 0x00FFFFFFu) != 0x00FFFFFFu) return Result::NotAvailable;
    const Surface* level = texture->Level(0);
    if (!level) return Result::InvalidCall;
    Queued q;
    q.texture = Ref<Texture>::Share(texture);
    q.source = source ? *source
                      : Rect{0, 0, static_cast<int32_t>(level->Desc().width), static_cast<int32_t>(level->Desc().height)};
    q.transform = transform_;
    q.offsetX = (position ? position->x : 0.0f) - (centre ? centre->x : 0.0f);
    q.offsetY = (position ? position->y : 0.0f) - (centre ? centre->y : 0.0f);
    q.alpha = static_cast<uint8_t>(argb >> 24);
    queue_.push_back(std::move(q));
    return Result::Ok;
}

Result Sprite::Flush() {
    if (!begun_) return Result::InvalidCall;
    flushing_.swap(queue_);
    queue_.clear();
    std::vector<Queued>& queue = flushing_;
    // Empties the list on each return path, so draws flushed outside a scene are dropped, not kept
    // for the next one.
    struct Clear {
        std::vector<Queued>& v;
        ~Clear() { v.clear(); }
    } clearAfterwards{queue};
    if (!device_->InScene()) return queue.empty() ? Result::Ok : Result::InvalidCall;
    Surface* target = device_->CurrentTarget();
    for (const Queued& q : queue) {
        Surface* level = q.texture->Level(0);
        if (level == target) continue;
        // A draw copy about to be rebuilt, or a target drawn from, must first
        // have the draws queued from it done.
        if (level->PendingDraws() > 0 && level->ChangedSinceDrawCopy()) device_->FlushDraws();
        if (level->IsRenderTarget()) device_->FlushDraws();
        detail::SpriteQuad quad;
        quad.pixels = level->DrawPixels(quad.stride);
        // A source without drawable pixels is skipped and Flush still returns Ok.
        if (!quad.pixels) continue;
        quad.width = level->Desc().width;
        quad.height = level->Desc().height;
        quad.source = q.source;
        const auto& m = q.transform.m;
        quad.m00 = m[0][0];
        quad.m01 = m[0][1];
        quad.m10 = m[1][0];
        quad.m11 = m[1][1];
        // The offset goes through the matrix before the translation in row 3 is added: with scale
        // 2, translation 10 and offset 84, tx is 10 + 84 x 2 = 178.
        quad.tx = static_cast<double>(m[3][0]) + q.offsetX * static_cast<double>(m[0][0]) +
                  q.offsetY * static_cast<double>(m[1][0]);
        quad.ty = static_cast<double>(m[3][1]) + q.offsetX * static_cast<double>(m[0][1]) +
                  q.offsetY * static_cast<double>(m[1][1]);
        quad.alpha = q.alpha;
        quad.blend = (flags_ & SpriteAlphaBlend) != 0;
        device_->QueueSprite(level, quad);
    }
    return Result::Ok;
}

Result Sprite::End() {
    if (!begun_) return Result::InvalidCall;
    // Flush refuses a batch that is not begun, so begun_ is cleared after it, and even when it
    // fails.
    const Result r = Flush();
    begun_ = false;
    return r;
}

Result Sprite::OnLostDevice() {
    ++lostCalls_;
    return Result::Ok;
}

Result Sprite::OnResetDevice() {
    ++resetCalls_;
    return Result::Ok;
}

}  // namespace platform::gfx
