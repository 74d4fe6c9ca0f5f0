#pragma once
// cLightingWorld: the lighting of one scene and the model world's lighting environment. It
// applies a lighting setup of its manager (cross-fading its default record over a fade time),
// keeps the spherical point lights added at run time and the lit objects, and binds their
// SH lighting records for the shaders. Handles of lights carry a generation, so a handle of a
// removed light, -1 or one past the pool is ignored; so are object records it never gave out.
// In sky mode it lights a planet about the origin: objects share probe cells by their
// direction from the centre, each cell lit by the sky as the sun stands over it.
//
// Main thread only.

#include "graphics/core/maths/Transform.h"
#include "graphics/lighting/ILightingEnvironment.h"
#include "graphics/lighting/sh/SHLightSources.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_set>
#include <vector>

class cLightingManager;
class cPropertyList;
class IEffectInstance;
class IEffectsWorld;
class IGroundObject;
struct cLightingSetup;
namespace tz::graphics {
struct Light;
}

// The lighting record the shaders read (shader-data id 537).
struct alignas(16) SHLightingRecord
{
    uint8_t reserved0;
    uint8_t coefficientCount; // at most 25
    uint8_t reserved1[2];
    float sunDirection[3];
    float dayNight;
    float reserved2[3];
    float skyColour[4]; // the night factor in the fourth lane
    SHCoefficient coefficients[25];
};
static_assert(sizeof(SHLightingRecord) == 448);
static_assert(offsetof(SHLightingRecord, coefficientCount) == 1);
static_assert(offsetof(SHLightingRecord, sunDirection) == 4);
static_assert(offsetof(SHLightingRecord, dayNight) == 16);
static_assert(offsetof(SHLightingRecord, skyColour) == 32);
static_assert(offsetof(SHLightingRecord, coefficients) == 48);

// The per-pixel light list (shader-data id 599): red, green, blue and radius squared of four
// lights, then each light's centre and radius.
struct alignas(16) SHPixelLightList
{
    float red[4];
    float green[4];
    float blue[4];
    float radiusSquared[4];
    float sphere[4][4];
};
static_assert(sizeof(SHPixelLightList) == 128);

// The uniform scale of a light's glow effect, false when it gets none (the glow would be
// infinite, undefined or too small to see).
bool LightEffectScale(float effectSize, float intensity, float radius, float& scale);

class cLightingWorld final : public ILightingEnvironment
{
public:
    static constexpr uint32_t kLightingChangedMessage = 0x2495F34;
    static constexpr uint32_t kPerPixelProperty = 0x83C9FEF;
    static constexpr uint32_t kOrderProperty = 0x641A468;
    static constexpr uint32_t kCellsPerFrameProperty = 0x641A467;
    static constexpr uint32_t kSaturationProperty = 0x2478EE3;
    static constexpr uint32_t kRecordShaderData = 537;
    static constexpr uint32_t kSkyShaderData = 548;
    static constexpr uint32_t kLightListShaderData = 599;
    static constexpr int kLightSlots = 8;
    static constexpr int32_t kCellMapSize = 6 * 32 * 32;
    static constexpr int32_t kLayoutPlain = 0, kLayoutBox = 1, kLayoutPlanet = 2;

    // A probe cell: the lighting of every object in one direction bucket from the planet's
    // centre (or of one object of its own, index -1).
    struct Cell
    {
        SHLightingRecord record{};
        float position[3] = {0, 0, 0};
        int32_t useCount = 0;
        int32_t index = -1;
        int32_t slot = -1; // in the cell pool
        bool live = false;
    };

    // An object record: its first two words are what the model world binds.
    struct Object
    {
        SHLightingRecord* record = nullptr;
        SHPixelLightList* lightList = nullptr;
        float position[3] = {0, 0, 0};
        float distance = 0;
        uint32_t flags = 0; // bit 0: per-pixel lights
        float lightFade = 1;
        bool lit = false; // holds lighting of its own (ownRecord, ownList)
        Cell* cell = nullptr;
        SHLightingRecord ownRecord{};
        SHPixelLightList ownList{};
    };

    explicit cLightingWorld(cLightingManager* manager);
    // The model world binds the first two words of an object record.
    static void CheckObjectLayout();

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;

    // A spherical point light; -1 without a setup.
    int32_t AddLight(const float position[3], const float* colour, float intensity, float radius) override;
    void MoveLight(int32_t light, const float position[3]) override;
    void RemoveLight(int32_t light) override;

    Object* AddObject(float distance, const float position[3], const void* propertyList);
    void UpdateObject(float distance, const float position[3], Object* object);
    void RemoveObject(Object* object);
    // Sets shader-data 537 and 599 to the object's record and light list.
    void BindObject(Object* object);
    Object* GetNullObject() { return &mNullObject; }

    void* AcquireModelLighting(float radius, const float centre[3], const void* description) override
    {
        return AddObject(radius, centre, description);
    }
    void MoveModelLighting(float radius, const float centre[3], void* record) override
    {
        UpdateObject(radius, centre, static_cast<Object*>(record));
    }
    void ReleaseModelLighting(void* record) override { RemoveObject(static_cast<Object*>(record)); }
    void Prepare(IViewer* viewer) override { ApplyView(viewer); }

    // Writes the ambient colour and the eight light slots of the graphics driver (the setup's
    // directional lights, then its point light), keeps the camera position, turns the
    // environment with a changed world transform, and sets shader-data 537 to the default
    // record and 548 to the manager's sky block in sky mode (each to none when there is
    // nothing to show). A null viewer keeps the camera where it was.
    void ApplyView(IViewer* viewer);
    // The lights of the slots as ApplyView wrote them (null: an empty slot).
    const tz::graphics::Light* const* GetLightSlots() const { return mSlots; }
    const float* GetAmbient() const { return mAmbient; }

    void SetTransform(const Transform& transform);
    void GetTransform(Transform& out) const { out.Copy(mTransform); }
    // Nothing when id is the current one; a fade above 0 moves the default record from the
    // old lighting to the new over that many seconds of Update.
    void SetSetup(uint32_t id, float fadeSeconds);
    uint32_t GetSetupId() const { return mSetupId; }
    const cLightingSetup* GetSetup() const { return mSetup; }
    cPropertyList* GetSetupPropertyList() const;
    // Where the glow effects of lights are spawned (a reference is kept; null: none).
    void SetEffectsWorld(IEffectsWorld* world);
    // 0 plain, 1 box (the box's min and max; null keeps the box), 2 planet.
    void SetLayout(int32_t layout, const float* box);
    int32_t GetLayout() const { return mLayout; }
    // Takes the SH order and the cells per frame from the App property list when it has them.
    void Configure();
    int32_t GetOrder() const { return mOrder; }
    // The coefficients of the order: its square.
    int32_t CoefficientCount() const { return mOrder * mOrder; }
    int32_t GetCellsPerFrame() const { return mCellsPerFrame; }

    // Applies the current setup again (after the manager reread it).
    void ApplySetup();
    // The per-frame update: the setup's cross-fade, the sky, and a share of the probe cells
    // and of the lit objects.
    void Update(float elapsedMilliseconds);
    // Forgets the setup, the lights and the objects (the manager's removal and shutdown).
    void Clear();
    // The manager is going away: a world still held elsewhere no longer reaches it.
    void DetachFromManager() { mManager = nullptr; }

    // The record objects without lights of their own show (the fade's while it runs).
    const SHLightingRecord& GetDefaultRecord() const { return mFading ? mFadeOutput : mDefaultRecord; }
    // What the null object shows: the default record, the fade, or none.
    const SHLightingRecord* GetActiveDefaultRecord() const { return mActiveDefault; }
    bool HasLighting() const { return mHasLighting; }
    bool IsSkyMode() const { return mSkyMode; }
    int32_t GetLightCount() const { return mLightCount; }
    const std::vector<SHSphereLight>& GetGlobalLights() const { return mGlobalLights; }
    // The stored intensity of a light (intensity / (radius + 1e-6)); false for no live light.
    bool GetLightIntensity(int32_t light, float& out) const;

    // The probe-cell index of a position (|P|^2 >= 10): six faces of 32 x 32 buckets.
    static int32_t CellIndex(const float position[3]);
    // Lights the cell by the sky at its position.
    void ComputeCell(Cell& cell);
    int32_t GetCellsInUse() const { return mCellsInUse; }
    const float* GetSunDirection() const { return mSunDirection; }
    const SHCoefficient* GetSkyZonal(int k) const { return mSkyZonal[k]; }
    const float* GetCameraPosition() const { return mCameraPosition; }

private:
    struct Light
    {
        bool live = false;
        uint16_t generation = 0;
        float colour[3] = {0, 0, 0};
        float radius = 0;
        float position[3] = {0, 0, 0};
        float intensity = 0;
        int32_t global = -1; // entry in the global lights
        IEffectInstance* effect = nullptr;
        Transform effectTransform;
    };

    ~cLightingWorld() override;
    Light* FindLight(int32_t handle);
    const Light* FindLight(int32_t handle) const;
    bool IsLiveObject(const Object* object) const;
    const SHLightingRecord& BaseRecord(const Object& object) const;
    void LightObject(Object& object);
    void LightAllObjects();
    void UnlightObject(Object& object);
    void SendLightingChanged();
    void BuildModelWorldLights();
    // Turns and moves the setup's lights by the world transform where they are.
    void PlaceModelWorldLights();
    void DestroyModelWorldLights();
    void SpawnEffect(Light& light, float intensity);
    void RemoveEffect(Light& light);
    // Fetches the ground object when the setup reflects the ground; true when it changed.
    bool FetchGround();
    void ReleaseGround();
    void UpdateSky();
    void UpdateActiveDefault(float elapsedMilliseconds);
    void AcquireCell(Object& object, int32_t index);
    void ReleaseCell(Object& object);
    void PlaceInCell(Object& object);
    void ReleaseAllCells();
    void StepCells();
    void StepObjects();

    cLightingManager* mManager;
    int32_t mRefCount = 0;
    const cLightingSetup* mSetup = nullptr;
    uint32_t mSetupId = 0;
    int32_t mLayout = kLayoutPlain;
    float mBox[6] = {-100, -100, 0, 100, 100, 50};
    int32_t mOrder = 4;
    int32_t mCellsPerFrame = 200;
    float mAmbient[3] = {0, 0, 0};
    std::vector<tz::graphics::Light*> mWorldLights; // the setup's directional lights
    tz::graphics::Light* mPointLight = nullptr;
    const tz::graphics::Light* mSlots[kLightSlots] = {};
    Transform mTransform;
    Transform mPreviousTransform;
    bool mSkyChanged = false;
    bool mCellsChanged = false;
    bool mObjectsChanged = false;
    SHCoefficient mSkyZonal[3][kSHMaxOrder] = {};
    float mSunDirection[3] = {0, 0, 0};
    float mCameraPosition[3] = {0, 0, 0};
    IGroundObject* mGround = nullptr;
    uint32_t mGroundVersion = 0;
    SHLightingRecord mDefaultRecord{};
    SHLightingRecord mFadeSource{};
    SHLightingRecord mFadeOutput{};
    const SHLightingRecord* mActiveDefault = nullptr;
    float mFadeRate = 0;
    float mFadeRemaining = 0;
    bool mFading = false;
    bool mHasLighting = false;
    bool mSkyMode = false;
    std::vector<Light> mLights;
    std::vector<int32_t> mFreeLights;
    int32_t mLightCount = 0;
    IEffectsWorld* mEffectsWorld = nullptr;
    std::vector<SHSphereLight> mGlobalLights;
    std::vector<int32_t> mGlobalOwners; // the light index of each global light
    std::deque<Object> mObjects;
    std::vector<Object*> mFreeObjects;
    std::unordered_set<const Object*> mLiveObjects;
    int32_t mObjectCursor = -1;
    std::deque<Cell> mCells;
    std::vector<int32_t> mFreeCells;
    std::vector<int32_t> mCellMap;
    int32_t mCellsInUse = 0;
    int32_t mCellCursor = -1;
    Object mNullObject;
};

inline void cLightingWorld::CheckObjectLayout()
{
    static_assert(offsetof(Object, record) == 0);
    static_assert(offsetof(Object, lightList) == sizeof(void*));
}
