#pragma once
// cActionRequests: the player's commands (use an ability, move, stop, cancel, swap creatures,
// overdrive, interact) as requests. Each is checked against the local player's state, queued
// in its slot (move, ability, generic), sent to the game server through the send gates and,
// once the checks pass, applied to the client simulator at once. Results: positive allowed
// (1 now, 2 wait, 3 after approaching, 4 approach check failed), negative refused (the k*
// codes below). The game client owns one and makes it current; it pumps the slots every frame
// and hands the simulator's applied action records to ApplyActionEvent. Main thread only.

#include "client/actions/ActionRecord.h"

#include <cstddef>
#include <cstdint>

class IActionWorld;

class cActionRequests
{
public:
    enum : int32_t
    {
        kAllowed = 1,
        kWait = 2,
        kApproach = 3,
        kApproachFailed = 4,
        kNoDefinition = -9984,
        kRefused = -9985,
        kTestOnly = -9986,
        kNoCreature = -9987,
        kSlotLocked = -9988,
        kNoCharge = -9990,
        kBorderBand = -9991,
        kMindControlled = -9992,
        kSilenced = -9993,
        kBadRank = -9994,
        kCannotMove = -9996,
        kNoMana = -9997,
        kBusy = -9998,
        kCoolingDown = -9999,
    };
    static constexpr int64_t kWaitLimitMs = 1000;
    static constexpr int64_t kBasicWaitLimitMs = 250;
    static constexpr int64_t kSendGateMs = 200;
    static constexpr int64_t kReportWindowMs = 3000;
    static constexpr int32_t kReportSlots = 8;
    static constexpr uint32_t kLocalAbilityId = 0xE9EFC189u;

    // Feedback events of refusals.
    static constexpr uint32_t kEventSwapRefused1 = 0xA2BC2E34u, kEventSwapRefused2 = 0x46C0BC39u,
                              kEventSwapRefused3 = 0x38571612u, kEventOverdriveNotReady = 0x566C721Bu,
                              kEventCoolingDown = 0xA5F61911u, kEventNoMana = 0x17162DC8u,
                              kEventNoCharge = 0xBE855F87u, kEventTestOnly = 0x6A72BE7Du;

    static cActionRequests* GetCurrent();
    static void SetCurrent(cActionRequests* requests);
    // The process-wide sequence counter: incremented before use, skipping 0.
    static uint8_t NextSequence();
    static void SetSequenceForTest(uint8_t value);

    // Checks.
    int32_t CanUseAbility(int32_t slot, const float targetPoint[3], uint32_t targetObject);
    int32_t CanMove();
    int32_t CanDoAction(uint32_t type, const uint8_t* payload, size_t length);
    int32_t CheckAbilityUse(uint32_t abilityId, uint32_t user, uint32_t target, const float targetPoint[3],
                            uint32_t rank);
    bool IsAbilitySlotUsable(int32_t slot);
    bool CanSwapCreature();
    bool CanActNow();
    bool IsLocalCreatureBusy();
    bool IsPointerInBorderBand();

    // Requests.
    int32_t RequestUseAbility(int32_t slot, const float aimPoint[3], const float targetPoint[3],
                              uint32_t targetObject, uint32_t value, uint32_t mode, bool commit);
    int32_t RequestMove(const float targetPoint[3], uint32_t value);
    int32_t RequestStop(bool alreadySent);
    int32_t CancelAbility();
    int32_t RequestAction(uint32_t type, const void* payload, size_t length);
    int32_t RequestObjectAction(uint32_t objectHandle);

    // The game server's answers.
    void SetCombatTarget(uint8_t sequence, int32_t target);
    void EndAbilityRequest(uint8_t sequence, int32_t target);
    int32_t GetCombatTarget() const { return mCombatTarget; }
    void ClearCombatTarget() { mCombatTarget = 0; }

    // Sends and applies the pending requests (every frame, and after each request).
    void PumpActionRequests();
    // The local application of an action record (header and payload); a record shorter than
    // its type's payload is ignored.
    void ApplyActionEvent(const uint8_t* record, size_t length);
    // The simulator's action callback: the record's bytes with their type.
    static void OnSimulatorAction(uint32_t type, const void* record, size_t length);

    // Failure feedback: at most one report per slot 0..7 every 3000 ms for kinds 7 and 8.
    void ReportActionResult(uint32_t kind, int32_t slot, int32_t result);

    bool IsAbilityPending() const { return mAbility.mPending; }
    bool IsAbilitySent() const { return mAbility.mSent; }
    int32_t GetPendingAbilitySlot() const { return mAbility.mSlot; }
    bool IsMovePending() const { return mMove.mPending; }
    bool IsGenericPending() const { return mGeneric.mPending; }
    uint8_t GetAbilitySequence() const { return mAbility.mSequence; }

private:
    struct MoveSlot
    {
        bool mPending = false;
        bool mSent = false;
        bool mStop = false;
        float mPoint[3] = {};
        uint32_t mValue = 0;
    };
    struct AbilitySlot
    {
        bool mPending = false;
        bool mSent = false;
        uint8_t mSequence = 0;
        bool mCancel = false;
        int32_t mSlot = 0;
        float mAim[3] = {};
        float mPoint[3] = {};
        uint32_t mTarget = 0;
        uint32_t mValue = 0;
        uint32_t mMode = 0;
    };
    struct GenericSlot
    {
        bool mPending = false;
        bool mSent = false;
        uint8_t mSequence = 0;
        uint32_t mType = 0;
        uint8_t mPayload[ActionRecord::kMaxPayload] = {};
        size_t mLength = 0;
    };

    IActionWorld* World() const;
    bool LivingCreature(uint32_t& creature);
    bool AbilityGateOpens(int32_t slot, bool cancel, int64_t now);
    bool MoveGateOpens(bool stop, int64_t now);
    bool BuildRecord(uint8_t type, uint8_t sequence, const uint8_t* payload, size_t length,
                     ActionRecord::cRecord& out);
    void Send(const ActionRecord::cRecord& record);
    void ApplyLocally(const ActionRecord::cRecord& record);
    ActionRecord::cRecord AbilityRecord();
    ActionRecord::cRecord MoveRecord();
    ActionRecord::cRecord GenericRecord();

    MoveSlot mMove, mLastMove;
    AbilitySlot mAbility, mLastAbility;
    GenericSlot mGeneric, mLastGeneric;
    int32_t mCombatTarget = 0;
    int64_t mLastAbilitySend = 0;
    int32_t mLastAbilitySendSlot = -1;
    bool mAbilitySendKnown = false;
    int64_t mLastMoveSend = 0;
    bool mMoveSendKnown = false;
    int64_t mReportTimes[kReportSlots] = {};
    bool mReported[kReportSlots] = {};
};
