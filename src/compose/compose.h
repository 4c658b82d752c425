// CCompose: a composition, a timeline that drives several animations and
// sounds together. Frames give the times, scripts and marks; elements (an
// animation file, one layer of a layered image file, or a nested composition)
// have one placement cell per frame; sound columns have one sound cell per
// frame. Every text lives in one blob that records address by byte offset.
// Compositions live in CGame::composes and are found there by exact name; the
// objects a composition makes for itself are named after it.
#pragma once

#include "compose/compose_element.h"
#include "compose/compose_records.h"
#include "compose/sound_collumn.h"
#include "platform/fs/fs.h"
#include "platform/gfx/matrix.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class Scenario;
class SoundSample;

class CCompose {
public:
    CCompose() = default;
    // Destroys the element animations, the elements (with their templates and
    // nested compositions), the sound columns (with their templates) and
    // releases the scenarios that wait for it. Whoever destroys it has taken it
    // out of CGame::composes; the destructor does not.
    ~CCompose();
    CCompose(const CCompose&) = delete;
    CCompose& operator=(const CCompose&) = delete;

    // ---- Loading (the name is set first: everything made is named after it) ----
    // Finds the .cmp file through the search directories and reads it in its
    // text or binary form (plain or gzip-compressed), making the element
    // templates, nested compositions and column templates. False when the file
    // was refused as damaged, or as one that nests itself (reported; nothing of
    // it is kept, and the composition must not be registered). A file found
    // nowhere is reported too, and leaves the composition empty.
    bool Load(const std::string& name);
    // The text form, from the start of the stream (the tag line first).
    bool LoadText(std::FILE* file);

    // ---- Accessors by index or offset; null outside the list or the blob ----
    const char* GetString(int32_t offset) const;
    ComposeFrame* GetFrame(int32_t i);
    int32_t GetFrameCount() const { return static_cast<int32_t>(frames.size()); }
    ComposeMark* GetMark(int32_t i);
    SoundCollumnCell* GetSoundCell(int64_t i);
    ComposeElementCell* GetElementCell(int64_t i);
    int32_t GetSoundColumnCount() const { return static_cast<int32_t>(soundColumns.size()); }
    SoundCollumn* GetSoundColumn(int32_t i);

    // ---- Ending playback (the kill cascade stops what its scenario plays) ----
    // Not playing any more: the element animations go, nested compositions
    // stop, the column samples go, and waiting scenarios are released.
    void Stop();
    // Destroys the element animations that still exist, found by name.
    void KillAnimations();
    // Destroys the sample of every column.
    void StopSounds();
    // The sample of column c: the last in CGame::soundSamples named N "#sample" c.
    SoundSample* FindColumnSample(int32_t column) const;

    // ---- Members, in the design's order ----
    int32_t blobSize = 0;
    int32_t frameCount = 0;  // the seven counts of the binary file's header
    int32_t markCount = 0;
    int32_t soundCellCount = 0;
    int32_t columnCount = 0;
    int32_t elementCellCount = 0;
    int32_t elementCount = 0;
    std::vector<char> blob;  // every text, each ending with a zero byte; empty = none
    std::vector<ComposeElement> elements;
    std::vector<SoundCollumn> soundColumns;
    std::vector<ComposeFrame> frames;
    std::vector<ComposeMark> marks;
    std::vector<SoundCollumnCell> soundCells;
    std::vector<ComposeElementCell> elementCells;
    std::string name;
    std::string fileName;  // as given to Load
    int32_t currentFrame = 0;  // -1 = none
    int32_t firstFrame = 0;    // the played range, 0-based; lastFrame may lie below firstFrame
    int32_t lastFrame = 0;
    int32_t startFrame = 0;
    bool forward = false;
    int32_t fixedFrameTime = 0;  // ms; not 0: every frame lasts this long
    int32_t loops = 0;           // runs left: 0 endless, 1 the last, -1 used up
    int32_t startX = 0, startY = 0;
    int32_t endX = 0, endY = 0;
    int32_t speed = 0;  // pixels per second
    float volume = 1.0f;
    bool stopAtMark = false;
    std::string stopMarkName;  // empty = any mark
    bool moving = false;
    float pathLength = 0.0f;
    float dirX = 0.0f, dirY = 0.0f;
    float scaleX = 0.0f, scaleY = 0.0f;
    float rotation = 0.0f;  // degrees
    int32_t pivotX = 0, pivotY = 0;
    int32_t x = 0, y = 0;
    platform::gfx::Matrix transform;  // row vectors; all 0 until the composition is placed
    bool playing = false;
    int32_t layerBase = 0;
    bool nested = false;
    int32_t timeLeft = 0;  // ms
    std::string handlerName;
    // Cleared for every composition by the button check at the start of each
    // frame; set once one of its animations had a mouse event in it.
    bool mouseEventThisFrame = false;
    bool waitPlayer = false;
    Scenario* player = nullptr;
    bool waitMark = false;
    Scenario* markWaiter = nullptr;
    uint32_t frameBase = 0;  // ms
    uint32_t moveBase = 0;   // ms
    bool soundsDue = false;
    bool shiftOnSoundStart = false;
    bool firstScriptDue = false;
    std::vector<int32_t> enteredFrames;

    // ---- Loader bookkeeping ----
    // While a nested composition loads: the composition whose element it is,
    // so that a file that nests itself, under any name, is refused.
    const CCompose* loadingParent = nullptr;
    // The file being loaded while it loads.
    platform::fs::FileIdentity loadingFile;

private:
    enum class Form { Text, Binary };

    bool ReadBinary(const std::string& path);
    // Reports a damaged file and drops whatever was read of it; false.
    bool Refuse(const char* what);
    // Makes the element templates, nested compositions and column templates,
    // in the order of the file's form.
    void MakeRunTimeObjects(Form form);
    bool NestsItself(const platform::fs::FileIdentity& file) const;
};

// The first composition in CGame::composes of exactly that name, or null.
CCompose* FindCompose(const std::string& name);

// A new composition of that name, loaded from the file but not registered;
// null when the file was refused (reported). `parent`: the composition whose
// element it is. When a fatal report halts the load, what it made goes with it.
std::unique_ptr<CCompose> LoadCompose(const std::string& name, const std::string& fileName,
                                      const CCompose* parent = nullptr);
