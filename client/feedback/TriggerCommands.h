#pragma once
// The command strings that level designers attach to triggers. When the trigger fires on the
// client, its text may start a movie, play a sound, show or hide the trigger's owner object,
// switch sound mixes, replay the owner's animations, start its spline camera chain or fade the
// screen.
//
// Text: commands separated by ";"; each a keyword, optionally followed by "=" and a value that
// runs to the next ";" or the end. Keywords match as prefixes in any letter case; spaces and
// tabs before keywords and before "=" are skipped. A value of 256 characters or more before
// its ";" counts as empty; a last value is cut to 255 characters. An unknown keyword ends the
// text (the commands before it have run).
//
//   Movie=<key>    stops the playing movie, then plays the movie of the resource key (flags 4)
//                  unless the caller skips movies
//   Audio=<name>   starts the sound of the lower-case FNV-1 hash of the name on a new voice
//   Visible=<v>    (with an owner) shows the owner when v is "true" in any case, else hides it
//   StartMix=<n>, StopMix=<n>   enters or leaves the mix whose id is the FNV-1 hash of the
//                  name as written
//   Anim           (with an owner that has a graphics control) replays its models' animation
//   Chain          (with an owner that has a spline camera) starts the camera chain
//   FadeOut=<s>, FadeIn=<s>     fades the screen out or in over s seconds (invalid: 0)

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

// Runs the commands for the trigger object (its owner is the object it names); false when the
// trigger object does not exist, else true.
bool RunTriggerCommands(uint32_t trigger, const char* text, bool skipMovie);

// The commands of a text and their values, as RunTriggerCommands runs them (hasOwner and the
// owner's components decide which keywords are known).
struct cTriggerCommand
{
    enum Kind : int32_t
    {
        kMovie,
        kAudio,
        kVisible,
        kStartMix,
        kStopMix,
        kAnim,
        kChain,
        kFadeOut,
        kFadeIn,
    };
    Kind mKind;
    std::string mValue;
};

// The parser itself, calling back for each command in order.
using TriggerCommandCallback = void (*)(void* context, const cTriggerCommand& command);
void ParseTriggerCommandText(const char* text, bool hasOwner, bool hasGraphicsControl, bool hasSplineCamera,
                             TriggerCommandCallback callback, void* context);

// The same with any callable.
template <class Visitor>
void ParseTriggerCommands(const char* text, bool hasOwner, bool hasGraphicsControl, bool hasSplineCamera,
                          Visitor&& visit)
{
    using Callable = std::remove_reference_t<Visitor>;
    ParseTriggerCommandText(
        text, hasOwner, hasGraphicsControl, hasSplineCamera,
        [](void* context, const cTriggerCommand& command) { (*static_cast<Callable*>(context))(command); },
        const_cast<void*>(static_cast<const void*>(&visit)));
}
