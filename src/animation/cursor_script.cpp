// The cursor is the animation "Cursor_CurrentCursor" in aniLayers[0][0][0];
// the animation pass keeps it at the mouse position plus the cursor offset.
#include "animation/cursor_script.h"

#include "animation/animation.h"
#include "animation/animation_args.h"
#include "animation/arithmetic.h"
#include "animation/image_frames.h"
#include "core/game.h"
#include "core/script_args.h"
#include "devices/input_device.h"
#include "resources/image_container.h"

using namespace script_args;
using animation_math::WrapAdd;
using animation_math::WrapSub;

namespace {

// The cursor's frames play at this rate.
constexpr float kCursorFps = 12.5f;
// setCursor's hit mode that tests the cursor's collision shape.
constexpr int32_t kHitModeShape = 1;

CAnimation* FindCursor() { return CGame::Instance().FindAnimation(kCursorName, true); }

}  // namespace

namespace scripts {

int setCursor(lua_State* L) {
    CGame& game = CGame::Instance();
    const int count = lua_gettop(L);
    // The frames and the hotspot are read whether given or not (0 when not).
    const std::string templateName = String(L, 1);
    const int32_t hitFrame = Int(L, 2);
    const int32_t firstFrame = Int(L, 3);
    const int32_t lastFrame = Int(L, 4);
    const int32_t hotspotX = Int(L, 5);
    const int32_t hotspotY = Int(L, 6);
    const std::string sheetName = count >= 7 ? animation_args::SheetName(L, 7) : std::string();
    const int32_t hitMode = count >= 8 ? Int(L, 8) : 0;

    if (CAnimation* old = FindCursor()) delete old;

    AnimationParams p;
    p.name = kCursorName;
    p.templateName = templateName;
    p.wait = false;
    p.loops = 0;
    p.visible = true;
    p.firstFrame = firstFrame;
    p.lastFrame = lastFrame;
    p.subLayer = 0;  // the constructor enters no slot list: the cursor's slot is set here
    p.fps = kCursorFps;
    p.sheetName = sheetName;
    p.scaleMode = kScaleNone;
    auto* cursor = new CAnimation(p);
    // A report that returned stopped the construction: no half-made cursor goes into the grid.
    if (!cursor->IsComplete()) {
        delete cursor;
        return PushNumber(L, 0);
    }

    cursor->layer = 0;
    auto& grid = game.aniLayers;
    if (grid.empty()) grid.resize(1);
    if (grid[0].empty()) grid[0].resize(1);
    // In front of whatever else was moved into sub-layer 0, which stays in the grid.
    grid[0][0].insert(grid[0][0].begin(), cursor);
    cursor->MarkPlacedInGrid();

    int32_t mouseX = 0, mouseY = 0;
    if (game.inputDevice) game.inputDevice->GetMouseXY(mouseX, mouseY);
    // No scenario's kill cascade takes the cursor.
    cursor->creator = nullptr;
    game.cursorOffsetX = WrapSub(0, hotspotX);
    game.cursorOffsetY = WrapSub(0, hotspotY);
    cursor->x = WrapAdd(mouseX, game.cursorOffsetX);
    cursor->y = WrapAdd(mouseY, game.cursorOffsetY);
    game.cursorHitByShape = hitMode == kHitModeShape ? 1 : 0;
    game.cursorHitFrame = WrapSub(hitFrame, 1);
    return PushNumber(L, 0);
}

int setCursorFrames(lua_State* L) {
    CGame& game = CGame::Instance();
    CAnimation* cursor = FindCursor();
    // Without a cursor there is nothing to start from.
    if (!cursor) return PushNumber(L, 0);

    const int count = lua_gettop(L);
    const int32_t hitFrame = count >= 1 ? WrapSub(Int(L, 1), 1) : game.cursorHitFrame;
    const int32_t firstFrame = count >= 2 ? WrapSub(Int(L, 2), 1) : cursor->firstFrame;
    const int32_t lastFrame = count >= 3 ? WrapSub(Int(L, 3), 1) : cursor->lastFrame;
    const int32_t offsetX = count >= 4 ? WrapSub(0, Int(L, 4)) : game.cursorOffsetX;
    const int32_t offsetY = count >= 5 ? WrapSub(0, Int(L, 5)) : game.cursorOffsetY;

    // Frames the cursor's file does not have are passed over without a word.
    const int32_t frames = cursor->Container() ? image_frames::FrameCount(*cursor->Container()) : 0;
    auto inFile = [frames](int32_t frame) { return frame >= 0 && frame < frames; };
    if (inFile(firstFrame)) cursor->firstFrame = cursor->restartFrame = cursor->currentFrame = firstFrame;
    if (inFile(lastFrame)) cursor->lastFrame = lastFrame;
    // The animation pass moves the cursor by the new offset.
    game.cursorOffsetX = offsetX;
    game.cursorOffsetY = offsetY;
    if (inFile(hitFrame)) game.cursorHitFrame = hitFrame;
    return PushNumber(L, 0);
}

int setCursorVisible(lua_State* L) {
    const bool visible = lua_gettop(L) >= 1 && Flag(L, -1);
    if (CAnimation* cursor = FindCursor()) cursor->visible = visible;
    return PushNumber(L, 0);
}

}  // namespace scripts
