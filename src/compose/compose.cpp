#include "compose/compose.h"

#include "animation/animation.h"
#include "core/game.h"
#include "core/scenario.h"
#include "sound/sound_sample.h"

#include <string>

namespace {

template <class Record>
Record* At(std::vector<Record>& list, int64_t i) {
    return i >= 0 && static_cast<uint64_t>(i) < list.size() ? &list[static_cast<size_t>(i)] : nullptr;
}

}  // namespace

// ---- The records' views of their composition ----

const char* ComposeFrame::GetText() const { return compose ? compose->GetString(textOffset) : nullptr; }

ComposeMark* ComposeFrame::GetMark() const { return compose ? compose->GetMark(markIndex) : nullptr; }

const char* ComposeMark::GetText() const { return compose ? compose->GetString(nameOffset) : nullptr; }

SoundCollumnCell* ComposeMark::GetSoundCell(int32_t column) const {
    // 0 would be a valid index, yet it too stands for a mark without cells.
    if (firstSoundCell < 1 || !compose) return nullptr;
    return compose->GetSoundCell(int64_t{firstSoundCell} + column);
}

// ---- CCompose ----

CCompose::~CCompose() {
    NoThrowScope noThrow;
    blob.clear();
    KillAnimations();
    marks.clear();
    // Each element and column destroys what it made.
    elements.clear();
    soundColumns.clear();
    soundCells.clear();
    frames.clear();
    if (waitPlayer && player) player->waiting = false;
    waitPlayer = false;
    // A scenario waiting for a stop at a mark would otherwise wait for good.
    if (waitMark && markWaiter) markWaiter->waiting = false;
    waitMark = false;
}

const char* CCompose::GetString(int32_t offset) const {
    if (offset < 0 || offset >= blobSize || static_cast<size_t>(offset) >= blob.size()) return nullptr;
    return blob.data() + offset;
}

ComposeFrame* CCompose::GetFrame(int32_t i) { return At(frames, i); }
ComposeMark* CCompose::GetMark(int32_t i) { return At(marks, i); }
SoundCollumnCell* CCompose::GetSoundCell(int64_t i) { return At(soundCells, i); }
ComposeElementCell* CCompose::GetElementCell(int64_t i) { return At(elementCells, i); }
SoundCollumn* CCompose::GetSoundColumn(int32_t i) { return At(soundColumns, i); }

void CCompose::Stop() {
    playing = false;
    KillAnimations();
    for (ComposeElement& element : elements)
        if (element.kind == kElementNestedCompose)
            if (CCompose* inner = NestedOf(element)) inner->Stop();
    StopSounds();
    if (waitPlayer && player) player->waiting = false;
    waitPlayer = false;
    player = nullptr;
    if (waitMark && markWaiter) markWaiter->waiting = false;
    markWaiter = nullptr;
    waitMark = false;
}

void CCompose::KillAnimations() {
    for (ComposeElement& element : elements) {
        if (element.kind != kElementAnimationFile && element.kind != kElementLayer) continue;
        // The link is cleared by the animation's own destruction, so what it
        // holds still exists: the creator's kill cascade or the template may
        // have destroyed it, and another animation may carry its name.
        CAnimation* animation = element.GetAnimation();
        element.SetAnimation(nullptr);
        delete animation;
    }
}

CCompose* CCompose::NestedOf(const ComposeElement& element) const {
    CCompose* inner = element.GetNestedCompose();
    return inner == this ? nullptr : inner;
}

SoundSample* CCompose::FindColumnSample(int32_t column) const {
    const std::string sampleName = name + "#sample" + std::to_string(column);
    const auto& samples = CGame::Instance().soundSamples;
    for (auto it = samples.rbegin(); it != samples.rend(); ++it)
        if ((*it)->name == sampleName) return *it;
    return nullptr;
}

CCompose* FindCompose(const std::string& name) {
    for (CCompose* c : CGame::Instance().composes)
        if (c->name == name) return c;
    return nullptr;
}
