#pragma once
// What the game client and the editor's tools use of an animated creature: its tracks, its
// placement and its look point (cAnimatedCreature implements it; tests stand a fake behind it),
// and the lookup that describes animations by id (CreatureAnimLookup.h).

#include "animation/runtime/creatures/CreatureAnimLookup.h"

#include <cstdint>

class ICreatureAnimTracks;
class cMaterialInfo;

// A foot that touches the ground, as the animation runtime reports it: the creature, the
// foot's offset from the creature's position in its own frame, the foot's width and length
// (with the creature's scale), whether the foot is planted and in water; the game writes the
// footstep kind back (2: in water) and the surface kind found under the foot (-1: none).
struct cCreatureFootstep
{
    ICreatureAnimTracks* mCreature = nullptr;
    float mFootOffset[3] = {0, 0, 0};
    float mFootWidth = 0.0f;
    float mFootLength = 0.0f;
    float mScale = 1.0f;
    bool mPlanted = false;
    bool mInWater = false;
    int32_t mFootstepKind = -1;
    int32_t mSurfaceKind = -1;
};
using CreatureFootstepHandler = bool (*)(void* context, cCreatureFootstep& footstep);
// An animation event: the asset it names, its kind (0 death, 1 an effect list) and the damage
// kind of a death.
using CreatureAnimEventHandler = bool (*)(void* context, ICreatureAnimTracks* creature, uint32_t assetId,
                                          float kind, float damageKind);

// The track view of one animated creature. Tracks are addressed by 32-bit handles; 0 is none.
class ICreatureAnimTracks
{
public:
    enum TrackKind : int32_t
    {
        kTrackMain = 0,
        kTrackBase = 1,
        kTrackOverlay = 2,
    };

    virtual ~ICreatureAnimTracks() = default;

    virtual uint32_t CreateTrack(uint32_t animId) = 0;
    virtual void SetTrackKind(uint32_t track, int32_t kind) = 0;
    virtual void SetTrackBlendIn(uint32_t track, float seconds) = 0;
    virtual void SetTrackBlendOut(uint32_t track, float seconds) = 0;
    virtual void PlayTrack(uint32_t track) = 0;
    virtual void SetTrackTag(uint32_t track, uint32_t animId) = 0;
    virtual void ClearTrackFlags(uint32_t track) = 0;
    virtual void SetTrackStartTime(uint32_t track, float seconds) = 0;
    virtual void SetTrackWeight(uint32_t track, float weight) = 0;
    // Stops every track but the current main one.
    virtual void StopOtherTracks() = 0;
    // Registers an overlay track with the track list and stops the list's gait overlay.
    virtual void RegisterOverlayTrack(uint32_t track) = 0;

    virtual bool IsTrackKnown(uint32_t track) = 0;
    virtual bool HasTrackStarted(uint32_t track) = 0;
    virtual bool HasTrackEnded(uint32_t track) = 0;
    virtual bool IsCurrentMainTrack(uint32_t track) = 0;
    virtual bool IsTrackEndless(uint32_t track) = 0;
    virtual float GetPlayedFraction(uint32_t track) = 0;

    virtual uint32_t GetTrackAnimId(uint32_t track) = 0; // 0: unknown track
    virtual void StopTrack(uint32_t track) = 0;
    // The creature's track list: its current track, its gait overlay and gait base tracks.
    virtual uint32_t GetListCurrentTrack() = 0;
    virtual uint32_t GetGaitOverlayTrack() = 0;
    virtual void SetGaitOverlayTrack(uint32_t track) = 0;
    virtual uint32_t GetGaitBaseTrack() = 0;
    virtual void SetGaitBaseTrack(uint32_t track) = 0;

    virtual void SetPlacementMode(int32_t mode) = 0;
    virtual void SetPosition(const float position[3]) = 0;
    // Follows its object to the place as a move (the body's steps follow the motion); a jump
    // further than a walk can go places it there at once, as SetPosition does.
    virtual void MoveWith(const float position[3]) { SetPosition(position); }
    // slot -1: the default attachment.
    virtual void AttachModel(ICreatureAnimTracks* other, int32_t slot) = 0;
    virtual void SetRates(float rate, float scale) = 0;
    virtual void SetInstanceFlag(bool flag) = 0;
    virtual bool GetBoneTransform(uint32_t boneId, float out[16], uint32_t flags) = 0;
    virtual void ReleaseAttachedChild() = 0;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;

    // Placement and look of the creature in its scene.
    virtual void GetPosition(float out[3]) = 0;
    // The orientation quaternion (x, y, z, w).
    virtual void GetOrientation(float out[4]) = 0;
    virtual void SetOrientation(const float q[4]) = 0;
    // 1: the creature looks at its look point as it is; 2: the look point follows the view.
    virtual void SetLookMode(int32_t mode) = 0;
    virtual void GetLookPoint(float out[3]) = 0;
    virtual void SetLookPoint(const float point[3]) = 0;
    // Whether the creature's head follows its look point at all.
    virtual bool IsLookControlOn() = 0;
    // The animation it plays now and how far into it (seconds); false when none.
    virtual bool GetCurrentAnimation(uint32_t& animId, float& time) = 0;
    // How far it is through the animation at that time (part of total); false when it cannot
    // tell.
    virtual bool GetProgress(float time, float& part, float& total) = 0;
    // Brings the pose up to date with the position and orientation.
    virtual void RefreshPose(int32_t mode) = 0;
    // Whether an action (an animation the owner started) is under way.
    virtual bool HasActiveAction() = 0;
    // Whether the animation lets the head follow the look point.
    virtual bool IsLookCapable(uint32_t animId) = 0;
    // The byte the walk controller keeps in the creature, and its flag word.
    virtual void SetControllerByte(uint8_t value) = 0;
    virtual uint32_t GetFlagWord() = 0;
    virtual void SetFlagWord(uint32_t flags) = 0;

    // What the game graphics use; a creature that does not answer has no parts, no loaded
    // model and no detail word.
    // A part of the creature's body: its id, its rest position and the reference coordinate
    // of its rest record (left of the body negative, right positive).
    struct cPartInfo
    {
        uint32_t mId = 0;
        float mRestPosition[3] = {0, 0, 0};
        float mReference = 0.0f;
    };
    virtual int32_t GetPartCount() { return 0; }
    virtual bool GetPart(int32_t index, cPartInfo& out)
    {
        (void)index, (void)out;
        return false;
    }
    // The word of the creature record that orders and classes its detail requests.
    virtual int32_t GetDetailWord() { return 0; }
    // The detail the graphics assigned this frame: the animation control's time step and
    // drawn flag, the player's level (0 to 3).
    virtual void SetAnimationDetail(float timeStep, bool drawn, int32_t level) { (void)timeStep, (void)drawn, (void)level; }
    // The creature's animation controls: the range (minimum, maximum) of one, and setting one
    // to a value, applied to the creature's model; false when it has no such control.
    virtual bool GetAnimationControlRange(int32_t index, float range[2])
    {
        (void)index, (void)range;
        return false;
    }
    virtual bool SetAnimationControl(int32_t index, float value)
    {
        (void)index, (void)value;
        return false;
    }
    // Whether its model is loaded, and the model's local bounds (min, max).
    virtual bool IsModelLoaded() { return false; }
    virtual bool GetModelBounds(float box[6])
    {
        (void)box;
        return false;
    }
    // The creature's settings at creation: the game object it belongs to (its handle), the
    // footstep and animation-event callbacks (null: none) and the footstep sound id.
    virtual void SetGameOwner(uint32_t handle) { (void)handle; }
    virtual uint32_t GetGameOwner() { return 0; }
    virtual void SetFootstepHandler(CreatureFootstepHandler handler, void* context) { (void)handler, (void)context; }
    virtual void SetAnimEventHandler(CreatureAnimEventHandler handler, void* context) { (void)handler, (void)context; }
    virtual void SetFootstepSound(uint32_t id) { (void)id; }
    // The creature's model as the graphics dress it: its own material info (null: none yet),
    // its colour, its 64-bit layer mask and its override material (0: none). A creature that keeps
    // a material info takes its own reference to it.
    virtual cMaterialInfo* GetModelMaterialInfo() { return nullptr; }
    virtual void SetModelMaterialInfo(cMaterialInfo* info) { (void)info; }
    virtual void GetModelColour(float out[3]) { out[0] = out[1] = out[2] = 1.0f; }
    virtual uint64_t GetLayerMask() { return 0; }
    virtual void SetLayerMask(uint64_t mask) { (void)mask; }
    virtual void SetOverrideMaterial(uint32_t materialId) { (void)materialId; }
    // The distance along the unit direction from start at which the segment meets the body
    // (within tolerance); false when it misses.
    virtual bool TestBodySegment(const float start[3], const float direction[3], float length, float tolerance,
                                 float& distance)
    {
        (void)start, (void)direction, (void)length, (void)tolerance, (void)distance;
        return false;
    }
};

// Makes the animated creatures of creature models (the animation runtime's factory): the game
// graphics install cCreatureWorldFactory over their animation world; tests install their own.
// None while neither is installed.
class ICreatureFactory
{
public:
    virtual ~ICreatureFactory() = default;
    // A creature of the model key placed at position with the rotation (x, y, z, w as the
    // runtime takes it) and scale, with one reference; null when the model is not available.
    virtual ICreatureAnimTracks* CreateCreature(uint32_t instance, uint32_t group, const float position[3],
                                              const float rotation[4], float scale) = 0;
};
inline ICreatureFactory*& CreatureFactorySlot()
{
    static ICreatureFactory* sFactory = nullptr;
    return sFactory;
}
