#pragma once
// cModelPreviewWorld: the editor mode's preview world over a model world of its own (made in
// the program's model world manager while the world lives). Each instance is a model of that
// world showing the drawable model it is given (the creature's preview model), placed where
// the mode puts it and drawn into the view the mode's model pass hands over. With the creature
// animation manager (the program's, or the one given) the world also keeps an animation world
// of its own, "EditorPreview", whose model factory makes its models in the model world: an
// instance given the rig of its model is that model as an animated creature, posed every frame
// by its animation while the instance's animation and the animation object are on (the
// manager's idle animation list unless another animation was asked for): it holds its pose
// while the animation object is off, and stands in its rest pose again once the instance's
// animation is switched off. An instance without a rig, or in a world without the
// manager, stands in its rest pose. The walk and effect operations keep their settings only
// (GetInstanceSettings). Instances are known by small ids. Reference counted; main thread only.

#include "editor/ui/IEditorPreviewWorld.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <map>

class cAnimatedCreature;
class cCreatureAnimManager;
class cCreatureAnimWorld;
class cModelWorld;
class cModelWorldManager;
class ICreatureModel;

class cModelPreviewWorld final : public Zo::tCounted<IEditorPreviewWorld, int32_t>
{
public:
    // The model world's id: the FNV-1 lower-case hash of "EditorPreview".
    static constexpr uint32_t kWorldId = 0xF996C87Au;

    // The animation world's name.
    static constexpr const char16_t* kAnimWorldName = u"EditorPreview";

    // manager: where the model world is made (null: the program's model world manager);
    // animations: where the animation world is made (null: the program's creature animation
    // manager, when there is one).
    explicit cModelPreviewWorld(cModelWorldManager* manager = nullptr, cCreatureAnimManager* animations = nullptr);
    cModelPreviewWorld(const cModelPreviewWorld&) = delete;
    cModelPreviewWorld& operator=(const cModelPreviewWorld&) = delete;

    void Init(bool preload) override;
    void Shutdown() override;

    uint32_t AddInstance(cEditorModel* model, bool shown, bool clone, bool saved) override;
    void RemoveInstance(uint32_t id) override;
    bool HasInstance(uint32_t id) override;
    void SetUpInstance(uint32_t id, uint32_t collisionGroup, bool walk) override;
    void SetInstanceAnimation(uint32_t id, bool on) override;
    void PlaceInstance(uint32_t id, const float position[3]) override;
    void SetInstanceVisible(uint32_t id, bool visible) override;
    void SetInstanceAnchor(uint32_t id, const float point[3]) override;
    bool GetInstancePosition(uint32_t id, float out[3]) override;
    // The model's own state bits (loaded, visible, in the scene); 0 without a model.
    uint32_t GetInstanceState(uint32_t id) override;
    bool IsInstanceBusy(uint32_t id) override;
    void SetInstanceEffectsShown(uint32_t id, bool shown) override;
    void StartInstance(uint32_t id) override;
    void StopInstanceWalk(uint32_t id) override;
    bool SetInstanceHeading(uint32_t id, float heading) override;
    bool ShowInstanceModel(uint32_t id, uint32_t instance, uint32_t group) override;
    bool ShowInstanceCreature(uint32_t id, uint32_t instance, uint32_t group, Skinner::cSkinPartData* rig) override;
    bool PlayInstanceAnimation(uint32_t id, uint32_t animationId) override;

    bool HasAnimationObject() override { return mpWorld != nullptr; }
    void SetAnimationObjectOn(bool on) override { mbAnimationObjectOn = on; }
    void Update(float elapsedMs) override;
    void Render(uint32_t flags, IViewer* const* viewers) override;

    cModelWorld* GetWorld() const { return mpWorld; }
    cCreatureAnimWorld* GetAnimWorld() const { return mpAnimWorld; }
    // The instance's animated creature (not counted); null when it shows none.
    cAnimatedCreature* GetInstanceCreature(uint32_t id);
    // The animation list the instance's creature plays (0: none yet).
    uint32_t GetInstanceAnimation(uint32_t id);
    // The first animation list of the manager marked idle (0: none), which an animated
    // instance plays unless asked for another.
    uint32_t GetIdleAnimation() const;

    // What the mode asked of an instance: its collision group and whether it walks (set up),
    // its animation (on after set-up), the point it keeps to, its effects, whether it was
    // started and whether it walks now (from the start until its walk is stopped).
    struct sInstanceSettings
    {
        uint32_t mCollisionGroup = 0;
        bool mbWalks = false;
        bool mbAnimated = false;
        float mAnchor[3] = {0, 0, 0};
        bool mbEffectsShown = false;
        bool mbStarted = false;
        bool mbWalking = false;
    };
    // False for an id the world does not know.
    bool GetInstanceSettings(uint32_t id, sInstanceSettings& out);
    bool IsAnimationObjectOn() const { return mbAnimationObjectOn; }

private:
    struct cInstance
    {
        uint64_t mHandle = 0; // the model in the world; 0 for none
        cAnimatedCreature* mpCreature = nullptr; // one reference; its model stands for mHandle
        ICreatureModel* mpCreatureModel = nullptr; // one reference while the creature lives
        uint32_t mPlaying = 0; // the animation list the creature was last given
        uint32_t mAskedFor = 0; // the list asked for (0: the idle one), while the instance shows the same model
        float mPosition[3] = {0, 0, 0};
        float mHeading = 0.0f;
        bool mbVisible = false;
        sInstanceSettings mSettings;
    };

    ~cModelPreviewWorld();
    cInstance* Find(uint32_t id);
    void DestroyModel(cInstance& instance);
    // The instance's creature made (again) from its model, in its rest pose with no animation
    // (the animation asked for stays asked for); false (and none) when it cannot be made.
    bool MakeCreature(cInstance& instance);
    // The instance, its creature not made, as the plain model of the key in its rest pose; false
    // when that cannot be shown either.
    bool StandAsModel(uint32_t id, const Zo::ResourceKey& key);
    // Whether the instance's creature is to move now.
    bool IsAnimating(const cInstance& instance) const;
    // The creature given its animation (the one asked for, else the idle one) when it moves
    // and has none yet.
    void StartAnimation(cInstance& instance);
    // The model's place, turn and visibility from the instance.
    void ApplyPlacement(cInstance& instance);

    cModelWorldManager* mpManager = nullptr;
    cModelWorld* mpWorld = nullptr;
    cCreatureAnimManager* mpAnimations = nullptr;
    cCreatureAnimWorld* mpAnimWorld = nullptr; // one reference
    std::map<uint32_t, cInstance> mInstances;
    uint32_t mNextId = 0;
    bool mbAnimationObjectOn = false;
};
