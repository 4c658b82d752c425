// Shared by the video service's tests: a renderer that keeps every picture it
// is handed (turned back to top-down A8R8G8B8), graphs built on it from a
// file, and colour comparisons with a tolerance.
#pragma once

#include "platform/video/graph.h"
#include "platform/video/manual_streaming.h"
#include "platform/video/renderer.h"
#include "support/movie_graph.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace video_test {

namespace video = platform::video;

struct Picture {
    int64_t timeUs = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> argb;  // top row first
    uint32_t At(int32_t x, int32_t y) const { return argb[static_cast<size_t>(y) * width + x]; }
};

class RecordingRenderer : public video::BaseVideoRenderer {
public:
    RecordingRenderer() : BaseVideoRenderer(video::ClassId{}, "recorder", constructed_) {}

    video::Result CheckMediaType(const video::MediaType* type) override {
        offered.push_back(*type);
        return refuse ? video::Result::Fail : video::Result::Ok;
    }
    video::Result SetMediaType(const video::MediaType* type) override {
        accepted = *type;
        ++setCalls;
        return video::Result::Ok;
    }
    // On the streaming thread.
    video::Result DoRenderSample(video::MediaSample* sample) override {
        uint8_t* bytes = nullptr;
        if (video::Failed(sample->GetPointer(&bytes))) return video::Result::Fail;
        Picture p;
        p.timeUs = sample->GetTime();
        p.width = accepted.videoInfo.width;
        p.height = accepted.videoInfo.height;
        const uint32_t pitch = (static_cast<uint32_t>(p.width) * 3 + 3) & ~3u;
        if (sample->GetSize() != pitch * static_cast<uint32_t>(p.height)) return video::Result::Fail;
        p.argb.resize(static_cast<size_t>(p.width) * p.height);
        for (int32_t row = 0; row < p.height; ++row) {
            const uint8_t* in = bytes + static_cast<size_t>(row) * pitch;
            for (int32_t x = 0; x < p.width; ++x, in += 3)
                p.argb[static_cast<size_t>(p.height - 1 - row) * p.width + x] =
                    0xFF000000u | uint32_t{in[2]} << 16 | uint32_t{in[1]} << 8 | in[0];
        }
        std::lock_guard<std::mutex> lock(mutex_);
        pictures_.push_back(std::move(p));
        return video::Result::Ok;
    }

    std::vector<Picture> Pictures() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return pictures_;
    }
    size_t Count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return pictures_.size();
    }

    // Main thread, while the graph connects.
    bool refuse = false;
    std::vector<video::MediaType> offered;
    video::MediaType accepted;
    int setCalls = 0;

private:
    video::Result constructed_ = video::Result::Fail;
    mutable std::mutex mutex_;
    std::vector<Picture> pictures_;
};

// A graph from `file` to a RecordingRenderer, built as far as it goes.
struct BuiltGraph : testing_support::MovieGraph {
    std::shared_ptr<RecordingRenderer> renderer;
};

inline BuiltGraph BuildGraph(const std::string& file, bool refuse = false) {
    auto renderer = std::make_shared<RecordingRenderer>();
    renderer->refuse = refuse;
    return {testing_support::BuildMovieGraph(file, renderer, "recorder"), renderer};
}

}  // namespace video_test
