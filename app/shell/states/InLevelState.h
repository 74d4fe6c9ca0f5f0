#pragma once
// cInLevelState (state 6): play in a level. Each frame it runs the pointer input, the squad and
// screen toggles and the game client's update, keeps the follow camera on the local creature,
// labels team mates, draws a path towards the level's objective, switches the "dead" mix while
// the local creature is down, enters a cinematic the server announced once the creature stands
// in its spot, and leaves the level when the server says the level is over.
//
// Changes among the level states (6, 7, 8) keep the level loaded: entering from one of them
// neither restarts the level audio nor moves the camera to the spawn point, and leaving towards
// one of them does not end the level.

#include "app/shell/states/LevelState.h"
#include "client/ILevelClient.h"

#include <vector>

// The cinematic the server announced, shared with the cinematic state.
struct cCinematicCue
{
    bool mPending = false;
    int64_t mDeadlineMs = 0;
    cPoint3 mSpot;
    float mRadius = 0.0f;
};
cCinematicCue& LevelCinematic();

class cInLevelState : public cLevelState
{
public:
    void Init(cStateMachine* machine) override;
    void OnEnter(int32_t previousId, int32_t thisId) override;
    void OnExit(int32_t thisId, int32_t nextId) override;
    void Update() override;
    void PostUpdate() override;

    bool IsShowingPath() const { return mShowPath; }
    bool IsShowingNames() const { return mShowNames; }
    bool IsDeadMixActive() const { return mDeadMix; }
    const cPoint3& GetObjectivePoint() const { return mObjective; }

    // Family 73: the cinematic cue (delay, spot, radius).
    static void OnCinematicMessage(cState* target, nOrvelNet::cMessage* message);
    static void OnTutorialComplete(cState* target, nOrvelNet::cMessage& message,
                                   nOrvelNet::cMessageReadContext& context);

private:
    void UpdateObjectivePath(ILevelClient& level);
    void UpdateDeadMix(ILevelClient& level);
    void UpdateCinematicCue(ILevelClient& level);

    std::vector<cPoint3> mPath;
    cPoint3 mObjective;
    cPoint3 mPathTarget;
    cPoint3 mPathOrigin;
    bool mShowPath = false;
    bool mShowNames = true;
    bool mMinimap = true;
    bool mDeadMix = false;
};

// Whether the local creature is within the cue's radius of its spot (true without a creature).
bool IsInCinematicSpot(ILevelClient& level, const cCinematicCue& cue);
