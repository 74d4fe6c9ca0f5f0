#pragma once
// A sound system published to the editor tools for one test, keeping every command it is sent.

#include "app/kernel/NeighbourServices.h"
#include "audio/game/ISoundSystem.h"

#include <cstdint>
#include <string>
#include <vector>

struct SentCommand
{
    uint32_t mEvent;
    std::vector<cSoundParameter> mParameters;
    std::string mText;
};

class RecordingSound final : public ISoundSystem
{
public:
    RecordingSound() { gNeighbourServices.mSoundSystem = this; }
    ~RecordingSound() { gNeighbourServices.mSoundSystem = nullptr; }
    RecordingSound(const RecordingSound&) = delete;
    RecordingSound& operator=(const RecordingSound&) = delete;
    void SelectListener(uint32_t) override {}
    void PostEvent(uint32_t, uint32_t, uint32_t, uint32_t, float) override {}
    void SetListenerPosition(const float*) override {}
    void SendCommand(uint32_t eventId, const cSoundParameter* parameters, size_t count) override
    {
        SentCommand sent{eventId, {parameters, parameters + count}, {}};
        for (size_t i = 0; i < count; ++i)
            if (parameters[i].mText)
                sent.mText = parameters[i].mText;
        mSent.push_back(sent);
    }
    // Commands of the event with the parameter holding the value.
    int Count(uint32_t eventId, uint32_t soundParam, uint32_t soundId) const
    {
        int n = 0;
        for (const SentCommand& s : mSent)
            if (s.mEvent == eventId)
                for (const cSoundParameter& p : s.mParameters)
                    n += p.mId == soundParam && p.mInt == soundId ? 1 : 0;
        return n;
    }
    // Interface sounds played with that id.
    int Played(uint32_t soundId) const { return Count(0x03475365u, 0x03475381u, soundId); }
    std::vector<SentCommand> mSent;
};
