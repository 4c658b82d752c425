// CStreamAnimation: frames that are not held in memory but read one at a time
// from a data file of stored picture files, each into the 1024 x 1024 texture
// of its sequence. A text description names the data file and lists, sequence
// by sequence, the stored frames each sequence shows. The game owns every
// complete one (CGame::streamAnimations) until its creator's kill cascade or
// shutdown; nothing advances or draws them.
#pragma once

#include "platform/fs/fs.h"
#include "resources/image_device.h"

#include <cstdint>
#include <string>
#include <vector>

class Scenario;

// The side of every sequence texture, texels.
constexpr uint32_t kStreamTextureSide = 1024;

// The construction arguments, in their order; all are stored as given. The
// start frame is an index into each sequence's frame list (0 to F - 1).
struct StreamAnimationParams {
    std::string name{};             // used in the messages
    std::string descriptionName{};  // the description file
    bool wait = false;
    int32_t loops = 0;
    bool visible = false;
    int32_t firstFrame = 0;
    int32_t lastFrame = 0;
    int32_t subLayer = 0;  // the GroupLayer; not used by the object
    int32_t startX = 0, startY = 0;
    int32_t endX = 0, endY = 0;
    float speed = 0.0f;
    float fps = 0.0f;  // frames per second
    int32_t startFrame = 0;
    float stepFactor = 0.0f;
};

class CStreamAnimation {
public:
    // One sequence: its texture, the stored-frame numbers it shows (0-based
    // numbers of the data file's frames) and its position in that list.
    struct Sequence {
        OwnedTextureHolder texture;
        std::vector<int32_t> frames;
        int32_t position = 0;
    };

    // Reads the description and the data file's tables, makes the sequence
    // textures and loads each sequence's start frame. A fatal report that
    // returns stops construction (IsComplete() false, in no registry); the
    // creator then deletes the object. A complete one joins the game's list.
    explicit CStreamAnimation(const StreamAnimationParams& params);
    // Leaves the game's list; the textures and the data file go with it.
    ~CStreamAnimation();
    CStreamAnimation(const CStreamAnimation&) = delete;
    CStreamAnimation& operator=(const CStreamAnimation&) = delete;

    bool IsComplete() const { return complete_; }

    // The kill cascade's part: deletes every streamed animation `s` created.
    static void DeleteCreatedBy(const Scenario* s);
    // Clears every link to `s`, which is going.
    static void ForgetCreator(const Scenario* s);

    // Finds and opens the data file and reads its header and tables. A data
    // file found nowhere stays closed, without a message; a damaged header or
    // table is reported. False when reported.
    bool OpenData();
    // Loads stored frame `storedFrame` into level 0 of the texture, scaled to
    // it. False, after a report, when the frame is not in the table, lies
    // outside the data file or does not decode.
    bool LoadFrame(TextureHolder& texture, int32_t storedFrame);

    // ---- In the order of the design ----
    std::string name;
    int32_t loops = 0;
    bool wait = false;
    bool visible = false;
    int32_t startFrameCopy = 0;
    int32_t firstFrame = 0;
    int32_t lastFrame = 0;
    int32_t forward = 1;  // 1 when lastFrame >= firstFrame
    int32_t currentFrame = 0;
    bool flag = false;
    float msPerFrame = 0.0f;  // frame period, ms
    float stepFactor = 0.0f;
    uint32_t startTime = 0;  // frameTime at construction, ms
    int32_t startX = 0, startY = 0;
    int32_t x = 0, y = 0;
    int32_t endX = 0, endY = 0;
    float speed = 0.0f;
    int32_t sequenceCount = 0;       // S
    int32_t framesPerSequence = 0;   // F
    std::vector<Sequence> sequences;
    std::string dataFileName;
    platform::fs::File dataFile;  // open for the object's life when found
    int32_t headerValues[2] = {0, 0};
    int32_t storedFrameCount = 0;  // N
    std::vector<int64_t> frameOffsets;  // absolute file positions
    std::vector<int32_t> frameSizes;    // bytes

    // The scenario that created it (null once that scenario is gone).
    Scenario* creator = nullptr;

private:
    // Reads the S x F frame numbers; false (after a report) when the
    // description ends before them.
    bool ReadFrameLists(std::FILE* description, const std::string& descriptionName);

    uint64_t dataFileSize_ = 0;
    bool complete_ = false;
};
