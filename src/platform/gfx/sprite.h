// The sprite batch: textured rectangles placed by a transform and drawn into the
// device's render target between Begin and End. Draw queues, Flush composites
// what is queued (inside a scene only). A Begin while begun and an End while not
// begun fail without changing anything.
#pragma once

#include "platform/gfx/device.h"
#include "platform/gfx/matrix.h"
#include "platform/gfx/ref.h"
#include "platform/gfx/texture.h"

#include <vector>

namespace platform::gfx {

enum SpriteFlag : uint32_t {
    SpriteAlphaBlend = 1,  // source-over; without it the texels replace the pixels
};

class Sprite : public RefCounted {
public:
    Result Begin(uint32_t flags);
    bool IsBegun() const { return begun_; }
    Result SetTransform(const Matrix& transform);
    const Matrix& GetTransform() const { return transform_; }
    // Queues the source rectangle of the texture's level 0 (all of it when
    // null). Its corner (0, 0) sits at position - centre (both optional) before
    // the transform. Of the colour only the alpha counts: the tint must be white.
    Result Draw(Texture* texture, const Rect* source, const Vector3* centre, const Vector3* position, uint32_t argb);
    Result Flush();
    Result End();
    Result OnLostDevice();
    Result OnResetDevice();
    uint32_t LostDeviceCalls() const { return lostCalls_; }
    uint32_t ResetDeviceCalls() const { return resetCalls_; }

protected:
    ~Sprite() override = default;

private:
    friend Ref<Sprite> CreateSprite(Device& device);
    explicit Sprite(Device& device) : device_(Ref<Device>::Share(&device)), transform_(Identity()) {}
    struct Queued {
        Ref<Texture> texture;
        Rect source;
        Matrix transform;
        float offsetX, offsetY;
        uint8_t alpha;
    };
    Ref<Device> device_;
    bool begun_ = false;
    uint32_t flags_ = 0;
    Matrix transform_;
    std::vector<Queued> queue_;
    std::vector<Queued> flushing_;  // the queue while it is handed on (kept for its capacity)
    uint32_t lostCalls_ = 0;
    uint32_t resetCalls_ = 0;
};

Ref<Sprite> CreateSprite(Device& device);

}  // namespace platform::gfx
