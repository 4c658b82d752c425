#include "resources/stream_animation.h"

#include "core/game.h"
#include "core/registry_lists.h"
#include "devices/texture_loader.h"
#include "resources/binary_source.h"
#include "resources/text_field.h"

#include <algorithm>
#include <cstdio>

namespace {

// 999 characters a line, its end included when it fits: a longer line goes on
// as the next one.
constexpr size_t kLineCapacity = 1000;

// The fixed part of the data file before its tables: an unused value, the two
// kept header values and the stored frame count.
struct StreamDataHeader {
    int32_t unused;
    int32_t headerValues[2];
    int32_t frameCount;
};
static_assert(sizeof(StreamDataHeader) == 16, "stored as 16 bytes at the start of the data file");

// The next line of the description; empty at its end (every field of an empty
// line reads as missing).
std::string NextLine(std::FILE* file) {
    std::string line;
    if (!platform::fs::ReadLine(file, line, kLineCapacity)) line.clear();
    return line;
}

// The text before the line's first ';'; empty when it has none.
std::string TextField(const std::string& line) {
    const size_t end = line.find(';');
    return end == std::string::npos ? std::string() : line.substr(0, end);
}

}  // namespace

CStreamAnimation::CStreamAnimation(const StreamAnimationParams& p) {
    CGame& game = CGame::Instance();
    // The name comes first so that every report, the frame loads' too, names the animation.
    name = p.name;
    const std::string descriptionPath = game.ResolveDataFile(p.descriptionName);
    platform::fs::File description = platform::fs::OpenForReading(descriptionPath);
    if (!description) {
        game.Error("CStreamAnimation:: %s Cant Find CStreamAnimation: %s\n", name.c_str(),
                   p.descriptionName.c_str());
        return;
    }

    dataFileName = TextField(NextLine(description.get()));
    sequenceCount = ParseIntField(NextLine(description.get()).c_str());
    framesPerSequence = ParseIntField(NextLine(description.get()).c_str());
    // A missing count reads as -100: both are refused before anything is sized by them.
    if (sequenceCount < 0 || framesPerSequence < 0) {
        game.Error("CStreamAnimation:: %s Bad counts in %s: %d sequences of %d frames\n", name.c_str(),
                   p.descriptionName.c_str(), sequenceCount, framesPerSequence);
        return;
    }
    if (sequenceCount > 0 && (p.startFrame < 0 || p.startFrame >= framesPerSequence)) {
        game.Error("CStreamAnimation:: %s Start frame %d not in the %d frames of a sequence\n", name.c_str(),
                   p.startFrame, framesPerSequence);
        return;
    }

    if (!OpenData()) return;
    // Every frame list is read before any texture is made: a description that
    // claims more sequences than it lists costs no texture memory.
    if (!ReadFrameLists(description.get(), p.descriptionName)) return;
    for (Sequence& sequence : sequences) {
        sequence.position = p.startFrame;
        sequence.texture = image_device::MakeBlankTexture(kStreamTextureSide, kStreamTextureSide);
        if (!image_device::HoldsTexture(*sequence.texture)) {
            game.Error("CStreamAnimation:: %s Cant Create Texture\n", name.c_str());
            return;
        }
        if (!LoadFrame(*sequence.texture, sequence.frames[static_cast<size_t>(p.startFrame)])) return;
    }
    description.reset();

    loops = p.loops;
    wait = p.wait;
    visible = p.visible;
    startFrameCopy = p.startFrame;
    firstFrame = p.firstFrame;
    lastFrame = p.lastFrame;
    forward = lastFrame >= firstFrame ? 1 : 0;
    currentFrame = p.startFrame;
    flag = false;
    msPerFrame = 1000.0f / p.fps;
    stepFactor = p.stepFactor;
    startTime = game.frameTime;
    startX = x = p.startX;
    startY = y = p.startY;
    endX = p.endX;
    endY = p.endY;
    speed = p.speed;
    creator = game.currentScenario;

    complete_ = true;
    game.streamAnimations.push_back(this);
}

CStreamAnimation::~CStreamAnimation() {
    auto& list = CGame::Instance().streamAnimations;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool CStreamAnimation::ReadFrameLists(std::FILE* description, const std::string& descriptionName) {
    // Sequences are added as their lines are read, so storage grows only with
    // the lines really there.
    sequences.clear();
    for (int32_t s = 0; s < sequenceCount; ++s) {
        Sequence sequence;
        for (int32_t f = 0; f < framesPerSequence; ++f) {
            std::string line;
            if (!platform::fs::ReadLine(description, line, kLineCapacity)) {
                CGame::Instance().Error("CStreamAnimation:: %s %s ends before its %d sequences of %d frames\n",
                                        name.c_str(), descriptionName.c_str(), sequenceCount, framesPerSequence);
                sequences.clear();
                return false;
            }
            sequence.frames.push_back(ParseIntField(line.c_str()));
        }
        sequences.push_back(std::move(sequence));
    }
    return true;
}

bool CStreamAnimation::OpenData() {
    CGame& game = CGame::Instance();
    dataFile = platform::fs::OpenForReading(game.ResolveDataFile(dataFileName));
    frameOffsets.clear();
    frameSizes.clear();
    storedFrameCount = 0;
    if (!dataFile) return true;

    FileSource source(dataFile.get());
    dataFileSize_ = source.Remaining().value_or(0);
    StreamDataHeader header{};
    // The tables must fit into the file: N offsets of 8 bytes and N sizes of 4.
    if (!source.Read(&header, sizeof header) || !source.CanHold(header.frameCount, 8 + 4) ||
        !source.ReadRecords(frameOffsets, header.frameCount) || !source.ReadRecords(frameSizes, header.frameCount)) {
        game.Error("CStreamAnimation:: %s Bad frame table in %s\n", name.c_str(), dataFileName.c_str());
        frameOffsets.clear();
        frameSizes.clear();
        return false;
    }
    headerValues[0] = header.headerValues[0];
    headerValues[1] = header.headerValues[1];
    storedFrameCount = header.frameCount;
    return true;
}

bool CStreamAnimation::LoadFrame(TextureHolder& texture, int32_t storedFrame) {
    CGame& game = CGame::Instance();
    auto cantLoad = [&] {
        game.Error("CStreamAnimation %s::  Cant load to texture from %s\n", name.c_str(), dataFileName.c_str());
        return false;
    };
    if (!dataFile) return cantLoad();
    if (storedFrame < 0 || storedFrame >= storedFrameCount) {
        game.Error("CStreamAnimation %s:: Frame %d not in the %d frames of %s\n", name.c_str(), storedFrame,
                   storedFrameCount, dataFileName.c_str());
        return false;
    }
    const int64_t offset = frameOffsets[static_cast<size_t>(storedFrame)];
    const int32_t size = frameSizes[static_cast<size_t>(storedFrame)];
    if (offset < 0 || size < 0 || static_cast<uint64_t>(offset) > dataFileSize_ ||
        static_cast<uint64_t>(size) > dataFileSize_ - static_cast<uint64_t>(offset)) {
        game.Error("CStreamAnimation %s:: Frame %d lies outside %s\n", name.c_str(), storedFrame,
                   dataFileName.c_str());
        return false;
    }

    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    std::FILE* file = dataFile.get();
    if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return cantLoad();
    if (!image_device::LoadPictureIntoTexture(texture, bytes.data(), bytes.size())) return cantLoad();
    return true;
}

void CStreamAnimation::DeleteCreatedBy(const Scenario* s) {
    auto& list = CGame::Instance().streamAnimations;
    for (size_t i = 0; i < list.size();) {
        if (list[i]->creator == s)
            delete list[i];  // its entry leaves the list
        else
            ++i;
    }
}

void CStreamAnimation::ForgetCreator(const Scenario* s) {
    for (CStreamAnimation* a : CGame::Instance().streamAnimations)
        if (a->creator == s) a->creator = nullptr;
}

void CGame::FreeStreamAnimations() { registry_lists::DeleteAll(streamAnimations); }
