#pragma once
// cModelPreviewWorld: the editor mode's preview world over a model world of its own (made in
// the program's model world manager while the world lives). Each instance is a model of that
// world showing the drawable model it is given (the creature's preview model), placed where
// the mode puts it and drawn into the view the mode's model pass hands over. Instances are
// known by small ids. Until the creature animation runtime animates them the instances stand
// in their rest pose: the animation, walk and effect operations keep their settings only
// (GetInstanceSettings), for the animation to read once it plays.
// Reference counted; main thread only.

#include "editor/ui/IEditorPreviewWorld.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <map>

class cModelWorld;
class cModelWorldManager;

class cModelPreviewWorld final : public Zo::tCounted<IEditorPreviewWorld, int32_t>
{
public:
    // The model world's id: the FNV-1 lower-case hash of "EditorPreview".
    static constexpr uint32_t kWorldId = 0xF996C87Au;

    // manager: where the model world is made (null: the program's model world manager).
    explicit cModelPreviewWorld(cModelWorldManager* manager = nullptr);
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

    bool HasAnimationObject() override { return mpWorld != nullptr; }
    void SetAnimationObjectOn(bool on) override { mbAnimationObjectOn = on; }
    void Update(float elapsedMs) override;
    void Render(uint32_t flags, IViewer* const* viewers) override;

    cModelWorld* GetWorld() const { return mpWorld; }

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
        float mPosition[3] = {0, 0, 0};
        float mHeading = 0.0f;
        bool mbVisible = false;
        sInstanceSettings mSettings;
    };

    ~cModelPreviewWorld();
    cInstance* Find(uint32_t id);
    void DestroyModel(cInstance& instance);
    // The model's place, turn and visibility from the instance.
    void ApplyPlacement(cInstance& instance);

    cModelWorldManager* mpManager = nullptr;
    cModelWorld* mpWorld = nullptr;
    std::map<uint32_t, cInstance> mInstances;
    uint32_t mNextId = 0;
    bool mbAnimationObjectOn = false;
};
