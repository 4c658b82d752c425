#include "platform/video/sound_renderer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace platform::video {

namespace audio = platform::audio;

namespace {

constexpr uint32_t kFrameBytes = kTrackChannels * sizeof(int16_t);
// Further from the stream time than this and the ring is tied to it again.
constexpr int64_t kMostDriftFrames = kTrackRate / 10;
// Positions beyond this are damaged time stamps: such blocks are not played
// (and the arithmetic on positions stays far from overflowing).
constexpr int64_t kFarthestPosition = int64_t{1} << 40;
// Pulled sound waiting for the ring is kept to what the track itself keeps.
constexpr uint64_t kMostStagedFrames = AudioTrack::kMaxQueuedFrames;

int64_t FramesAt(int64_t timeUs) {
    const __int128 frames = static_cast<__int128>(timeUs) * kTrackRate / 1000000;
    return static_cast<int64_t>(std::clamp<__int128>(frames, -kFarthestPosition, kFarthestPosition));
}

}  // namespace

Result SoundRenderer::Open(std::shared_ptr<AudioTrack> track, audio::Ref<audio::Buffer> ring,
                           std::unique_ptr<SoundRenderer>& out) {
    out.reset();
    if (!track || !ring) return Result::Pointer;
    audio::WaveFormat format{};
    audio::BufferCaps caps;
    if (audio::Failed(ring->GetFormat(format)) || audio::Failed(ring->GetCaps(caps))) return Result::InvalidArg;
    const uint32_t frames = caps.bytes / kFrameBytes;
    if (format.formatTag != audio::kFormatPcm || format.channels != kTrackChannels ||
        format.samplesPerSec != kTrackRate || format.bitsPerSample != 16 || format.blockAlign != kFrameBytes ||
        caps.bytes % kFrameBytes != 0 || frames < kShortestRingFrames)
        return Result::InvalidArg;
    try {
        out.reset(new SoundRenderer(std::move(track), std::move(ring), frames));
    } catch (const std::bad_alloc&) {
        return Result::OutOfMemory;
    }
    return Result::Ok;
}

SoundRenderer::SoundRenderer(std::shared_ptr<AudioTrack> track, audio::Ref<audio::Buffer> ring, uint32_t frames)
    : track_(std::move(track)), ring_(std::move(ring)), ringFrames_(frames) {
    ring_->Stop();
}

SoundRenderer::~SoundRenderer() { ring_->Stop(); }

void SoundRenderer::Start() {
    if (!playing_) startPending_ = true;
}

void SoundRenderer::Hold() {
    startPending_ = false;
    if (!playing_) return;
    ring_->Stop();
    playing_ = false;
}

void SoundRenderer::Locate() {
    staged_.clear();
    stagedFrames_ = 0;
    if (!playing_) return;
    ring_->Stop();
    playing_ = false;
    startPending_ = true;
}

void SoundRenderer::Pull() {
    PcmBlock block;
    while (track_->Pull(block)) {
        if (block.position < -kFarthestPosition || block.position > kFarthestPosition) continue;
        // What came before a restart belongs to another place in the movie.
        if (block.restart) {
            staged_.clear();
            stagedFrames_ = 0;
        }
        const int64_t start = block.position;
        stagedFrames_ += block.Frames();
        staged_.push_back(Staged{std::move(block), start});
    }
    while (stagedFrames_ > kMostStagedFrames && staged_.size() > 1) {
        stagedFrames_ -= staged_.front().block.Frames();
        staged_.pop_front();
    }
}

void SoundRenderer::Feed(int64_t streamTimeUs) {
    Pull();
    const int64_t now = FramesAt(streamTimeUs);
    audio::Cursors cursors;
    if (startPending_) {
        // The ring starts once there is sound, tied to the stream time then.
        if (staged_.empty() || audio::Failed(ring_->GetCurrentPosition(cursors))) return;
        anchor_ = lastPlay_ = cursors.play / kFrameBytes % ringFrames_;
        played_ = 0;
        Retie(now, 0);
        if (audio::Failed(ring_->Play(audio::kPlayLooping))) return;
        startPending_ = false;
        playing_ = true;
        return;
    }
    if (!playing_ || audio::Failed(ring_->GetCurrentPosition(cursors))) return;

    const uint32_t ringBytes = ringFrames_ * kFrameBytes;
    const uint32_t play = cursors.play / kFrameBytes % ringFrames_;
    const int64_t lead = (cursors.write + ringBytes - cursors.play % ringBytes) % ringBytes / kFrameBytes;
    played_ += (play + ringFrames_ - lastPlay_) % ringFrames_;
    lastPlay_ = play;
    // Nothing is written within twice the output's lead of the play cursor:
    // an output thread that runs once more while this feed writes reads no
    // further than that.
    const int64_t writable = played_ + 2 * lead;
    const int64_t drift = origin_ + played_ - now;
    if (drift > kMostDriftFrames || drift < -kMostDriftFrames) {
        Retie(now, writable);
    } else {
        // What the cursor played since the last feed comes round again one
        // lap later: silent until sound arrives for it.
        if (played_ + ringFrames_ > readyTo_) {
            const int64_t from = std::max(readyTo_, writable);
            Put(from, nullptr, played_ + ringFrames_ - from);
            readyTo_ = played_ + ringFrames_;
        }
        WriteStaged(writable, played_ + ringFrames_);
    }

    // Sound the cursor has passed is done with.
    const int64_t playedTo = origin_ + played_;
    for (auto it = staged_.begin(); it != staged_.end();) {
        if (it->End() <= playedTo) {
            stagedFrames_ -= it->block.Frames();
            it = staged_.erase(it);
        } else {
            ++it;
        }
    }
}

void SoundRenderer::Retie(int64_t now, int64_t from) {
    origin_ = now - played_;
    const int64_t to = played_ + ringFrames_;
    Put(from, nullptr, to - from);
    readyTo_ = to;
    for (Staged& s : staged_) s.doneTo = s.block.position;
    WriteStaged(from, to);
}

void SoundRenderer::WriteStaged(int64_t from, int64_t to) {
    for (Staged& s : staged_) {
        // In the movie's positions: what is left of the block inside the window.
        const int64_t begin = std::max({s.doneTo, s.block.position, origin_ + from});
        const int64_t end = std::min(s.End(), origin_ + to);
        if (end > begin) {
            const size_t skip = static_cast<size_t>(begin - s.block.position) * kTrackChannels;
            Put(begin - origin_, s.block.samples.data() + skip, end - begin);
            s.doneTo = end;
        } else if (begin >= s.End()) {
            s.doneTo = s.End();  // passed by the cursor before it could be written
        }
    }
}

void SoundRenderer::Put(int64_t at, const int16_t* samples, int64_t frames) {
    if (frames <= 0) return;
    frames = std::min<int64_t>(frames, ringFrames_);
    const int64_t n = ringFrames_;
    const uint32_t offset = static_cast<uint32_t>(((anchor_ + at) % n + n) % n) * kFrameBytes;
    audio::LockedRegions regions;
    if (audio::Failed(ring_->Lock(offset, static_cast<uint32_t>(frames) * kFrameBytes, 0, regions))) return;
    if (samples) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(samples);
        std::memcpy(regions.first.data(), bytes, regions.first.size());
        if (!regions.second.empty())
            std::memcpy(regions.second.data(), bytes + regions.first.size(), regions.second.size());
    } else {
        std::memset(regions.first.data(), 0, regions.first.size());
        if (!regions.second.empty()) std::memset(regions.second.data(), 0, regions.second.size());
    }
    ring_->Unlock(regions);
}

}  // namespace platform::video
