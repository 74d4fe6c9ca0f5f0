/*
 * Parses a trigger's command text and carries out each command as soon as it is read.
 * RunTriggerCommands looks up the trigger and its owner in the published feedback world, then
 * hands the text and the owner's abilities to ParseTriggerCommandText. The parser walks the text
 * with one moving pointer, uses ReadValue for keywords that take a value, and calls back once per
 * command in text order. The callback sends the command to the movie manager, audio, graphics or
 * the feedback world.
 */
#include "client/feedback/TriggerCommands.h"

#include "client/audio/SoundCommands.h"
#include "client/feedback/IFeedbackWorld.h"

#include "app/kernel/NeighbourServices.h"
#include "graphics/objects/IGameGraphics.h"
#include "sharing/IMovieManager.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/text/NumberText.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstring>
#include <strings.h>

namespace {

// The limit counts a terminator, so the longest value kept is 255 characters.
constexpr size_t kValueBuffer = 256;

struct Keyword
{
    const char* mText;
    cTriggerCommand::Kind mKind;
    bool mTakesValue;
};

// The terminating zero is neither a space nor a tab, so the scan cannot run past the end. Line
// breaks are not skipped, and one in front of a keyword therefore matches nothing.
const char* SkipBlanks(const char* at)
{
    while (*at == ' ' || *at == '\t')
        ++at;
    return at;
}

// Moves past the value and returns it.
std::string ReadValue(const char*& at)
{
    // Blanks are skipped before the "=" but not after it, and those become part of the value:
    // "Visible= true" yields " true", which does not compare equal to "true".
    at = SkipBlanks(at);
    if (*at == '=')
        ++at;
    if (const char* end = std::strchr(at, ';'))
    {
        std::string value;
        if (size_t(end - at) < kValueBuffer)
            value.assign(at, end);
        // The pointer is left on the ";" for the parser's loop to consume. For "=intro;Chain" the
        // value is "intro" and the rest is ";Chain". An overlong value is skipped in the same way,
        // so the next command is still found.
        at = end;
        return value;
    }
    const size_t length = std::strlen(at);
    std::string value(at, length < kValueBuffer - 1 ? length : kValueBuffer - 1);
    at += length;
    return value;
}

} // namespace

void ParseTriggerCommandText(const char* text, bool hasOwner, bool hasGraphicsControl, bool hasSplineCamera,
                             TriggerCommandCallback callback, void* context)
{
    if (!text)
        return;
    const Keyword keywords[] = {
        {"Movie", cTriggerCommand::kMovie, true},       {"Audio", cTriggerCommand::kAudio, true},
        {"Visible", cTriggerCommand::kVisible, true},   {"StartMix", cTriggerCommand::kStartMix, true},
        {"StopMix", cTriggerCommand::kStopMix, true},   {"Anim", cTriggerCommand::kAnim, false},
        {"Chain", cTriggerCommand::kChain, false},      {"FadeOut", cTriggerCommand::kFadeOut, true},
        {"FadeIn", cTriggerCommand::kFadeIn, true},
    };
    const char* at = text;
    while (*at)
    {
        at = SkipBlanks(at);
        if (!*at)
            break;
        const Keyword* match = nullptr;
        for (const Keyword& keyword : keywords)
        {
            // A keyword whose requirement is not met is treated as unknown, which ends the text
            // instead of skipping one command: without an owner, "Visible=true;Audio=x" runs
            // nothing.
            if ((keyword.mKind == cTriggerCommand::kVisible && !hasOwner) ||
                (keyword.mKind == cTriggerCommand::kAnim && !(hasOwner && hasGraphicsControl)) ||
                (keyword.mKind == cTriggerCommand::kChain && !(hasOwner && hasSplineCamera)))
                continue;
            // The first match wins. No keyword in the table is a prefix of another, so their order
            // does not matter; a new one that breaks this must have the longer keyword listed
            // first.
            if (strncasecmp(at, keyword.mText, std::strlen(keyword.mText)) == 0)
            {
                match = &keyword;
                break;
            }
        }
        if (!match)
            return;
        // Each match moves the pointer by at least the keyword's length, which guarantees that the
        // loop ends.
        at += std::strlen(match->mText);
        cTriggerCommand command{match->mKind, {}};
        if (match->mTakesValue)
            command.mValue = ReadValue(at);
        callback(context, command);
        at = SkipBlanks(at);
        // One separator is consumed, and it is optional after a keyword without a value, so "Anim
        // Chain" gives two commands. A second ";" in a row matches no keyword and ends the text.
        if (*at == ';')
            ++at;
    }
}

bool RunTriggerCommands(uint32_t trigger, const char* text, bool skipMovie)
{
    IFeedbackWorld* world = GetFeedbackWorld();
    cFeedbackObject record;
    if (!world || !world->FindObject(trigger, record))
        return false;
    cFeedbackObject owner;
    // If the trigger names no owner or the owner is not found, the owner record keeps its
    // defaults. Its component flags are then false, and the parser never reports the commands that
    // use the owner's handle.
    const bool hasOwner = record.mOwner != 0 && world->FindObject(record.mOwner, owner);
    // The lambda captures locals by reference, which works because the parser calls it before
    // returning and does not keep it.
    ParseTriggerCommands(
        text, hasOwner, owner.mHasGraphicsControl, owner.mHasSplineCamera, [&](const cTriggerCommand& command) {
            IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
            switch (command.mKind)
            {
            case cTriggerCommand::kMovie:
                if (IMovieManager* movies = gNeighbourServices.mMovieManager)
                {
                    // The stop comes before the key is read, so a skipped movie or an unreadable
                    // key still ends the one that is playing.
                    movies->Stop();
                    Zo::ResourceKey key{};
                    const std::u16string keyText = ConvertToString16(command.mValue.c_str());
                    if (!skipMovie && ResourceKeyFromString(key, keyText.c_str(), 0, 0))
                    {
                        cMoviePlayRequest request;
                        request.mFlags = 4;
                        movies->Play(key, request);
                    }
                }
                break;
            case cTriggerCommand::kAudio:
                nAudio::StartSound(nAudio::NewVoice(), Zo::StdC::FNV1HashString8NoCase(command.mValue.c_str()));
                break;
            case cTriggerCommand::kVisible:
                world->SetObjectVisible(owner.mHandle, strcasecmp(command.mValue.c_str(), "true") == 0);
                break;
            case cTriggerCommand::kStartMix:
                StartSoundMix(Zo::StdC::FNV1HashString8(command.mValue.c_str()));
                break;
            case cTriggerCommand::kStopMix:
                StopSoundMix(Zo::StdC::FNV1HashString8(command.mValue.c_str()), 0);
                break;
            case cTriggerCommand::kAnim:
                if (graphics)
                    graphics->ReplayModelAnimations(owner.mHandle);
                break;
            case cTriggerCommand::kChain:
                world->StartSplineCameraChain(owner.mHandle);
                break;
            case cTriggerCommand::kFadeOut:
            case cTriggerCommand::kFadeIn:
                if (graphics)
                    graphics->StartScreenFade(command.mKind == cTriggerCommand::kFadeOut ? IGameGraphics::kFadeOut
                                                                                          : IGameGraphics::kFadeIn,
                                              float(Zo::StdC::Atof(command.mValue.c_str())));
                break;
            }
        });
    // True reports only that the trigger exists, even when the text is null or holds no known
    // command.
    return true;
}
