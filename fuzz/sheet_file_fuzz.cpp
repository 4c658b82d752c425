// Fuzzes the exposure-sheet readers: each input is read as a sheet of the
// older form and of the tagged form; every sheet that loads is asked for its
// images inside and around its rows and columns, with and without masks, and
// an animation bound to it is drawn through its rows. Nothing may crash, read
// out of bounds, leak, hang or allocate beyond what the input holds. With
// PANTOMIME_FUZZ_SEEDS set it first writes the sheet files of the tests there.
#include "animation/x_sheet.h"
#include "animation/x_sheet20.h"
#include "animation_fuzz_support.h"
#include "platform/window/window.h"
#include "resources/image_container.h"
#include "support/sheet_file_writer.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

fuzz_support::AnimationGame* game = nullptr;

// How far around a sheet's rows and columns the lookups go.
constexpr int32_t kLookupLimit = 16;

void AskEveryCell(int32_t rows, int32_t columns, const auto& lookup) {
    for (int32_t row = -1; row <= std::min(rows, kLookupLimit); ++row)
        for (int32_t column = -1; column <= std::min(columns, kLookupLimit); ++column) lookup(row, column);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::WriteSeedsIfAsked(testing_support::SheetSeedFiles());
    game = new fuzz_support::AnimationGame;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    game->WriteInput("input.xsh", data, size);

    auto* older = new XSheet("older", "input.xsh");
    for (const char* mask : {static_cast<const char*>(nullptr), "1", "0101"}) {
        older->SetLayMask(mask);
        AskEveryCell(older->rowCount, older->GetColumnCount(),
                     [&](int32_t row, int32_t column) { older->GetImageIndex(row, column); });
    }
    CAnimation* shown = fuzz_support::AnimationGame::Play("older");
    fuzz_support::AnimationGame::DrawFrames(*shown, std::min(older->rowCount, 4));
    delete older;  // its animation goes with it

    auto tagged = std::make_unique<XSheet20>();
    if (tagged->Load("tagged", "input.xsh")) {
        XSheet20* sheet = tagged.release();
        const ImageContainer& container = *CGame::Instance().FindAniTemplate("figure")->container;
        for (const char* mask : {static_cast<const char*>(nullptr), "1", "0101"}) {
            sheet->SetLayMask(mask);
            AskEveryCell(sheet->rowCount, sheet->GetColumnCount(),
                         [&](int32_t row, int32_t column) { sheet->GetImageIndex(column, row, container); });
        }
        CAnimation* layered = fuzz_support::AnimationGame::Play("tagged");
        fuzz_support::AnimationGame::DrawFrames(*layered, std::min(sheet->rowCount, 4));
        delete sheet;
    }
    if (!CGame::Instance().xSheets.empty() || !CGame::Instance().xSheets20.empty()) std::abort();
    platform::window::ClearRecordedMessageBoxes();
    return 0;
}
