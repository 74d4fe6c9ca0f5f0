#pragma once
// cCreatureAnimState: what the animation state machine keeps for one creature model: the main
// and overlay state slots, the base locomotion state, the character overlay tracks, the
// per-creature cycle positions and the timers. The model graphics create it with the model and
// destroy it with the model. The track operations of AnimTracks do nothing (and report
// nothing) for a record without a creature.

#include "Core/AxlKernel/memory/FixedHashMap.h"

#include <cstdint>

class ICreatureAnimTracks;
class cGameObject;

class cCreatureAnimState
{
public:
    static constexpr uint32_t kNoRequest = 0xFFFFFFFFu;
    static constexpr const char* kAllocationTag = "OV_Graphics";

    enum Phase : int32_t
    {
        kPhaseIdle = 0,
        kPhaseIntro = 1,
        kPhaseMain = 2,
        kPhaseOutro = 3,
        kPhaseStanding = 4, // base state, slot empty
        kPhaseMoving = 5,
        kPhaseStopping = 6,
    };

    cCreatureAnimState() = default;
    ~cCreatureAnimState();
    cCreatureAnimState(const cCreatureAnimState&) = delete;
    cCreatureAnimState& operator=(const cCreatureAnimState&) = delete;

    cGameObject* object = nullptr;
    ICreatureAnimTracks* creature = nullptr;
    uint32_t mainCurrentMeta = 0;
    uint32_t mainCurrent = 0;
    uint32_t mainPendingMeta = 0;
    uint32_t mainPending = 0; // 0: stop the slot; kNoRequest: nothing asked (the first update sets it)
    uint32_t baseState = 0;
    uint32_t overlayCurrent = 0;
    uint32_t overlayCurrentMeta = 0;
    uint32_t overlayPending = 0;
    uint32_t overlayPendingMeta = 0;
    uint32_t mainTrack = 0;
    uint32_t overlayTrack = 0;
    uint32_t characterOverlayTracks[3] = {0, 0, 0};
    int32_t mainPhase = kPhaseIdle;
    int32_t mainIndex = 0;
    int32_t overlayPhase = kPhaseIdle;
    int32_t overlayIndex = 0;
    tFixedHashMap<uint32_t, 4, 7> cycleIndex; // state or meta-state id -> list position last chosen
    float sinceCombat = 0.0f;
    float idleTime = 0.0f;
    bool statusActive = false;
    bool characterOverlaysOn = false;
    bool mainCurrentFlag = false;
    bool mainPendingFlag = false;
    ICreatureAnimTracks* attachment = nullptr; // held references, released with the record
    ICreatureAnimTracks* secondAttachment = nullptr;
    bool characterOverlaysEnabled = true;
    bool instanceFlagOff = false;
    float speed = 1.0f;
};

namespace AnimTracks {

constexpr uint32_t kRootBone = 0x746F6F72u; // "root" as a little-endian word

uint32_t StartMainTrack(cCreatureAnimState& record, uint32_t animId, float startTime, float blendIn, float blendOut,
                        bool cancelOthers);
uint32_t StartBaseTrack(cCreatureAnimState& record, uint32_t animId, float startTime, float blendIn, float blendOut);
uint32_t StartOverlayTrack(cCreatureAnimState& record, uint32_t animId, float weight);
bool IsTrackDone(cCreatureAnimState& record, uint32_t track);
float GetAnimDuration(cCreatureAnimState& record, uint32_t animId);
void SetModelPosition(cCreatureAnimState& record, const float point[3]);
void AttachModel(cCreatureAnimState& record, ICreatureAnimTracks* other, int32_t slot);
void SetRates(cCreatureAnimState& record, float rate, float scale);
void SetInstanceFlag(cCreatureAnimState& record, bool flag);
bool GetBoneTransform(cCreatureAnimState& record, uint32_t boneId, float out[16], uint32_t flags);
// Places the creature out of sight (mode 1 at 0, -10, 0) and lets go of its attached child.
void Park(cCreatureAnimState& record);

} // namespace AnimTracks
