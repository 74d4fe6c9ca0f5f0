// cMixMode: one configured mix that the game switches on and off. While active (value 1.0) it
// keeps its start sounds playing through the mix-mode table, pauses its pause groups, has
// stopped the sounds of its stop groups and has handed the sound system its mix settings (one
// mix event of up to four limit arrays; an empty mix event on deactivation withdraws them). A
// reload of its configuration re-reads it in place, restarting an active mode.
#pragma once

#include "audio/game/layer/MessageBoundValue.h"

#include <cstdint>
#include <vector>

namespace Sound
{

class cMixModeTable;

class cMixMode : public Audio::cMessageBoundValue
{
public:
    static constexpr uint32_t kResourceType = 0x0497925E;
    static constexpr uint32_t kStartSounds = 0x6C4692B7; // "startsounds"
    static constexpr uint32_t kPauseGroups = 0x4A253755; // "pausegroups"
    static constexpr uint32_t kStopGroups = 0xECDC329D;  // "stopgroups"
    static constexpr uint32_t kMixArrays[4] = {0x4F76ED4A, 0xA6C8BFCC, 0xE91C6F7E, 0x8750500D};
    static constexpr uint32_t kPreloadArray = 0x1FC4BCE8;
    static constexpr uint32_t kPauseProperty = 0xB85523E5; // "pause"

    cMixMode(cMixModeTable* table, uint32_t instance, uint32_t type, uint32_t group);

    // Value 0, then the base's registration and configuration; true.
    bool Load() override;
    void ApplyConfiguration() override;
    // Nothing while active.
    void Activate();
    // Nothing while inactive; `stop` stops start sounds nobody else holds, else keeps them paused.
    void Deactivate(bool stop);

    bool IsActive() const { return mActive; }
    const std::vector<uint32_t>& StartList() const { return mStartList; }
    const std::vector<uint32_t>& PauseList() const { return mPauseList; }
    const std::vector<uint32_t>& StopList() const { return mStopList; }

private:
    cMixModeTable* mTable;
    uint32_t mType, mGroup;
    std::vector<uint32_t> mStartList, mPauseList, mStopList;
    bool mMixEventSent = false;
    bool mActive = false;
};

} // namespace Sound
