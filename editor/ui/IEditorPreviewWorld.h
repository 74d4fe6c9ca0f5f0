#pragma once
// IEditorPreviewWorld: the editor's preview world as the editor mode drives it, an animation
// world that shows the edited creature (and the saved copy and clones of it) as living,
// animated instances once the creature's skin is built. Instances are known by small ids;
// kNoInstance names none. Reference counted; main thread only.

#include <cstdint>

class IViewer;
class cEditorModel;
namespace Skinner {
class cSkinPartData;
}

class IEditorPreviewWorld
{
public:
    static constexpr uint32_t kNoInstance = 0xFFFFFFFFu;
    // What an instance shows: the edited creature, one more clone, the saved copy.
    enum InstanceKind : int32_t
    {
        kEdited = 0,
        kClone = 1,
        kSaved = 2,
    };
    // The state bits of an instance that is fully built and shown.
    static constexpr uint32_t kStateBuilt = 0x1000u | 0x1u | 0x2000u;
    static constexpr uint32_t kStateRebuilding = 0x10000u;

    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;

    // Set-up with the main viewer; preload keeps the editor's property lists loaded.
    virtual void Init(bool preload) = 0;
    // Removes every instance and lets go of the animation world.
    virtual void Shutdown() = 0;

    // ---- instances
    // A new instance of the model's skin; kNoInstance when none was made.
    virtual uint32_t AddInstance(cEditorModel* model, bool shown, bool clone, bool saved) = 0;
    virtual void RemoveInstance(uint32_t id) = 0;
    virtual bool HasInstance(uint32_t id) = 0;
    // The instance's model in the collision group, its animation data started, and the usual
    // set-up (shown, linked, state 3, animated, look target reset, walking when asked).
    virtual void SetUpInstance(uint32_t id, uint32_t collisionGroup, bool walk) = 0;
    // The instance's own animation off or on.
    virtual void SetInstanceAnimation(uint32_t id, bool on) = 0;
    virtual void PlaceInstance(uint32_t id, const float position[3]) = 0;
    virtual void SetInstanceVisible(uint32_t id, bool visible) = 0;
    // The point the instance's model is anchored to.
    virtual void SetInstanceAnchor(uint32_t id, const float point[3]) = 0;
    virtual bool GetInstancePosition(uint32_t id, float out[3]) = 0;
    virtual uint32_t GetInstanceState(uint32_t id) = 0;
    // Busy: an animation of the instance is playing that must not be cut short.
    virtual bool IsInstanceBusy(uint32_t id) = 0;
    // The effects of the instance's model shown or hidden.
    virtual void SetInstanceEffectsShown(uint32_t id, bool shown) = 0;
    // The walk of the instance started, and stopped where it stands.
    virtual void StartInstance(uint32_t id) = 0;
    virtual void StopInstanceWalk(uint32_t id) = 0;
    // Turns the instance through its walk controller; false without one.
    virtual bool SetInstanceHeading(uint32_t id, float heading) = 0;
    // The drawable model the instance shows: the model resource of (instance, group), the
    // creature's preview model. False (the instance showing nothing) when no such model is made;
    // a world that draws nothing of its own answers false.
    virtual bool ShowInstanceModel(uint32_t id, uint32_t instance, uint32_t group)
    {
        (void)id, (void)instance, (void)group;
        return false;
    }
    // The same model as an animated creature posed by the rig (the skin build's rig records,
    // which the world holds while the creature lives); its animation plays while the instance's
    // animation and the animation object are on. A world without animated creatures, or one
    // that cannot make this one, shows the model standing (ShowInstanceModel).
    virtual bool ShowInstanceCreature(uint32_t id, uint32_t instance, uint32_t group, Skinner::cSkinPartData* rig)
    {
        (void)rig;
        return ShowInstanceModel(id, instance, group);
    }
    // Plays the animation (an animation list id) on the instance's creature; false when the
    // instance shows no animated creature or its creature cannot play that animation.
    virtual bool PlayInstanceAnimation(uint32_t id, uint32_t animationId)
    {
        (void)id, (void)animationId;
        return false;
    }

    // ---- the animation object that draws and steps the instances
    virtual bool HasAnimationObject() = 0;
    virtual void SetAnimationObjectOn(bool on) = 0;
    virtual void Update(float elapsedMs) = 0;
    // The animation object draws the shown instances into the view (the frame's render flags
    // and its four viewers, the first the one drawn into); a world that draws nothing of its
    // own does nothing.
    virtual void Render(uint32_t flags, IViewer* const* viewers)
    {
        (void)flags, (void)viewers;
    }

protected:
    virtual ~IEditorPreviewWorld() = default;
};
