// CGame's side of the debug console: creating it on the graphics device, the
// flags the scripts set, the console keyboard and the statistics overlay.
#include "core/console.h"
#include "core/game.h"
#include "devices/graphic_device.h"
#include "devices/input_device.h"

#include <cstdio>

namespace {

// Engine key codes the console keyboard reads beyond its table.
constexpr int32_t kKeyLeftShift = 68;
constexpr int32_t kKeyBackspace = 92;
constexpr int32_t kKeySlash = 93;
constexpr int32_t kKeyReturn = 50;

// The console's font: 12 points, bold.
constexpr uint32_t kConsoleFontHeight = 12;
constexpr uint32_t kConsoleFontFlags = 1;

// Opaque yellow as an engine colour (bytes R, G, B, A).
constexpr uint32_t kStatsColour = 0xFF00FFFFu;
constexpr int32_t kStatsTop = 10;
// The overlay's timeDraw only counts as a frame time above this.
constexpr int32_t kMaxFrameTimeFloor = 10;

// A key of the console keyboard and the characters it types without and with
// (left) Shift. The order is the order keys hit in one frame are typed in.
struct ConsoleKey {
    int32_t code;
    char plain;
    char shifted;
};

constexpr ConsoleKey kConsoleKeys[] = {
    {4, '0', ')'},   {5, '1', '1'},   {6, '2', '2'},   {7, '3', '3'},  {8, '4', '4'},  {9, '5', '5'},
    {10, '6', '6'},  {11, '7', '7'},  {12, '8', '*'},  {13, '9', '('}, {18, 'q', 'Q'}, {19, 'w', 'W'},
    {20, 'e', 'E'},  {21, 'r', 'R'},  {22, 't', 'T'},  {23, 'y', 'Y'}, {24, 'u', 'U'}, {25, 'i', 'I'},
    {26, 'o', 'O'},  {27, 'p', 'P'},  {28, '[', '{'},  {29, ']', '}'}, {30, 'a', 'A'}, {31, 's', 'S'},
    {32, 'd', 'D'},  {33, 'f', 'F'},  {34, 'g', 'G'},  {35, 'h', 'H'}, {36, 'j', 'J'}, {37, 'k', 'K'},
    {38, 'l', 'L'},  {39, ';', ':'},  {40, '\'', '"'}, {41, 'z', 'Z'}, {42, 'x', 'X'}, {43, 'c', 'C'},
    {44, 'v', 'V'},  {45, 'b', 'B'},  {46, 'n', 'N'},  {47, 'm', 'M'}, {48, ',', '<'}, {49, '.', '>'},
    {63, ' ', ' '},  {65, '=', '+'},  {64, '-', '_'},
};

int32_t Count(size_t size) { return static_cast<int32_t>(size); }

}  // namespace

bool CGame::CreateConsole() {
    delete console;
    console = new CConsole(kConsoleFontHeight, kConsoleFontFlags);
    platform::gfx::Device* device = graphicDevice ? graphicDevice->GetD3DDevice() : nullptr;
    return console->InitFont(device) == platform::gfx::Result::Ok;
}

void CGame::ShowConsole(bool visible) { consoleVisible = visible; }

void CGame::ClearConsole() {
    if (console) console->Clear();
}

void CGame::EnableConsole(bool enable) {
    consoleEnabled = enable;
    if (!enable) consoleVisible = false;
}

void CGame::ConsoleInput() {
    if (!console || !inputDevice) return;
    VInputDevice& input = *inputDevice;
    const bool shift = input.IsDown(kKeyLeftShift);
    for (const ConsoleKey& key : kConsoleKeys)
        if (input.HitCount(key.code) != 0) console->AddChar(shift ? key.shifted : key.plain);
    if (input.HitCount(kKeyBackspace) != 0) console->Backspace();
    if (input.HitCount(kKeySlash) != 0) console->AddChar('/');
    if (input.HitCount(kKeyReturn) != 0) {
        const std::string line = console->GetInput();
        console->SubmitInput();
        RunConsoleLine(line);
    }
}

void CGame::DrawStats() {
    if (timeDraw > kMaxFrameTimeFloor) maxFrameTime = timeDraw;
    char text[200];
    std::snprintf(text, sizeof text,
                  "FPS: %d \nPrAni: %d \nCheckB %d \nPrCmp %d \nPrScn %d \nPrCmpScn %d \nPrCmpSnd %d \nPrSnd %d "
                  "\nDraw %d \nICont: %d AniT: %d SndT: %d Xsht: %d Cmps: %d Scns: %d \n MaxFrameTime %d",
                  fps, timePrAni, timeCheckB, timePrCmp, timePrScn, timePrCmpScn, timePrCmpSnd, timePrSnd, timeDraw,
                  Count(imageContainers.size()), Count(aniTemplates.size()), Count(soundTemplates.size()),
                  Count(xSheets.size()), Count(composes.size()), Count(scenarios.size()), maxFrameTime);
    if (!graphicDevice) return;
    int32_t width = 0, height = 0;
    graphicDevice->GetBackBufferSize(width, height);
    graphicDevice->DrawText(text, kStatsColour, width / 2, kStatsTop, 0, 0);
}
