// The movie player: one movie at a time, decoded by a graph of the video
// service into MovieTexture, which the draw pass draws at the movie's layer,
// its sound track played while the game's sound device is open. It holds the
// movie parameters, the texture, the graph's parts and the sound's buffer;
// CGame's movie methods (PlayMovie, UpdateMovie, DrawMovie, ...) drive it.
#pragma once

#include "devices/texture_renderer.h"
#include "platform/audio/buffer.h"
#include "platform/gfx/device.h"
#include "platform/gfx/ref.h"
#include "platform/gfx/texture.h"
#include "platform/video/graph.h"
#include "platform/video/types.h"

#include <cstdint>
#include <memory>
#include <string>

// The movie's layer in the draw pass: after layer L >= 0, or one of these.
constexpr int32_t kMovieAfterAllLayers = -1;
constexpr int32_t kMovieAboveCursor = -2;

// The side of MovieTexture.
constexpr uint32_t kMovieTextureSide = 1024;

struct MovieParameters {
    std::string fileName;
    int32_t layer = kMovieAboveCursor;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;   // drawn size; 0 = the video's own
    int32_t height = 0;
    int32_t alpha = 255;
    // Of the connected video (published by CTextureRenderer::SetMediaType).
    int32_t videoWidth = 0;
    int32_t videoHeight = 0;
    platform::gfx::Format textureFormat = platform::gfx::Format::Unknown;
};

class MoviePlayer {
public:
    MoviePlayer() = default;
    // Releases the graph before the texture.
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Makes MovieTexture on `device` (kept when it exists already); a failure
    // without a device is silent.
    platform::video::Result CreateMovieTexture(platform::gfx::Device* device, uint32_t width, uint32_t height);
    // The graph from the parameters' file to a new CTextureRenderer (and its
    // sound track to a buffer of the audio library while the game's sound
    // device is open), run.
    platform::video::Result BuildMovieGraph();
    // False without a graph, or once the stream's end was taken from its events.
    bool IsMovieRunning();
    void RestartMovie();
    // Stops the graph and lets go of the sound's buffer and the graph's parts:
    // no picture reaches the texture and no sound the buffer afterwards.
    void ReleaseMovieGraph();
    void PauseMovie();
    void ResumeMovie();
    void ReleaseMovieTexture();

    MovieParameters parameters;
    platform::gfx::Ref<platform::gfx::Texture> MovieTexture;

    // The graph's parts, each held while the graph lives.
    std::shared_ptr<platform::video::Graph> graphBuilder;
    std::shared_ptr<CTextureRenderer> rendererFilter;
    std::shared_ptr<platform::video::MediaControl> mediaControl;
    std::shared_ptr<platform::video::MediaPosition> mediaPosition;
    std::shared_ptr<platform::video::MediaEvent> mediaEvent;
    // The ring the graph plays the sound track through: one of the audio
    // library's streaming rings, held while the graph lives. Null for a movie
    // without sound or while the sound device is closed.
    platform::audio::Ref<platform::audio::Buffer> soundBuffer;

private:
    // Gives the graph a ring for its sound track when there are both; a movie
    // whose sound cannot play plays without it.
    void ConnectSound();
};

// A message box captioned "Video encoding Error!" with the printf-style text
// (cut at 1023 characters).
[[gnu::format(printf, 1, 2)]] void ShowVideoError(const char* format, ...);
