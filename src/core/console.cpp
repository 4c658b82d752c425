#include "core/console.h"

#include "platform/clock/clock.h"
#include "platform/gfx/font.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace gfx = platform::gfx;

namespace {

constexpr uint32_t kBoldFlag = 1;
constexpr uint32_t kItalicFlag = 2;
constexpr int32_t kBoldWeight = 700;
constexpr int32_t kRegularWeight = 400;
constexpr int32_t kPointsPerInch = 72;
// The margin on each side of a glyph, as a part of the text height.
constexpr double kSpacingPerHeight = 0.3;
// The cursor changes at most this often (milliseconds).
constexpr uint32_t kBlinkMs = 500;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// The vertex buffer holds 300 vertices; a batch is drawn once it holds more than 294.
constexpr uint32_t kBatchVertices = 300;
constexpr uint32_t kFlushAbove = 294;

// A transformed, lit vertex: screen position, diffuse colour, texture coordinates.
struct ConsoleVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(ConsoleVertex) == 28, "the screen vertex format is 28 bytes");

// a * b / c rounded to the nearest integer (halves away from zero); -1 for c = 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    const int64_t product = int64_t{a} * b;
    const int64_t half = (c < 0 ? -int64_t{c} : int64_t{c}) / 2;
    const int64_t q = ((product < 0) != (c < 0) ? product - half : product + half) / c;
    return static_cast<int32_t>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

// The texture side for a font height in points.
uint32_t TextureSideFor(uint32_t fontHeight) {
    if (fontHeight > 60) return 2048;
    if (fontHeight > 30) return 1024;
    if (fontHeight > 15) return 512;
    return 256;
}

// Quads of two triangles written into the console's vertex buffer and drawn as
// triangle lists whenever the buffer is nearly full, and at Flush.
class QuadBatch {
public:
    QuadBatch(gfx::Device& device, gfx::VertexBuffer& buffer) : device_(device), buffer_(buffer) {}

    void Add(float left, float top, float right, float bottom, uint32_t colour, const CConsole::GlyphBox& uv) {
        // Clockwise on the screen: the device culls counter-clockwise triangles.
        const ConsoleVertex tl{left, top, 0.0f, 1.0f, colour, uv[0], uv[1]};
        const ConsoleVertex tr{right, top, 0.0f, 1.0f, colour, uv[2], uv[1]};
        const ConsoleVertex bl{left, bottom, 0.0f, 1.0f, colour, uv[0], uv[3]};
        const ConsoleVertex br{right, bottom, 0.0f, 1.0f, colour, uv[2], uv[3]};
        for (const ConsoleVertex& v : {tl, tr, bl, tr, br, bl}) pending_[count_++] = v;
        if (count_ > kFlushAbove) Flush();
    }

    void Flush() {
        if (count_ == 0) return;
        void* data = nullptr;
        if (buffer_.Lock(0, 0, data, 0) == gfx::Result::Ok) {
            std::memcpy(data, pending_.data(), count_ * sizeof(ConsoleVertex));
            buffer_.Unlock();
            device_.DrawPrimitive(gfx::PrimitiveType::TriangleList, 0, count_ / 3);
        }
        count_ = 0;
    }

private:
    gfx::Device& device_;
    gfx::VertexBuffer& buffer_;
    std::array<ConsoleVertex, kBatchVertices> pending_{};
    uint32_t count_ = 0;
};

}  // namespace

std::vector<std::string> ConsoleGridRows(std::string_view text, uint32_t columns, uint32_t rows) {
    if (text.empty() || columns == 0 || rows == 0) return {};
    // A "\n" takes its own cell and then pads to the end of that row; a "\n"
    // just past a full row so makes an empty row.
    auto newlineCells = [columns](uint64_t cells) { return columns - cells % columns; };
    uint64_t cells = 0;
    for (char c : text) cells += c == '\n' ? newlineCells(cells) : 1;
    const uint64_t totalRows = (cells + columns - 1) / columns;
    const uint64_t shown = std::min<uint64_t>(rows, totalRows);
    const uint64_t firstCell = (totalRows - shown) * columns;

    std::vector<std::string> grid(static_cast<size_t>(shown), std::string(columns, ' '));
    uint64_t cell = 0;
    for (char c : text) {
        if (c == '\n') {
            cell += newlineCells(cell);
            continue;
        }
        if (cell >= firstCell) {
            const uint64_t at = cell - firstCell;
            grid[static_cast<size_t>(at / columns)][static_cast<size_t>(at % columns)] = c;
        }
        ++cell;
    }
    return grid;
}

CConsole::CConsole(uint32_t fontHeight, uint32_t fontFlags) : fontHeight_(fontHeight), fontFlags_(fontFlags) {}

CConsole::~CConsole() { ReleaseFont(); }

gfx::Result CConsole::InitFont(gfx::Device* device) {
    ReleaseFont();
    if (!device) return gfx::Result::InvalidCall;
    device_ = gfx::Ref<gfx::Device>::Share(device);

    // 1. The texture side, shrunk (with the text) to what the device allows.
    textScale_ = 1.0f;
    uint32_t side = TextureSideFor(fontHeight_);
    const uint32_t maxWidth = device->GetDeviceCaps().maxTextureWidth;
    if (maxWidth > 0 && side > maxWidth) {
        textScale_ = static_cast<float>(maxWidth) / static_cast<float>(side);
        side = maxWidth;
    }
    textureWidth_ = textureHeight_ = side;

    // 2. The glyph texture.
    gfx::Result why = gfx::Result::Ok;
    glyphTexture_ = device->CreateTexture(side, side, 1, gfx::UsageNone, gfx::Format::A4R4G4B4, gfx::Pool::Managed, &why);
    if (!glyphTexture_) return why != gfx::Result::Ok ? why : gfx::Result::Fail;

    // 3. A picture of the texture's size and the font, white on black.
    std::unique_ptr<gfx::TextCanvas> canvas = gfx::TextCanvas::Create(side, side);
    if (!canvas) return gfx::Result::OutOfMemory;
    gfx::TextCanvas::FontRequest request;
    const int32_t dotsPerInch = static_cast<int32_t>(gfx::TextCanvas::kDotsPerInch * textScale_);
    request.height = -MulDiv(static_cast<int32_t>(std::min<uint32_t>(fontHeight_, INT32_MAX)), dotsPerInch,
                             kPointsPerInch);
    request.weight = (fontFlags_ & kBoldFlag) ? kBoldWeight : kRegularWeight;
    request.italic = (fontFlags_ & kItalicFlag) != 0;
    request.face = faceName_;
    if (!canvas->SelectFont(request)) return gfx::Result::Fail;

    // 4, 5. The characters side by side, each with its margins, a new row where
    // one would not fit.
    int32_t cx = 0, cy = 0;
    canvas->TextExtent(" ", cx, cy);
    spacing_ = static_cast<uint32_t>(std::ceil(kSpacingPerHeight * cy));
    const int64_t spacing = spacing_;
    const float sideF = static_cast<float>(side);
    int64_t x = spacing, y = 0;
    for (int c = kFirstGlyph; c <= kLastGlyph; ++c) {
        const char ch = static_cast<char>(c);
        canvas->TextExtent(std::string_view(&ch, 1), cx, cy);
        if (x + cx + spacing > side) {
            x = spacing;
            y += cy + 1;
        }
        canvas->DrawOpaque(static_cast<int32_t>(x), static_cast<int32_t>(y), std::string_view(&ch, 1));
        glyphs_[static_cast<size_t>(c - kFirstGlyph)] = {
            static_cast<float>(x - spacing) / sideF, static_cast<float>(y) / sideF,
            static_cast<float>(x + cx + spacing) / sideF, static_cast<float>(y + cy) / sideF};
        x += cx + 2 * spacing;
    }

    // 6. The grid cell: the space glyph without its margins.
    const GlyphBox& space = glyphs_[0];
    const float cellWidth = (space[2] - space[0]) * sideF / textScale_ - 2.0f * static_cast<float>(spacing_);
    const float cellHeight = (space[3] - space[1]) * sideF / textScale_;
    cellWidth_ = cellWidth > 0 ? static_cast<uint32_t>(cellWidth) : 0;
    cellHeight_ = cellHeight > 0 ? static_cast<uint32_t>(cellHeight) : 0;

    // 7. Coverage becomes the alpha of white texels; uncovered texels are transparent black.
    gfx::LockedRect lock;
    if (const gfx::Result locked = glyphTexture_->LockRect(0, lock, nullptr, gfx::LockNone);
        locked != gfx::Result::Ok)
        return locked;
    const uint32_t* pixels = canvas->Pixels();
    for (uint32_t row = 0; row < side; ++row) {
        uint8_t* out = lock.bits + static_cast<size_t>(row) * lock.pitch;
        for (uint32_t col = 0; col < side; ++col) {
            const uint32_t a = (pixels[static_cast<size_t>(row) * side + col] & 0xFF) >> 4;
            const uint16_t texel = a != 0 ? static_cast<uint16_t>(a << 12 | 0x0FFF) : 0;
            std::memcpy(out + col * sizeof texel, &texel, sizeof texel);
        }
    }
    glyphTexture_->UnlockRect(0);

    // 8. The vertex buffer.
    vertexBuffer_ = device->CreateVertexBuffer(kBatchVertices * sizeof(ConsoleVertex), 0, gfx::kScreenVertexFormat,
                                               gfx::Pool::Managed);
    if (!vertexBuffer_) return gfx::Result::OutOfMemory;
    return gfx::Result::Ok;
}

void CConsole::ReleaseFont() {
    glyphTexture_.Reset();
    vertexBuffer_.Reset();
    stateBlock_.Reset();
    device_.Reset();
}

void CConsole::Printf(const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    log_ += text;
}

void CConsole::Backspace() {
    if (!input_.empty()) input_.pop_back();
}

void CConsole::SubmitInput() {
    log_ += "\n" + input_ + "\n";
    input_.clear();
}

void CConsole::Clear() {
    std::string().swap(log_);
    std::string().swap(input_);
}

gfx::Result CConsole::Draw(uint32_t colour) {
    if (!device_ || !glyphTexture_ || !vertexBuffer_) return gfx::Result::Fail;
    gfx::Device& device = *device_;

    // 1. The text with the cursor, which changes at most every half second of drawing.
    const uint32_t now = platform::Now();
    if (now - blinkTime_ > kBlinkMs) {
        blinkState_ = blinkState_ ? 0 : 1;
        blinkTime_ = now;
    }
    std::string text;
    text.reserve(log_.size() + input_.size() + 4);
    text.append(log_).append("\n\n>").append(input_).append(blinkState_ ? "_" : " ");

    // 2, 3. The grid of the view and its rows that are drawn.
    const gfx::Viewport view = device.GetViewport();
    const uint32_t cellWidth = std::max(cellWidth_, 1u);
    const uint32_t cellHeight = std::max(cellHeight_, 1u);
    const uint32_t columns = std::max(view.width / cellWidth, 1u);
    const uint32_t rows = std::max(view.height / cellHeight, 1u);
    const std::vector<std::string> grid = ConsoleGridRows(text, columns, rows);

    device.SetFVF(gfx::kScreenVertexFormat);
    device.SetStreamSource(0, vertexBuffer_.Get(), 0, sizeof(ConsoleVertex));
    QuadBatch batch(device, *vertexBuffer_);

    // 4. The opaque black backing of the rows drawn, without texture.
    device.SetTexture(0, nullptr);
    const float left = static_cast<float>(view.x), top = static_cast<float>(view.y);
    batch.Add(left, top, left + static_cast<float>(uint64_t{columns} * cellWidth),
              top + static_cast<float>(grid.size() * cellHeight), kOpaqueBlack, GlyphBox{});
    batch.Flush();

    // 5. The glyphs, each quad with its margins (so it reaches into the cells beside it).
    device.SetTexture(0, glyphTexture_.Get());
    const float texels = static_cast<float>(textureWidth_) / textScale_;
    const float texelRows = static_cast<float>(textureHeight_) / textScale_;
    for (size_t row = 0; row < grid.size(); ++row) {
        const float y = static_cast<float>(row * cellHeight);
        for (size_t col = 0; col < grid[row].size(); ++col) {
            const auto c = static_cast<unsigned char>(grid[row][col]);
            if (c <= ' ' || c > kLastGlyph) continue;
            const GlyphBox& box = Glyph(c);
            const float x = static_cast<float>(static_cast<int64_t>(col * cellWidth) - static_cast<int64_t>(spacing_));
            batch.Add(x, y, x + (box[2] - box[0]) * texels, y + (box[3] - box[1]) * texelRows, colour, box);
        }
    }
    batch.Flush();
    return gfx::Result::Ok;
}
