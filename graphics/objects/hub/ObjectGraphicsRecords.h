#pragma once
// The records of the game's object graphics: one cGameObjectGraphics for every drawn game
// object of the client simulator, and the cGraphicsAttachments that make up its look (models,
// creatures, effects, lights, sounds, decals, water surfaces, occluders, groups of child
// markers). Both live in the hub's static pools (8192 each), are constructed in place when
// their slot is taken and destroyed before it is freed; the first word of each is the pool's
// handle (serial << 16 | slot), so a record is live while that word equals its handle.
//
// Readings of the attachment kinds recorded here once:
// - kind 1 is a model of "GameModelWorld" loaded by key (it takes layer masks and override
//   materials, which only world models have);
// - kind 7 is a record of the hub's light record pool;
// - an object has 16 effect slots, and 16 are walked.

#include "gameplay/rules/ObjectGeometry.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/objects/hub/GraphicsStateAnimation.h"

#include <cstdint>

class cGameObject;
class cLootEffectRecord;
namespace OV {
class cAsset;
}

namespace ObjectGraphics {

// Attachment kinds.
enum eKind : int32_t
{
    kKindNone = 0,
    kKindModel = 1,         // a model of the game model world
    kKindRendererModel = 2, // a model held by the model renderer
    kKindCreature = 3,      // a creature controller
    kKindEffect = 4,        // a Plexa effect instance
    kKindObjectEffect = 5,  // an effect holder bound to a creature body part
    kKindLight = 6,         // a light of the light renderer
    kKindParallelLight = 7, // a record of the hub's light record pool
    kKindSound = 8,         // a sound emitter of the game client's pool
    kKindDecal = 9,
    kKindWater = 10,
    kKindOccluder = 11,
    kKindGroup = 12, // child markers, each an attachment of its own
};

inline constexpr uint32_t kPoolCapacity = 8192;
inline constexpr int32_t kMaxMarkerDepth = 16;

// Attach-point modes (the hardpoint types of effect entries).
enum eAttachMode : int32_t
{
    kAttachCentre = 2,
    kAttachTop = 3,
    kAttachBodyPart = 4,
    kAttachLeftBodyPart = 5,
    kAttachRightBodyPart = 6,
    kAttachOffset = 7,
    kAttachRightmostBodyPart = 8,
};

// A vector of attachment handles holding its first handle in place and the rest on the heap.
class cAttachmentHandles
{
public:
    cAttachmentHandles() = default;
    ~cAttachmentHandles() { delete[] mHeap; }
    cAttachmentHandles(const cAttachmentHandles&) = delete;
    cAttachmentHandles& operator=(const cAttachmentHandles&) = delete;

    uint32_t Size() const { return mCount; }
    bool Empty() const { return mCount == 0; }
    uint32_t operator[](uint32_t i) const { return Data()[i]; }
    uint32_t Back() const { return Data()[mCount - 1]; }
    const uint32_t* Data() const { return mHeap ? mHeap : &mInline; }
    void PushBack(uint32_t handle);
    // The handle is swapped with the last and the vector shortened by one; false when absent.
    bool SwapRemove(uint32_t handle);
    void Clear() { mCount = 0; }

private:
    uint32_t* Data() { return mHeap ? mHeap : &mInline; }
    uint32_t mCount = 0;
    uint32_t mCapacity = 1;
    uint32_t mInline = 0;
    uint32_t* mHeap = nullptr;
};

} // namespace ObjectGraphics

struct cGameObjectGraphics
{
    uint32_t mHandle = 0;
    cGameObject* mOwner = nullptr;
    uint8_t mConcealed = 0;
    float mPosition[3] = {0, 0, 0};
    float mScale = 1.0f;
    float mOrientation[4] = {0, 0, 0, 1};
    uint32_t mChangeFrame = 0;
    float mScaleMultiplier = 1.0f;
    const void* mCurrentLook = nullptr;
    uint32_t mLastCollectedFrame = 0;
    int32_t mHighlightKind = 0;
    OV::cAsset* mAsset = nullptr;
    ObjectGraphics::cAttachmentHandles mAttachments;
    uint8_t mRefresh = 0;
    uint8_t mHidden = 0;
    // Whether the owner's death effect played (cleared when it comes back to life).
    uint8_t mDeathEffectPlayed = 0;
    uint8_t mDefaultGfxStateStarted = 0; // the object's default state start time was set
    // The shown graphics state's animation, found when the look is built and found again
    // once the object's state, noun (the record's asset) or placing marker is no longer the one
    // it was found for.
    uint32_t mShownState = 0;
    uint32_t mShownMarkerId = 0;
    ObjectGraphics::cShownGfxAnimation mShownAnimation;
    // The owner's transform with its scale, where the attachments' frames start, kept with
    // the position, orientation, scale, multiplier and asset scale it was built from (compared
    // bit for bit: any change builds it again).
    // The count of its builds names the one in hand.
    Transform mOwnerFrame;
    float mOwnerFrameFrom[10] = {};
    uint32_t mOwnerFrameBuilds = 0;
    Gameplay::cAssetGraphicsScaleCache mGraphicsScale;
};

struct cAttachPoint
{
    int32_t mMode = 0;
    int32_t mBoundsSource = 0;
    float mOffset[3] = {0, 0, 0};
};

struct cGraphicsAttachments
{
    uint32_t mHandle = 0;
    OV::cAsset* mNoun = nullptr;
    int32_t mKind = 0;
    void* mObject = nullptr;
    uint8_t mCleared = 0;
    uint8_t mFollowsConcealment = 1;
    Transform mLocal;
    Transform mScratch;
    cAttachPoint mAttachPoint;
    int32_t mAttachIndex = 0;
    uint8_t mSuppressed = 0;
    // The readiness gates: the first busy flag, the second, and the pending word.
    uint8_t mBusy = 0;
    uint8_t mBusy2 = 0;
    uint32_t mPending = 0;
    uint32_t mAnimatedHandle = 0;
    Transform mOffset;
    uint32_t mWorldFrame = 0;
    Transform mWorld;
    // What mWorld was made from when the attachment is placed on its owner's frame alone (no
    // parent, no bounds or body part): while its own and offset transforms, attach point,
    // scale choice, owner and the build of the owner's frame are the same bit for bit, so is
    // mWorld.
    struct cWorldSource
    {
        Transform mLocal;
        Transform mOffset;
        cAttachPoint mAttachPoint;
        uint32_t mOwner = 0;
        uint32_t mOwnerFrameBuild = 0;
        uint8_t mNoScale = 0;
        uint8_t mKnown = 0;
    } mWorldSource;
    uint32_t mOwner = 0;
    uint32_t mParent = 0;
    uint8_t mWindBlown = 0;
    float mWindPivotPos[3] = {0, 0, 0};
    float mWindPivotRot[3] = {0, 0, 0};
    float mWindFlex = 0.0f;
    uint8_t mColourLevel = 0;
    uint8_t mGroupTag = 0;
    uint8_t mNoScale = 0;
    uint8_t mUpdated = 1;
    uint32_t mDying = 0;
    uint8_t mShow = 1;
    uint8_t mAlwaysVisible = 0;
    uint32_t mDecal[3] = {0, 0, 0};
    uint32_t mWater[2] = {0, 0};
    float mOccluder[2] = {0, 0};
    uint8_t mCulled = 0;
    float mSortCentre[3] = {0, 0, 0};
    float mRadius = -1.0f;
    // The target of an effect entry: its hardpoint (mode, body part selection, offset), the
    // body part chosen on the secondary object, the secondary object and the target mode.
    cAttachPoint mTargetPoint;
    int32_t mTargetPart = -1;
    uint32_t mSecondary = 0;
    uint8_t mTargetMode = 0;
    // The loot entry handed to the effect (one reference), or null.
    cLootEffectRecord* mLoot = nullptr;
};
