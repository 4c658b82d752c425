// AniController: a named list of keys read from a text file. An animation
// bound to one (playAniUnderControl) shows, at its current frame i, key i's
// frame (an image index, or a row of its XSheet) at key i's position.
// Registered in CGame::aniControllers by its constructor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CAnimation;

struct AniControllerKey {
    int32_t frame = 0;  // image index counted from 0, or XSheet row
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const AniControllerKey&) const = default;
};

class AniController {
public:
    // Reads the file and registers itself whether or not it was found; a name
    // already registered is reported.
    AniController(const std::string& name, const std::string& fileName);
    // Destroys the animations bound to it, then leaves aniControllers.
    ~AniController();
    AniController(const AniController&) = delete;
    AniController& operator=(const AniController&) = delete;

    // Finds the file by the loaders' rule and reads its keys; a file found
    // nowhere leaves no keys, silently, and one that cannot hold its keys is
    // reported and leaves none either. Always true.
    bool Load(const std::string& fileName);

    int32_t GetKeyCount() const { return keyCount; }
    // Key i; outside 0 to the key count - 1 a fatal report and, should it
    // return, the key {1, 1, 1}.
    AniControllerKey GetKey(int32_t i) const;

    std::string name;
    std::vector<AniControllerKey> keys;  // key i belongs to animation frame i
    int32_t keyCount = 0;  // the count of the first line; keys holds exactly that many
};

// The last controller of exactly that name, or null.
AniController* FindAniController(const std::string& name);

// What an animation's single-image and XSheet draws show and where: the key of
// its controller at currentFrame when it is bound to one (the frame is then an
// image index or an XSheet row), else currentFrame at its own position.
AniControllerKey DrawnFrame(const CAnimation& animation);
