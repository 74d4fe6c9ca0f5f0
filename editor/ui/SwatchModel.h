#pragma once
// cSwatchModel: what a swatch item draws. A swatch either joins the editor's shared swatch
// display (a layered object of the UI layer manager, with the swatch manager's creature world)
// or builds a layer world of its own with its own creature animation world
// "CustomSwatchAnimWorld" and, when asked, the App's shared light, which then follows the
// swatch camera every frame. It holds the swatch's plain models or its animated creature, and
// the camera that looks at them. Embedded in cSwatchItem; main thread only.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <vector>

class IAnimCreature;
class IAnimWorld;
class IDisplayModel;
class ISharedLight;
class IUILayeredObject;
class IUILayerWorld;
class IUISwatchCamera;
class IUIWindow;

class cSwatchModel
{
public:
    static constexpr const char16_t* kOwnWorldName = u"CustomSwatchAnimWorld";
    static constexpr uint32_t kOwnWorldId = 0x13567133u;
    static constexpr uint32_t kSharedModelFlags = 38;
    static constexpr uint32_t kOwnModelFlags = 34;

    cSwatchModel() = default;
    cSwatchModel(const cSwatchModel&) = delete;
    cSwatchModel& operator=(const cSwatchModel&) = delete;
    ~cSwatchModel();

    void Setup(IUIWindow* window, int32_t worldValue, bool useOwnWorld, bool withLight);
    IUISwatchCamera* GetCamera();
    void Update(uint32_t elapsedMs);
    // The animated creature of the key (null when none could be made); the model type
    // (-1: the creature's own) chooses its creature mode.
    IAnimCreature* LoadCreature(const Zo::ResourceKey& modelKey, int32_t creatureMode, int32_t modelType);
    // A plain model of the key; in the own world it is kept among the plain models.
    IDisplayModel* AddModel(uint32_t instance, uint32_t group);
    // A model that is not among the plain models leaves them unchanged.
    void RemoveModel(IDisplayModel* model);
    void Unload();
    void Shutdown();
    // Shows or hides a model in the shared display or the own world.
    void ShowModelInWorld(IDisplayModel* model, bool show);

    // The deformation defaults of a rebuilt model: every handle at its default fraction of its
    // range, the item's deformations, and fresh bounds when handles changed them.
    void ApplyDeformationDefaults(IDisplayModel* model, const Zo::ResourceKey& itemKey);
    // The interactive set-up of a ready plain model: its scale, a half turn about z, and its
    // editor model's centre at the origin.
    void InteractiveSetup(IDisplayModel* model, const Zo::ResourceKey& modelKey);

    uint32_t mShown = 0;

    IAnimCreature* GetCreature() const { return mpCreature; }
    IUILayeredObject* GetLayeredObject() const { return mpLayered; }
    IUILayerWorld* GetOwnWorld() const { return mpOwnWorld; }
    IAnimWorld* GetAnimWorld() const { return mpAnimWorld; }
    const std::vector<IDisplayModel*>& GetPlainModels() const { return mPlainModels; }
    bool UsesOwnWorld() const { return mpOwnWorld != nullptr; }

private:
    IUILayeredObject* mpLayered = nullptr;
    std::vector<IDisplayModel*> mPlainModels;
    IAnimCreature* mpCreature = nullptr;
    IAnimWorld* mpAnimWorld = nullptr;
    IUIWindow* mpWindow = nullptr;
    ISharedLight* mpLight = nullptr;
    IUILayerWorld* mpOwnWorld = nullptr;
};
