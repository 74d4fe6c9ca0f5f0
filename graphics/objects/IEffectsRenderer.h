#pragma once
// The effects renderer as effect components reach it: the draw interface (entries addressed by
// small integer handles), the particle vertex sink and the model instance sink that owners
// stream into while their set is drawn, the camera link, the light sample registry and the
// camera part of the per-frame view data. Header-only: components use these without linking
// the renderer.

#include "Core/AxlKernel/memory/IRefCount.h"
#include "effects/DrawSettings.h"
#include "graphics/world/ILightSampleRegistry.h"

#include <cstdint>

class Transform;
class cViewer;

namespace Plexa {

// The camera part of an effect world's view data, written once a frame by FillViewData.
struct EffectsViewCamera
{
    float mViewProjection[16] = {};
    // Camera rows 0 to 3: right, viewing axis, up, position.
    float mCameraRows[4][3] = {};
    float mCameraPosition[3] = {};
    float mPointerOrigin[3] = {};
    float mPointerDirection[3] = {};
    uint32_t mPointerValid = 0;
    uint32_t mButtons = 0;
    uint32_t mChangedButtons = 0;
    // Draws the entries' bounding boxes in the main stage (pass bit 0x100).
    uint32_t mDebugBounds = 0;
};

using LightSample = ::cLightSample;
using ILightSampleRegistry = ::ILightSampleRegistry;

// Streams vertices of the set being drawn. Reserve answers the number of whole particles
// granted (0 when none fits); the pointer is valid until the next call.
class IParticleVertexSink
{
public:
    virtual uint32_t ReserveVertices(uint32_t particleCount, void** vertices, uint32_t* stride) = 0;
    virtual bool ReserveIndexed(uint32_t vertexCount, void** vertices, uint32_t* stride, uint32_t indexCount,
                                uint16_t** indices) = 0;
    virtual void Flush() = 0;

protected:
    ~IParticleVertexSink() = default;
};

// One model instance as owners write it: rows 0 to 2 the scaled axes, row 3 the position,
// then the colour (red, green, blue, alpha).
struct ModelInstanceRecord
{
    float mMatrix[4][4];
    float mColor[4];
};
static_assert(sizeof(ModelInstanceRecord) == 80);

class IModelInstanceSink
{
public:
    // At most 2,500 records; the stride is 80.
    virtual ModelInstanceRecord* GetInstanceBuffer(uint32_t count, uint32_t* stride) = 0;
    virtual void DrawInstances() = 0;

protected:
    ~IModelInstanceSink() = default;
};

// What owners of particle sets implement: the renderer calls it only while it draws the set.
class IParticleSetOwner
{
public:
    virtual void StreamVertices(IParticleVertexSink* sink) { (void)sink; }
    virtual void StreamInstances(IModelInstanceSink* sink) { (void)sink; }

protected:
    ~IParticleSetOwner() = default;
};

class ICameraLink
{
public:
    // Camera property flags.
    static constexpr uint32_t kFlagPositionA = 0x01;
    static constexpr uint32_t kFlagOrientation = 0x02;
    static constexpr uint32_t kFlagScale = 0x08;
    static constexpr uint32_t kFlagAlternate = 0x10;

    virtual int32_t GetCameraValue(uint32_t id) = 0;
    virtual void SetCameraTransform(const Transform& transform, uint32_t flags) = 0;
    virtual void SetCameraLens(float fovTurns, float nearClip, float farClip, uint32_t flags) = 0;
    virtual void SetCameraMode(uint64_t key) = 0;
    virtual int32_t PushCameraMode(uint64_t key) = 0;
    virtual void PopCameraMode(int32_t index) = 0;
    virtual void CaptureSnapshot() = 0;
    virtual ~ICameraLink() = default;
};

// The game camera as the camera link drives it.
class IGameCameraControl : public Zo::COM::IRefCount
{
public:
    virtual bool AcceptsControl() = 0;
    virtual int32_t GetValue(uint32_t id) = 0;
    virtual void SetProperty(uint32_t id, const float* values, uint32_t count) = 0;
    virtual uint32_t GetMode() = 0;
    virtual void SetMode(uint32_t mode) = 0;
    virtual void RestoreMode(uint32_t mode) = 0;
};

// The effects render stage the render pipeline calls with its pass bits and the viewer it
// draws through (null: the renderer's own).
class IEffectsStageHook
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual void Draw(uint32_t passBits, uint32_t passValue, cViewer* viewer) = 0;

protected:
    ~IEffectsStageHook() = default;
};

// The pass bits of the named effects stages: "renderEffectsMain" 0xF986,
// "renderEffectsBackground" 0x28, "renderEffectsForeground" 0x50, "renderEffectsFramebuffer"
// 0 (nothing is drawn). False for another name ("renderEffects" passes the pipeline's own bits).
inline bool EffectsStagePassBits(const char* name, uint32_t& bits)
{
    struct Stage
    {
        const char* mName;
        uint32_t mBits;
    };
    static constexpr Stage kStages[] = {{"renderEffectsMain", 0xF986},
                                        {"renderEffectsBackground", 0x28},
                                        {"renderEffectsForeground", 0x50},
                                        {"renderEffectsFramebuffer", 0}};
    for (const Stage& stage : kStages) {
        const char* a = stage.mName;
        const char* b = name;
        while (b && *a && *a == *b)
            ++a, ++b;
        if (b && *a == 0 && *b == 0) {
            bits = stage.mBits;
            return true;
        }
    }
    return false;
}

// Where SetEntryShaderData writes.
struct EntryShaderDataTarget
{
    static constexpr uint32_t kTextureParticleSet = 0;
    static constexpr uint32_t kSingleModel = 2;
    uint32_t mKind = 0;
    int32_t mHandle = -1;
    uint32_t mCustom = 0;
    uint32_t mWordCount = 0;
    const uint32_t* mWords = nullptr;
};

// The effects renderer's text labels, which the game's text component calls beside the draw
// interface (reached from it by dynamic_cast). space 1: the position is a world point; 0: a
// screen position. Alignment: bits 0-1 horizontal (1 centre, 2 left, 0 right), bits 2-3
// vertical (4 centre, 8 below, 0 above).
class IEffectsTextLabels
{
public:
    virtual bool CreateTextLabel(const char16_t* text, uint64_t fontKey, float size, uint32_t space,
                                 uint32_t alignment, int32_t& handle) = 0;
    virtual void ReleaseTextLabel(int32_t handle) = 0;
    virtual void SetTextLabelVisible(int32_t handle, bool visible) = 0;
    virtual void SetTextLabelPlacement(int32_t handle, const float position[3], float scale, float red, float green,
                                       float blue, float alpha, float offsetX, float offsetY) = 0;

protected:
    ~IEffectsTextLabels() = default;
};

class IEffectsDraw
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual void FillViewData(EffectsViewCamera& record) = 0;
    virtual void Reserved3() {}
    // Byte offsets of the kind's vertex elements (-1 past the last); the number written.
    virtual uint32_t GetParticleVertexLayout(uint32_t kind, int32_t offsets[8]) = 0;
    virtual uint32_t ChooseParticleKind(const uint32_t* wanted) = 0;
    virtual bool CreateTextureParticleSet(IParticleSetOwner* owner, const DrawSettings& settings, int32_t& handle) = 0;
    virtual void ReleaseTextureParticleSet(int32_t handle) = 0;
    virtual void SetTextureParticleSetBounds(int32_t handle, const float box[6], float particleSize) = 0;
    virtual void SetTextureParticleSetActive(int32_t handle, bool active) = 0;
    virtual void SetTextureParticleSetTint(int32_t handle, const float color[3], float alpha) = 0;
    virtual bool CreateModelParticleSet(IParticleSetOwner* owner, const DrawSettings& settings, int32_t& handle) = 0;
    virtual void ReleaseModelParticleSet(int32_t handle) = 0;
    virtual void SetModelParticleSetBounds(int32_t handle, const float box[6], float sizeFactor) = 0;
    virtual void SetModelParticleSetActive(int32_t handle, bool active) = 0;
    virtual void SetModelParticleSetTint(int32_t handle, const float color[3], float alpha) = 0;
    virtual bool CreateSingleModel(uint64_t modelKey, int32_t& handle, float baseScale) = 0;
    virtual void ReleaseSingleModel(int32_t handle) = 0;
    virtual void SetSingleModelVisible(int32_t handle, bool visible) = 0;
    virtual void SetSingleModelTransform(int32_t handle, const Transform& transform) = 0;
    virtual void SetSingleModelColor(int32_t handle, const float color[3], float alpha) = 0;
    virtual void SetSingleModelCustom(int32_t handle, uint32_t value, float f) = 0;
    virtual void SetSingleModelMaterial(int32_t handle, uint64_t materialKey) = 0;
    virtual void SetSingleModelOwner(int32_t handle, Zo::COM::IRefCount* owner) = 0;
    virtual void OffsetView(float x, float y) = 0;
    virtual ICameraLink* GetCameraLink() = 0;
    virtual bool StartScreenFilter(const uint8_t* description, int32_t& handle) = 0;
    virtual void SetScreenFilterParams(int32_t kind, const float vector[4], float a, float b) = 0;
    virtual void SetScreenGrab(int32_t kind, int32_t value) = 0;
    virtual void StopScreenFilter(int32_t kind) = 0;
    // False, and nothing written, for a refused entry kind or more than 64 words.
    virtual bool SetEntryShaderData(const EntryShaderDataTarget& target) = 0;
    virtual bool Initialize(uint32_t options) = 0;
    virtual bool Shutdown() = 0;
    virtual void UpdateScreenFilters(uint32_t frame) = 0;
    virtual void SetViewer(cViewer* viewer, IGameCameraControl* camera) = 0;
    virtual void SetLayerTarget(uint32_t layer, uint64_t key) = 0;
    virtual void SetLightRegistry(ILightSampleRegistry* registry) = 0;
    virtual void SetPointer(int32_t x, int32_t y, bool button0, bool button1, bool button2) = 0;
    virtual void SetUseDefaults(bool on) = 0;
    virtual void SetUsePositionOverride(bool on) = 0;
    virtual void SetPositionOverride(const float position[3]) = 0;
    virtual void Reserved41() {}
    virtual ILightSampleRegistry* GetLightRegistry() = 0;
    virtual uint32_t GetActiveScreenFilters(int32_t* out, uint32_t capacity) = 0;
    virtual uint64_t GetLayerTarget() = 0;
    virtual IEffectsStageHook* GetStageHook() = 0;
    virtual uint32_t ChooseMaterialVertexKind(uint64_t materialKey, uint32_t a, uint32_t b, uint32_t mask) = 0;

protected:
    ~IEffectsDraw() = default;
};

} // namespace Plexa
