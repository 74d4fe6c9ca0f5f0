/*
 * Turns script calls into commands for the game's sound system. StartSound reserves a voice and
 * returns it as a handle; scripts pass that handle to the other voice functions to stop, move or
 * adjust the sound, while SetGlobalProperty needs no voice. Each function packs its arguments into
 * typed parameters and posts them through Send, which drops the command when there is no sound
 * system.
 */
#include "lua/bindings/ClientAudioBindings.h"

#include "lua/LuaThreadBase.h"

#include "app/kernel/NeighbourServices.h"
#include "audio/game/ISoundSystem.h"
#include "audio/game/layer/MessageEvents.h"

extern "C" {
#include <lua.h>
}

#include <iterator>

namespace {

namespace EventIds = Audio::EventIds;
namespace RecordIds = Audio::RecordIds;

float Number(lua_State* L, int index) { return float(lua_tonumber(L, index)); }
// A missing argument counts as 0. Lua's own truth rule applies otherwise: nil and false give 0,
// and the number 0 gives 1.
uint32_t Flag(lua_State* L, int index) { return lua_gettop(L) >= index && lua_toboolean(L, index) ? 1u : 0u; }

// N is deduced from the braced list at the call, so the count passed on cannot differ from the
// number of parameters.
template <size_t N> void Send(uint32_t command, const cSoundParameter (&parameters)[N])
{
    if (ISoundSystem* sound = gNeighbourServices.mSoundSystem)
        sound->SendCommand(command, parameters, N);
}

int StartSound(lua_State* L)
{
    ISoundSystem* sound = gNeighbourServices.mSoundSystem;
    uint32_t voice = 0;
    if (sound)
    {
        // The voice is reserved before the command is posted, because the command carries it and
        // the script gets the same number back at once.
        voice = sound->NewVoice();
        const uint32_t id = GetHandleFromArgument(L, 1);
        // The argument count, not the name the script used, decides whether the sound has a
        // position: an id and three coordinates make four. StartSound with four arguments is
        // therefore positioned too.
        if (lua_gettop(L) >= 4)
            Send(EventIds::kStartSound,
                 {cSoundParameter::Int(RecordIds::kSoundId, id), cSoundParameter::Int(RecordIds::kHandle, voice),
                  cSoundParameter::Float(RecordIds::kPositionX, Number(L, 2)),
                  cSoundParameter::Float(RecordIds::kPositionY, Number(L, 3)),
                  cSoundParameter::Float(RecordIds::kPositionZ, Number(L, 4))});
        else
            Send(EventIds::kStartSound,
                 {cSoundParameter::Int(RecordIds::kSoundId, id), cSoundParameter::Int(RecordIds::kHandle, voice)});
    }
    lua_pushlightuserdata(L, HandleToLua(voice));
    return 1;
}

int StopSound(lua_State* L)
{
    const uint32_t voice = GetHandleFromArgument(L, 1);
    // Voice 0 is what StartSound returns without a sound system, so stopping it sends nothing.
    if (voice != 0)
        Send(EventIds::kStopSound, {cSoundParameter::Int(RecordIds::kHandle, voice),
                                    cSoundParameter::Int(RecordIds::kStopMode, Flag(L, 2))});
    return 0;
}

int SetSoundGain(lua_State* L)
{
    Send(EventIds::kSoundGain, {cSoundParameter::Int(RecordIds::kHandle, GetHandleFromArgument(L, 1)),
                                cSoundParameter::Float(RecordIds::kGain, Number(L, 2))});
    return 0;
}

int SetSoundPosition(lua_State* L)
{
    // All three coordinates are sent each time; one left out is read as 0 and does not keep its
    // former value.
    Send(EventIds::kSoundPosition, {cSoundParameter::Int(RecordIds::kHandle, GetHandleFromArgument(L, 1)),
                                    cSoundParameter::Float(RecordIds::kPositionX, Number(L, 2)),
                                    cSoundParameter::Float(RecordIds::kPositionY, Number(L, 3)),
                                    cSoundParameter::Float(RecordIds::kPositionZ, Number(L, 4))});
    return 0;
}

int SetSoundProperty(lua_State* L)
{
    Send(EventIds::kSoundProperty, {cSoundParameter::Int(RecordIds::kHandle, GetHandleFromArgument(L, 1)),
                                    cSoundParameter::Int(RecordIds::kPropertyId, GetHandleFromArgument(L, 2)),
                                    cSoundParameter::Float(RecordIds::kValue, Number(L, 3)),
                                    cSoundParameter::Int(RecordIds::kFlag, Flag(L, 4))});
    return 0;
}

int SetGlobalProperty(lua_State* L)
{
    Send(EventIds::kGlobalProperty, {cSoundParameter::Int(RecordIds::kPropertyId, GetHandleFromArgument(L, 1)),
                                     cSoundParameter::Float(RecordIds::kValue, Number(L, 2))});
    return 0;
}

// Both start names point to the same native function.
const cLuaNamespaceEntry kEntries[] = {
    {"StartSound", &StartSound},
    {"StartSoundAtPosition", &StartSound},
    {"StopSound", &StopSound},
    {"SetSoundGain", &SetSoundGain},
    {"SetSoundPosition", &SetSoundPosition},
    {"SetSoundProperty", &SetSoundProperty},
    {"SetGlobalProperty", &SetGlobalProperty},
};

} // namespace

// Only hands out the table; this function registers nothing itself. The count may be null, and the
// table is static, so the pointer stays valid.
const cLuaNamespaceEntry* ClientAudioEntries(uint32_t* count)
{
    if (count)
        *count = uint32_t(std::size(kEntries));
    return kEntries;
}
