#include "devices/movie_player.h"

#include "audio/audio_manager.h"
#include "core/game.h"
#include "platform/window/window.h"
#include "sound/dx_sound.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

namespace gfx = platform::gfx;
namespace video = platform::video;

namespace {

// The graph's names of its two filters.
constexpr const char* kRendererName = "MEGATEXTURERENDERER9";
constexpr const char* kSourceName = "SOURCE";
// File names longer than this are cut (the name buffer holds 260 characters with its end).
constexpr size_t kLongestFileName = 259;

}  // namespace

void ShowVideoError(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    platform::window::ShowMessageBox("Video encoding Error!", text, platform::window::MessageBoxIcon::Error);
}

MoviePlayer::~MoviePlayer() {
    ReleaseMovieGraph();
    ReleaseMovieTexture();
}

video::Result MoviePlayer::CreateMovieTexture(gfx::Device* device, uint32_t width, uint32_t height) {
    // Made once for the whole run: a movie that plays keeps drawing into it.
    if (MovieTexture) return video::Result::Ok;
    if (!device) return video::Result::Fail;
    gfx::Result why = gfx::Result::Ok;
    MovieTexture = device->CreateTexture(width, height, 1, gfx::UsageNone, gfx::Format::X8R8G8B8, gfx::Pool::Managed,
                                         &why);
    if (!MovieTexture) {
        ShowVideoError("Could not create the D3DX texture!  hr=0x%x", static_cast<unsigned>(why));
        return video::Result::Fail;
    }
    gfx::SurfaceDesc desc;
    if (const gfx::Result got = MovieTexture->GetLevelDesc(0, desc); got != gfx::Result::Ok) {
        ShowVideoError("Could not get level Description of D3DX texture! hr = 0x%x", static_cast<unsigned>(got));
        return video::Result::Fail;
    }
    parameters.textureFormat = desc.format;
    if (desc.format != gfx::Format::X8R8G8B8) {
        ShowVideoError("Texture is format we can't handle! Format = 0x%x", static_cast<unsigned>(desc.format));
        return video::Result::TypeNotAccepted;
    }
    return video::Result::Ok;
}

video::Result MoviePlayer::BuildMovieGraph() {
    // Nothing of an earlier graph may stay (its parts would answer for the new one).
    ReleaseMovieGraph();
    // Until a video connects there is nothing to draw.
    parameters.videoWidth = parameters.videoHeight = 0;

    // The whole texture black before the first picture.
    gfx::SurfaceDesc desc;
    gfx::LockedRect lock;
    if (!MovieTexture || MovieTexture->GetLevelDesc(0, desc) != gfx::Result::Ok ||
        MovieTexture->LockRect(0, lock, nullptr, 0) != gfx::Result::Ok)
        return video::Result::Fail;
    std::memset(lock.bits, 0, static_cast<size_t>(lock.pitch) * desc.height);
    MovieTexture->UnlockRect(0);

    if (video::Failed(video::Graph::Create(graphBuilder))) return video::Result::Fail;

    video::Result hr = video::Result::Ok;
    try {
        rendererFilter = std::make_shared<CTextureRenderer>(MovieTexture, parameters, hr);
    } catch (const std::bad_alloc&) {
        hr = video::Result::OutOfMemory;
    }
    if (!rendererFilter || video::Failed(hr)) {
        ShowVideoError("Could not create texture renderer object!  hr=0x%x", video::Code(hr));
        return video::Result::Fail;
    }
    hr = graphBuilder->AddFilter(rendererFilter, kRendererName);
    if (video::Failed(hr)) {
        ShowVideoError("Could not add renderer filter to graph!  hr=0x%x", video::Code(hr));
        return hr;
    }

    const std::string fileName = parameters.fileName.substr(0, kLongestFileName);
    std::shared_ptr<video::SourceFilter> source;
    hr = graphBuilder->AddSourceFilter(fileName, kSourceName, source);
    if (hr == video::Result::NotFound) {
        ShowVideoError("Could not add source filter to graph!  (hr==VFW_E_NOT_FOUND)\r\n\r\n");
        return hr;
    }
    if (video::Failed(hr)) {
        ShowVideoError("Could not add source filter to graph!  hr=0x%x", video::Code(hr));
        return hr;
    }
    std::shared_ptr<video::Pin> pin;
    hr = source->FindPin("Output", pin);
    if (video::Failed(hr)) {
        ShowVideoError("Could not find output pin!  hr=0x%x", video::Code(hr));
        return hr;
    }
    hr = graphBuilder->Render(pin.get());
    if (video::Failed(hr)) {
        ShowVideoError("Could not render source output pin!  hr=0x%x", video::Code(hr));
        return hr;
    }

    graphBuilder->QueryMediaControl(mediaControl);
    graphBuilder->QueryMediaPosition(mediaPosition);
    graphBuilder->QueryMediaEvent(mediaEvent);
    ConnectSound();

    hr = mediaControl->Run();
    if (video::Failed(hr)) {
        ShowVideoError("Could not run the DirectShow graph!  hr=0x%x", video::Code(hr));
        // A graph that does not run would never end: without it the movie
        // ends at the next frame like any other that could not be built.
        ReleaseMovieGraph();
        return hr;
    }
    return video::Result::Ok;
}

void MoviePlayer::ConnectSound() {
    // Only the game's sound device opens the audio library.
    auto* soundDevice = dynamic_cast<CDxSoundDevice*>(CGame::Instance().soundDevice);
    if (!soundDevice || !soundDevice->IsOpen()) return;
    std::shared_ptr<video::AudioTrack> track;
    if (video::Failed(graphBuilder->QueryAudioTrack(track))) return;
    constexpr uint16_t kBits = 16;
    try {
        Snd::AudioManager* manager = Snd::AudioManager::Instance();
        soundBuffer = manager->QuerySoundBuffer(video::kTrackChannels, video::kTrackRate, kBits);
        if (!soundBuffer) soundBuffer = manager->AddSoundBuffer(video::kTrackChannels, video::kTrackRate, kBits);
    } catch (const std::exception&) {
        soundBuffer = nullptr;
        return;
    }
    // A ring keeps the volume its last stream left it at; the movie plays at
    // full volume (under the master volume, which the output applies to all).
    soundBuffer->SetVolume(platform::audio::kVolumeMax);
    if (video::Failed(graphBuilder->SetSoundOutput(soundBuffer))) soundBuffer = nullptr;
}

bool MoviePlayer::IsMovieRunning() {
    if (!mediaEvent) return false;
    video::EventCode code{};
    if (video::Failed(mediaEvent->GetEvent(code, 0))) return true;
    return code != video::EventCode::Complete;
}

void MoviePlayer::RestartMovie() {
    if (!mediaControl || !mediaPosition) return;
    mediaControl->Stop();
    mediaPosition->SetCurrentPosition(0.0);
    mediaControl->Run();
}

void MoviePlayer::ReleaseMovieGraph() {
    if (mediaControl) mediaControl->Stop();
    // The sound goes first: once the graph lets go of the ring, nothing writes
    // it, and it goes back to the audio library's pool.
    if (graphBuilder && soundBuffer) graphBuilder->SetSoundOutput(nullptr);
    soundBuffer = nullptr;
    mediaControl.reset();
    mediaEvent.reset();
    mediaPosition.reset();
    rendererFilter.reset();
    // The last part: the streaming thread ends here.
    graphBuilder.reset();
}

void MoviePlayer::PauseMovie() {
    if (mediaControl) mediaControl->Pause();
}

void MoviePlayer::ResumeMovie() {
    if (mediaControl) mediaControl->Run();
}

void MoviePlayer::ReleaseMovieTexture() { MovieTexture = nullptr; }
