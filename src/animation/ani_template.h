// AniTemplate: a named animation template. It binds one image file, shared by
// use count with every template of the same file through its ImageContainer,
// to the default values of the animations made from it. Registered in
// CGame::aniTemplates by its name.
#pragma once

#include <cstdint>
#include <string>

class ImageContainer;

// What a template asks of its image file (the container's load modes).
constexpr int32_t kPartEverything = 0;
constexpr int32_t kPartWithoutShapes = 1;
constexpr int32_t kPartWithoutGraphics = 2;

// The defaults a template is made with; these initial values are createAni's
// for arguments the script leaves out.
struct AniTemplateDefaults {
    int32_t firstFrame = 0;  // 1-based
    int32_t lastFrame = 0;   // 1-based
    int32_t subLayer = 0;    // the GroupLayer of its animations
    int32_t startX = 0, startY = 0;
    int32_t endX = 0, endY = 0;
    float speed = 0.0f;  // pixels per second
    float fps = 1.0f;
    float stepFactor = 0.0f;
    int32_t frameWidth = 0, frameHeight = 0;  // for a plain image cut into frames; 0 = whole image
    int32_t pivotX = 0, pivotY = 0;
    int32_t part = kPartEverything;
};

class AniTemplate {
public:
    // Finds the file (lastFoundDir, then the search directories), shares or
    // makes its container and enters the map. When the file is missing or the
    // name is taken (reported through CGame::Error), the template holds no
    // container and stays out of the map, unregistered: its creator deletes it.
    AniTemplate(const std::string& name, const std::string& file, const AniTemplateDefaults& defaults);
    // Destroys the animations made from it (none may keep pointing here),
    // releases its use of the container, deleting it with the last use, and
    // leaves the map while registered.
    ~AniTemplate();
    AniTemplate(const AniTemplate&) = delete;
    AniTemplate& operator=(const AniTemplate&) = delete;

    // Whoever erases the map entry itself (killAniTemplate) calls this first.
    void Unregister() { registered = false; }

    bool registered = true;
    std::string name;
    std::string path;  // directory + file name as found; containers are shared by it
    std::string ownerComposeName;
    ImageContainer* container = nullptr;
    int32_t loadedPart = kPartEverything;
    int32_t subLayer = 0;
    int32_t firstFrame = 0, lastFrame = 0;  // 1-based
    float fps = 1.0f;
    float stepFactor = 0.0f;
    int32_t startX = 0, startY = 0;
    int32_t endX = 0, endY = 0;
    float speed = 0.0f;
    int32_t frameWidth = 0, frameHeight = 0;
    int32_t pivotX = 0, pivotY = 0;

private:
    // False (after the report) when no candidate of the file opens.
    bool FindFile(const std::string& file);
    void ShareOrCreateContainer(int32_t part);
};
