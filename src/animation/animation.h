// CAnimation: one running animation made from an AniTemplate: a frame range
// played by time, an optional straight movement, scale, rotation about a
// pivot, alpha, visibility, a mouse handler with its mouse state, the scenario
// that created it and the composition that owns it. The layer grid
// CGame::aniLayers owns the animations and gives their order.
#pragma once

#include "platform/gfx/matrix.h"
#include "resources/collision_shape.h"

#include <cstdint>
#include <string>
#include <vector>

class AniTemplate;
class ImageContainer;
class Scenario;
class XSheet;
class XSheet20;
class AniController;
class CCompose;
class ComposeElement;

// The value of an argument that is not given (template default or own default).
constexpr int32_t kNotGiven = 9999999;
constexpr float kNotGivenFloat = 9999999.0f;

// The name setCursor gives the cursor, and FindAnimation's name for it.
inline constexpr const char* kCursorName = "Cursor_CurrentCursor";

// Scale modes: how scaleA and scaleB give the scale factors.
constexpr int32_t kScaleNone = 0;
constexpr int32_t kScaleByY = 1;        // 1 at the y of scaleA, 0 at the y of scaleB
constexpr int32_t kScaleFixed = 2;      // (scaleA, scaleB)
constexpr int32_t kScaleByPath = 3;     // scaleB at the start point to scaleA at the end point

// The construction arguments; every kNotGiven value is taken from the
// template or given its own default.
struct AnimationParams {
    std::string name{};
    std::string templateName{};
    bool wait = false;
    int32_t loops = kNotGiven;  // stored as given: 0 endless, n runs
    bool visible = false;
    int32_t firstFrame = kNotGiven;  // 1-based
    int32_t lastFrame = kNotGiven;   // 1-based
    int32_t subLayer = kNotGiven;    // the GroupLayer
    int32_t startX = kNotGiven, startY = kNotGiven;
    int32_t endX = kNotGiven, endY = kNotGiven;
    float speed = kNotGivenFloat;
    float fps = kNotGivenFloat;
    int32_t startFrame = kNotGiven;  // 1-based
    float stepFactor = kNotGivenFloat;
    std::string sheetName{};
    std::string handlerName{};
    int32_t scaleMode = kNotGiven;
    float scaleA = kNotGivenFloat, scaleB = kNotGivenFloat;
    int32_t pivotX = kNotGiven, pivotY = kNotGiven;
    int32_t alpha = kNotGiven;
    float rotation = kNotGivenFloat;
};

// The mouse events a handler receives.
constexpr int32_t kMouseEnter = 1;
constexpr int32_t kMouseMove = 2;
constexpr int32_t kMouseOver = 3;   // resting over it, no button event
constexpr int32_t kMouseLeave = 4;
constexpr int32_t kMouseDown = 5;
constexpr int32_t kMouseUp = 6;
constexpr int32_t kMouseClick = 7;  // follows kMouseUp of a press made over it

// Button values of the button check and the handlers.
constexpr int32_t kButtonDown = 1;
constexpr int32_t kButtonUp = -1;

struct ScaleFactors {
    float x = 1.0f;
    float y = 1.0f;
};

class CAnimation {
public:
    // Finds the template, takes what was left open from it, builds the frame
    // shapes of a handler animation and enters the grid at its group's layer.
    // A fatal report that returns stops construction (IsComplete() false); the
    // object is then in no list and its creator deletes it.
    explicit CAnimation(const AnimationParams& params);
    // Leaves the grid and releases a waiting creator.
    ~CAnimation();
    CAnimation(const CAnimation&) = delete;
    CAnimation& operator=(const CAnimation&) = delete;

    bool IsComplete() const { return complete_; }
    // In a slot list of the grid (entered at construction, or put there as the cursor).
    bool IsInGrid() const { return placement_ == Placement::Grid; }
    // Marks the animation as sitting in aniLayers[layer][subLayer] (setCursor puts
    // the cursor there itself); it leaves the list of unplaced animations.
    void MarkPlacedInGrid();

    // The scale factors of the scale mode at the current position.
    ScaleFactors GetScale() const;
    // True when it moves: a path of some length and a positive speed.
    bool IsMoving() const { return pathLength > 0.0f && speed > 0.0f; }
    // Rebuilds the frame shape of currentFrame from the container's shape.
    void UpdateShape();
    // The template's image container, or null.
    ImageContainer* Container() const;
    // The first composition in CGame::composes named ownerComposeName, or null.
    CCompose* FindOwnerCompose() const;

    // The mouse state machine for one button check: `buttons` are the left,
    // middle and right button values (1 down, -1 up), `hit` whether the cursor
    // is over the animation, `index` its place (from 1) in the name list it is
    // in. Sends the events of this frame to OnMouseEvent.
    void UpdateMouse(const int32_t buttons[3], bool hit, int32_t index, const std::vector<std::string>& hitNames,
                     const std::vector<std::string>& missNames);
    // Starts a handler scenario for one mouse event (codes kMouseEnter to
    // kMouseClick), unless the owning composition had a mouse event this frame.
    void OnMouseEvent(int32_t x, int32_t y, int32_t b0, int32_t b1, int32_t b2, int32_t index, int32_t event,
                      const std::vector<std::string>& hitNames, const std::vector<std::string>& missNames);

    std::string name;
    AniTemplate* aniTemplate = nullptr;
    XSheet* xSheet = nullptr;
    XSheet20* xSheet20 = nullptr;
    AniController* aniController = nullptr;
    std::string handlerName;
    std::string ownerComposeName;
    int32_t loops = 0;
    bool waitCreator = false;
    Scenario* creator = nullptr;
    bool mouseInside = false;
    // Left, middle, right: -1 idle, 1 pressed over the animation, 2 already
    // down when the cursor entered.
    int32_t buttonState[3] = {-1, -1, -1};
    // The mouse position at the last enter, move or over event; -1 while outside.
    int32_t lastMouseX = -1, lastMouseY = -1;
    bool visible = false;
    int32_t subLayer = 0;  // the GroupLayer: the middle index of aniLayers
    int32_t layer = 0;     // the outer index of aniLayers
    bool alphaGiven = false;
    int32_t alpha = 255;
    int32_t scaleMode = kScaleNone;
    // One placed shape per shape of the container, built for handler animations.
    std::vector<CollisionShape> frameShapes;
    float scaleA = 1.0f, scaleB = 1.0f;
    int32_t pivotX = 0, pivotY = 0;
    float rotation = 0.0f;  // degrees
    int32_t restartFrame = 0;  // 0-based
    int32_t firstFrame = 0;    // 0-based
    int32_t lastFrame = 0;     // 0-based
    int32_t direction = 1;
    int32_t currentFrame = 0;  // 0-based; -1 shows and tests nothing
    bool paused = false;
    float msPerFrame = 1000.0f;
    float stepFactor = 0.0f;
    int32_t currentStep = 0, lastStep = 0;
    uint32_t startTime = 0;  // frameTime at which the current run or movement began, ms
    uint32_t pauseTime = 0;  // clock when the group pause began, 0 when not paused
    int32_t x = 0, y = 0;
    int32_t startX = 0, startY = 0;
    int32_t endX = 0, endY = 0;
    float pathLength = 0.0f;
    float ratioX = 0.0f, ratioY = 0.0f;
    int32_t signX = 1, signY = 1;
    float speed = 0.0f;  // pixels per second
    // The owning composition's placement (row-vector convention) and its inverse.
    platform::gfx::Matrix composeTransform = platform::gfx::Identity();
    platform::gfx::Matrix composeInverse = platform::gfx::Identity();
    // The composition element whose animation this is, or null. The element
    // hears of the animation's destruction through it, whoever destroys it
    // (its creator's kill cascade, its template, shutdown).
    ComposeElement* composeElement = nullptr;

private:
    enum class Placement { None, Grid, Unplaced };

    void BuildFrameShapes();
    void EnterGrid();
    void LeaveGrid();
    // Takes this animation out of aniLayers[layer][subLayer]; false when it is not there.
    bool EraseFromSlots(std::vector<std::vector<std::vector<CAnimation*>>>& grid);

    bool complete_ = false;
    Placement placement_ = Placement::None;
};
