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

namespace {

// Draws the frame a column names at (x, y): nothing for -1, a report for any
// other index outside the file.
void DrawColumn(CGame& game, CAnimation& a, int32_t alpha, const std::string& sheetName, int32_t index, int32_t x,
                int32_t y) {
    if (index == -1) return;
    const ImageContainer& container = *a.Container();
    const int32_t count = image_frames::FrameCount(container);
    const bool atlas = image_frames::IsAtlas(container);
    if (index < 0 || index >= count) {
        game.Error(atlas ? "AT Error XSheet <%s> Ani <%s> frame # %d out of range 1 - %d >= %d! Check file %s \n"
                         : "VT Error XSheet <%s> Ani <%s> frame # %d out of range 1 - %d >= %d! Check file %s \n",
                   sheetName.c_str(), a.aniTemplate->name.c_str(), index, count, index, a.aniTemplate->path.c_str());
        return;
    }
    // A composition's atlas animation too is drawn at the position, without its transform.
    if (atlas)
        game.DrawAtlasFrame(a, alpha, index, x, y);
    else
        game.DrawImageFrame(a, alpha, index, x, y);
}

}  // namespace

void CGame::DrawXSheetAni(CAnimation& a, int32_t alpha) {
    const XSheet& sheet = *a.xSheet;
    // A controller's key chooses the row and the position.
    const AniControllerKey drawn = DrawnFrame(a);
    for (int32_t column = 0; column < sheet.GetColumnCount(); ++column)
        DrawColumn(*this, a, alpha, sheet.name, sheet.GetImageIndex(drawn.frame, column), drawn.x, drawn.y);
}

void CGame::DrawXSheet20Ani(CAnimation& a, int32_t alpha) {
    const ImageContainer& container = *a.Container();
    const XSheet20& sheet = *a.xSheet20;
    // Files without layer records (plain images, vt files without magic, the
    // old at form) have nothing for the columns to name.
    if (container.kind != kImageKindVt20 && container.kind != kImageKindAt20 && container.kind != kImageKindAt30)
        return;
    // The controller plays no part here: the animation's own frame and position.
    for (int32_t column = 0; column < sheet.GetColumnCount(); ++column)
        DrawColumn(*this, a, alpha, sheet.name, sheet.GetImageIndex(column, a.currentFrame, container), a.x, a.y);
}
