// The functions work on the images of image files only: templates whose
// files hold atlas frames are left alone (result 0). Recolouring and copying
// change the shared container, so every template of that file shows it.
#include "animation/image_script.h"

#include "animation/ani_template.h"
#include "animation/arithmetic.h"
#include "animation/image_frames.h"
#include "core/game.h"
#include "core/script_args.h"
#include "devices/image.h"
#include "resources/image_container.h"

using namespace script_args;

namespace {

// Image `frame` (0-based) of the named template's file, or null.
VImage* TemplateImage(const std::string& templateName, int32_t frame) {
    const AniTemplate* t = CGame::Instance().FindAniTemplate(templateName);
    return t && t->container ? image_frames::Image(*t->container, frame) : nullptr;
}

}  // namespace

namespace scripts {

int fillWithColor(lua_State* L) {
    VImage* image = TemplateImage(String(L, 1), 0);
    if (!image) return PushNumber(L, 0);
    // The colour's bytes from the lowest: red, green, blue, each the low byte
    // of its number, then alpha 255.
    const uint32_t colour = (static_cast<uint32_t>(Int(L, 2)) & 0xFFu) | (static_cast<uint32_t>(Int(L, 3)) & 0xFFu) << 8 |
                            (static_cast<uint32_t>(Int(L, 4)) & 0xFFu) << 16 | 0xFF000000u;
    image->ColorizeWhite(colour);
    return PushNumber(L, 1);
}

// blitFromTo (two names, two numbers) and blitFromToWithSourceColorKey (two
// names, seven numbers) copy nothing, whatever their arguments.
int blitFromTo(lua_State* L) { return PushNumber(L, 0); }

int blitFromToWithSourceAlpha(lua_State* L) {
    const int32_t x = Int(L, 3), y = Int(L, 4);
    // Frames are 1-based; 0 or below names no image.
    const int32_t sourceFrame = Int(L, 5), destinationFrame = Int(L, 6);
    VImage* source = sourceFrame >= 1 ? TemplateImage(String(L, 1), sourceFrame - 1) : nullptr;
    VImage* destination = destinationFrame >= 1 ? TemplateImage(String(L, 2), destinationFrame - 1) : nullptr;
    if (!source || !destination) return PushNumber(L, 0);
    // The whole source at (x, y) where its alpha is above 0; nothing unless it fits.
    source->BlitAlpha(0, 0, source->GetWidth(), source->GetHeight(), destination, x, y,
                      animation_math::WrapSub(destination->GetWidth(), x),
                      animation_math::WrapSub(destination->GetHeight(), y));
    return PushNumber(L, 1);
}

int blitFromToWithSourceColorKey(lua_State* L) { return PushNumber(L, 0); }

}  // namespace scripts
