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

// A playback value of 9999999 (9999999.0 for a float) is not given: Play takes its default.
constexpr int32_t kComposeDefault = 9999999;
constexpr float kComposeDefaultFloat = 9999999.0f;

// What CCompose::Play is given, in the order scripts give it. Frames are
// 1-based; the values with a default take it when they are kComposeDefault.
struct ComposePlayValues {
    int32_t startX = 0, startY = 0;
    int32_t endX = 0, endY = 0;
    int32_t firstFrame = kComposeDefault;  // default 1
    int32_t lastFrame = kComposeDefault;   // default: the last frame
    int32_t startFrame = kComposeDefault;  // default: the first frame
    int32_t loops = kComposeDefault;       // default 1; 0 endless
    bool wait = false;                     // the current scenario waits for the stop
    int32_t layerBase = 0;
    bool nested = false;
    int32_t fixedFrameTime = kComposeDefault;  // ms, default 0: each frame's own time
    int32_t speed = kComposeDefault;           // pixels per second, default 0
    float scaleX = kComposeDefaultFloat, scaleY = kComposeDefaultFloat;  // default 1.0
    float rotation = kComposeDefaultFloat;                               // degrees, default 0.0
    int32_t pivotX = kComposeDefault, pivotY = kComposeDefault;          // default 0
};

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

    // ---- Playback ----
    // Starts playing: the timeline from the start frame, an animation per
    // element, the first placement. The start frame's script and sound cells
    // come in the next composition sound pass. Playing one that plays, or a
    // frame range outside the composition, is a fatal error.
    void Play(const ComposePlayValues& values, const std::string& handler);
    // An animation for every element that shows images, on GroupLayer `layer`
    // (-1: each on its own, the element's id + layerBase); nested compositions
    // make theirs on the GroupLayer their parent gives them.
    void CreateAnimations(int32_t layer);
    // Recomputes `transform` (within `parent`) and places every element as
    // its cell of the current frame says; nested compositions follow.
    void UpdateElements(const platform::gfx::Matrix& parent);

    // ---- Steering (1-based frames from the scripts) ----
    // To the mark of that name, or (empty name) the next mark after the
    // current frame; the first mark when none matches. Restarts the column
    // samples from the mark's cells; shows when the next frame is entered.
    void GoToMark(const std::string& markName);
    // The range and the current frame; kComposeDefault keeps a value.
    void SetFrames(int32_t first, int32_t last, int32_t current);
    void SetFrameTime(int32_t frame, int32_t ms);
    // Arms the stop at the next frame entered that has a mark of that name
    // (empty: any mark); the first arming holds until the stop. With `wait`
    // the current scenario waits for the stop. True when this call armed it
    // with a waiting scenario.
    bool StopOnMark(const std::string& markName, bool wait);
    // Character i of the mask hides element i when it is "0", shows it otherwise.
    void SetMask(const std::string& mask);
    void ResetMask();

    // ---- Ending playback (the kill cascade stops what its scenario plays) ----
    // Not playing any more: the element animations go, nested compositions
    // stop, the column samples go, and waiting scenarios are released.
    void Stop();
    // Destroys the element animations that still exist.
    void KillAnimations();

    // ---- Sound columns ----
    // Starts the sample of every column whose cell of the mark starts one.
    void StartSounds(const ComposeMark& mark);
    // Destroys the sample of every column.
    void StopSounds();
    // Rescales the column samples after `volume` changed by `ratio` (0: unknown).
    void SetVolume(float ratio);
    // The sample of column c: the last in CGame::soundSamples named N "#sample" c.
    SoundSample* FindColumnSample(int32_t column) const;
    // Applies the cell of every column for an entered frame: start the
    // column's sample (scaled by CGame::globalComposeVolume and `volume`),
    // stop it, or change its pending fade.
    void ApplySoundCells(int32_t frame);

    // The nested composition of a kind-2 element, or null (never this one).
    CCompose* NestedOf(const ComposeElement& element) const;
    // Lives as long as one play: Play renews it and destruction drops it, so
    // a pass that runs a script can tell whether the play it was stepping
    // still goes on.
    std::weak_ptr<const void> PlayToken() const { return playToken; }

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

    // ---- Playback bookkeeping ----
    std::shared_ptr<const void> playToken;

private:
    enum class Form { Text, Binary };

    // Starts the sample of column c as `cell` says, at `volume` and `fadeVolume`.
    void StartColumnSample(int32_t column, const SoundCollumnCell& cell, float volume, float fadeVolume);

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
