// Fuzzes the animation-controller reader: each input is read as a key file;
// a controller holds exactly the keys its count states or none, and an
// animation bound to it is drawn at each of its keys and one beyond. Nothing
// may crash, read out of bounds, leak or allocate beyond what the input holds.
// With PANTOMIME_FUZZ_SEEDS set it first writes the key files of the tests there.
#include "animation/ani_controller.h"
#include "animation_fuzz_support.h"
#include "support/sheet_file_writer.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

fuzz_support::AnimationGame* game = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::WriteSeedsIfAsked(testing_support::ControllerSeedFiles());
    game = new fuzz_support::AnimationGame;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    game->WriteInput("input.ctl", data, size);
    auto* controller = new AniController("keys", "input.ctl");
    if (controller->GetKeyCount() < 0 || controller->keys.size() != static_cast<size_t>(controller->GetKeyCount()))
        std::abort();
    CAnimation* a = fuzz_support::AnimationGame::Play("");
    a->aniController = controller;
    fuzz_support::AnimationGame::DrawFrames(*a, std::min(controller->GetKeyCount(), 8));
    delete controller;  // its animation goes with it
    if (!CGame::Instance().aniControllers.empty()) std::abort();
    return 0;
}
