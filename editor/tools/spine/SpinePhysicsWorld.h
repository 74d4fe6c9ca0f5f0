#pragma once
// cSpinePhysicsWorld: the spine chain simulated in a two-dimensional Box2D world. The plane is
// the model's symmetry plane x = 0: a body's coordinates are its part's (y, z) and its angle the
// part's turn about x. Vertebrae are circle bodies joined by limited hinges, kept inside four
// walls around the boundary rectangle, damped more strongly the farther they are from the
// grabbed one, and pulled toward the pointer by a mouse joint while the user drags.
//
// Box2D 2.4 differs from the library the chain was tuned on; the differences are met here:
// - there are no world bounds: after each step a body outside (-8, 8) on either axis is
//   switched off and keeps reporting its last pose;
// - filter words are 16 bits: a contact filter applies the chain's 32-bit category and mask
//   words, kept in each fixture's user data (group always 0);
// - the mouse joint's stiffness and damping come from 5 Hz and ratio 0.7;
// - a step damps a velocity by 1 / (1 + h c) rather than (1 - h c): the chain passes
//   c / (1 - h c), so that a step damps as tuned; a c of 1 / h or more stops the body.

#include "editor/tools/spine/SpinePhysics.h"

#include <cstdint>
#include <memory>

class b2Body;
class b2Joint;
class b2MouseJoint;
class b2World;
class b2ContactFilter;

// The 32-bit collision words of one shape.
struct SpineFilter
{
    uint32_t mCategory = 0;
    uint32_t mMask = 0;
};

struct SpineBodyRecord : public cEditorAllocated
{
    static constexpr int32_t kUnplaced = -100000;
    int32_t mChainIndex = kUnplaced;
    b2Body* mpBody = nullptr;
    b2Joint* mpJoint = nullptr; // to the next vertebra toward the tail
    SpineFilter mFilter;
};

class cSpinePhysicsWorld : public cSpinePhysics
{
public:
    static constexpr float kWorldHalfExtent = 8.0f;
    static constexpr float kMaxAccumulated = 0.033333335f;
    // The world's dampings in the spine tuning list.
    static constexpr uint32_t kPropWorldNearLinear = 0xF607616Au;
    static constexpr uint32_t kPropWorldNearAngular = 0xA4C7F603u;
    static constexpr uint32_t kPropWorldFarLinear = 0x92F497B0u;
    static constexpr uint32_t kPropWorldFarAngular = 0xC17D14F1u;

    cSpinePhysicsWorld();

    void Clear() override;
    void Update(uint32_t elapsedMs, cEditorModel* model) override;
    bool BeginDrag(cEditorRigblock* part, const float origin[3], const float direction[3]) override;
    bool Drag(cEditorRigblock* part, const float origin[3], const float direction[3]) override;
    bool EndDrag(cEditorRigblock* part, const float origin[3], const float direction[3]) override;
    void CreateBoundary(const float rectangle[4]) override;
    bool AllowInsert(float, const SpineCircle&, int32_t) override { return true; }
    SpineBodyRecord* CreateBodyRecord(cEditorRigblock* part) override;
    void DestroyBodyRecord(SpineBodyRecord*& slot) override;
    void GetBodyTransform(const SpineBodyRecord* record, float position[3], Matrix3& rotation) override;
    void DestroyJoints() override;
    void BuildJoints() override;
    void ReadPhysicsTuning() override;

    // The filter of chain index i for a part of a size (see the class comment of the words).
    SpineFilter ComputeChainFilter(int32_t index, float size) const;
    // Bits k = 2 .. 31 with |k - centre| > s.
    static uint32_t ComputeNeighbourMask(int32_t centre, int32_t s);
    // The damping Box2D is given for a tuned damping of the step (see the class comment).
    float LibraryDamping(float c) const;
    // Whether the two filters collide.
    static bool FiltersCollide(const SpineFilter& a, const SpineFilter& b);

    b2World* GetWorld() const { return mpWorld.get(); }
    b2Body* GetGround() const { return mpGround; }
    b2MouseJoint* GetDragJoint() const { return mpDragJoint; }
    // Steps taken since construction (the frame update's fixed steps).
    uint64_t GetStepCount() const { return mStepCount; }

    float mTimeStep = 1.0f / 120.0f;
    int32_t mIterations = 10;
    float mFriction = 0.5f;
    float mDragForceFactor = 100.0f;

protected:
    ~cSpinePhysicsWorld() override;

private:
    void ApplyDragDamping(const SpineBodyRecord* grabbed);
    void RestoreDamping();
    void ScaleLimits();
    void AssignChainFilters();
    void Step();
    float TotalMass() const;
    // The ray's meeting with x = 0 as (y, z), when it meets it ahead.
    static bool PlanePoint(const float origin[3], const float direction[3], float& y, float& z);

    std::unique_ptr<b2ContactFilter> mpFilter;
    std::unique_ptr<b2World> mpWorld;
    b2Body* mpGround = nullptr;
    b2MouseJoint* mpDragJoint = nullptr;
    SpineFilter mWallFilter{1u, 0xFFFFFFFFu};
    uint64_t mStepCount = 0;
};

// A new world, or null when it cannot be made.
cSpinePhysicsWorld* CreateSpinePhysicsWorld();
