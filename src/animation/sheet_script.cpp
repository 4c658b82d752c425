#include "animation/sheet_script.h"

#include "animation/ani_controller.h"
#include "animation/animation_args.h"
#include "animation/x_sheet.h"
#include "animation/x_sheet20.h"
#include "core/game.h"
#include "core/registry_lists.h"
#include "core/script_args.h"

#include <lua.hpp>

#include <memory>

using namespace script_args;

namespace {

// What CGame::IsXSheet20File answers.
constexpr int kOlderSheetFile = 1;
constexpr int kXSheet20File = 2;

}  // namespace

namespace scripts {

int createXSheet(lua_State* L) {
    CGame& game = CGame::Instance();
    const std::string name = String(L, 1);
    const std::string file = String(L, 2);
    // The class comes from the first line of the file as the search
    // directories hold it; a file in none of them makes nothing.
    const int form = game.IsXSheet20File(file);
    if (form == kOlderSheetFile) {
        new XSheet(name, file);  // it registers itself, whatever its file gave
    } else if (form == kXSheet20File) {
        auto sheet = std::make_unique<XSheet20>();
        // A sheet whose file did not load is dropped unregistered.
        if (sheet->Load(name, file)) sheet.release();
    }
    return PushNumber(L, 0);
}

int killXSheet(lua_State* L) {
    CGame& game = CGame::Instance();
    std::string text;
    if (animation_args::TextArgument(L, 1, text)) {
        registry_lists::DeleteNamesContaining(game.xSheets, text);
        registry_lists::DeleteNamesContaining(game.xSheets20, text);
    }
    return PushNumber(L, 0);
}

int setXSheetLayMask(lua_State* L) {
    CGame& game = CGame::Instance();
    const std::string name = String(L, 1);
    // A number is taken as its text (leading zeros are lost); anything else is no mask.
    const bool given = lua_gettop(L) >= 2 && lua_isstring(L, 2);
    const std::string mask = given ? String(L, 2) : std::string();
    const char* maskText = given ? mask.c_str() : nullptr;
    for (XSheet* sheet : game.xSheets)
        if (sheet->name == name) sheet->SetLayMask(maskText);
    for (XSheet20* sheet : game.xSheets20)
        if (sheet->name == name) sheet->SetLayMask(maskText);
    return PushNumber(L, 0);
}

int createAniController(lua_State* L) {
    new AniController(String(L, 1), String(L, 2));  // it registers itself, whether or not its file was found
    return PushNumber(L, 0);
}

int killAniController(lua_State* L) {
    std::string text;
    if (animation_args::TextArgument(L, 1, text))
        registry_lists::DeleteNamesContaining(CGame::Instance().aniControllers, text);
    return PushNumber(L, 0);
}

}  // namespace scripts
