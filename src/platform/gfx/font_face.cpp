/*
 * Finds a font file through fontconfig, opens it with FreeType and hands out glyphs as 8-bit masks
 * with whole-pixel metrics. Opening yields a face without a size, so a height must be set before
 * glyphs are asked for. Glyphs are rendered on first use and kept in a map until the next height
 * change empties it. Text decoding stands apart from the faces and only produces the character
 * codes that serve as keys to that map.
 */
#include "platform/gfx/font_face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <cstdlib>
#include <cstring>

namespace platform::gfx::detail {

namespace {

// Weights at or above this are drawn bold.
constexpr int32_t kBoldWeight = 600;

// fontconfig's own current configuration (its matches use it when given none),
// given back at exit: what it holds would otherwise stay allocated.
bool FontConfigReady() {
    // The static local runs this once per process and remembers failure too, so later calls do not
    // try again. The exit handler is registered only after a successful start.
    static const bool ready = [] {
        if (FcInit() != FcTrue) return false;
        std::atexit([] { FcFini(); });
        return true;
    }();
    return ready;
}

}  // namespace

// Owns the FreeType handles. The face goes before the library it came from, and null handles are
// skipped, so a half-finished Open cleans up by itself.
struct FontFace::Library {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Library() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::Open(const std::string& family, int32_t weight, bool italic) {
    if (!FontConfigReady()) return nullptr;
    const std::string wanted = family == "Terminal" ? "monospace" : family.empty() ? "serif" : family;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight >= kBoldWeight ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // fontconfig expects both substitutions on the pattern before matching: first the
    // configuration's rules, then defaults for what is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The match is the nearest font, not necessarily the wanted family, so an unknown name usually
    // still gives a face.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    FcBool embolden = FcFalse;
    std::unique_ptr<FontFace> face(new FontFace());
    // The string belongs to the match pattern, so it is copied before that pattern is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        face->file_ = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    // Set when fontconfig asks for artificial emboldening, as it can when the matched font has no
    // bold cut of its own.
    if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch) face->embolden_ = embolden == FcTrue;
    FcPatternDestroy(match);
    if (face->file_.empty()) return nullptr;
    face->library_ = std::make_unique<Library>();
    if (FT_Init_FreeType(&face->library_->library) != 0) return nullptr;
    if (FT_New_Face(face->library_->library, face->file_.c_str(), index, &face->library_->face) != 0) return nullptr;
    return face;
}

bool FontFace::SetHeight(int32_t pixels) {
    FT_Face face = library_->face;
    FT_Size_RequestRec request{};
    request.type = pixels > 0 ? FT_SIZE_REQUEST_TYPE_CELL : FT_SIZE_REQUEST_TYPE_NOMINAL;
    const int32_t size = pixels > 0 ? pixels : -pixels;
    if (size == 0 || size > 4096) return false;
    // FreeType takes sizes in 1/64 pixel: 16 pixels become 1024.
    request.height = static_cast<FT_Long>(size) << 6;
    if (FT_Request_Size(face, &request) != 0) return false;
    const FT_Size_Metrics& m = face->size->metrics;
    // Adding 32 rounds 1/64 pixels to the nearest whole one: 928 (14.5 pixels) gives 15.
    // FreeType's descender is negative below the baseline, hence the sign change.
    ascender_ = static_cast<int32_t>((m.ascender + 32) >> 6);
    descender_ = static_cast<int32_t>((-m.descender + 32) >> 6);
    lineHeight_ = static_cast<int32_t>((m.height + 32) >> 6);
    // Keeps successive lines from overlapping when the font's own line spacing is smaller than its
    // cell.
    if (lineHeight_ < ascender_ + descender_) lineHeight_ = ascender_ + descender_;
    // Cached masks belong to the old size. This also ends the life of every reference GetGlyph has
    // returned.
    glyphs_.clear();
    return true;
}

const Glyph& FontFace::GetGlyph(uint32_t codepoint) {
    auto found = glyphs_.find(codepoint);
    if (found != glyphs_.end()) return found->second;
    // The entry is made before loading, so a glyph that fails stays cached as empty with advance 0
    // and is not tried again. References into an unordered_map survive later insertions.
    Glyph& g = glyphs_[codepoint];
    FT_Face face = library_->face;
    if (FT_Load_Char(face, codepoint, FT_LOAD_DEFAULT) != 0) return g;
    // Emboldening changes the outline and its metrics, so it comes before rendering and before the
    // advance is read.
    if (embolden_) FT_GlyphSlot_Embolden(face->glyph);
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return g;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    g.advance = static_cast<int32_t>((face->glyph->advance.x + 32) >> 6);
    g.left = face->glyph->bitmap_left;
    g.top = face->glyph->bitmap_top;
    // A blank such as a space returns here with its advance set and no mask.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) return g;
    g.width = bitmap.width;
    g.height = bitmap.rows;
    // Rounds up to a multiple of 4: a width of 5 gives a stride of 8.
    g.stride = (g.width + 3) & ~3u;
    g.coverage.assign(static_cast<size_t>(g.stride) * g.height, 0);
    for (uint32_t y = 0; y < g.height; ++y) {
        const int pitch = bitmap.pitch;
        const uint8_t* row = pitch >= 0 ? bitmap.buffer + static_cast<size_t>(y) * pitch
                                        : bitmap.buffer + static_cast<ptrdiff_t>(g.height - 1 - y) * -pitch;
        std::memcpy(g.coverage.data() + static_cast<size_t>(y) * g.stride, row, g.width);
    }
    return g;
}

std::vector<uint32_t> DecodeText(std::string_view text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    size_t i = 0;
    bool valid = true;
    while (i < text.size() && valid) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        // The lead byte's high bits give the number of continuation bytes; -1 marks a byte that
        // cannot start a character.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || (extra > 0 && i + extra >= text.size())) {
            valid = false;
            break;
        }
        // Keeps the lead byte's payload bits. For C3 A9 that is 3, and the loop makes 3 << 6 |
        // 0x29 = 0xE9.
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const uint8_t n = static_cast<uint8_t>(text[i + k]);
            if ((n & 0xC0) != 0x80) valid = false;
            cp = cp << 6 | (n & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
        static constexpr uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMinimum[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) valid = false;
        out.push_back(cp);
        i += extra + 1;
    }
    if (valid) return out;
    // A single bad sequence discards everything decoded so far, and the whole text is read again
    // byte by byte. The cast through uint8_t keeps bytes above 127 from turning into huge codes.
    out.clear();
    for (char c : text) out.push_back(static_cast<uint8_t>(c));
    return out;
}

}  // namespace platform::gfx::detail
