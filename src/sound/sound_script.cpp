/*
 * Turns Lua calls into work on the sound templates and samples. Functions that act on one sample
 * find it by its exact name, while killSnd and killSndTemplate match part of a template's name.
 * Playing only puts a sample into the registry and setting a fade only stores it; the next sound
 * passes do the rest. Volume and pause changes act at once.
 */
#include "sound/sound_script.h"

#include "animation/animation_args.h"
#include "core/game.h"
#include "core/script_args.h"
#include "sound/sound_registry.h"
#include "sound/sound_sample.h"
#include "sound/sound_template.h"

#include <algorithm>

using namespace script_args;
using animation_args::FloatOr;
using animation_args::IntOr;
using animation_args::LastArgument;

namespace {

// A fade stop given as a boolean is 1 or 0, a number is truncated.
int32_t StopOr(lua_State* L, int index, int32_t absent) {
    // Absent means that the call has fewer arguments than the index; an explicit nil still counts
    // in lua_gettop and goes on to Int.
    if (lua_gettop(L) < index) return absent;
    if (lua_type(L, index) == LUA_TBOOLEAN) return lua_toboolean(L, index) ? 1 : 0;
    return Int(L, index);
}

// The number given as the last argument; false when there is no argument.
bool LastNumber(lua_State* L, lua_Number& value) {
    // On an empty stack there is no index -1 to read, so the count is checked first.
    if (lua_gettop(L) < 1) return false;
    value = Number(L, -1);
    return true;
}

// Case matters, and an empty text is found in every name, so it matches everything.
bool Contains(const std::string& name, const std::string& text) { return name.find(text) != std::string::npos; }

// The first sample of the name in argument 1, or null.
SoundSample* NamedSample(lua_State* L) { return FindSoundSample(String(L, 1)); }

}  // namespace

namespace scripts {

int createSnd(lua_State* L) {
    const std::string name = String(L, 1);
    // Containers are shared by comparing paths exactly; lower case makes spellings that differ
    // only in case look up the same file.
    const std::string file = LowerAscii(String(L, 2));
    const bool streaming = lua_gettop(L) >= 3 && lua_toboolean(L, 3);
    const float volume = FloatOr(L, 4, 1.0f);
    SoundFade fade;
    // Kind 0 means that samples get no pending fade unless playSnd gives them one.
    fade.kind = IntOr(L, 5, 0);
    fade.delay = IntOr(L, 6, 0);
    fade.ms = IntOr(L, 7, 0);
    fade.volume = FloatOr(L, 8, 0.0f);
    fade.stop = StopOr(L, 9, 0);
    SoundTemplate::Create(name, file, volume, streaming, fade);
    return PushNumber(L, 0);
}

// Each matching template takes its samples with it, playing or not.
int killSndTemplate(lua_State* L) {
    std::string text;
    if (LastArgument(L, text))
        sound_registry::DeleteTemplates([&text](const SoundTemplate& t) { return Contains(t.name, text); });
    return PushNumber(L, 0);
}

int playSnd(lua_State* L) {
    const std::string templateName = String(L, 1);
    const bool wait = lua_gettop(L) >= 2 && Flag(L, 2);
    const int32_t loops = IntOr(L, 3, 1);
    const float volume = FloatOr(L, 4, kTemplateVolume);
    const int32_t fromMs = IntOr(L, 5, 0);
    const int32_t toMs = IntOr(L, 6, 0);
    // lua_isstring also accepts a number; any other type leaves the sample unnamed.
    const std::string name = lua_gettop(L) >= 7 && lua_isstring(L, 7) ? String(L, 7) : std::string();
    SoundFade fade;
    // Fade settings left out carry the marker instead of 0, which lets the sample's constructor
    // fill in the template's values one by one.
    fade.kind = IntOr(L, 8, kTemplateValue);
    fade.delay = IntOr(L, 9, kTemplateValue);
    fade.ms = IntOr(L, 10, kTemplateValue);
    fade.volume = FloatOr(L, 11, kTemplateVolume);
    fade.stop = StopOr(L, 12, kTemplateValue);
    SoundSample::Create(templateName, wait, loops, volume, fromMs, toMs, fade, name);
    // The sample's end releases the caller.
    if (wait) return YieldWaiting(L);
    return PushNumber(L, 0);
}

int killSndOne(lua_State* L) {
    std::string name;
    // Deletes one sample at most; deleting null, when the name is unknown, does nothing.
    if (LastArgument(L, name)) delete FindSoundSample(name);
    return PushNumber(L, 0);
}

// Compares with the template's name, unlike killSndOne, so unnamed samples are reached too.
int killSnd(lua_State* L) {
    std::string text;
    if (LastArgument(L, text))
        sound_registry::DeleteSamples(
            [&text](const SoundSample& s) { return Contains(s.soundTemplate->name, text); });
    return PushNumber(L, 0);
}

// Asks the registry, not the sound: a paused sample or one not started yet also gives 1.
int isSound(lua_State* L) {
    std::string name;
    return PushNumber(L, LastArgument(L, name) && FindSoundSample(name) ? 1 : 0);
}

int fadeSnd(lua_State* L) {
    SoundSample* s = NamedSample(L);
    if (!s) return PushNumber(L, 0);
    // The delay counts from the sample's start, not from now.
    s->fade.kind = Int(L, 2);
    // With a start at 1000 and a delay of 500, the fade begins in the first pass at 1500 or later;
    // set at 2000, it is already due and begins in the next pass that finds the sound playing.
    s->fade.delay = Int(L, 3);
    s->fade.ms = Int(L, 4);
    s->fade.volume = static_cast<float>(Number(L, 5));
    s->fade.stop = lua_toboolean(L, 6) ? 1 : 0;
    return PushNumber(L, 1);
}

int pauseSnd(lua_State* L) {
    SoundSample* s = NamedSample(L);
    if (s) s->SetPause(true);
    // The answer says whether the name was found, not whether the pause changed anything.
    return PushNumber(L, s ? 1 : 0);
}

int resumeSnd(lua_State* L) {
    SoundSample* s = NamedSample(L);
    if (s) s->SetPause(false);
    return PushNumber(L, s ? 1 : 0);
}

int setSndVolumeByName(lua_State* L) {
    if (SoundSample* s = NamedSample(L)) s->SetVolume(std::clamp(static_cast<float>(Number(L, 2)), 0.0f, 1.0f));
    return PushNumber(L, 0);
}

int setSoundVolume(lua_State* L) {
    // Not limited here: the sample keeps what it is given, its sound gets 0.0 .. 1.0.
    lua_Number volume = 0;
    // Reaches the samples that exist now; later ones take their volume from playSnd or their
    // template.
    if (LastNumber(L, volume))
        for (SoundSample* s : CGame::Instance().soundSamples) s->SetVolume(static_cast<float>(volume));
    return PushNumber(L, 0);
}

int setSoundTemplateVolume(lua_State* L) {
    lua_Number volume = 0;
    // Existing samples keep their volume, which they copied when made; only later ones that give
    // none of their own take this.
    if (LastNumber(L, volume))
        for (SoundTemplate* t : CGame::Instance().soundTemplates) t->volume = static_cast<float>(volume);
    return PushNumber(L, 0);
}

int setSoundPriority(lua_State* L) {
    // Read and ignored: the sound layer has no priorities.
    lua_Number ignored = 0;
    LastNumber(L, ignored);
    return PushNumber(L, 0);
}

}  // namespace scripts
