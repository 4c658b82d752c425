// The draw pass: every animation of the layer grid in the grid's order, the
// movie at its layer and the cursor once more on top.
#include "animation/ani_template.h"
#include "animation/animation.h"
#include "animation/draw_device.h"
#include "animation/image_frames.h"
#include "core/game.h"
#include "resources/image_container.h"

namespace {

// The movie's layers other than a layer of the grid.
constexpr int32_t kMovieAfterAllLayers = -1;
constexpr int32_t kMovieOnTop = -2;

bool HasGraphics(const CAnimation& a) {
    const ImageContainer* container = a.Container();
    return container && container->loadMode != kLoadWithoutTextures;
}

draw_device::Placement PlacementOf(const CAnimation& a, int32_t alpha, int32_t x, int32_t y) {
    const ScaleFactors scale = a.GetScale();
    return {x, y, a.pivotX, a.pivotY, scale.x, scale.y, a.rotation, alpha};
}

bool IsScaledMode(int32_t scaleMode) {
    return scaleMode == kScaleByY || scaleMode == kScaleFixed || scaleMode == kScaleByPath;
}

void DrawAnimation(CGame& game, CAnimation& a) {
    const int32_t alpha = a.alphaGiven ? a.alpha : 255;
    // An animation with both kinds of exposure sheet is never drawn.
    if (!a.xSheet && !a.xSheet20) game.DrawSingleAni(a, alpha);
}

}  // namespace

void CGame::Draw() {
    const int32_t movieLayer = MovieLayer();
    for (size_t layer = 0; layer < aniLayers.size(); ++layer) {
        for (const auto& slots : aniLayers[layer])
            for (CAnimation* a : slots)
                if (a->currentFrame != -1 && a->visible && HasGraphics(*a)) DrawAnimation(*this, *a);
        if (movieLayer >= 0 && static_cast<size_t>(movieLayer) == layer) DrawMovie();
    }
    if (movieLayer == kMovieAfterAllLayers) DrawMovie();
    if (!aniLayers.empty() && !aniLayers[0].empty() && !aniLayers[0][0].empty()) {
        CAnimation* cursor = aniLayers[0][0][0];
        if (cursor->visible && HasGraphics(*cursor)) DrawAnimation(*this, *cursor);
    }
    if (movieLayer == kMovieOnTop) DrawMovie();
}

void CGame::DrawSingleAni(CAnimation& a, int32_t alpha) {
    const ImageContainer& container = *a.Container();
    const int32_t frame = a.currentFrame;
    const int32_t count = image_frames::FrameCount(container);
    const bool atlas = image_frames::IsAtlas(container);
    if (frame < 0 || frame >= count) {
        Error(atlas ? "AT Error Single Ani <%s> frame # %d out of range 1 - %d >= %d! Check file %s \n"
                    : "VT Error Single Ani <%s> frame # %d out of range 1 - %d >= %d! Check file %s \n",
              a.aniTemplate->name.c_str(), frame, count, frame, a.aniTemplate->path.c_str());
        return;
    }
    if (atlas)
        DrawAtlasFrame(a, alpha, frame, a.x, a.y);
    else
        DrawImageFrame(a, alpha, frame, a.x, a.y);
}

void CGame::DrawAtlasFrame(CAnimation& a, int32_t alpha, int32_t frame, int32_t x, int32_t y) {
    const ImageContainer& container = *a.Container();
    const ImageFrameRecord* record = image_frames::FrameRecord(container, frame);
    if (!record) return;
    // A record may name a texture the file does not have, or one that could
    // not be made: nothing to draw.
    if (record->texture < 0 || static_cast<size_t>(record->texture) >= container.textures.size()) return;
    const OwnedTextureHolder& texture = container.textures[static_cast<size_t>(record->texture)];
    if (!texture || !image_device::HoldsTexture(*texture)) return;

    const draw_device::TextureRect rect{record->hotspotX, record->hotspotY, record->x,
                                        record->y,        record->width,    record->height};
    if (a.scaleMode == kScaleNone)
        draw_device::DrawTexture(*texture, rect, PlacementOf(a, alpha, x, y));
    else if (IsScaledMode(a.scaleMode))
        draw_device::DrawTextureEx(*texture, rect, PlacementOf(a, alpha, x, y));
}

void CGame::DrawImageFrame(CAnimation& a, int32_t alpha, int32_t frame, int32_t x, int32_t y) {
    const ImageContainer& container = *a.Container();
    if (frame < 0 || static_cast<size_t>(frame) >= container.images.size()) return;
    VImage* image = container.images[static_cast<size_t>(frame)].get();
    if (!image) return;
    if (a.scaleMode == kScaleNone)
        draw_device::DrawImageRotated(*image, PlacementOf(a, alpha, x, y));
    else if (IsScaledMode(a.scaleMode))
        draw_device::DrawImageEx(*image, PlacementOf(a, alpha, x, y));
}
