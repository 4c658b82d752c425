/*
 * Collects the rectangles that one animation frame shows and tests two such collections for a
 * shared visible pixel. The constructor takes the frame directly or looks it up in each column of
 * the one sheet present, and AddFrame copies the geometry from an atlas record or an image.
 * Hotspots stay apart from the position until Intersects adds them. A list is a snapshot: it does
 * not follow an animation that moves later, and its raw texture pointers must not outlive the
 * textures.
 */
#include "animation/frame_rects.h"

#include "animation/ani_template.h"
#include "animation/animation.h"
#include "animation/arithmetic.h"
#include "animation/image_frames.h"
#include "animation/x_sheet.h"
#include "animation/x_sheet20.h"
#include "core/game.h"
#include "devices/image.h"
#include "devices/tiles_collide.h"
#include "resources/image_container.h"

using animation_math::WrapAdd;
using animation_math::WrapSub;

namespace {

// The rectangle of frame `frame` of the container at (x, y); none when the
// file has no such frame.
void AddFrame(std::vector<FrameRect>& rects, const ImageContainer& container, int32_t frame, int32_t x, int32_t y) {
    FrameRect r;
    r.x = x;
    r.y = y;
    if (image_frames::IsAtlas(container)) {
        const ImageFrameRecord* record = image_frames::FrameRecord(container, frame);
        if (!record) return;
        // A null texture does not drop the rectangle; it is still added to the list.
        r.texture = image_frames::AtlasTexture(container, *record);
        r.hx = record->hotspotX;
        r.hy = record->hotspotY;
        r.srcX = record->x;
        r.srcY = record->y;
        r.width = record->width;
        r.height = record->height;
    } else {
        VImage* image = image_frames::Image(container, frame);
        if (!image) return;
        r.texture = image_frames::ImageTexture(container, frame);
        // GetSize fills in the image's offset pair, not its dimensions, which come from the two
        // calls below. The source corner stays 0, 0 because the whole image is used.
        image->GetSize(r.hx, r.hy);
        r.width = image->GetWidth();
        r.height = image->GetHeight();
    }
    rects.push_back(r);
}

}  // namespace

FrameRects::FrameRects(const CAnimation& a, int32_t frame) {
    const ImageContainer* container = a.Container();
    // Without a container the list stays empty, and an empty list intersects nothing.
    if (!container) return;
    if (frame == -1) frame = a.currentFrame;
    // With x 100 and pivotX 30 the rectangle starts at 70; a hotspot of 5 makes it 75 in
    // Intersects.
    const int32_t x = WrapSub(a.x, a.pivotX);
    const int32_t y = WrapSub(a.y, a.pivotY);
    const int32_t count = image_frames::FrameCount(*container);
    const bool atlas = image_frames::IsAtlas(*container);
    const std::string& templateName = a.aniTemplate->name;
    const std::string& path = a.aniTemplate->path;
    CGame& game = CGame::Instance();

    if (!a.xSheet && !a.xSheet20) {
        AddFrame(rects, *container, frame, x, y);
    } else if (!a.xSheet20) {
        const XSheet& sheet = *a.xSheet;
        for (int32_t column = 0; column < sheet.GetColumnCount(); ++column) {
            // With a sheet, frame is a row, and the cell holds the index into the file's frames. A
            // cell of -1 shows nothing and is passed over before the range test, which would
            // otherwise report it.
            const int32_t i = sheet.GetImageIndex(frame, column);
            if (i == -1) continue;
            if (i < 0 || i >= count) {
                game.Error(atlas ? "Check Intersect AT Error XSheet <%s> Ani <%s> frame # %d out of range 1 - %d >= "
                                   "%d! Check file %s \n"
                                 : "Check Intersect VT Error XSheet <%s> Ani <%s> frame # %d out of range 1 - %d >= "
                                   "%d! Check file %s \n",
                           sheet.name.c_str(), templateName.c_str(), i, count, i, path.c_str());
                continue;
            }
            AddFrame(rects, *container, i, x, y);
        }
    } else if (!a.xSheet) {
        // Files without layer records have nothing for the columns to name.
        const int32_t kind = container->kind;
        if (kind != kImageKindVt20 && kind != kImageKindAt20 && kind != kImageKindAt30) return;
        const XSheet20& sheet = *a.xSheet20;
        for (int32_t column = 0; column < sheet.GetColumnCount(); ++column) {
            // This sheet type takes the column first and the row second, the reverse of XSheet,
            // and needs the container to resolve the cell.
            const int32_t i = sheet.GetImageIndex(column, frame, *container);
            if (i == -1) continue;
            if (i < 0 || i >= count) {
                game.Error(kind == kImageKindVt20
                               ? "VT Error XSheet <%s> Ani <%s> frame # %d out of range 1 - %d >= %d! Check file %s \n"
                               : "AT Error XSheet <%s> Ani <%s> frame # %d out of range 1 - %d >= %d! Check file %s \n",
                           sheet.name.c_str(), templateName.c_str(), i, count, i, path.c_str());
                continue;
            }
            AddFrame(rects, *container, i, x, y);
        }
    }
}

// Every pair may be tested, so the cost grows with the product of both column counts when nothing
// overlaps.
bool FrameRects::Intersects(const FrameRects& other) const {
    for (const FrameRect& a : rects)
        for (const FrameRect& b : other.rects)
            if (TilesCollide(a.texture, WrapAdd(a.x, a.hx), WrapAdd(a.y, a.hy), a.srcX, a.srcY, a.width, a.height,
                             b.texture, WrapAdd(b.x, b.hx), WrapAdd(b.y, b.hy), b.srcX, b.srcY, b.width, b.height))
                return true;
    return false;
}
