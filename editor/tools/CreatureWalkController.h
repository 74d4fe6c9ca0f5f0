#pragma once
// cCreatureWalkController: steers one animated creature of the editor's scene. Once a frame it
// walks the creature toward its target point at a fixed pace and turns it toward its target
// heading the shorter way, keeps it within kWalkRadius of the world origin and on the ground
// (a vertical ray through the ground), and keeps the point it looks at. Animations that forbid
// movement hold it in place; animations that pace movement scale walk and turn by their
// progress. Reference counted; main thread only.

#include "editor/model/EditorAllocation.h"

#include <cstdint>

class ICreatureAnimTracks;
class cModelWorld;
class cModelWorldManager;

// What the controller needs of its scene: the first ground hit of a segment.
class IWalkGround
{
public:
    virtual bool CastGround(const float start[3], const float end[3], float hit[3]) = 0;

protected:
    ~IWalkGround() = default;
};

// The ground of a model world: models tagged kWalkGroundTag.
class cModelWorldGround final : public IWalkGround
{
public:
    static constexpr uint32_t kWalkGroundTag = 0x026F3933u;
    cModelWorldGround(cModelWorld* world, cModelWorldManager* manager);
    bool CastGround(const float start[3], const float end[3], float hit[3]) override;

private:
    cModelWorld* mpWorld;
    uint64_t mTagMask = 0;
};

class cCreatureWalkController : public cEditorAllocated
{
public:
    static constexpr float kWalkRadius = 5.0f;

    cCreatureWalkController() = default;
    cCreatureWalkController(const cCreatureWalkController&) = delete;
    cCreatureWalkController& operator=(const cCreatureWalkController&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    // The new count; the Release that brings it to 0 deletes the controller.
    int32_t Release();

    // Holds the creature (counted, the previous one released) and the ground; clears the flags.
    void Attach(ICreatureAnimTracks* creature, IWalkGround* ground);
    void Detach();
    // The creature's own action, else the busy flag the owner stored.
    bool IsBusy() const;
    // The target is the point held within the walk radius (flattened to z = 0 when asked);
    // with apply the creature is put there at once (on the ground when flattened).
    void SetTarget(const float point[3], bool apply, bool flatten);
    // With apply the heading and the creature turn at once.
    void SetHeading(float angle, bool apply);
    // Follow mode: the look point follows the view (look mode 2); off: look mode 1 and the
    // look point (0, -10, 1).
    void SetFollowMode(bool follow);
    // The look points become the creature's position + its orientation x (0, -1.5, 0.5).
    void ResetLookTarget();
    void SetNoGroundTrace(bool on) { mbNoGroundTrace = on; }
    void SetBusyFlag(uint8_t value) { mbBusy = value; }
    void SetLastAnimation(uint32_t animId) { mLastAnimation = animId; }
    bool IsLastAnimation(uint32_t animId) const { return animId == mLastAnimation; }
    // Stores the byte in the creature and sets or clears bit 7 of its flag word.
    void SetCreatureFlag(uint8_t value);
    void SetOrbitLook(bool on) { mbOrbitLook = on; }
    void SetHover(float hover, float target, float rate)
    {
        mHover = hover;
        mHoverTarget = target;
        mHoverRate = rate;
    }
    void SetGroundDelay(float seconds) { mGroundDelay = seconds; }
    // One frame of elapsed milliseconds.
    void Update(float elapsedMs);

    const float* GetTarget() const { return mTarget; }
    const float* GetRequestedTarget() const { return mRequestedTarget; }
    const float* GetPosition() const { return mPosition; }
    float GetHeading() const { return mHeading; }
    float GetTargetHeading() const { return mTargetHeading; }
    float GetHover() const { return mHover; }
    float GetGroundDelay() const { return mGroundDelay; }
    const float* GetLookTarget() const { return mLookTarget; }
    const float* GetLookGoal() const { return mLookGoal; }
    ICreatureAnimTracks* GetCreature() const { return mpCreature; }
    uint32_t GetFlags() const { return mFlags; }

    // Each float zero or a normal finite number.
    static bool IsFiniteVector(const float v[3]);
    // The signed angle about z from u to v, clockwise (seen from above) positive.
    static float SignedAngleAboutZ(const float u[3], const float v[3]);

private:
    ~cCreatureWalkController();
    void SetCreatureHeading(float heading);
    void RotateByCreature(const float v[3], float out[3]) const;

    int32_t mRefCount = 0;
    ICreatureAnimTracks* mpCreature = nullptr; // counted
    IWalkGround* mpGround = nullptr;
    uint32_t mFlags = 0;
    uint32_t mSpare[2] = {0, 0};
    uint32_t mLastAnimation = 0;
    float mRequestedTarget[3] = {0, 0, 0};
    float mTarget[3] = {0, 0, 0};
    float mPosition[3] = {0, 0, 0};
    float mTargetHeading = 0;
    float mHeading = 0;
    float mWalkSpeed = 2.5f;
    float mTurnRate = 3.14159265358979323846f;
    bool mbNoGroundTrace = false;
    bool mbFollowMode = false;
    float mLookTarget[3] = {0, 0, 0};
    float mLookGoal[3] = {0, 0, 0};
    uint8_t mbBusy = 1;
    float mHover = 0;
    float mHoverTarget = 0;
    float mGroundDelay = 0;
    float mHoverRate = 0.5f;
    bool mbOrbitLook = false;
};
