// What the sheet and controller harnesses share: a game with its graphics
// open, a data folder as the one search directory, and a template on an at30
// file with named layers whose animations the draw pass draws.
#pragma once

#include "animation/ani_template.h"
#include "animation/animation.h"
#include "core/game.h"
#include "fuzz_seeds.h"
#include "fuzz_support.h"
#include "support/at_file_writer.h"
#include "support/byte_writer.h"
#include "support/plain_image_writer.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz_support {

class AnimationGame {
public:
    AnimationGame() {
        OpenGameWithGraphics();
        CGame& game = CGame::Instance();
        game.searchPaths = {dir_.Path() + "/"};
        game.SetGroupLayer("", 1);
        testing_support::AtFile file;
        file.layers = {{"body", 0, 4}, {"arm", 4, 3}, {"head", 7, 3}, {"a", 0, 2}, {"b", 2, 2}};
        for (int32_t i = 0; i < 10; ++i) {
            testing_support::AtFrame frame;
            frame.x = 4 * i;
            frame.width = frame.height = 4;
            file.frames.push_back(frame);
        }
        file.textures = {testing_support::EncodePng(testing_support::SolidPicture(40, 4, 0xFF336699u))};
        dir_.Write("figure.at", testing_support::EncodeAt30(file));
        AniTemplateDefaults defaults;
        defaults.subLayer = 1;
        defaults.firstFrame = defaults.lastFrame = 1;
        if (!(new AniTemplate("figure", "figure.at", defaults))->registered) std::abort();
    }

    // Writes the input as a data file of that name.
    void WriteInput(const std::string& name, const uint8_t* data, size_t size) const {
        dir_.Write(name, std::string(reinterpret_cast<const char*>(data), size));
    }

    // A visible animation of the template, entered in the grid.
    static CAnimation* Play(const std::string& sheetName) {
        auto* a = new CAnimation({.templateName = "figure", .loops = 0, .visible = true, .subLayer = 1,
                                  .sheetName = sheetName});
        if (!a->IsComplete()) std::abort();
        return a;
    }

    // Draws the animation at each frame from -1 to `last`.
    static void DrawFrames(CAnimation& a, int32_t last) {
        CGame& game = CGame::Instance();
        for (int32_t frame = -1; frame <= last; ++frame) {
            a.currentFrame = frame;
            game.graphicDevice->BeginFrame();
            game.Draw();
            game.graphicDevice->EndFrame();
        }
    }

private:
    testing_support::TempDir dir_;
};

}  // namespace fuzz_support
