/*
 * Lays out text glyph by glyph and blends the coverage masks into 32-bit pixels, either the
 * device's current view or a canvas held in memory. Both paths decode the string to characters,
 * fetch each glyph from a cached face, place it relative to a pen and a baseline, and move the pen
 * by the glyph's advance. The device path breaks lines and draws only inside a scene; the canvas
 * path writes a single line and clears its cell first. A canvas needs a font selected before it
 * can measure or draw.
 */
#include "platform/gfx/font.h"

#include "platform/gfx/compositor.h"
#include "platform/gfx/font_face.h"
#include "platform/gfx/pixel.h"

#include <algorithm>

namespace platform::gfx {

namespace {

// The height a font of height 0 gets.
constexpr int32_t kDefaultFontHeight = 12;

}  // namespace

Font::Font(Device& device, std::unique_ptr<detail::FontFace> face)
    : device_(Ref<Device>::Share(&device)), face_(std::move(face)) {}

Font::~Font() = default;

Ref<Font> CreateFont(Device& device, const FontDesc& desc) {
    auto face = detail::FontFace::Open(desc.faceName, static_cast<int32_t>(desc.weight), desc.italic);
    // A height of 0 is replaced here because SetHeight refuses it.
    if (!face || !face->SetHeight(desc.height == 0 ? kDefaultFontHeight : desc.height)) return nullptr;
    return Ref<Font>::Adopt(new Font(device, std::move(face)));
}

const std::string& Font::FaceFile() const { return face_->File(); }
int32_t Font::LineHeight() const { return face_->LineHeight(); }

int32_t Font::DrawText(std::string_view text, int32_t count, const Rect& rect, uint32_t format, uint32_t argb) {
    if (format != kTextLeftTop || !device_->InScene()) return 0;
    // A negative count keeps the whole text, and one beyond the end is cut to its size. The count
    // is in bytes, so it can split a UTF-8 character, which makes DecodeText read the whole text
    // as Latin-1.
    if (count >= 0) text = text.substr(0, std::min(text.size(), static_cast<size_t>(count)));
    if (text.empty()) return 0;
    // Draws issued earlier are flushed before glyphs are written directly into the view's pixels,
    // which keeps the drawing order.
    device_->FlushDraws();
    // Glyphs are cut to the layout rectangle inside the view.
    detail::Target t = device_->ViewTarget();
    // The intersection may be empty; the loop then still runs to count lines, but draws nothing.
    t.clip = {std::max(rect.left, t.clip.left), std::max(rect.top, t.clip.top), std::min(rect.right, t.clip.right),
              std::min(rect.bottom, t.clip.bottom)};
    const uint32_t a = argb >> 24;
    const uint32_t colour = Premultiply(argb);
    int32_t lines = 1;
    // Pen and baseline are 64-bit so that long texts do not overflow them; they are narrowed only
    // for glyphs that pass the right and bottom tests.
    int64_t penX = rect.left;
    int64_t baseline = static_cast<int64_t>(rect.top) + face_->Ascender();
    for (uint32_t c : detail::DecodeText(text)) {
        if (c == '\n') {
            ++lines;
            penX = rect.left;
            baseline += face_->LineHeight();
            continue;
        }
        if (c == '\r') continue;
        const detail::Glyph& g = face_->GetGlyph(c);
        if (!t.clip.IsEmpty() && a > 0 && g.width > 0 && penX < t.clip.right && baseline - g.top < t.clip.bottom)
            detail::DrawCoverage(t, static_cast<int32_t>(penX + g.left), static_cast<int32_t>(baseline - g.top),
                                 g.coverage.data(), g.width, g.height, g.stride, colour);
        // The pen moves on for skipped glyphs too, so blanks and clipped characters keep their
        // room.
        penX += g.advance;
    }
    // Counts every line break, even a trailing one: "a\n" at line height 15 returns 30. Clipped
    // lines count as well.
    return lines * face_->LineHeight();
}

Result Font::OnLostDevice() {
    ++lostCalls_;
    return Result::Ok;
}

Result Font::OnResetDevice() {
    ++resetCalls_;
    return Result::Ok;
}

// ---- TextCanvas ----

TextCanvas::TextCanvas(uint32_t width, uint32_t height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, 0) {}

TextCanvas::~TextCanvas() = default;

std::unique_ptr<TextCanvas> TextCanvas::Create(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0 || width > kMaxTextureSide || height > kMaxTextureSide) return nullptr;
    return std::unique_ptr<TextCanvas>(new TextCanvas(width, height));
}

// The new face replaces the old one only when it has opened and taken its height, so a failed call
// leaves the former selection in use.
bool TextCanvas::SelectFont(const FontRequest& request) {
    auto face = detail::FontFace::Open(request.face, request.weight, request.italic);
    if (!face || !face->SetHeight(request.height == 0 ? kDefaultFontHeight : request.height)) return false;
    face_ = std::move(face);
    return true;
}

bool TextCanvas::TextExtent(std::string_view text, int32_t& width, int32_t& height) {
    width = height = 0;
    if (!face_) return false;
    // Line breaks get no special treatment here: each character just adds its glyph's advance.
    for (uint32_t c : detail::DecodeText(text)) width += face_->GetGlyph(c).advance;
    height = face_->Ascender() + face_->Descender();
    return true;
}

bool TextCanvas::DrawOpaque(int32_t x, int32_t y, std::string_view text) {
    int32_t w, h;
    if (!TextExtent(text, w, h)) return false;
    // The cell is cut to the canvas: at x = -5 and width 20 it covers columns 0 to 14. Off the
    // canvas it is empty, and the call still returns true.
    const Rect cell{std::max(x, 0), std::max(y, 0), std::min<int32_t>(x + w, static_cast<int32_t>(width_)),
                    std::min<int32_t>(y + h, static_cast<int32_t>(height_))};
    for (int32_t row = cell.top; row < cell.bottom; ++row)
        std::fill_n(pixels_.data() + static_cast<size_t>(row) * width_ + cell.left, std::max(0, cell.Width()), 0u);
    const detail::Target t{pixels_.data(), width_, cell};
    // The pen starts at the uncut x, so a text that begins left of the canvas keeps its glyph
    // positions.
    int32_t penX = x;
    for (uint32_t c : detail::DecodeText(text)) {
        const detail::Glyph& g = face_->GetGlyph(c);
        if (g.width > 0)
            detail::DrawCoverage(t, penX + g.left, y + face_->Ascender() - g.top, g.coverage.data(), g.width,
                                 g.height, g.stride, 0xFFFFFFFFu);
        penX += g.advance;
    }
    // The canvas keeps 0 in the fourth byte, as a picture without alpha.
    for (int32_t row = cell.top; row < cell.bottom; ++row)
        for (int32_t col = cell.left; col < cell.right; ++col) pixels_[static_cast<size_t>(row) * width_ + col] &= 0x00FFFFFFu;
    return true;
}

}  // namespace platform::gfx
