// Closes a screen capture that a draw pass left open when it unwinds (a fatal
// error inside the captured draw): the device gets its render target back at
// once, and the report is drawn on the screen, not into the capture.
#pragma once

class VGraphicDevice;

class CaptureGuard {
public:
    // Made right after BeginCapture.
    explicit CaptureGuard(VGraphicDevice* device) : device_(device) {}
    // Abandons the capture unless Dismiss was called.
    ~CaptureGuard();
    CaptureGuard(const CaptureGuard&) = delete;
    CaptureGuard& operator=(const CaptureGuard&) = delete;

    // The draw has come back: the caller ends the capture itself.
    void Dismiss() { device_ = nullptr; }

private:
    VGraphicDevice* device_;
};
