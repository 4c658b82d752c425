// The draw pass's draws of animations bound to an exposure sheet: one frame
// per sheet column, column 0 first, so the last column ends on top.
#include "animation/ani_controller.h"
#include "animation/ani_template.h"
#include "animation/animation.h"
#include "animation/image_frames.h"
#include "animation/x_sheet.h"
#include "animation/x_sheet20.h"
#include "core/game.h"
#include "resources/image_container.h"

void CGame::DrawXSheetAni(CAnimation& a, int32_t alpha) {
    const ImageContainer& container = *a.Container();
    const XSheet& sheet = *a.xSheet;
    // A controller's key chooses the row and the position.
    const AniControllerKey drawn = DrawnFrame(a);
    const int32_t count = image_frames::FrameCount(container);
    const bool atlas = image_frames::IsAtlas(container);
    for (int32_t column = 0; column < sheet.GetColumnCount(); ++column) {
        const int32_t index = sheet.GetImageIndex(drawn.frame, column);
        if (index == -1) continue;
        if (index < 0 || index >= count) {
            Error(atlas ? "AT Error XSheet <%s> Ani <%s> frame # %d out of range 1 - %d >= %d! Check file %s \n"
                        : "VT Error XSheet <%s> Ani <%s> frame # %d out of range 1 - %d >= %d! Check file %s \n",
                  sheet.name.c_str(), a.aniTemplate->name.c_str(), index, count, index, a.aniTemplate->path.c_str());
            continue;
        }
        // A composition's atlas animation too is drawn at the position, without its transform.
        if (atlas)
            DrawAtlasFrame(a, alpha, index, drawn.x, drawn.y);
        else
            DrawImageFrame(a, alpha, index, drawn.x, drawn.y);
    }
}

void CGame::DrawXSheet20Ani(CAnimation& a, int32_t alpha) {
    const ImageContainer& container = *a.Container();
    const XSheet20& sheet = *a.xSheet20;
    // Files without layer records (plain images, vt files without magic, the
    // old at form) have nothing for the columns to name.
    const bool images = container.kind == kImageKindVt20;
    if (!images && container.kind != kImageKindAt20 && container.kind != kImageKindAt30) return;
    // The controller plays no part here: the animation's own frame and position.
    const int32_t count = image_frames::FrameCount(container);
    for (int32_t column = 0; column < sheet.GetColumnCount(); ++column) {
        const int32_t index = sheet.GetImageIndex(column, a.currentFrame, container);
        if (index == -1) continue;
        if (index < 0 || index >= count) {
            Error(images ? "VT Error XSheet <%s> Ani <%s> frame # %d out of range 1 - %d >= %d! Check file %s \n"
                         : "AT Error XSheet <%s> Ani <%s> frame # %d out of range 1 - %d >= %d! Check file %s \n",
                  sheet.name.c_str(), a.aniTemplate->name.c_str(), index, count, index, a.aniTemplate->path.c_str());
            continue;
        }
        if (images)
            DrawImageFrame(a, alpha, index, a.x, a.y);
        else
            DrawAtlasFrame(a, alpha, index, a.x, a.y);
    }
}
