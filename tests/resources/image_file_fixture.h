// Shared by the image-file tests: a game folder with the console created (so
// fatal reports can be read back), files written into its data folder and
// containers loaded from them.
#pragma once

#include "core/game.h"
#include "resources/image_container.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace image_test {

class ImageFileTest : public testing::Test {
protected:
    ImageFileTest() { engine.CreateConsole(); }

    std::string Write(const std::string& name, const std::string& bytes) {
        return engine.WriteFile("data/" + name, bytes);
    }
    std::unique_ptr<ImageContainer> Load(const std::string& path, int32_t loadMode = kLoadEverything,
                                         int32_t frameWidth = 0, int32_t frameHeight = 0) {
        return std::make_unique<ImageContainer>(path, frameWidth, frameHeight, loadMode);
    }
    std::unique_ptr<ImageContainer> WriteAndLoad(const std::string& name, const std::string& bytes,
                                                 int32_t loadMode = kLoadEverything) {
        return Load(Write(name, bytes), loadMode);
    }
    std::string Log() const { return engine.ConsoleLog(); }
    void ClearLog() { engine.Game().ClearConsole(); }
    CGame& Game() { return engine.Game(); }

    testing_support::EngineFixture engine;
};

inline bool SameSegment(const CollisionSegment& a, const CollisionSegment& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

inline testing::AssertionResult SamePolygon(const CollisionPolygon& actual, const CollisionPolygon& expected) {
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << actual.size() << " segments, expected " << expected.size();
    for (size_t i = 0; i < actual.size(); ++i) {
        const CollisionSegment& a = actual[i];
        if (!SameSegment(a, expected[i]))
            return testing::AssertionFailure() << "segment " << i << " is (" << a.x1 << "," << a.y1 << ")-("
                                               << a.x2 << "," << a.y2 << ")";
    }
    return testing::AssertionSuccess();
}

}  // namespace image_test
