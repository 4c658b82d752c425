// The draw pass: every animation of the layer grid in the grid's order, the
// movie at its layer and the cursor once more on top.
#include "animation/ani_controller.h"
#include "animation/ani_template.h"
#include "animation/animation.h"
#include "animation/image_frames.h"
#include "core/game.h"
#include "devices/d3d_graphic_device.h"
#include "devices/frame_placement.h"
#include "resources/image_container.h"

namespace gfx = platform::gfx;

namespace {

// The movie's layers other than a layer of the grid.
constexpr int32_t kMovieAfterAllLayers = -1;
// Drawn after the cursor's second pass, so the movie covers the cursor; with kMovieAfterAllLayers
// the cursor covers the movie.
constexpr int32_t kMovieOnTop = -2;

// The draw functions below dereference Container() without a test, so this check has to come
// before DrawAnimation.
bool HasGraphics(const CAnimation& a) {
    const ImageContainer* container = a.Container();
    return container && container->loadMode != kLoadWithoutTextures;
}

// A mode that is neither kScaleNone nor one of these three draws nothing in DrawAtlasFrame and
// DrawImageFrame.
bool IsScaledMode(int32_t scaleMode) {
    return scaleMode == kScaleByY || scaleMode == kScaleFixed || scaleMode == kScaleByPath;
}

// The device that draws texture rectangles; null while there is none.
CD3DGraphicDevice* TextureDevice(CGame& game) { return dynamic_cast<CD3DGraphicDevice*>(game.graphicDevice); }

void DrawAnimation(CGame& game, CAnimation& a) {
    // The alpha field counts only once alphaGiven is set; until then the animation is drawn
    // opaque, whatever the field holds.
    const int32_t alpha = a.alphaGiven ? a.alpha : 255;
    // An animation that found both kinds of sheet by its sheet name is not drawn.
    if (!a.xSheet && !a.xSheet20)
        game.DrawSingleAni(a, alpha);
    else if (!a.xSheet20)
        game.DrawXSheetAni(a, alpha);
    else if (!a.xSheet)
        game.DrawXSheet20Ani(a, alpha);
}

}  // namespace

// Later draws cover earlier ones, so the grid's order is the stacking order. A movie layer of 2
// puts the movie over all of layer 2 and under layer 3; with only two layers in the grid, that
// movie is not drawn at all.
void CGame::Draw() {
    const int32_t movieLayer = MovieLayer();
    for (size_t layer = 0; layer < aniLayers.size(); ++layer) {
        for (const auto& slots : aniLayers[layer])
            for (CAnimation* a : slots)
                if (a->currentFrame != -1 && a->visible && HasGraphics(*a)) DrawAnimation(*this, *a);
        // The sign is tested before the cast, which would turn a negative layer into a huge
        // unsigned number.
        if (movieLayer >= 0 && static_cast<size_t>(movieLayer) == layer) DrawMovie();
    }
    if (movieLayer == kMovieAfterAllLayers) DrawMovie();
    // Each emptiness test guards the next index. The loop has already drawn this animation as part
    // of layer 0, where higher layers may have covered it.
    if (!aniLayers.empty() && !aniLayers[0].empty() && !aniLayers[0][0].empty()) {
        CAnimation* cursor = aniLayers[0][0][0];
        if (cursor->visible && HasGraphics(*cursor)) DrawAnimation(*this, *cursor);
    }
    if (movieLayer == kMovieOnTop) DrawMovie();
}

void CGame::DrawSingleAni(CAnimation& a, int32_t alpha) {
    const ImageContainer& container = *a.Container();
    // Frame and position come from DrawnFrame, not straight from currentFrame, x and y; the range
    // test below therefore applies to what is really drawn.
    const AniControllerKey drawn = DrawnFrame(a);
    const int32_t frame = drawn.frame;
    const int32_t count = image_frames::FrameCount(container);
    const bool atlas = image_frames::IsAtlas(container);
    // Indices are zero-based: with 10 frames, 0 to 9 pass, while -1 and 10 are reported and
    // skipped.
    if (frame < 0 || frame >= count) {
        Error(atlas ? "AT Error Single Ani <%s> frame # %d out of range 1 - %d >= %d! Check file %s \n"
                    : "VT Error Single Ani <%s> frame # %d out of range 1 - %d >= %d! Check file %s \n",
              a.aniTemplate->name.c_str(), frame, count, frame, a.aniTemplate->path.c_str());
        return;
    }
    // The file kind is tested first, so image frames take this path inside a composition too.
    if (!atlas)
        DrawImageFrame(a, alpha, frame, drawn.x, drawn.y);
    else if (!a.ownerComposeName.empty())
        DrawAtlasFrameTransformed(a, alpha, frame);
    else
        DrawAtlasFrame(a, alpha, frame, drawn.x, drawn.y);
}

void CGame::DrawAtlasFrame(CAnimation& a, int32_t alpha, int32_t frame, int32_t x, int32_t y) {
    const ImageContainer& container = *a.Container();
    const ImageFrameRecord* r = image_frames::FrameRecord(container, frame);
    CD3DGraphicDevice* device = TextureDevice(*this);
    // A frame without a record, or a device of another class, skips the draw without a report.
    if (!r || !device) return;
    gfx::Texture* texture = image_frames::AtlasTexture(container, *r);
    if (!texture) return;
    if (a.scaleMode == kScaleNone) {
        device->DrawTexture(texture, r->hotspotX, r->hotspotY, r->x, r->y, r->width, r->height, x, y, 0, 0, alpha,
                            a.rotation, a.pivotX, a.pivotY);
    } else if (IsScaledMode(a.scaleMode)) {
        const ScaleFactors s = a.GetScale();
        // The pivot is passed twice, once behind the scale factors and once behind the rotation;
        // both pairs must stay equal for the frame to scale and turn about one point.
        device->DrawTextureEx(texture, r->hotspotX, r->hotspotY, r->x, r->y, r->width, r->height, x, y, 0, 0, s.x,
                              s.y, a.pivotX, a.pivotY, alpha, a.rotation, a.pivotX, a.pivotY);
    }
}

void CGame::DrawAtlasFrameTransformed(CAnimation& a, int32_t alpha, int32_t frame) {
    const ImageContainer& container = *a.Container();
    const ImageFrameRecord* r = image_frames::FrameRecord(container, frame);
    CD3DGraphicDevice* device = TextureDevice(*this);
    if (!r || !device) return;
    gfx::Texture* texture = image_frames::AtlasTexture(container, *r);
    if (!texture) return;
    // The matrix needs factors in every mode, so an unscaled animation takes the defaults of
    // ScaleFactors.
    const ScaleFactors s = IsScaledMode(a.scaleMode) ? a.GetScale() : ScaleFactors{};
    // The placement of the animation's own position, then the composition's.
    const gfx::Matrix own = FramePlacement(s.x, s.y, r->hotspotX, r->hotspotY, a.pivotX, a.pivotY, a.rotation,
                                           static_cast<float>(a.x), static_cast<float>(a.y));
    // The order matters: if the animation moves by 10 and the composition scales by 2, the origin
    // lands at 20, but swapped it would land at 10. PointHitsFrame undoes the same two steps in
    // reverse, so a change here must be matched there.
    const gfx::Matrix m = gfx::Multiply(own, a.composeTransform);
    device->DrawTextureMatrix(texture, r->x, r->y, r->width, r->height, m, alpha);
}

void CGame::DrawImageFrame(CAnimation& a, int32_t alpha, int32_t frame, int32_t x, int32_t y) {
    const ImageContainer& container = *a.Container();
    // Any graphics device will do here, unlike the atlas draws, which need a CD3DGraphicDevice.
    if (!graphicDevice || frame < 0 || static_cast<size_t>(frame) >= container.images.size()) return;
    VImage* image = container.images[static_cast<size_t>(frame)].get();
    if (!image) return;
    if (a.scaleMode == kScaleNone) {
        graphicDevice->DrawImageRotated(image, x, y, 0, 0, alpha, a.rotation, a.pivotX, a.pivotY);
    } else if (IsScaledMode(a.scaleMode)) {
        const ScaleFactors s = a.GetScale();
        graphicDevice->DrawImageEx(image, x, y, 0, 0, s.x, s.y, a.pivotX, a.pivotY, alpha, a.rotation, a.pivotX,
                                   a.pivotY);
    }
}
