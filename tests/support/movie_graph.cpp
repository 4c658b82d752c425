/*
 * Builds a playback graph that feeds a movie file into the caller's renderer, and polls that graph
 * for completion.
 */
#include "support/movie_graph.h"

namespace testing_support {

namespace video = platform::video;

// Each call consumes the queued events, so a caller must remember a true answer. Without an event
// interface the answer is false.
bool MovieGraph::Completed() {
    bool complete = false;
    video::EventCode code{};
    while (events && events->GetEvent(code, 0) == video::Result::Ok) complete |= code == video::EventCode::Complete;
    return complete;
}

MovieGraph BuildMovieGraph(const std::string& file, std::shared_ptr<video::BaseVideoRenderer> renderer,
                           const std::string& rendererName) {
    MovieGraph built;
    // Each step stores its result before testing it, so an early return carries the failing code
    // and whatever was built so far.
    if (video::Failed(built.result = video::Graph::Create(built.graph))) return built;
    if (video::Failed(built.result = built.graph->AddFilter(std::move(renderer), rendererName))) return built;
    std::shared_ptr<video::SourceFilter> source;
    if (video::Failed(built.result = built.graph->AddSourceFilter(file, "source", source))) return built;
    std::shared_ptr<video::Pin> pin;
    if (video::Failed(built.result = source->FindPin("Output", pin))) return built;
    if (video::Failed(built.result = built.graph->Render(pin.get()))) return built;
    built.graph->QueryMediaControl(built.control);
    built.graph->QueryMediaPosition(built.position);
    built.graph->QueryMediaEvent(built.events);
    return built;
}

}  // namespace testing_support
