// cMixModeTable: the game's mix modes by id and the sounds they keep playing. A sound wanted by
// several active modes plays once: each acquire counts, and only the last release stops it or
// keeps it paused. A kept-paused sound is resumed under its old handle when a mode wants it
// again within half a second of frame time; after that it is stopped and its handle returned.
//
// The table also answers two messages (the sound system's restart and one more) as handled,
// doing nothing else with them. Main thread only.
#pragma once

#include "Core/AxlKernel/messaging/HandlerRegistration.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>
#include <map>

namespace Sound
{

class cMixMode;

class cMixModeTable : public Zo::Messaging::IHandler
{
public:
    static constexpr uint32_t kRestartDoneMessage = 0x0578F803;
    static constexpr uint32_t kSecondMessage = 0x07C7686F;
    static constexpr float kKeepPausedSeconds = 0.5f;

    cMixModeTable() = default;
    ~cMixModeTable() override;
    cMixModeTable(const cMixModeTable&) = delete;
    cMixModeTable& operator=(const cMixModeTable&) = delete;

    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    int32_t AddRef() override { return ++mRefCount; }
    // The release that leaves no reference deletes the table.
    int32_t Release() override;

    // Registers the table for its two messages.
    void RegisterMessages(Zo::Messaging::MessageServer* server);
    // Enters the mode under its id with a reference of the table; false (nothing taken) when
    // the id has a mode already.
    bool AddMixMode(uint32_t id, cMixMode* mode);
    cMixMode* FindMixMode(uint32_t id) const;
    // False without such a mode.
    bool ActivateMixMode(uint32_t id);
    bool DeactivateMixMode(uint32_t id, bool stop);

    void AcquireMixSound(uint32_t soundId);
    void ReleaseMixSound(uint32_t soundId, bool stop);
    // Every mode deactivated (value 0) and let go; every mix sound stopped and its handle
    // returned; the message registration removed.
    void ClearMixModes();
    // Kept-paused sounds age by the frame time; past half a second they stop.
    void UpdateMixSounds(float seconds);

    struct MixSound
    {
        uint32_t mHandle = 0;
        int32_t mCount = 0;
        float mPausedTime = 0.0f;
    };
    const std::map<uint32_t, MixSound>& Sounds() const { return mSounds; }
    const std::map<uint32_t, cMixMode*>& Modes() const { return mModes; }
    bool IsRegistered() const { return mRegistration.IsRegistered(); }

private:
    void StopAndForget(std::map<uint32_t, MixSound>::iterator it);

    int32_t mRefCount = 0;
    std::map<uint32_t, cMixMode*> mModes; // with a reference each
    std::map<uint32_t, MixSound> mSounds;
    Zo::Messaging::HandlerRegistration mRegistration;
};

} // namespace Sound
