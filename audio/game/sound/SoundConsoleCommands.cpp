/*
 * Parses the typed arguments of three console commands and turns them into audio events, a sound
 * start and a global property. Each command is a small class that holds a reference to the audio
 * system and does its work in ParseLine. Arguments are checked first and bad input is thrown as a
 * script error, so nothing reaches the audio system from a malformed line. The two functions at
 * the end add the commands to the cheat manager and take them out again by name.
 */
#include "audio/game/sound/SoundConsoleCommands.h"

#include "audio/game/sound/AudioEvents.h"

#include "audio/game/layer/AudioSystem.h"

#include "app/kernel/ResourceKeyText.h"
#include "app/script/console/CheatManager.h"
#include "app/script/linescript/Command.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/text/HexDigit.h"
#include "Core/AxlKernel/text/NumberText.h"

#include <cstring>

namespace Sound {

namespace {

// "0x" and one to eight hexadecimal digits.
bool ParseHexId(const char* text, uint32_t& id)
{
    // The length limit of 10 is the prefix plus eight digits, which is as much as 32 bits hold, so
    // the shift below cannot lose digits.
    if (text[0] != '0' || (text[1] != 'x' && text[1] != 'X') || text[2] == '\0' || std::strlen(text) > 10)
        return false;
    uint32_t value = 0;
    for (const char* p = text + 2; *p; ++p)
    {
        const int digit = Zo::HexDigitValue(static_cast<unsigned char>(*p));
        if (digit < 0)
            return false;
        // Each digit moves the earlier ones up by four bits: "0x1F" gives 1, then 1 * 16 + 15 =
        // 31.
        value = value << 4 | uint32_t(digit);
    }
    // The result is written only after the last digit has passed, so a refused text leaves the
    // caller's id as it was.
    id = value;
    return true;
}

// A whole decimal number; throws otherwise.
float ParseValue(const char* text)
{
    const char* end = nullptr;
    const double value = Zo::StdC::Atof(text, &end);
    // The parse must consume something and must reach the end of the text: "1.5" passes, while
    // "1.5x" and "x" throw.
    if (end == text || *end != '\0')
        throw Zo::LineScript::cError("Not a number: '%s'", text);
    return float(value);
}

class cAudioEventCommand final : public LineScript::Command
{
public:
    explicit cAudioEventCommand(Audio::AudioSystem& audio) : mAudio(audio) {}
    void ParseLine(LineScript::Line& line) override
    {
        int32_t count = 0;
        // One event id and at most 16 pairs, which matches the two arrays of 16 below. Raise both
        // together.
        const char* const* args = line.GetArgumentsRange(&count, 1, 1 + 2 * 16);
        // The event id makes a complete line odd in length, so an even count means that a record
        // has no value.
        if (count % 2 == 0)
            throw Zo::LineScript::cError("Each record needs a value");
        const uint32_t event = Id(args[0]);
        float values[16];
        uint32_t records[16];
        // Pairs start at argument 1, and i / 2 gives their slot: i = 1 fills slot 0, i = 3 fills
        // slot 1. All pairs are parsed before BeginEvent because ParseValue can throw, and a throw
        // after it would leave an event begun but not sent.
        for (int32_t i = 1; i < count; i += 2)
        {
            records[i / 2] = Id(args[i]);
            values[i / 2] = ParseValue(args[i + 1]);
        }
        mAudio.BeginEvent(event);
        for (int32_t i = 0; i < count / 2; ++i)
            mAudio.AddFloat(records[i], values[i]);
        mAudio.SendEvent();
        LineScript::PrintToConsoleOutput(mpParser, "aev: event 0x%08x sent with %d records\n", event, count / 2);
    }
    const char* GetDescription(int32_t) override { return "aev event [record value]...: sends an audio event"; }

private:
    // A text that is not a valid hexadecimal id is hashed as a name, and that includes "0x"
    // followed by nine digits.
    uint32_t Id(const char* text)
    {
        uint32_t id = 0;
        return ParseHexId(text, id) ? id : mAudio.HashName(text);
    }
    Audio::AudioSystem& mAudio;
};

class cAudioStartCommand final : public LineScript::Command
{
public:
    explicit cAudioStartCommand(Audio::AudioSystem& audio) : mAudio(audio) {}
    void ParseLine(LineScript::Line& line) override
    {
        const char* name = line.GetArguments(1)[0];
        uint32_t sound = 0;
        Zo::ResourceKey key;
        if (!ParseHexId(name, sound) && ResourceKeyFromNarrowString(key, name, 0, 0))
            sound = key.mInstance;
        // Zero stands for no sound, so an explicit "0x0" is refused here as well. The check comes
        // before a handle is allocated, so a bad name takes none.
        if (sound == 0)
            throw Zo::LineScript::cError("No sound named '%s'", name);
        const uint32_t handle = mAudio.AllocateVoiceHandle();
        if (handle == 0)
        {
            LineScript::PrintToConsoleOutput(mpParser, "asc: no voice handle free\n");
            return;
        }
        StartSound(sound, handle);
        LineScript::PrintToConsoleOutput(mpParser, "asc: sound 0x%08x started on handle %u\n", sound, handle);
    }
    const char* GetDescription(int32_t) override { return "asc sound: starts a sound on a new voice"; }

private:
    Audio::AudioSystem& mAudio;
};

class cUserMusicCommand final : public LineScript::Command
{
public:
    explicit cUserMusicCommand(Audio::AudioSystem& audio) : mAudio(audio) {}
    void ParseLine(LineScript::Line& line) override
    {
        int32_t count = 0;
        const char* const* args = line.GetArgumentsRange(&count, 0, 1);
        const uint32_t id = mAudio.HashName(kUserMusicCommandName);
        if (count == 1)
        {
            // The whole text is compared, so "01" and "1.0" are refused too.
            if (std::strcmp(args[0], "0") != 0 && std::strcmp(args[0], "1") != 0)
                throw Zo::LineScript::cError("usermusic takes 0 or 1");
            mValue = args[0][0] == '1' ? 1.0f : 0.0f;
            SetGlobalProperty(id, mValue);
        }
        // Prints the value kept by this command object, which is 0 until the command first sets
        // it. It is not read back from the audio system.
        LineScript::PrintToConsoleOutput(mpParser, "usermusic = %d\n", mValue != 0.0f ? 1 : 0);
    }
    const char* GetDescription(int32_t) override { return "usermusic [0|1]: the player's own music plays"; }

private:
    Audio::AudioSystem& mAudio;
    float mValue = 0.0f;
};

} // namespace

void RegisterSoundConsoleCommands(Audio::AudioSystem& audio, CheatManager* cheats)
{
    if (cheats == nullptr)
        return;
    // The commands keep a reference to the audio system, so they must be unregistered before it is
    // destroyed. cSystem::Stop does this.
    cheats->RegisterCommand(kAudioEventCommandName, new cAudioEventCommand(audio), false);
    cheats->RegisterCommand(kAudioStartCommandName, new cAudioStartCommand(audio), false);
    cheats->RegisterCommand(kUserMusicCommandName, new cUserMusicCommand(audio), false);
}

void UnregisterSoundConsoleCommands(CheatManager* cheats)
{
    if (cheats == nullptr)
        return;
    for (const char* name : {kAudioEventCommandName, kAudioStartCommandName, kUserMusicCommandName})
        cheats->UnregisterCommand(name);
}

} // namespace Sound
