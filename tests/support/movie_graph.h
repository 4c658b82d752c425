// A movie's graph for the tests and the benchmarks: from a file through the
// source filter to the given renderer, built as far as it goes, with its
// control, position and events. Free of GoogleTest.
#pragma once

#include "platform/video/graph.h"
#include "platform/video/renderer.h"

#include <memory>
#include <string>

namespace testing_support {

struct MovieGraph {
    platform::video::Result result = platform::video::Result::Fail;  // of the first step that failed, else Ok
    std::shared_ptr<platform::video::Graph> graph;
    std::shared_ptr<platform::video::MediaControl> control;
    std::shared_ptr<platform::video::MediaPosition> position;
    std::shared_ptr<platform::video::MediaEvent> events;

    // Whether the end of the stream was posted (taking every event there is).
    bool Completed();
};

MovieGraph BuildMovieGraph(const std::string& file, std::shared_ptr<platform::video::BaseVideoRenderer> renderer,
                           const std::string& rendererName);

}  // namespace testing_support
