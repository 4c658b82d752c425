// Both tests use the animations' current frames at their positions, without
// pivot, scale, rotation or a composition's transform. A frame that
// currentFrame does not name (-1, a sheet row or a controller key beyond the
// file) is never hit, and pixels are read from images only.
#include "animation/collision_script.h"

#include "animation/animation.h"
#include "animation/image_frames.h"
#include "animation/layer_grid.h"
#include "core/game.h"
#include "core/script_args.h"
#include "devices/graphic_device.h"
#include "devices/image.h"
#include "resources/image_container.h"

using namespace script_args;

namespace {

bool HasShapes(const ImageContainer& container) { return container.kind == kImageKindAt30; }

bool PointHitsPixel(int32_t x, int32_t y, const CAnimation& a) {
    const ImageContainer* container = a.Container();
    VImage* image = container ? image_frames::Image(*container, a.currentFrame) : nullptr;
    if (!image) return false;
    int32_t offsetX = 0, offsetY = 0;
    image->GetSize(offsetX, offsetY);
    const int64_t px = int64_t{x} - a.x - offsetX;
    const int64_t py = int64_t{y} - a.y - offsetY;
    if (!image->Lock()) return false;
    bool hit = false;
    // The right and bottom edges are taken in; GetPixel reads them as transparent.
    if (px >= 0 && py >= 0 && px <= image->GetWidth() && py <= image->GetHeight()) {
        uint32_t pixel = 0;
        image->GetPixel(&pixel, static_cast<int32_t>(px), static_cast<int32_t>(py));
        hit = (pixel >> 24) > 0;
    }
    image->Unlock();
    return hit;
}

bool ShapesIntersect(const CAnimation& a, const CAnimation& b) {
    if (a.frameShapes.empty() || b.frameShapes.empty()) {
        // Only animations made with a handler have their own shapes.
        CGame::Instance().Error("Cant find trans polygons for intersect");
        return false;
    }
    if (a.currentFrame < 0 || b.currentFrame < 0 || static_cast<size_t>(a.currentFrame) >= a.frameShapes.size() ||
        static_cast<size_t>(b.currentFrame) >= b.frameShapes.size())
        return false;
    int32_t hxA = 0, hyA = 0, hxB = 0, hyB = 0;
    image_frames::Hotspot(*a.Container(), a.currentFrame, hxA, hyA);
    image_frames::Hotspot(*b.Container(), b.currentFrame, hxB, hyB);
    // A's shape moved into B's frame; the pivots play no part.
    const float dx = (static_cast<float>(a.x) + static_cast<float>(hxA)) - (static_cast<float>(b.x) + static_cast<float>(hxB));
    const float dy = (static_cast<float>(a.y) + static_cast<float>(hyA)) - (static_cast<float>(b.y) + static_cast<float>(hyB));
    return CollisionShapesIntersect(a.frameShapes[static_cast<size_t>(a.currentFrame)],
                                    b.frameShapes[static_cast<size_t>(b.currentFrame)], dx, dy);
}

bool ImagesOverlap(const CAnimation& a, const CAnimation& b) {
    VGraphicDevice* device = CGame::Instance().graphicDevice;
    VImage* imageA = image_frames::Image(*a.Container(), a.currentFrame);
    VImage* imageB = image_frames::Image(*b.Container(), b.currentFrame);
    return device && imageA && imageB && device->ImagesCollide(imageA, a.x, a.y, imageB, b.x, b.y);
}

}  // namespace

namespace scripts {

int isPointAniCollide(lua_State* L) {
    const CAnimation* a = CGame::Instance().FindAnimation(String(L, 3), true);
    return PushNumber(L, a && PointHitsPixel(Int(L, 1), Int(L, 2), *a) ? 1 : 0);
}

int isAniAndAniCollide(lua_State* L) {
    const CAnimation* a = layer_grid::FindLastNamed(String(L, 1));
    const CAnimation* b = layer_grid::FindLastNamed(String(L, 2));
    if (!a || !b || !a->Container() || !b->Container()) return PushNumber(L, 0);
    const bool shapesA = HasShapes(*a->Container()), shapesB = HasShapes(*b->Container());
    bool hit = false;
    if (shapesA && shapesB)
        hit = ShapesIntersect(*a, *b);
    else if (!shapesA && !shapesB)
        hit = ImagesOverlap(*a, *b);  // atlas files of the other kinds have no images: no hit
    return PushNumber(L, hit ? 1 : 0);
}

}  // namespace scripts
