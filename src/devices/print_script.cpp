#include "devices/print_script.h"

#include "core/game.h"
#include "core/script_args.h"
#include "devices/capture_guard.h"
#include "devices/graphic_device.h"
#include "devices/printing.h"

namespace {

// The rectangle's sides as the script gives them: right - left wraps like
// every 32-bit sum the scripts reach (a wrapped, negative side captures nothing).
int32_t Side(int32_t from, int32_t to) {
    return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

}  // namespace

namespace scripts {

int GetPrinter(lua_State* L) {
    char name[kPrinterNameCapacity];
    uint32_t size = kPrinterNameCapacity;
    if (!GetDefaultPrinterName(name, size)) name[0] = '\0';
    lua_pushstring(L, name);
    return 1;
}

int PrintRect(lua_State* L) {
    const int32_t x1 = script_args::Int(L, 1), y1 = script_args::Int(L, 2);
    const int32_t x2 = script_args::Int(L, 3), y2 = script_args::Int(L, 4);
    CGame& game = CGame::Instance();
    VGraphicDevice* device = game.graphicDevice;
    if (!device) return 0;
    device->BeginCapture();
    {
        CaptureGuard guard(device);
        game.Draw();
        guard.Dismiss();
    }
    CaptureBitmap bitmap;
    device->EndCaptureToBitmap(x1, y1, Side(x1, x2), Side(y1, y2), bitmap);
    PrintCapturedBitmap(bitmap);
    return 0;
}

}  // namespace scripts
