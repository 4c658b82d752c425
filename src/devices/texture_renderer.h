// CTextureRenderer: the movie player's renderer. It takes RGB24 video only and
// copies every picture into the movie texture, upright, as opaque X8R8G8B8;
// the connected video's size goes to the movie parameters. DoRenderSample runs
// on the streaming thread; the texture's lock is the only synchronisation with
// the main thread, which draws the texture.
#pragma once

#include "platform/gfx/ref.h"
#include "platform/gfx/texture.h"
#include "platform/video/renderer.h"

#include <cstdint>

struct MovieParameters;

class CTextureRenderer : public platform::video::BaseVideoRenderer {
public:
    // The renderer's class identity.
    static const platform::video::ClassId kClassId;

    // `texture`: where the pictures go (none: every picture is refused).
    CTextureRenderer(platform::gfx::Ref<platform::gfx::Texture> texture, MovieParameters& parameters,
                     platform::video::Result& result);
    ~CTextureRenderer() override;
    platform::video::Result SetMediaType(const platform::video::MediaType* type) override;
    platform::video::Result DoRenderSample(platform::video::MediaSample* sample) override;
    platform::video::Result CheckMediaType(const platform::video::MediaType* type) override;

    int32_t VideoWidth() const { return videoWidth; }
    int32_t VideoHeight() const { return videoHeight; }
    // Bytes of one source row: three a pixel, padded to 4.
    uint32_t SourcePitch() const { return sourcePitch; }

private:
    platform::gfx::Ref<platform::gfx::Texture> texture_;
    MovieParameters& parameters_;
    // Written by SetMediaType while the graph connects, before it runs.
    int32_t videoWidth = 0;
    int32_t videoHeight = 0;
    uint32_t sourcePitch = 0;
};
