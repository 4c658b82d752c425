// CD3DGraphicDevice: the screen capture, the 3D layer view and its camera.
#include "devices/d3d_graphic_device.h"

#include "devices/d3d_image.h"
#include "devices/texture_rect.h"
#include "platform/gfx/image_file.h"

#include <cstring>

namespace gfx = platform::gfx;

namespace {

// A rectangle argument that is not given.
constexpr int32_t kNotGiven = 9999999;
// The largest output of EndCaptureToFileRect.
constexpr uint32_t kRectCaptureSide = 1024;
// The 3D view mirrors y about this line.
constexpr float kMirrorY = 600.0f;
// Slightly less than the box depth, so on the same layer a quad lies 0.05 in front of the front
// face of a box.
constexpr float kQuadDepth = 0.45f;
constexpr float kBoxDepth = 0.5f;
// Distance changes stop at this distance when it shrinks.
constexpr float kNearestDistance = 0.5f;

// Position, normal and texture coordinates in the order kSpaceVertexFormat expects. StreamOf
// copies the vertices as raw bytes, so a change here needs a matching format.
struct SpaceVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(SpaceVertex) == 32, "the space vertex format is 32 bytes");

// Six faces of two triangles, three vertices each.
constexpr int kBoxVertices = 36;
constexpr int kQuadVertices = 12;

// Ambient and diffuse share one colour, and alpha is 1.
gfx::Material MaterialOf(float r, float g, float b) {
    gfx::Material m;
    m.diffuse = m.ambient = {r, g, b, 1.0f};
    return m;
}

// The materials of the box faces (back, left, top, right, bottom, front) and of the quad.
const gfx::Material kFaceMaterials[6] = {MaterialOf(0.3f, 0.3f, 0.3f), MaterialOf(0.5f, 0.5f, 0.5f),
                                         MaterialOf(0.7f, 0.7f, 0.7f), MaterialOf(0.5f, 0.5f, 0.5f),
                                         MaterialOf(0.4f, 0.4f, 0.4f), MaterialOf(1.0f, 1.0f, 1.0f)};
const gfx::Material kQuadSolid = MaterialOf(0.8f, 0.8f, 0.8f);
const gfx::Material kQuadWire = MaterialOf(1.0f, 1.0f, 0.0f);

}  // namespace

// ---- Camera ----

void CD3DGraphicDevice::MoveCamera(float dAngleA, float dAngleB, float dDistance) {
    cameraAngleA += dAngleA;
    cameraAngleB += dAngleB;
    // The limit is tested before the step is added. From 10.5, ten steps of -1 bring the distance
    // to 0.5; the eleventh is ignored. Growing has no limit.
    if (dDistance > 0.0f)
        cameraDistance += dDistance;
    else if (dDistance < 0.0f && cameraDistance > kNearestDistance)
        cameraDistance += dDistance;
}

// ---- Capture ----

void CD3DGraphicDevice::BeginCapture() {
    // A second call while a capture is open does nothing. Otherwise the capture surface would be
    // saved as the target to return to, and the real one would be lost.
    if (!device || captureSurface) return;
    captureTexture.Reset();
    // Sized like the game's window. A render target has to live in the default pool.
    captureTexture = device->CreateTexture(static_cast<uint32_t>(windowWidth), static_cast<uint32_t>(windowHeight), 1,
                                           gfx::UsageRenderTarget, gfx::Format::A8R8G8B8, gfx::Pool::Default);
    if (captureTexture) captureSurface = captureTexture->GetSurfaceLevel(0);
    // captureSurface doubles as the sign that a capture is open, so after a failure here the end
    // methods do nothing and the draw goes to the normal target.
    if (!captureSurface) return;
    // Has to come before SetRenderTarget, after which the device would hand back the capture
    // surface itself.
    savedRenderTarget = device->GetRenderTarget(0);
    device->SetRenderTarget(0, captureSurface.Get());
    openingCapture = true;
    // Clears the capture texture and opens a scene and a sprite batch on it, so the usual draw
    // code can run unchanged.
    BeginFrame();
    openingCapture = false;
}

void CD3DGraphicDevice::CloseCapture() {
    // The device gets its old target back before the capture surface is released.
    if (device && savedRenderTarget) device->SetRenderTarget(0, savedRenderTarget.Get());
    savedRenderTarget.Reset();
    captureSurface.Reset();
    captureTexture.Reset();
}

// Leaves out EndFrame, so a sprite batch or scene may still be open afterwards; the next
// StartFrame ends both.
void CD3DGraphicDevice::AbandonCapture() {
    if (!captureSurface) return;
    CloseCapture();
}

void CD3DGraphicDevice::EndCaptureToFile(const std::string& fileName) {
    if (!captureSurface) return;
    // Ends the sprite batch first, since sprites still waiting in it would be missing from the
    // picture. The file is written before CloseCapture lets go of the surface.
    EndFrame();
    gfx::SaveSurfaceToPng(fileName, *captureSurface, nullptr);
    CloseCapture();
}

void CD3DGraphicDevice::EndCaptureToFileRect(const std::string& fileName, int32_t outputWidth, int32_t outputHeight,
                                             int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!captureSurface) return;
    EndFrame();
    // A system-memory texture that can be read back. It has a fixed side of 1024, which bounds the
    // output size.
    gfx::Ref<gfx::Texture> output = device->CreateTexture(kRectCaptureSide, kRectCaptureSide, 1, gfx::UsageNone,
                                                          gfx::Format::A8R8G8B8, gfx::Pool::SystemMem);
    gfx::Ref<gfx::Surface> level = output ? output->GetSurfaceLevel(0) : nullptr;
    if (level) {
        // Only when all four sides are left out does the source equal the output size, giving a
        // copy without scaling. A source of 0, 0, 1024, 768 with an output of 256 x 192 is shrunk
        // to a quarter each way.
        const bool whole = left == kNotGiven && top == kNotGiven && right == kNotGiven && bottom == kNotGiven;
        const gfx::Rect source = whole ? gfx::Rect{0, 0, outputWidth, outputHeight} : gfx::Rect{left, top, right, bottom};
        const gfx::Rect destination{0, 0, outputWidth, outputHeight};
        // Results are not looked at: an output beyond the texture writes no file,
        // a source beyond the capture saves the texture as it was (black).
        gfx::LoadSurfaceFromSurface(*level, &destination, *captureSurface, &source, gfx::Filter::Default);
        // Writes the output rectangle only, not the full 1024 square.
        gfx::SaveSurfaceToPng(fileName, *level, &destination);
    }
    CloseCapture();
}

void CD3DGraphicDevice::EndCaptureToBitmap(int32_t x, int32_t y, int32_t width, int32_t height,
                                           CaptureBitmap& bitmap) {
    // Emptied first, so the caller never sees old pixels when one of the later steps fails.
    bitmap = CaptureBitmap{};
    if (!captureSurface) return;
    EndFrame();
    // A zero from PowerOfTwo for either side skips the texture, and the bitmap stays empty.
    const uint32_t textureWidth = gfx::PowerOfTwo(width), textureHeight = gfx::PowerOfTwo(height);
    gfx::Ref<gfx::Texture> copy;
    if (textureWidth > 0 && textureHeight > 0)
        copy = device->CreateTexture(textureWidth, textureHeight, 1, gfx::UsageNone, gfx::Format::A8R8G8B8,
                                     gfx::Pool::SystemMem);
    gfx::Ref<gfx::Surface> level = copy ? copy->GetSurfaceLevel(0) : nullptr;
    gfx::LockedRect lock;
    // A rectangle no texture can hold gives an empty bitmap.
    if (level) {
        // A rectangle that leaves the capture copies nothing: its pixels stay black.
        gfx::Rect source;
        const gfx::Rect destination{0, 0, width, height};
        if (TexelRectInside(x, y, width, height, captureSurface->Desc().width, captureSurface->Desc().height, source))
            gfx::LoadSurfaceFromSurface(*level, &destination, *captureSurface, &source, gfx::Filter::None);
        if (level->LockRect(lock, nullptr, gfx::LockReadOnly) == gfx::Result::Ok) {
            bitmap.type = 0;
            bitmap.width = width;
            bitmap.height = height;
            // Bytes in a row of 32-bit pixels: a width of 10 gives (320 + 7) / 8 = 40, the same as
            // rowBytes.
            bitmap.widthBytes = (width * 32 + 7) / 8;
            bitmap.planes = 1;
            bitmap.bitsPixel = 32;
            const size_t rowBytes = static_cast<size_t>(width) * 4;
            bitmap.bits = std::make_unique<uint8_t[]>(rowBytes * static_cast<size_t>(height));
            // Rows are stored bottom-up: with height 3, row 0 of the bitmap comes from row 2 of
            // the surface. They are copied one by one because the texture's pitch can be longer
            // than a row of the bitmap.
            for (int32_t i = 0; i < height; ++i)
                std::memcpy(bitmap.bits.get() + rowBytes * static_cast<size_t>(i),
                            lock.bits + static_cast<size_t>(lock.pitch) * static_cast<size_t>(height - 1 - i), rowBytes);
            level->UnlockRect();
        }
    }
    // Reached on failure as well, so the device gets its target back in every case.
    CloseCapture();
}

// ---- 3D layer view ----

void CD3DGraphicDevice::FillBox(VImage* image, int64_t x, int64_t y, int32_t textureWidth, int32_t textureHeight,
                                int32_t layer, void* out) {
    // The caller's array must have room for all 36 vertices.
    auto* v = static_cast<SpaceVertex*>(out);
    int32_t a = 0, b = 0;
    // The two values from GetSize shift the position; the extent of the box comes from GetWidth
    // and GetHeight.
    image->GetSize(a, b);
    const float left = static_cast<float>(x + a), right = left + static_cast<float>(image->GetWidth());
    // Screen y runs down and space y runs up. With y + b = 100 and a height of 50, top is 500 and
    // bottom is 450.
    const float top = kMirrorY - static_cast<float>(y + b), bottom = top - static_cast<float>(image->GetHeight());
    // Higher layers get smaller z. With distance 10.5, layer 1 has its front at 0.5 - 10.5 = -10
    // and its back at -10 + 3.5 = -6.5.
    const float front = kBoxDepth - static_cast<float>(layer) * cameraDistance;
    const float back = front + cameraDistance / 3.0f;
    // The share of the texture that the image fills: 100 pixels of 128 give 0.78125. A texture
    // size of zero gives 0 instead of a division by zero.
    const float u = textureWidth > 0 ? static_cast<float>(image->GetWidth()) / static_cast<float>(textureWidth) : 0.0f;
    const float w = textureHeight > 0 ? static_cast<float>(image->GetHeight()) / static_cast<float>(textureHeight) : 0.0f;
    // Each face: two triangles over its four corners c0..c3 (c0 c1 c2, c0 c2 c3).
    auto face = [&](int index, const float (&c)[4][3], float nx, float ny, float nz, bool textured) {
        // Corners run bottom left, top left, top right, bottom right. The texture's v is 0 at the
        // top, so the bottom corners get w.
        const float uv[4][2] = {{0, w}, {0, 0}, {u, 0}, {u, w}};
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int k = 0; k < 6; ++k) {
            const int i = order[k];
            // Face n fills vertices 6n to 6n + 5. Draw3D and Draw3DBox count on this, and on the
            // front face being last, when they choose their start vertex.
            v[index * 6 + k] = {c[i][0], c[i][1], c[i][2], nx, ny, nz, textured ? uv[i][0] : 0.0f,
                                textured ? uv[i][1] : 0.0f};
        }
    };
    const float backFace[4][3] = {{left, bottom, back}, {left, top, back}, {right, top, back}, {right, bottom, back}};
    const float leftFace[4][3] = {{left, bottom, back}, {left, top, back}, {left, top, front}, {left, bottom, front}};
    const float topFace[4][3] = {{left, top, front}, {left, top, back}, {right, top, back}, {right, top, front}};
    const float rightFace[4][3] = {{right, bottom, front}, {right, top, front}, {right, top, back}, {right, bottom, back}};
    const float bottomFace[4][3] = {{left, bottom, back}, {left, bottom, front}, {right, bottom, front},
                                    {right, bottom, back}};
    const float frontFace[4][3] = {{left, bottom, front}, {left, top, front}, {right, top, front}, {right, bottom, front}};
    face(0, backFace, 0, 0, 1, false);
    face(1, leftFace, -1, 0, 0, false);
    face(2, topFace, 0, 1, 0, false);
    face(3, rightFace, 1, 0, 0, false);
    face(4, bottomFace, 0, -1, 0, false);
    // The front is the only face that shows the image; the others keep texture coordinates of 0.
    face(5, frontFace, 0, 0, -1, true);
}

namespace {

// A vertex buffer of the call's own, filled and set as stream 0.
gfx::Ref<gfx::VertexBuffer> StreamOf(gfx::Device& device, const SpaceVertex* vertices, int count) {
    const uint32_t bytes = static_cast<uint32_t>(count * sizeof(SpaceVertex));
    gfx::Ref<gfx::VertexBuffer> vb = device.CreateVertexBuffer(bytes, 0, gfx::kSpaceVertexFormat, gfx::Pool::Default);
    if (!vb) return vb;
    void* data = nullptr;
    // A null result means nothing was set on the device, and the caller skips its draws. Otherwise
    // the caller holds the returned buffer until its draws are done.
    if (vb->Lock(0, bytes, data, 0) != gfx::Result::Ok) return nullptr;
    std::memcpy(data, vertices, bytes);
    vb->Unlock();
    device.SetStreamSource(0, vb.Get(), 0, sizeof(SpaceVertex));
    device.SetFVF(gfx::kSpaceVertexFormat);
    return vb;
}

}  // namespace

void CD3DGraphicDevice::Draw3D(VImage* image, int32_t x, int32_t y, int32_t textureWidth, int32_t textureHeight,
                               int32_t layer) {
    if (!device || !image) return;
    SpaceVertex vertices[kBoxVertices];
    FillBox(image, int64_t{x} + letterboxX, int64_t{y} + letterboxY, textureWidth, textureHeight, layer, vertices);
    gfx::Ref<gfx::VertexBuffer> vb = StreamOf(*device, vertices, kBoxVertices);
    if (!vb) return;
    // One draw per face, because a material applies to a whole draw call.
    for (uint32_t face = 0; face < 6; ++face) {
        device->SetMaterial(kFaceMaterials[face]);
        // The cast relies on the image being one that this device's CreateImage made.
        device->SetTexture(0, face == 5 ? static_cast<CD3DImage*>(image)->GetTexture() : nullptr);
        device->DrawPrimitive(gfx::PrimitiveType::TriangleList, face * 6, 2);
    }
    // Unbinds the image's texture so that it does not reach later draws.
    device->SetTexture(0, nullptr);
    device->SetRenderState(gfx::RenderState::FillMode, gfx::FillMode::Wireframe);
    device->SetRenderState(gfx::RenderState::FillMode, gfx::FillMode::Solid);
}

void CD3DGraphicDevice::Draw3DBox(VImage* image, int32_t x, int32_t y, int32_t textureWidth, int32_t textureHeight,
                                  int32_t layer, int32_t, int32_t, int32_t) {
    if (!device || !image) return;
    SpaceVertex vertices[kBoxVertices];
    FillBox(image, int64_t{x} + letterboxX, int64_t{y} + letterboxY, textureWidth, textureHeight, layer, vertices);
    gfx::Ref<gfx::VertexBuffer> vb = StreamOf(*device, vertices, kBoxVertices);
    if (!vb) return;
    device->SetMaterial(kFaceMaterials[0]);
    device->SetTexture(0, nullptr);
    // Ten triangles are vertices 0 to 29: the five untextured faces in one draw with one material.
    // The front face follows from vertex 30.
    device->DrawPrimitive(gfx::PrimitiveType::TriangleList, 0, 10);
    device->SetMaterial(kFaceMaterials[5]);
    device->SetTexture(0, static_cast<CD3DImage*>(image)->GetTexture());
    device->DrawPrimitive(gfx::PrimitiveType::TriangleList, 30, 2);
    device->SetRenderState(gfx::RenderState::FillMode, gfx::FillMode::Wireframe);
    // Draws the front face again as lines over the filled one.
    device->DrawPrimitive(gfx::PrimitiveType::TriangleList, 30, 2);
    // The fill mode stays on the device after this call, so without this later draws would come
    // out as wireframe.
    device->SetRenderState(gfx::RenderState::FillMode, gfx::FillMode::Solid);
    device->SetTexture(0, nullptr);
}

void CD3DGraphicDevice::Draw3DQuad(VImage* image, int32_t x, int32_t y, int32_t, int32_t, int32_t layer) {
    if (!device || !image) return;
    int32_t a = 0, b = 0;
    image->GetSize(a, b);
    const float left = static_cast<float>(int64_t{x} + a), right = left + static_cast<float>(image->GetWidth());
    const float top = kMirrorY - static_cast<float>(int64_t{y} + b), bottom = top - static_cast<float>(image->GetHeight());
    // With distance 10.5, layer 1 lies at 0.45 - 10.5 = -10.05.
    const float z = kQuadDepth - static_cast<float>(layer) * cameraDistance;
    const float corners[6][2] = {{left, bottom}, {left, top}, {right, top}, {left, bottom}, {right, top}, {right, bottom}};
    SpaceVertex vertices[kQuadVertices];
    // The six corners are written twice, which gives the four triangles that both draws below ask
    // for. The vertex count and the triangle count must change together.
    for (int i = 0; i < kQuadVertices; ++i)
        vertices[i] = {corners[i % 6][0], corners[i % 6][1], z, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    gfx::Ref<gfx::VertexBuffer> vb = StreamOf(*device, vertices, kQuadVertices);
    if (!vb) return;
    device->SetTexture(0, nullptr);
    device->SetMaterial(kQuadSolid);
    device->SetRenderState(gfx::RenderState::FillMode, gfx::FillMode::Solid);
    device->DrawPrimitive(gfx::PrimitiveType::TriangleList, 0, 4);
    // The same triangles once more as yellow lines over the grey fill.
    device->SetMaterial(kQuadWire);
    device->SetRenderState(gfx::RenderState::FillMode, gfx::FillMode::Wireframe);
    device->DrawPrimitive(gfx::PrimitiveType::TriangleList, 0, 4);
    device->SetRenderState(gfx::RenderState::FillMode, gfx::FillMode::Solid);
}
