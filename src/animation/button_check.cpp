// The button check: once a frame, before the animation pass, every animation
// of the layer grid that has a mouse handler is tested against the mouse
// cursor and its mouse state machine runs. The handlers' scenarios start in
// the scenario pass of the same frame.
#include "animation/button_check.h"

#include "animation/ani_template.h"
#include "animation/animation.h"
#include "animation/frame_rects.h"
#include "animation/image_frames.h"
#include "animation/x_sheet.h"
#include "animation/x_sheet20.h"
#include "compose/compose.h"
#include "core/game.h"
#include "devices/frame_placement.h"
#include "devices/input_device.h"
#include "resources/collision_shape.h"
#include "resources/image_container.h"

#include <cmath>
#include <string>

namespace gfx = platform::gfx;

namespace {

// The engine key codes of the left, middle and right mouse buttons.
constexpr int32_t kMouseButtonCodes[3] = {15, 16, 17};
// The renderer samples every pixel at its centre, half a pixel right of and
// below its corner (mouse positions name the corner).
constexpr float kPixelCentre = 0.5f;
// cursorHitByShape: test the cursor's collision shape; any other value tests the mouse point.
constexpr int32_t kHitByShape = 1;

// One tested animation of this frame.
struct MouseRecord {
    CAnimation* animation = nullptr;
    int32_t buttons[3] = {kButtonUp, kButtonUp, kButtonUp};
    bool hit = false;
};

// What the cursor brings to the tests: its rectangles and shape of the hit
// frame, that frame's hotspot, and the mouse point.
struct Cursor {
    const CAnimation* animation = nullptr;
    FrameRects rects;
    const CollisionShape* shape = nullptr;
    int32_t hotspotX = 0, hotspotY = 0;
    int32_t mouseX = 0, mouseY = 0;
};

// The name of a record in the hit and miss lists.
std::string ListName(const CAnimation& a) { return a.aniTemplate->name + ":" + a.name; }

Cursor ProbeCursor(CGame& game, const CAnimation& cursor) {
    Cursor probe;
    probe.animation = &cursor;
    if (game.inputDevice) game.inputDevice->GetMouseXY(probe.mouseX, probe.mouseY);
    const ImageContainer* container = cursor.Container();
    const int32_t frame = game.cursorHitFrame;
    // A hit frame the cursor's file does not have gives no rectangles and no shape.
    if (!container || frame < 0 || frame >= image_frames::FrameCount(*container)) return probe;
    probe.rects = FrameRects(cursor, frame);
    if (static_cast<size_t>(frame) < container->shapes.size())
        probe.shape = &container->shapes[static_cast<size_t>(frame)];
    image_frames::Hotspot(*container, frame, probe.hotspotX, probe.hotspotY);
    return probe;
}

// The cursor's shape, moved into frame `frame` of the animation, against the
// animation's own placed shape of that frame. The cursor's position counts
// without its pivot.
bool CursorShapeHits(const Cursor& cursor, const CAnimation& a, int32_t frame) {
    if (!cursor.shape || static_cast<size_t>(frame) >= a.frameShapes.size()) return false;
    int32_t hx = 0, hy = 0;
    image_frames::Hotspot(*a.Container(), frame, hx, hy);
    const float dx = static_cast<float>(cursor.animation->x) + static_cast<float>(cursor.hotspotX) -
                     (static_cast<float>(a.x) - static_cast<float>(a.pivotX) + static_cast<float>(hx));
    const float dy = static_cast<float>(cursor.animation->y) + static_cast<float>(cursor.hotspotY) -
                     (static_cast<float>(a.y) - static_cast<float>(a.pivotY) + static_cast<float>(hy));
    return CollisionShapesIntersect(*cursor.shape, a.frameShapes[static_cast<size_t>(frame)], dx, dy);
}

bool IsHit(const CGame& game, const Cursor& cursor, const CAnimation& a) {
    const std::vector<int32_t> frames = button_check::ShownFrames(a);
    if (frames.empty()) return false;
    // Without shapes of its own: the pixels of everything its frame shows.
    if (a.frameShapes.empty()) return cursor.rects.Intersects(FrameRects(a, -1));
    for (int32_t frame : frames) {
        const bool hit = game.cursorHitByShape == kHitByShape
                             ? CursorShapeHits(cursor, a, frame)
                             : button_check::PointHitsFrame(a, frame, cursor.mouseX, cursor.mouseY);
        if (hit) return true;
    }
    return false;
}

}  // namespace

namespace button_check {

std::vector<int32_t> ShownFrames(const CAnimation& a) {
    std::vector<int32_t> frames;
    const ImageContainer* container = a.Container();
    if (!container) return frames;
    const int32_t count = image_frames::FrameCount(*container);
    auto keep = [&](int32_t i) {
        if (i >= 0 && i < count) frames.push_back(i);
    };
    if (!a.xSheet && !a.xSheet20) {
        keep(a.currentFrame);
    } else if (!a.xSheet20) {
        for (int32_t column = 0; column < a.xSheet->GetColumnCount(); ++column)
            keep(a.xSheet->GetImageIndex(a.currentFrame, column));
    } else if (!a.xSheet) {
        for (int32_t column = 0; column < a.xSheet20->GetColumnCount(); ++column)
            keep(a.xSheet20->GetImageIndex(column, a.currentFrame, *container));
    }
    return frames;
}

bool PointHitsFrame(const CAnimation& a, int32_t frame, int32_t mouseX, int32_t mouseY) {
    const ImageContainer* container = a.Container();
    if (!container || frame < 0 || static_cast<size_t>(frame) >= container->shapes.size()) return false;
    gfx::Vector3 point{static_cast<float>(mouseX) + kPixelCentre, static_cast<float>(mouseY) + kPixelCentre, 0.0f};
    // Composition side: an animation of a composition is placed inside the composition's placement.
    if (!a.ownerComposeName.empty()) point = gfx::TransformCoord(point, a.composeInverse);
    // The draw pass's placement of this frame, taken back.
    const ScaleFactors scale = a.GetScale();
    int32_t hx = 0, hy = 0;
    image_frames::Hotspot(*container, frame, hx, hy);
    const gfx::Matrix placement = FramePlacement(scale.x, scale.y, hx, hy, a.pivotX, a.pivotY, a.rotation,
                                                 static_cast<float>(a.x), static_cast<float>(a.y));
    gfx::Matrix back;
    if (!gfx::Inverse(placement, back)) return false;
    const gfx::Vector3 texel = gfx::TransformCoord(point, back);
    if (!std::isfinite(texel.x) || !std::isfinite(texel.y)) return false;
    return PointInCollisionShape(container->shapes[static_cast<size_t>(frame)], texel.x, texel.y);
}

}  // namespace button_check

void CGame::CheckButtons() {
    // Composition side: every composition may start handlers again this frame.
    for (CCompose* compose : composes) compose->mouseEventThisFrame = false;

    if (aniLayers.empty() || aniLayers[0].empty() || aniLayers[0][0].empty()) return;
    const Cursor cursor = ProbeCursor(*this, *aniLayers[0][0][0]);
    // The buttons as they are this frame, the same for every animation.
    MouseRecord buttons;
    for (int k = 0; k < 3; ++k)
        buttons.buttons[k] = inputDevice && inputDevice->IsMouseDown(kMouseButtonCodes[k]) ? kButtonDown : kButtonUp;

    // Nothing below runs Lua or deletes an animation, so the grid holds still.
    std::vector<MouseRecord> hits, misses;
    for (const auto& layer : aniLayers)
        for (const auto& slots : layer)
            for (CAnimation* a : slots) {
                // Visibility, pause and composition play no part.
                if (a->handlerName.empty() || a->currentFrame == -1) continue;
                MouseRecord record = buttons;
                record.animation = a;
                record.hit = IsHit(*this, cursor, *a);
                (record.hit ? hits : misses).push_back(record);
            }

    // Both lists run from the topmost animation (drawn last) down, and the
    // leaves of the miss list come before the enters of the hit list.
    std::vector<std::string> hitNames, missNames;
    for (auto r = hits.rbegin(); r != hits.rend(); ++r) hitNames.push_back(ListName(*r->animation));
    for (auto r = misses.rbegin(); r != misses.rend(); ++r) missNames.push_back(ListName(*r->animation));
    int32_t index = 1;
    for (auto r = misses.rbegin(); r != misses.rend(); ++r)
        r->animation->UpdateMouse(r->buttons, r->hit, index++, hitNames, missNames);
    index = 1;
    for (auto r = hits.rbegin(); r != hits.rend(); ++r)
        r->animation->UpdateMouse(r->buttons, r->hit, index++, hitNames, missNames);
}
