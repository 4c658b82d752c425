// What the two composition harnesses share: a game with its graphics and sound
// devices open (the audio library run by hand, on the manual sink), a data
// folder as the one search directory holding what the seeds name (an at30 file
// with layers, a sound file, nested compositions in both forms), and one run:
// load the input as a composition, walk every record through its accessors,
// register it, shut it down, and insist that nothing it made is left.
#pragma once

#include "compose/compose.h"
#include "core/game.h"
#include "animation_fuzz_support.h"
#include "platform/audio/manual_sink.h"
#include "sound/dx_sound.h"
#include "support/at_file_writer.h"
#include "support/byte_writer.h"
#include "support/cmp_file_writer.h"
#include "support/temp_dir.h"
#include "support/wav_writer.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace fuzz_support {

// The composition the seeds describe: an element of each kind, one nesting
// the input itself, and a column per sound form. The input's own name is input.cmp.
inline testing_support::CmpFile SeedComposition() {
    using namespace testing_support;
    CmpFile file;
    file.frames = {{100, "x = 1"}, {50, ""}, {75, "y = 2"}};
    CmpElement whole{.file = "figure.at", .id = 1};
    whole.cells = {{.frame = 0, .x = 4, .y = 8}, {.frame = 3}, {.frame = -1}};
    CmpElement layer{.file = "figure.at", .layer = "arm", .id = 2};
    layer.cells = {{.frame = 1, .scaleX = 0.5f}, {.frame = 2, .rotation = 90}, {.frame = 0}};
    file.elements = {whole, layer, {.file = "inner.cmp", .id = 3}, {.file = "packed.cmp", .id = 4},
                     {.file = "input.cmp", .id = 5}};
    const CmpSoundCell start{1, 2, 0.5f, 0, 0, 1, 10, 100, 0.25f, true};
    const CmpSoundCell fade{3, 0, 0, 0, 0, -1, 0, 200, 0.5f, false};
    file.columns = {{"tone.wav", false, {start, fade, {2}}}, {"tone.wav", true, {{}, start, {2}}}};
    file.marks = {{"begin", 0, {start, {}}}, {"end", 2, {fade, {2}}}};
    return file;
}

class ComposeGame {
public:
    ComposeGame() {
        OpenGameWithGraphics();
        CGame& game = CGame::Instance();
        delete game.soundDevice;
        game.soundDevice = new CDxSoundDevice(Snd::AudioManager::AudioThread::ByHand);
        if (!game.soundDevice->Init()) std::abort();
        game.searchPaths = {dir_.Path() + "/"};

        using namespace testing_support;
        AtFile at = FrameStrip(8, 4, 0xFF336699u);
        at.layers = {{"body", 0, 4}, {"arm", 4, 3}};
        dir_.Write("figure.at", EncodeAt30(at));
        std::string pcm;
        for (int i = 0; i < 64; ++i) PutInt16(pcm, static_cast<int16_t>(i * 100));
        dir_.Write("tone.wav", PcmWav(22050, 16, 1, pcm));
        CmpFile inner;
        inner.frames = {{40, ""}};
        inner.elements = {{.file = "figure.at", .id = 1, .cells = {{.frame = 0}}}};
        dir_.Write("inner.cmp", WriteTextCmp(inner));
        dir_.Write("packed.cmp", GzipBytes(WriteBinaryCmp(inner)));
    }

    // Loads the input, walks and registers what loaded, frees every
    // composition, and aborts when anything made for them is left.
    void Run(const uint8_t* data, size_t size) {
        dir_.Write("input.cmp", std::string(reinterpret_cast<const char*>(data), size));
        CGame& game = CGame::Instance();
        try {
            if (std::unique_ptr<CCompose> c = LoadCompose("fuzz", "input.cmp")) {
                Walk(*c);
                game.composes.push_back(c.release());
            }
        } catch (const std::exception&) {
            // The audio library throws on a sound file it cannot read (the input may name any file).
        }
        for (CCompose* c : game.composes) Walk(*c);
        game.FreeComposes();
        if (!game.aniTemplates.empty() || !game.imageContainers.empty() || !game.soundTemplates.empty() ||
            !game.soundContainers.empty() || !game.soundSamples.empty())
            std::abort();
    }

private:
    // Every text is read to its end, every record through its accessors.
    static void Walk(CCompose& c) {
        size_t length = 0;
        auto read = [&length](const char* text) { length += text ? std::strlen(text) : 0; };
        for (ComposeFrame& f : c.frames) {
            read(f.GetText());
            if (ComposeMark* m = f.GetMark()) read(m->GetText());
        }
        for (ComposeMark& m : c.marks) {
            read(m.GetText());
            for (int32_t column = 0; column <= c.GetSoundColumnCount(); ++column) m.GetSoundCell(column);
        }
        for (SoundCollumn& column : c.soundColumns) {
            read(c.GetString(column.fileOffset));
            column.GetSoundTemplate();
            for (int32_t f = -1; f <= c.GetFrameCount(); ++f) column.GetCell(f);
        }
        for (ComposeElement& e : c.elements) {
            read(c.GetString(e.fileOffset));
            read(c.GetString(e.layerOffset));
            e.GetNestedCompose();
            for (int32_t f = -1; f <= c.GetFrameCount(); ++f) e.GetCell(f);
        }
        c.Stop();
        textBytes_ = length;
    }

    // Declared first: the sound device opens on it.
    platform::audio::ManualSink sink_;
    testing_support::TempDir dir_;
    static inline volatile size_t textBytes_ = 0;
};

}  // namespace fuzz_support
