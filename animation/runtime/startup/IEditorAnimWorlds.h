#pragma once
// The creature animation runtime as the creature editor reaches it: the manager's animation
// worlds by name ("Editor", "SwatchManager", "CustomSwatchAnimWorld"), the animated creatures
// those worlds hold and their animation state. Header-only; the runtime implements it and
// publishes the manager in the UI service table.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class IDisplayModel;

namespace Zo::COM {
class IRefCount;
}

// An animated creature's animation state.
class IAnimState
{
public:
    // The general query (null argument): true while the state is busy with something of its own.
    virtual bool GeneralQuery(const void* argument) = 0;
    // True when the state can play (or plays) the animation.
    virtual bool QueryById(uint32_t animationId) = 0;
    // The play state of the current animation record (3 when there is none).
    virtual int32_t CurrentPlayState() = 0;
    // Makes the animation index the active one.
    virtual void ActivateAnimation(int32_t index) = 0;

protected:
    ~IAnimState() = default;
};

// An animated creature of an animation world. The fields are the creature's own; the world
// reads them every frame.
class IAnimCreature
{
public:
    // Creature flag bits the editor uses.
    static constexpr uint32_t kFlagBit1 = 0x2;
    static constexpr uint32_t kFlagBit8 = 0x100;
    static constexpr uint32_t kFlagValue2 = 0x2;

    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;

    // The index of the animation (flag 0: look up only); 0 when the creature has none.
    virtual int32_t FindAnimation(uint32_t animationId, int32_t flag) = 0;
    virtual void StartAnimation(int32_t index, bool restart) = 0;
    virtual void MakeCurrent(int32_t index) = 0;
    virtual void SetSpeed(int32_t index, float speed) = 0;
    virtual void SetLoop(int32_t index, bool on) = 0;
    // -1: no end.
    virtual void SetEndTime(int32_t index, float seconds) = 0;
    virtual int32_t CountPending() = 0;
    virtual uint32_t CurrentAnimation() = 0;
    // The two values the editor mode sets.
    virtual void SetParamA(uint32_t value) = 0;
    virtual void SetParamB(uint32_t value) = 0;
    virtual void SetCreatureMode(int32_t mode) = 0;
    virtual int32_t GetCreatureMode() = 0;
    // Plays the animation by id (flags, blend; blend -1 loops it) and stops what plays.
    virtual void PlayAnimation(uint32_t animationId, uint32_t flags, float blend) = 0;
    virtual void StopAnimation() = 0;
    virtual IAnimState* GetAnimState() = 0;
    // The creature's model (no reference handed out), null while it has none.
    virtual IDisplayModel* GetModel() = 0;
    // The model type word of the creature's resource information (0 when unknown).
    virtual uint32_t GetResourceModelType() = 0;

    float mPosition[3] = {0, 0, 0};
    float mOrientation[4] = {0, 0, 0, 1}; // x, y, z, w
    uint32_t mFlags[3] = {0, 0, 0};
    int32_t mDrawState = 0;
    uint8_t mRenderRecordFlag = 1;
    uint32_t mChooserValue = 0;

protected:
    ~IAnimCreature() = default;
};

// A named animation world of the manager. Counted: the manager hands out references.
class IAnimWorld
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;

    // Binds the world to the editor's scene object with four flags.
    virtual void SetUp(Zo::COM::IRefCount* scene, int32_t a, int32_t b, int32_t c, int32_t d) = 0;
    // The swatches' set-up: the model manager and four flags, and the model world drawn into.
    virtual void Init(void* modelManager, int32_t a, int32_t b, int32_t c, int32_t d) = 0;
    virtual void SetModelWorld(void* modelWorld) = 0;

    // New creatures (one reference, the caller's; null when the world makes none): from a
    // creature description, from a model key, from a creature resource id. The world holds
    // them too until they are removed.
    virtual IAnimCreature* CreateFromDescription(void* description, int32_t mode, const float position[3],
                                                 const float orientation[4], int32_t flag) = 0;
    virtual IAnimCreature* CreateFromKey(const Zo::ResourceKey& key, int32_t mode, const float position[3],
                                         const float orientation[4], int32_t flag) = 0;
    virtual IAnimCreature* CreateFromResource(uint32_t resourceId, int32_t mode, const float position[3],
                                              const float orientation[4], int32_t flag) = 0;
    // Adds a creature the world made.
    virtual void AddCreature(IAnimCreature* creature, int32_t mode, int32_t flag) = 0;
    virtual void RemoveCreature(IAnimCreature* creature) = 0;
    virtual void Clear() = 0;
    // Advances the world by the seconds, seen through the camera (null: none).
    virtual void Advance(float seconds, void* camera) = 0;
    virtual void Shutdown() = 0;

protected:
    ~IAnimWorld() = default;
};

// The creature animation manager.
class ICreatureAnimWorlds
{
public:
    // The world of that name (one reference, the caller's), or null when the manager gives none.
    virtual IAnimWorld* GetAnimWorldByName(const char16_t* name) = 0;

protected:
    ~ICreatureAnimWorlds() = default;
};
