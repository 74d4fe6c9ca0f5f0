#pragma once
// What the front end needs of the game's graphics object: deactivation, events, the frame
// steps and the full-screen fade.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t kGameGraphicsActivateEvent = 0xA6CA81CD;

class cGameObject;
namespace OV {
class cAsset;
}

// A server event to play: its definition (an asset looked up once by name; null when the data
// lacks it, the name kept either way), the object it plays on, the object that caused it (0
// none) and the amount it shows.
struct cServerEventRecord
{
    const OV::cAsset* mDefinition = nullptr;
    const char* mDefinitionName = "";
    uint32_t mTarget = 0;
    uint32_t mSource = 0;
    int32_t mAmount = 0;
};

class IGameGraphics
{
public:
    enum FadeMode : int32_t
    {
        kFadeNone = 0,
        kFadeIn = 1,
        kFadeOut = 2,
    };
    virtual void Deactivate() = 0;
    virtual void SendEvent(uint32_t id) = 0;
    virtual void PreFrame() = 0;
    virtual void FrameStep(int32_t step) = 0;
    virtual void StartScreenFade(int32_t mode, float seconds) = 0;
    virtual bool IsFadeFinished() = 0;

    // The screen effects by kind: the grey scale over a dead creature's view, the red tinge,
    // and the render stage that clears the screen behind the front-end screens.
    static constexpr int32_t kScreenEffectGrayScale = 0;
    static constexpr int32_t kScreenEffectRedTinge = 1;
    static constexpr int32_t kScreenEffectScreenClear = 3;
    virtual void ResetScreenFade() = 0;
    virtual void SetScreenEffect(int32_t stage, bool on) = 0;
    // Sets the per-frame draw flag.
    virtual void SetDrawFlag() = 0;
    // Starts loading the graphics of the level's objects.
    virtual void PreloadLevelGraphics(OV::cAsset* level) = 0;
    virtual bool AreLevelGraphicsLoaded() = 0;

    // Whether the screen fade's mode is the fade-out.
    virtual bool IsFadedOut() = 0;
    // The level's screen: the minimap flag, the overdrive effect, the path drawn towards the
    // objective and the labels over objects.
    virtual void SetMinimapFlag(bool shown) = 0;
    // The HUD's 3D view rectangle on the screen (left, top, right, bottom), kept for the
    // renderers.
    virtual void SetViewRect(const float rect[4]) { (void)rect; }
    virtual void SetOverdriveEffect(float value) = 0;
    virtual void SetPathPoints(const float* points, uint32_t count) = 0;
    virtual void QueueOverheadLabel(uint32_t handle, const std::u16string& text) = 0;

    // A replay's frame and end: the per-frame object marks cleared; the effect lists cleared
    // and every running effect stopped.
    virtual void ClearObjectMarks() = 0;
    virtual void ResetEffects() = 0;
    // Requests the creature from the block data manager; true while the request is pending.
    virtual bool RequestCreatureAsset(OV::cAsset* asset, uint64_t creatureId, bool highPriority) = 0;
    // Preloads the graphics of a creature or another asset.
    virtual void PrepareCreatureGraphics(OV::cAsset* asset) = 0;
    // Drops cached resources when the block data manager is idle, then unused render targets.
    virtual void ReleaseIdleGraphicsResources() = 0;
    // A game object of the client simulator was made: it gets its graphics.
    virtual void OnGameObjectCreated(cGameObject& object) { (void)object; }
    // A game object of the client simulator is going: its graphics are released.
    virtual void OnGameObjectDestroyed(cGameObject& object) { (void)object; }
    // A creature came back from 0 hit points: its death effect plays again at its next death.
    virtual void RearmDeathEffect(cGameObject& object) { (void)object; }

    // The level's life as the game client drives it: its render data and graphics loaded, its
    // instances built once the simulator placed the level, its instances released when the
    // level stops, and the level ended (instances and per-level render data dropped). A mode
    // change to a non-game mode drops the per-level render data alone.
    virtual void LoadLevelGraphics(OV::cAsset* level) { (void)level; }
    virtual void BuildLevelInstances(OV::cAsset* level) { (void)level; }
    virtual void ReleaseLevelInstances() {}
    virtual void EndLevelGraphics() {}
    virtual void ReleaseLevelRenderData() {}

    // The feedback's effects: a server event played, the strengths of the hit flash and the
    // low-health screen effect, an object's persistent effect on or off, and the animation of
    // every model of an object played again.
    virtual void PlayServerEvent(const cServerEventRecord& event) { (void)event; }
    virtual void SetHitFlashStrength(float strength) { (void)strength; }
    virtual void SetLowHealthStrength(float strength) { (void)strength; }
    virtual void SetPersistentEffect(uint32_t handle, bool on) { (void)handle, (void)on; }
    virtual void ReplayModelAnimations(uint32_t handle) { (void)handle; }
    // Plays the animation (id: an animation state, or an animation of the runtime) on every
    // model of the object with the mode (for a state: the interrupt flag) and speed; false for a
    // missing object or one without models. The overlay form requests a state on the models'
    // overlay slots.
    virtual bool PlayAnimationOnModels(uint32_t handle, uint32_t animationId, int32_t mode, float speed)
    {
        (void)handle, (void)animationId, (void)mode, (void)speed;
        return false;
    }
    virtual bool PlayOverlayAnimationOnModels(uint32_t handle, uint32_t stateId)
    {
        (void)handle, (void)stateId;
        return false;
    }
    // A status effect in one of the object's model slots (17 head, 18 body, 19 foot): the slot's
    // effects go, then every graphics entry of the effect (an asset slot) starts in it; 0 only
    // clears the slot. False for a missing object, an unknown effect (the slot is cleared all the
    // same) or a slot outside 17 to 19.
    virtual bool SetModelStatusEffect(uint32_t handle, int32_t slot, uint32_t effect)
    {
        (void)handle, (void)slot, (void)effect;
        return false;
    }
    // The joints of the object's creature as it stands posed now, each as three floats: its place
    // from the creature's root joint in the creature's own frame (z up; the root first, at 0). Empty
    // and false for a missing object or one without a posed creature.
    virtual bool GetCreatureJointPlaces(uint32_t handle, std::vector<float>& places)
    {
        (void)handle;
        places.clear();
        return false;
    }
    // Where the object's creature's root joint stands posed now in the world (its body's place,
    // which follows the object as it walks). False for a missing object or one without a posed
    // creature.
    virtual bool GetCreatureRootPlace(uint32_t handle, float place[3])
    {
        (void)handle, (void)place;
        return false;
    }
    // Whether the object has a creature model.
    virtual bool HasCreatureModels(uint32_t handle) const
    {
        (void)handle;
        return false;
    }

    // The object's outline: 0 none, 4 a team-mate, 5 an enemy, 6 loot or an interactable. One
    // object at a time is framed: a non-zero mode moves the frame to this object, 0 takes it off
    // when it is here. False for a missing object or an unknown mode; the reading answers 0 for
    // a missing object.
    virtual bool SetOutlineMode(uint32_t handle, int32_t mode)
    {
        (void)handle, (void)mode;
        return false;
    }
    virtual int32_t GetOutlineMode(uint32_t handle) const
    {
        (void)handle;
        return 0;
    }

protected:
    ~IGameGraphics() = default;
};

// The collision data of a creature model: the material flag words (bits 16-19 the surface
// kind, repeated in the next nibbles per corner when a bit of 0xF00000 is set) and the index
// count of each sub-mesh.
struct cModelCollisionData
{
    uint32_t mMaterialCount = 0;
    const uint32_t* mMaterialFlags = nullptr;
    uint32_t mSubMeshCount = 0;
    const uint32_t* mSubMeshIndexCounts = nullptr;
};

// A creature model as picking and the surface queries reach it.
class ICreatureModelGeometry
{
public:
    // Where the segment p0-p1 first meets the model's geometry: the fraction t and the face id
    // (material, corner, sub-mesh and face index bits); false when it misses.
    virtual bool IntersectSegment(const float p0[3], const float p1[3], float& t, uint32_t& faceId) = 0;
    // Null when the model has none.
    virtual const cModelCollisionData* GetCollisionData() = 0;

protected:
    ~ICreatureModelGeometry() = default;
};
