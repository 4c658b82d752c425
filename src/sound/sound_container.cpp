#include "sound/sound_container.h"

#include "core/game.h"

#include <algorithm>
#include <stdexcept>

SoundContainer::SoundContainer(const std::string& fileName, bool streamed) : streaming(streamed), file(fileName) {
    CGame& game = CGame::Instance();
    // Only between CGame::Init and CGame::ReleaseDevices is there a device.
    if (!game.soundDevice) throw std::runtime_error("SoundContainer " + file + ": there is no sound device");
    if (streaming)
        stream.reset(game.soundDevice->CreateStream());
    else
        buffer.reset(game.soundDevice->CreateBuffer());
    Load();
    game.soundContainers.push_back(this);
}

SoundContainer::~SoundContainer() {
    NoThrowScope noThrow;
    CGame& game = CGame::Instance();
    auto& list = game.soundContainers;
    const auto found = std::find(list.begin(), list.end(), this);
    if (found == list.end())
        game.Error("SoundContainer destructor error: not found in array!\n");
    else
        list.erase(found);
}

void SoundContainer::Load() {
    // Load answers false only for an object that holds a sound already, which a new one does not.
    if (stream) stream->Load(file.c_str());
    if (buffer) buffer->Load(file.c_str());
}

void SoundContainer::AddRef() { ++counter; }

void SoundContainer::Release() {
    if (counter < 0) CGame::Instance().Error("SoundContainer %s error: counter less zero!\n", file.c_str());
    --counter;
}
