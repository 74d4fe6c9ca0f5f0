#pragma once
// IAttachmentObjects: the renderer objects behind the attachments of the object graphics, one
// group of operations per kind. Every maker answers null when the object cannot be made, and
// the attachment is then destroyed. cHubAttachmentObjects is the shipped one over the hub's
// game model world and renderers; the test tools record.

#include <cstdint>

class cGameGraphics;
class cMaterialInfo;
struct Matrix4;
class Transform;
struct Matrix3;
namespace OV {
struct cDecalData;
struct cWaterData;
struct cOccluderData;
struct SharedComponentData;
} // namespace OV

class IAttachmentObjects
{
public:
    virtual ~IAttachmentObjects() = default;

    // Kind 1: a model of the game model world by key (flags 32), with a use count of one.
    virtual void* LoadModel(uint32_t instance, uint32_t group) = 0;
    virtual void AddModelUse(void* model) = 0;
    // Gives back one use; the last destroys the model.
    virtual void ReleaseModel(void* model) = 0;
    virtual void SetModelTransform(void* model, const Transform& world) = 0;
    virtual void SetModelHidden(void* model, bool hidden) = 0;
    // The model's own material info (made when missing), or null.
    virtual cMaterialInfo* GetModelMaterialInfo(void* model) = 0;
    virtual void SetModelLayerMask(void* model, uint64_t mask) = 0;
    virtual void SetModelMaterial(void* model, uint32_t materialId) = 0;
    // Local bounds (min x, y, z, max x, y, z); false when unknown.
    virtual bool GetModelBounds(void* model, float box[6]) = 0;
    // The fraction along start-end of the first hit; false when it misses.
    virtual bool PickModel(void* model, const float start[3], const float end[3], float& fraction) = 0;

    // Kind 2: a model of the model renderer.
    virtual void* CreateRendererModel(uint32_t instance, uint32_t group) = 0;
    virtual void DestroyRendererModel(void* model) = 0;
    virtual void SetRendererModelTransform(void* model, const Transform& world) = 0;
    virtual bool IsRendererModelLoaded(void* model) = 0;
    // The world bounding sphere (centre, radius); false when the model has no bounds.
    virtual bool GetRendererModelSphere(void* model, float sphere[4]) = 0;
    // The model's own bounds (min x, y, z, max x, y, z) and the renderer's transform of it;
    // false when the model has no bounds yet.
    virtual bool GetRendererModelBounds(void* model, float box[6], Transform& world)
    {
        (void)model, (void)box, (void)world;
        return false;
    }
    virtual bool IsRendererModelVisible(void* model) = 0;
    virtual void SetRendererModelVisible(void* model, bool visible) = 0;
    virtual cMaterialInfo* GetRendererModelMaterialInfo(void* model) = 0;
    virtual bool PickRendererModel(void* model, const float start[3], const float end[3], float& fraction) = 0;
    // Plays the loaded model's animation, when it has one, and advances it by the step.
    virtual void AdvanceRendererModel(void* model, float seconds) = 0;
    // The length in seconds of the loaded model's animation clip of that id; false when its
    // animation has no such clip.
    virtual bool GetRendererModelClip(void* model, uint32_t clipId, float& length)
    {
        (void)model, (void)clipId, (void)length;
        return false;
    }
    // Shows the clip of that id at the time, when the model's animation has it.
    virtual void SetRendererModelClipTime(void* model, uint32_t clipId, float seconds)
    {
        (void)model, (void)clipId, (void)seconds;
    }

    // Kind 6: lights (type 1 point, 2 spot, 3 line) from their marker data.
    virtual void* CreateLight(int32_t type, const char* name, const void* data) = 0;
    virtual void DestroyLight(void* light) = 0;
    // The light's type, radius, second size and position.
    virtual void GetLightShape(void* light, int32_t& type, float& radius, float& length, float position[3]) = 0;
    virtual void SetLightHidden(void* light, bool hidden) = 0;
    virtual void SetLightMatrix(void* light, const Matrix4& matrix) = 0;
    virtual void SetLightTarget(void* light, const float target[3]) = 0;
    virtual void SetLightPosition(void* light, const float position[3]) = 0;
    virtual void SetLightColour(void* light, const float colour[3])
    {
        (void)light, (void)colour;
    }
    // One animated property of a light (the ids below; the colour takes three values, the
    // others one).
    static constexpr uint32_t kLightDiffuseColour = 0xb7783fed;
    static constexpr uint32_t kLightDiffusePower = 0x543effd8;
    static constexpr uint32_t kLightSpecularPower = 0x52d3b8e1;
    static constexpr uint32_t kLightInnerRadius = 0xdc502f90;
    static constexpr uint32_t kLightRadius = 0x2e65b70f;
    virtual void SetLightValue(void* light, uint32_t property, const float* values)
    {
        (void)light, (void)property, (void)values;
    }

    // Kind 8: sound emitters of the game client's pool.
    virtual void* CreateSound(const OV::SharedComponentData& data, const float position[3],
                              const float orientation[4]) = 0;
    virtual void MoveSound(void* sound, const float position[3], const float orientation[4]) = 0;
    virtual void FreeSound(void* sound) = 0;

    // Kind 9: decals; the three axes are rows of three floats.
    virtual void* CreateDecal(const Transform& world, const OV::cDecalData& data) = 0;
    virtual void DestroyDecal(void* decal) = 0;
    virtual void PlaceDecal(void* decal, const float axes[9], const float position[3]) = 0;
    virtual void SetDecalVisible(void* decal, bool visible) = 0;

    // Kind 10: water surfaces.
    virtual void* CreateWater(const Transform& world, const OV::cWaterData& data) = 0;
    virtual void DestroyWater(void* water) = 0;
    virtual void PlaceWater(void* water, const float position[3], float heading, const float size[2]) = 0;
    virtual void SetWaterVisible(void* water, bool visible) = 0;

    // Kind 11: occluders.
    virtual void* CreateOccluder(const Transform& world, const OV::cOccluderData& data) = 0;
    virtual void DestroyOccluder(void* occluder) = 0;
    virtual void PlaceOccluder(void* occluder, const float position[3], const float rotation[4],
                               const float parameters[2]) = 0;
    virtual void SetOccluderVisible(void* occluder, bool visible) = 0;

    // The level's water surfaces as the creatures' feedback reads them.
    struct cWaterSurface
    {
        float mPosition[3] = {0, 0, 0}; // the surface height is z
        float mHalfSize[2] = {0, 0};
        float mAngle = 0.0f;
    };
    virtual uint32_t GetWaterSurfaceCount() { return 0; }
    virtual bool GetWaterSurface(uint32_t index, cWaterSurface& out)
    {
        (void)index, (void)out;
        return false;
    }
    // Whether the surface itself (its mask) holds the point.
    virtual bool IsOnWaterSurface(uint32_t index, const float point[3])
    {
        (void)index, (void)point;
        return false;
    }
    // A ripple of the named brush texture.
    virtual void AddWaterRipple(uint32_t index, const char* texture, const float point[3], const float size[2],
                                float strength)
    {
        (void)index, (void)texture, (void)point, (void)size, (void)strength;
    }
};

// The objects of a hub without renderers: nothing is made, moved or found.
class cNullAttachmentObjects : public IAttachmentObjects
{
public:
    void* LoadModel(uint32_t, uint32_t) override { return nullptr; }
    void AddModelUse(void*) override {}
    void ReleaseModel(void*) override {}
    void SetModelTransform(void*, const Transform&) override {}
    void SetModelHidden(void*, bool) override {}
    cMaterialInfo* GetModelMaterialInfo(void*) override { return nullptr; }
    void SetModelLayerMask(void*, uint64_t) override {}
    void SetModelMaterial(void*, uint32_t) override {}
    bool GetModelBounds(void*, float[6]) override { return false; }
    bool PickModel(void*, const float[3], const float[3], float&) override { return false; }
    void* CreateRendererModel(uint32_t, uint32_t) override { return nullptr; }
    void DestroyRendererModel(void*) override {}
    void SetRendererModelTransform(void*, const Transform&) override {}
    bool IsRendererModelLoaded(void*) override { return false; }
    bool GetRendererModelSphere(void*, float[4]) override { return false; }
    bool IsRendererModelVisible(void*) override { return false; }
    void SetRendererModelVisible(void*, bool) override {}
    cMaterialInfo* GetRendererModelMaterialInfo(void*) override { return nullptr; }
    bool PickRendererModel(void*, const float[3], const float[3], float&) override { return false; }
    void AdvanceRendererModel(void*, float) override {}
    void* CreateLight(int32_t, const char*, const void*) override { return nullptr; }
    void DestroyLight(void*) override {}
    void GetLightShape(void*, int32_t&, float&, float&, float[3]) override {}
    void SetLightHidden(void*, bool) override {}
    void SetLightMatrix(void*, const Matrix4&) override {}
    void SetLightTarget(void*, const float[3]) override {}
    void SetLightPosition(void*, const float[3]) override {}
    void* CreateSound(const OV::SharedComponentData&, const float[3], const float[4]) override { return nullptr; }
    void MoveSound(void*, const float[3], const float[4]) override {}
    void FreeSound(void*) override {}
    void* CreateDecal(const Transform&, const OV::cDecalData&) override { return nullptr; }
    void DestroyDecal(void*) override {}
    void PlaceDecal(void*, const float[9], const float[3]) override {}
    void SetDecalVisible(void*, bool) override {}
    void* CreateWater(const Transform&, const OV::cWaterData&) override { return nullptr; }
    void DestroyWater(void*) override {}
    void PlaceWater(void*, const float[3], float, const float[2]) override {}
    void SetWaterVisible(void*, bool) override {}
    void* CreateOccluder(const Transform&, const OV::cOccluderData&) override { return nullptr; }
    void DestroyOccluder(void*) override {}
    void PlaceOccluder(void*, const float[3], const float[4], const float[2]) override {}
    void SetOccluderVisible(void*, bool) override {}
};

// The shipped objects: kind 1 over the hub's game model world, lights over its light
// renderer and decals over its decal renderer when those are the game renderers' own; the
// kinds whose owner the hub does not hold answer null (one line each, once).
class cHubAttachmentObjects;
IAttachmentObjects* MakeHubAttachmentObjects(cGameGraphics& hub);
