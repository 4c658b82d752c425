// An animation's mouse state machine and the handler scenarios of its events.
#include "animation/animation.h"
#include "compose/compose.h"
#include "core/game.h"
#include "core/scenario.h"
#include "devices/input_device.h"

#include <iterator>

namespace {

// buttonState values.
constexpr int32_t kIdle = -1;
constexpr int32_t kPressedInside = 1;
constexpr int32_t kHeldOnEntry = 2;

constexpr int kButtons = 3;

// The events of one check: at most two (a click follows its up). `button` is
// the button an event is about (its value 1, the others -1), or -1 for the
// events that carry the current button values.
struct FrameEvents {
    int32_t codes[2] = {};
    int count = 0;
    int button = -1;

    void Add(int32_t code) { codes[count++] = code; }
};

}  // namespace

CCompose* CAnimation::FindOwnerCompose() const {
    for (CCompose* compose : CGame::Instance().composes)
        if (compose->name == ownerComposeName) return compose;
    return nullptr;
}

void CAnimation::UpdateMouse(const int32_t buttons[3], bool hit, int32_t index,
                             const std::vector<std::string>& hitNames, const std::vector<std::string>& missNames) {
    CGame& game = CGame::Instance();
    int32_t x = 0, y = 0;
    if (game.inputDevice) game.inputDevice->GetMouseXY(x, y);

    // A press released away from the animation is forgotten, silently.
    if (!hit)
        for (int k = 0; k < kButtons; ++k)
            if (buttonState[k] == kPressedInside && buttons[k] == kButtonUp) buttonState[k] = kIdle;

    FrameEvents events;
    if (!mouseInside && hit) {
        lastMouseX = x;
        lastMouseY = y;
        mouseInside = true;
        // A button already down on entry gives no down event; its release here an up without a click.
        for (int k = 0; k < kButtons; ++k)
            if (buttonState[k] == kIdle && buttons[k] == kButtonDown) buttonState[k] = kHeldOnEntry;
        events.Add(kMouseEnter);
    } else if (mouseInside && !hit) {
        mouseInside = false;
        lastMouseX = lastMouseY = -1;
        events.Add(kMouseLeave);
    } else if (mouseInside && (x != lastMouseX || y != lastMouseY)) {
        // A frame in which the mouse moves looks at no button.
        lastMouseX = x;
        lastMouseY = y;
        events.Add(kMouseMove);
    } else if (mouseInside) {
        // Resting over it: the first rule that applies, each tried for the
        // left, middle and right button in turn.
        for (int k = 0; k < kButtons && events.count == 0; ++k)
            if (buttonState[k] == kHeldOnEntry && buttons[k] == kButtonUp) {
                buttonState[k] = kIdle;
                events.button = k;
                events.Add(kMouseUp);
            }
        for (int k = 0; k < kButtons && events.count == 0; ++k)
            if (buttonState[k] == kIdle && buttons[k] == kButtonDown) {
                buttonState[k] = kPressedInside;
                events.button = k;
                events.Add(kMouseDown);
            }
        for (int k = 0; k < kButtons && events.count == 0; ++k)
            if (buttonState[k] == kPressedInside && buttons[k] == kButtonUp) {
                buttonState[k] = kIdle;
                events.button = k;
                events.Add(kMouseUp);
                events.Add(kMouseClick);
            }
        if (events.count == 0) {
            lastMouseX = x;
            lastMouseY = y;
            events.Add(kMouseOver);
        }
    }

    int32_t values[kButtons] = {buttons[0], buttons[1], buttons[2]};
    if (events.button >= 0)
        for (int k = 0; k < kButtons; ++k) values[k] = k == events.button ? kButtonDown : kButtonUp;
    for (int e = 0; e < events.count; ++e)
        OnMouseEvent(x, y, values[0], values[1], values[2], index, events.codes[e], hitNames, missNames);

    // The composition is marked after all events of this call, so that the up
    // and the click of one release both reach the handler.
    if (events.count > 0 && !ownerComposeName.empty())
        if (CCompose* owner = FindOwnerCompose()) owner->mouseEventThisFrame = true;
}

void CAnimation::OnMouseEvent(int32_t x, int32_t y, int32_t b0, int32_t b1, int32_t b2, int32_t index, int32_t event,
                              const std::vector<std::string>& hitNames, const std::vector<std::string>& missNames) {
    // One handler per composition and frame.
    if (!ownerComposeName.empty()) {
        const CCompose* owner = FindOwnerCompose();
        if (owner && owner->mouseEventThisFrame) return;
    }

    CGame& game = CGame::Instance();
    // The handler has no parent: it outlives whatever scenario ran last.
    game.currentScenario = nullptr;
    auto* handler = new Scenario(handlerName, false, 1);  // the scenario list owns it

    // x, y, the three button values, then the name; index, event and the sizes
    // of the two name lists; then the names.
    const int32_t numbers[] = {x, y, b0, b1, b2, index, event, static_cast<int32_t>(hitNames.size()),
                               static_cast<int32_t>(missNames.size())};
    for (size_t i = 0; i < std::size(numbers); ++i) handler->ArgLong(i) = numbers[i];
    handler->signature = {'l', 'l', 'l', 'l', 'l', 's', 'l', 'l', 'l', 'l'};
    size_t strings = 0;
    handler->ArgString(strings++) = name;
    for (const auto* list : {&hitNames, &missNames})
        for (const std::string& entry : *list) {
            handler->ArgString(strings++) = entry;
            handler->signature.push_back('s');
        }
}
