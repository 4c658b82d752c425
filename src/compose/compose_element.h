// ComposeElement: one thing a composition shows: all images of an animation
// file (kind 0), one layer of a layered image file (kind 1) or another
// composition nested inside (kind 2), with one cell per frame. It owns what it
// makes: its template, or its nested composition, both registered by name.
#pragma once

#include <cstdint>
#include <string>

class AniTemplate;
class CAnimation;
class CCompose;
struct ComposeElementCell;

constexpr int32_t kElementAnimationFile = 0;
constexpr int32_t kElementLayer = 1;
constexpr int32_t kElementNestedCompose = 2;

class ComposeElement {
public:
    ComposeElement() = default;
    // Destroys its nested composition and its template when they are still
    // registered under the names it gave them (a script may have killed the
    // nested composition first; shutdown frees templates first).
    ~ComposeElement();
    ComposeElement(const ComposeElement&) = delete;
    ComposeElement& operator=(const ComposeElement&) = delete;

    // Makes what the element needs at run time, named N "#" id: the template of
    // a kind 0 or 1 element, with the element's range of images in it, or the
    // nested composition of a kind 2 element, loaded and registered. The text
    // form of the file also reports a missing layer itself (`textForm`).
    void Load(const std::string& composeName, bool textForm = false);

    // The cell of frame f; null when the element has no cells or the index is outside them.
    ComposeElementCell* GetCell(int32_t frame) const;
    void SetCompose(CCompose* owner) { compose = owner; }
    // The element's animation while it exists: an animation destroyed by
    // anyone tells its element (ForgetAnimation), so this is never stale.
    CAnimation* GetAnimation() const { return animation; }
    // Also keeps (or clears) a copy of the animation's name, and links the
    // animation back to the element.
    void SetAnimation(CAnimation* a);
    // Called by an element animation that is being destroyed: the element
    // keeps its name, by which the placement reports the loss.
    void ForgetAnimation(const CAnimation* a);
    // The first registered composition of exactly `nestedName`; null when there is none.
    CCompose* GetNestedCompose() const;

    int32_t GetKind() const { return kind; }
    void SetKind(int32_t k) { kind = k; }
    AniTemplate* GetAniTemplate() const { return aniTemplate; }
    void SetAniTemplate(AniTemplate* t) { aniTemplate = t; }
    int32_t GetFirstFrame() const { return firstFrame; }
    void SetFirstFrame(int32_t f) { firstFrame = f; }
    int32_t GetId() const { return id; }
    void SetId(int32_t i) { id = i; }
    bool GetShown() const { return shown; }
    void SetShown(bool s) { shown = s; }
    const std::string& GetAnimationName() const { return animationName; }
    void SetAnimationName(const std::string& n) { animationName = n; }

    int32_t fileOffset = -1;   // the file name in the blob
    int32_t layerOffset = -1;  // the layer name in the blob; kind 1 only
    int32_t kind = kElementAnimationFile;
    AniTemplate* aniTemplate = nullptr;  // kinds 0 and 1
    std::string templateName;            // kinds 0 and 1; empty = none made
    std::string nestedName;              // kind 2; empty = none made
    int32_t firstFrame = 0;  // first image of the element in its template's image file
    int32_t endFrame = 0;    // firstFrame + the number of images of the element
    int32_t id = 0;          // names its template or nested composition, and sets its GroupLayer
    bool shown = true;       // takes part in playback
    CAnimation* animation = nullptr;  // kinds 0 and 1, while the composition plays; null once destroyed
    std::string animationName;        // empty = none made, or taken away by the composition
    int32_t firstCell = -1;           // index of the cell of frame 0; negative = no cells
    CCompose* compose = nullptr;

private:
    void MakeTemplate(const std::string& composeName, const std::string& name, const char* file, bool textForm);
    void MakeNestedCompose(const std::string& name, const char* file);
};
