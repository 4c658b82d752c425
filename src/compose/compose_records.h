// The plain records of a composition: its frames (time slots), its marks
// (named frames), and the cells that say per frame what an element shows and
// what a sound column does. Texts are byte offsets into the composition's blob.
#pragma once

#include <cstdint>

class CCompose;
struct ComposeMark;

// One time slot of a composition.
struct ComposeFrame {
    int32_t textOffset = -1;  // the frame script in the blob; a frame without one refers to an empty text
    int32_t time = 0;         // ms
    int32_t markIndex = -1;   // index in the composition's marks; -1 = none
    CCompose* compose = nullptr;

    // The frame script; null for an offset outside the blob (callers take it as the empty text).
    const char* GetText() const;
    ComposeMark* GetMark() const;
    void SetTime(int32_t ms) { time = ms; }
    void SetCompose(CCompose* owner) { compose = owner; }
};

// What one sound column does when a frame is entered, or when playback jumps to a mark.
struct SoundCollumnCell {
    int32_t command = 0;  // 1 start the column's sample, 2 stop it, 3 change its pending fade; else nothing
    int32_t loops = 0;    // of a started sample; 0 = endless
    float volume = 0.0f;  // of a started sample, before the composition's factors
    int32_t fromMs = 0;
    int32_t toMs = 0;  // 0 = to the end of the sound
    int32_t fadeKind = 0;
    int32_t fadeDelay = 0;  // ms
    int32_t fadeMs = 0;
    float fadeVolume = 0.0f;  // before the composition's factors
    bool fadeStop = false;
};

// A frame to stop at or jump to, with one sound cell per column for the jump.
struct ComposeMark {
    int32_t nameOffset = -1;      // in the blob
    int32_t firstSoundCell = -1;  // the cell of column c is firstSoundCell + c; below 1: no cells
    int32_t frame = -1;           // the marked frame
    CCompose* compose = nullptr;

    // The mark's name; null for an offset outside the blob.
    const char* GetText() const;
    // The cell of column c; null when the mark has none or the index is outside the cells.
    SoundCollumnCell* GetSoundCell(int32_t column) const;
    void SetCompose(CCompose* owner) { compose = owner; }
};

// Where and how an element is shown in one frame.
struct ComposeElementCell {
    int32_t frame = -1;  // image within the element's range, 0-based; -1 = hidden in this frame
    float x = 0.0f, y = 0.0f;  // in the composition's coordinates
    float scaleX = 0.0f, scaleY = 0.0f;
    float rotation = 0.0f;  // degrees
    float pivotX = 0.0f, pivotY = 0.0f;
    int32_t alpha = 0;  // 0-255
};
