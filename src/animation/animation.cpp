/*
 * Builds an animation by merging its arguments with its template's defaults, files it in the layer
 * grid or the list of unplaced animations, and computes its scale and its collision shapes. The
 * constructor fixes range, path and scale before it builds shapes, since these are computed from
 * them. Where the animation is filed is remembered in placement_, which the destructor uses to
 * take it out of the right list. The image data stays in the template's container, and frameShapes
 * holds placed copies of its shapes under the same indices.
 */
#include "animation/animation.h"

#include "animation/ani_template.h"
#include "animation/arithmetic.h"
#include "animation/image_frames.h"
#include "animation/layer_grid.h"
#include "animation/x_sheet.h"
#include "animation/x_sheet20.h"
#include "compose/compose_element.h"
#include "core/game.h"
#include "core/scenario.h"
#include "resources/image_container.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using animation_math::WrapSub;

namespace {

// Below these a frame shape is a plain copy of the container's.
constexpr float kScaleTolerance = 0.01f;
constexpr float kRotationTolerance = 0.01f;

// The marker is compared by exact value, so 9999999 can't be passed as a real argument. The float
// version is exact too, because a float holds that whole number without rounding.
int32_t Given(int32_t value, int32_t fallback) { return value == kNotGiven ? fallback : value; }
float Given(float value, float fallback) { return value == kNotGivenFloat ? fallback : value; }

// The length of (dx, dy) in float; the differences are exact and the squares
// summed in double (no wrap for points as far apart as 32 bits allow).
float Length(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const double dx = static_cast<double>(int64_t{x1} - x0);
    const double dy = static_cast<double>(int64_t{y1} - y0);
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

}  // namespace

CAnimation::CAnimation(const AnimationParams& p) {
    CGame& game = CGame::Instance();
    aniTemplate = game.FindAniTemplate(p.templateName);
    if (!aniTemplate) {
        // The report uses the name from the arguments because the member is still empty here.
        game.Error("CAnimation:: %s CantFind AniTemplate: %s\n", p.name.c_str(), p.templateName.c_str());
        return;
    }
    const AniTemplate& t = *aniTemplate;
    if (!p.sheetName.empty()) {
        xSheet = FindXSheet(p.sheetName);
        xSheet20 = FindXSheet20(p.sheetName);
    }

    name = p.name;
    handlerName = p.handlerName;
    loops = p.loops;
    waitCreator = p.wait;
    creator = game.currentScenario;
    // Set before the next early return, so even an incomplete animation blocks its creator until
    // it is deleted: the destructor clears the flag.
    if (creator && waitCreator) creator->waiting = true;

    visible = p.visible;
    // Only a visible animation needs textures. A hidden one may use such a template, for its
    // shapes alone.
    if (visible && t.container && t.container->loadMode == kLoadWithoutTextures) {
        game.Error("CAnimation:: %s AniTemplate: %s has no graphics\n", name.c_str(), t.name.c_str());
        return;
    }

    subLayer = Given(p.subLayer, t.subLayer);
    // Script frames count from 1 and the stored ones from 0, so 1 to 8 becomes 0 to 7.
    firstFrame = WrapSub(Given(p.firstFrame, t.firstFrame), 1);
    // Without a last frame a sheet animation runs through all of its sheet's rows.
    const int32_t defaultLast = xSheet ? xSheet->rowCount : xSheet20 ? xSheet20->rowCount : t.lastFrame;
    lastFrame = WrapSub(Given(p.lastFrame, defaultLast), 1);
    // A range given backwards plays backwards: 8 to 1 is stored as 7 to 0 with direction -1.
    direction = lastFrame >= firstFrame ? 1 : -1;
    currentFrame = firstFrame;
    restartFrame = firstFrame;
    // A start frame moves the first run's beginning but not restartFrame or the direction. With
    // range 1 to 8 and start frame 4, firstFrame and currentFrame are 3 while restartFrame stays
    // 0.
    if (p.startFrame != kNotGiven) {
        firstFrame = WrapSub(p.startFrame, 1);
        currentFrame = firstFrame;
    }

    paused = false;
    // At 25 frames per second this is 40 ms.
    msPerFrame = 1000.0f / Given(p.fps, t.fps);
    stepFactor = Given(p.stepFactor, t.stepFactor);
    currentStep = lastStep = 0;
    startTime = game.frameTime;
    pauseTime = 0;

    startX = x = Given(p.startX, t.startX);
    startY = y = Given(p.startY, t.startY);
    endX = Given(p.endX, t.endX);
    endY = Given(p.endY, t.endY);
    pathLength = Length(startX, startY, endX, endY);
    signX = endX >= startX ? 1 : -1;
    signY = endY >= startY ? 1 : -1;
    // From (0, 0) to (30, -40) the length is 50, the ratios are 0.6 and 0.8, and signY is -1.
    // Without a path the ratios stay 0, which avoids dividing by zero.
    if (pathLength > 0.0f) {
        ratioX = static_cast<float>(std::llabs(int64_t{endX} - startX)) / pathLength;
        ratioY = static_cast<float>(std::llabs(int64_t{endY} - startY)) / pathLength;
    }

    speed = Given(p.speed, t.speed);
    scaleMode = Given(p.scaleMode, kScaleNone);
    scaleA = Given(p.scaleA, 1.0f);
    scaleB = Given(p.scaleB, 1.0f);
    pivotX = Given(p.pivotX, t.pivotX);
    pivotY = Given(p.pivotY, t.pivotY);
    // Kept apart from the value, so that a given 255 can be told from the default 255.
    alphaGiven = p.alpha != kNotGiven;
    alpha = alphaGiven ? p.alpha : 255;
    rotation = Given(p.rotation, 0.0f);

    // GetScale and the shape placement read position, path, scale, pivot and rotation, so all of
    // these must be set before this call.
    if (!handlerName.empty()) BuildFrameShapes();
    complete_ = true;
    // Sublayer 0 is never entered in the grid here. Such an animation ends in the unplaced list,
    // as does one that EnterGrid turns away without throwing.
    if (subLayer != 0) EnterGrid();
    if (placement_ == Placement::None) {
        // In no slot list: never advanced, drawn or found, but owned, so that
        // it goes with its template or at shutdown.
        game.unplacedAnimations.push_back(this);
        placement_ = Placement::Unplaced;
    }
}

CAnimation::~CAnimation() {
    NoThrowScope noThrow;
    // The element keeps a pointer to this animation and must drop it before the object is gone.
    if (composeElement) composeElement->ForgetAnimation(this);
    LeaveGrid();
    // The creator is a raw pointer, so when waitCreator is set it must still be alive here or have
    // been set to null.
    if (waitCreator && creator) creator->waiting = false;
}

ImageContainer* CAnimation::Container() const { return aniTemplate ? aniTemplate->container : nullptr; }

// A group matches when its key occurs anywhere in the template name. With groups "Hero" and
// "HeroHand", the template "HeroHandWave" matches both and takes the layer of "HeroHand". On each
// early return layer and placement_ stay as they were.
void CAnimation::EnterGrid() {
    CGame& game = CGame::Instance();
    const std::string& templateName = aniTemplate->name;
    const int32_t* groupLayer = nullptr;
    // The last matching group in key order decides.
    for (const auto& [group, groupLayerValue] : game.groupLayers)
        if (templateName.find(group) != std::string::npos) groupLayer = &groupLayerValue;
    // A negative index has no slot list.
    if (!groupLayer || *groupLayer < 0 || subLayer < 0) return;
    // The index sizes the lists below, so the limit also bounds how far one animation can make
    // them grow.
    if (*groupLayer > layer_grid::kMaxLayerIndex || subLayer > layer_grid::kMaxLayerIndex) {
        game.Error("Animation %s: layer %d or GroupLayer %d is above %d\n", name.c_str(), *groupLayer, subLayer,
                   layer_grid::kMaxLayerIndex);
        return;
    }

    layer = *groupLayer;
    auto& grid = game.aniLayers;
    const size_t layerIndex = static_cast<size_t>(layer);
    const size_t subIndex = static_cast<size_t>(subLayer);
    // The grid only grows here: layer 2 with sublayer 3 needs at least 3 outer and 4 inner lists.
    // Lists of other animations may move in memory, but they hold pointers, so the animations
    // themselves stay put.
    if (grid.size() < layerIndex + 1) grid.resize(layerIndex + 1);
    if (grid[layerIndex].size() < subIndex + 1) grid[layerIndex].resize(subIndex + 1);
    grid[layerIndex][subIndex].push_back(this);
    placement_ = Placement::Grid;
}

// This only changes the bookkeeping. The caller puts the pointer into the slot list and sets layer
// and subLayer to match, since LeaveGrid later searches that one list.
void CAnimation::MarkPlacedInGrid() {
    if (placement_ == Placement::Unplaced) {
        auto& unplaced = CGame::Instance().unplacedAnimations;
        unplaced.erase(std::remove(unplaced.begin(), unplaced.end(), this), unplaced.end());
    }
    placement_ = Placement::Grid;
}

void CAnimation::LeaveGrid() {
    CGame& game = CGame::Instance();
    if (placement_ == Placement::Unplaced) {
        auto& unplaced = game.unplacedAnimations;
        unplaced.erase(std::remove(unplaced.begin(), unplaced.end(), this), unplaced.end());
    } else if (placement_ == Placement::Grid) {
        // The search relies on layer and subLayer. Changing either without moving the pointer
        // would make it miss, and the grid would keep a dangling pointer after destruction.
        if (!EraseFromSlots(game.aniLayers)) game.Error("Animation destructor error: not found in array!\n");
    }
    placement_ = Placement::None;
}

bool CAnimation::EraseFromSlots(std::vector<std::vector<std::vector<CAnimation*>>>& grid) {
    if (layer < 0 || subLayer < 0) return false;
    const size_t layerIndex = static_cast<size_t>(layer);
    const size_t subIndex = static_cast<size_t>(subLayer);
    if (layerIndex >= grid.size() || subIndex >= grid[layerIndex].size()) return false;
    std::vector<CAnimation*>& slots = grid[layerIndex][subIndex];
    const auto entry = std::find(slots.begin(), slots.end(), this);
    if (entry == slots.end()) return false;
    slots.erase(entry);  // the others keep their order
    return true;
}

ScaleFactors CAnimation::GetScale() const {
    switch (scaleMode) {
    case kScaleByY: {
        // With scaleA 400 and scaleB 200, y 300 gives 100 / 200 = 0.5. The result isn't clamped: y
        // 500 gives 1.5.
        const float s = (static_cast<float>(y) - scaleB) / (scaleA - scaleB);
        return {s, s};
    }
    case kScaleFixed:
        return {scaleA, scaleB};
    case kScaleByPath: {
        // An animation that does not move stands at its start point: the scale there.
        const float travelled = pathLength > 0.0f ? Length(startX, startY, x, y) / pathLength : 0.0f;
        // With scaleB 0.5 and scaleA 1, halfway along the path gives 0.75. The distance is
        // measured straight from the start point, and a position farther away than the path's
        // length goes past scaleA.
        const float s = scaleB + (scaleA - scaleB) * travelled;
        return {s, s};
    }
    default:
        return {1.0f, 1.0f};
    }
}

// Adds one shape for each container shape, in the same order, so a frame number indexes both
// lists. It appends without clearing, so frameShapes must be empty on entry.
void CAnimation::BuildFrameShapes() {
    const ImageContainer* container = Container();
    if (!container) return;
    const ScaleFactors scale = GetScale();
    // A scale of 1.005 with no rotation still counts as a plain copy. A rotation of 360 degrees
    // doesn't, as the angle isn't reduced first.
    const bool plainCopy = std::fabs(scale.x - 1.0f) < kScaleTolerance &&
                           std::fabs(scale.y - 1.0f) < kScaleTolerance &&
                           std::fabs(rotation) < kRotationTolerance;
    frameShapes.reserve(container->shapes.size());
    for (size_t i = 0; i < container->shapes.size(); ++i) {
        const CollisionShape& source = container->shapes[i];
        if (plainCopy) {
            frameShapes.emplace_back(source);
            continue;
        }
        int32_t hotspotX = 0, hotspotY = 0;
        image_frames::Hotspot(*container, static_cast<int32_t>(i), hotspotX, hotspotY);
        CollisionShape placed;
        // The pivot is passed relative to the frame's hotspot: pivot 50 with hotspot 20 gives 30.
        placed.Transform(source, scale.x, scale.y, WrapSub(pivotX, hotspotX), WrapSub(pivotY, hotspotY),
                         rotation);
        frameShapes.push_back(std::move(placed));
    }
}

// Call this after position, scale, pivot or rotation change. It starts from the container's
// untouched shape each time, so repeated updates don't pile up transformations or rounding.
void CAnimation::UpdateShape() {
    const ImageContainer* container = Container();
    // A negative frame must be refused before the cast, which would turn -1 into a huge index.
    if (!container || currentFrame < 0) return;
    const size_t frame = static_cast<size_t>(currentFrame);
    // An animation without a handler has no frame shapes and leaves here.
    if (frame >= frameShapes.size() || frame >= container->shapes.size()) return;
    int32_t hotspotX = 0, hotspotY = 0;
    image_frames::Hotspot(*container, currentFrame, hotspotX, hotspotY);
    // Inside a composition scaleA and scaleB are themselves the x and y factors, whatever
    // scaleMode says.
    const ScaleFactors scale = ownerComposeName.empty() ? GetScale() : ScaleFactors{scaleA, scaleB};
    CollisionShape placed;
    placed.Transform(container->shapes[frame], scale.x, scale.y, WrapSub(pivotX, hotspotX),
                     WrapSub(pivotY, hotspotY), rotation);
    frameShapes[frame] = std::move(placed);
}
