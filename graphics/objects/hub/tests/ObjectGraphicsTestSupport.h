/*
 * Fakes the renderer behind the attachment interface and hands out zeroed arena records. A
 * creation call goes through Make, which stores a cTestObject and returns its address as the
 * opaque handle; later calls turn that handle back with Of and read or write the object's fields.
 * Creation, destruction and a few setters also add a line to one shared log, so a test can check
 * the order of calls as well as the final state. Tests steer the answers by setting fields such as
 * mHit, mLoaded or mClipId on an object, or by filling the lists of missing models and water
 * surfaces.
 */
#pragma once
// Test tools of the object graphics: a scene of plain game objects in a real sphere tree with
// an object manager that finds and walks them, recording renderer objects of attachments (each
// logs what it is told); creatures are the game client's fake creatures.

#include "graphics/objects/hub/tests/HubTestSupport.h"
#include "graphics/objects/hub/tests/support/TestScene.h"

#include "graphics/objects/hub/AttachmentObjects.h"
#include "graphics/objects/hub/ObjectGraphicsScene.h"

#include "client/tests/support/FakeCreatureRuntime.h"
#include "data/descriptors/RecordArena.h"
#include "gameplay/IObjectManager.h"
#include "gameplay/rules/SphereTree.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "simulator/core/GameObject.h"

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace HubTest {

// Records in the record arena (where the stored forms' slots point), zeroed; the arena keeps
// them for the run.
template <class T>
T* ArenaNew(size_t count = 1)
{
    // Allocate gives an offset, which Resolve turns into an address. No constructor runs, so T
    // must be valid as all zero bytes. With a count of 3, the block is 3 * sizeof(T) bytes and is
    // cleared as a whole.
    OV::cRecordArena& arena = OV::cRecordArena::Global();
    void* memory = arena.Resolve(arena.Allocate(sizeof(T) * count));
    std::memset(memory, 0, sizeof(T) * count);
    return static_cast<T*>(memory);
}

// One renderer object: its kind letter, a serial and the state the tests read.
struct cTestObject
{
    // Built from the kind and the ids given at creation, such as "model 5 2"; log lines end with
    // it or carry it in the middle.
    std::string mName;
    // Starts at 1 for the creator, and AddModelUse raises it. A release shows as a log line and
    // leaves this count alone.
    int32_t mUses = 1;
    bool mHidden = false;
    bool mVisible = true;
    bool mLoaded = false;
    // Decides the result of both the sphere and the bounds query of a renderer model, so a new one
    // reports no extent until a test sets this.
    bool mHasSphere = false;
    float mSphere[4] = {0, 0, 0, 1};
    float mBounds[6] = {-1, -1, -1, 1, 1, 1};
    float mHit = -1.0f; // the fraction a pick returns; below 0 misses
    Transform mTransform;
    // Counted by SetModelTransform alone, so a test can tell a repeated identical transform from
    // no call; renderer models do not raise it.
    int32_t mTransformCalls = 0;
    cMaterialInfo mInfo;
    uint64_t mLayerMask = ~uint64_t(0);
    // Lights.
    int32_t mType = 1;
    float mRadius = 2.0f;
    float mLength = 3.0f;
    float mPosition[3] = {0, 0, 0};
    float mTarget[3] = {0, 0, 0};
    Matrix4 mMatrix;
    // A renderer model's animation: one clip of that id and length (id 0: none), and the time
    // it was last shown at (below 0: never).
    uint32_t mClipId = 0;
    float mClipLength = 0.0f;
    float mClipTime = -1.0f;
};

// Holds each object it makes until the recorder itself is destroyed, whatever the destroy calls
// say.
class cRecordingObjects final : public IAttachmentObjects
{
public:
    cTestObject* Make(const std::string& name)
    {
        mLog.push_back("make " + name);
        // Held by pointer so that the handle already given out stays valid when the vector grows
        // and moves its elements.
        mObjects.push_back(std::make_unique<cTestObject>());
        mObjects.back()->mName = name;
        return mObjects.back().get();
    }
    // Logs the end of an object but does not delete it. Its state can still be read afterwards,
    // and a second release shows as a second line.
    void Gone(void* object, const char* what)
    {
        mLog.push_back(std::string(what) + " " + static_cast<cTestObject*>(object)->mName);
    }
    // The handle must be one that Make returned; neither null nor another type is checked for.
    static cTestObject& Of(void* object) { return *static_cast<cTestObject*>(object); }

    void* LoadModel(uint32_t instance, uint32_t group) override
    {
        // Matches on the instance alone, whatever the group. A refused load returns before Make,
        // so it leaves neither an object nor a log line.
        for (uint32_t missing : mMissingModels)
            if (missing == instance)
                return nullptr;
        return Make("model " + std::to_string(instance) + " " + std::to_string(group));
    }
    void AddModelUse(void* model) override { ++Of(model).mUses; }
    void ReleaseModel(void* model) override { Gone(model, "release"); }
    void SetModelTransform(void* model, const Transform& world) override
    {
        Of(model).mTransform.Copy(world);
        ++Of(model).mTransformCalls;
    }
    void SetModelHidden(void* model, bool hidden) override { Of(model).mHidden = hidden; }
    // Points into the object itself, so what the caller writes there is what the test reads back.
    cMaterialInfo* GetModelMaterialInfo(void* model) override { return &Of(model).mInfo; }
    void SetModelLayerMask(void* model, uint64_t mask) override { Of(model).mLayerMask = mask; }
    void SetModelMaterial(void*, uint32_t) override {}
    bool GetModelBounds(void* model, float box[6]) override
    {
        std::copy(Of(model).mBounds, Of(model).mBounds + 6, box);
        return true;
    }
    bool PickModel(void* model, const float[3], const float[3], float& fraction) override
    {
        // The two points are ignored: mHit alone decides. At the default -1 the pick misses and
        // fraction stays untouched; 0 already counts as a hit.
        if (Of(model).mHit < 0.0f)
            return false;
        fraction = Of(model).mHit;
        return true;
    }

    // Does not consult mMissingModels, unlike LoadModel, so it returns an object for each id.
    void* CreateRendererModel(uint32_t instance, uint32_t) override { return Make("renderer " + std::to_string(instance)); }
    void DestroyRendererModel(void* model) override { Gone(model, "destroy"); }
    void SetRendererModelTransform(void* model, const Transform& world) override { Of(model).mTransform.Copy(world); }
    bool IsRendererModelLoaded(void* model) override { return Of(model).mLoaded; }
    bool GetRendererModelSphere(void* model, float sphere[4]) override
    {
        // The sphere is written even when the result is false.
        std::copy(Of(model).mSphere, Of(model).mSphere + 4, sphere);
        return Of(model).mHasSphere;
    }
    bool GetRendererModelBounds(void* model, float box[6], Transform& world) override
    {
        std::copy(Of(model).mBounds, Of(model).mBounds + 6, box);
        world.Copy(Of(model).mTransform);
        return Of(model).mHasSphere;
    }
    bool IsRendererModelVisible(void* model) override { return Of(model).mVisible; }
    void SetRendererModelVisible(void* model, bool visible) override
    {
        // The line carries no name, just "visible 1" or "visible 0", and is added even if the
        // value does not change.
        mLog.push_back(std::string("visible ") + (visible ? "1" : "0"));
        Of(model).mVisible = visible;
    }
    cMaterialInfo* GetRendererModelMaterialInfo(void* model) override { return &Of(model).mInfo; }
    bool PickRendererModel(void* model, const float s[3], const float e[3], float& f) override
    {
        return PickModel(model, s, e, f);
    }
    void AdvanceRendererModel(void*, float) override {}
    bool GetRendererModelClip(void* model, uint32_t clipId, float& length) override
    {
        // Id 0 is refused first, because an object without a clip has mClipId 0 and would
        // otherwise match it.
        if (clipId == 0 || Of(model).mClipId != clipId)
            return false;
        length = Of(model).mClipLength;
        return true;
    }
    void SetRendererModelClipTime(void* model, uint32_t clipId, float seconds) override
    {
        // A time for a clip the model does not have is dropped, so mClipTime stays at -1 and still
        // reads as never shown.
        if (clipId != 0 && Of(model).mClipId == clipId)
            Of(model).mClipTime = seconds;
    }

    void* CreateLight(int32_t type, const char* name, const void*) override
    {
        // A null name becomes an empty string, since appending a null pointer to a std::string is
        // undefined. Type 2 with the name "lamp" logs "make light 2 lamp".
        cTestObject* light = Make("light " + std::to_string(type) + " " + (name ? name : ""));
        light->mType = type;
        return light;
    }
    void DestroyLight(void* light) override { Gone(light, "destroy"); }
    void GetLightShape(void* light, int32_t& type, float& radius, float& length, float position[3]) override
    {
        type = Of(light).mType;
        radius = Of(light).mRadius;
        length = Of(light).mLength;
        std::copy(Of(light).mPosition, Of(light).mPosition + 3, position);
    }
    void SetLightHidden(void* light, bool hidden) override { Of(light).mHidden = hidden; }
    void SetLightMatrix(void* light, const Matrix4& matrix) override { Of(light).mMatrix.Copy(matrix); }
    void SetLightTarget(void* light, const float target[3]) override { std::copy(target, target + 3, Of(light).mTarget); }
    void SetLightPosition(void* light, const float position[3]) override
    {
        std::copy(position, position + 3, Of(light).mPosition);
    }
    void SetLightColour(void* light, const float colour[3]) override
    {
        // Logs the first component only, with the six decimals of std::to_string: 0.5 appears as
        // "0.500000".
        mLog.push_back("colour " + Of(light).mName + " " + std::to_string(colour[0]));
    }

    void SetLightValue(void* light, uint32_t property, const float* values) override
    {
        // Reads just values[0], so the pointer must lead to at least one float; further values do
        // not reach the log.
        mLog.push_back("value " + Of(light).mName + " " + std::to_string(property) + " " + std::to_string(values[0]));
    }

    void* CreateSound(const OV::SharedComponentData&, const float[3], const float[4]) override { return Make("sound"); }
    void MoveSound(void*, const float[3], const float[4]) override {}
    void FreeSound(void* sound) override { Gone(sound, "free"); }
    void* CreateDecal(const Transform&, const OV::cDecalData&) override { return Make("decal"); }
    void DestroyDecal(void* decal) override { Gone(decal, "destroy"); }
    void PlaceDecal(void*, const float[9], const float[3]) override {}
    void SetDecalVisible(void* decal, bool visible) override { Of(decal).mVisible = visible; }
    void* CreateWater(const Transform&, const OV::cWaterData&) override { return Make("water"); }
    void DestroyWater(void* water) override { Gone(water, "destroy"); }
    void PlaceWater(void*, const float[3], float, const float[2]) override {}
    void SetWaterVisible(void*, bool) override {}
    void* CreateOccluder(const Transform&, const OV::cOccluderData&) override { return Make("occluder"); }
    void DestroyOccluder(void* occluder) override { Gone(occluder, "destroy"); }
    void PlaceOccluder(void*, const float[3], const float[4], const float[2]) override {}
    void SetOccluderVisible(void*, bool) override {}

    // Counts the surfaces a test put in mWater; CreateWater adds none.
    uint32_t GetWaterSurfaceCount() override { return uint32_t(mWater.size()); }
    bool GetWaterSurface(uint32_t index, cWaterSurface& out) override
    {
        if (index >= mWater.size())
            return false;
        out = mWater[index];
        return true;
    }
    // Each point counts as on each surface, so tests need no water geometry.
    bool IsOnWaterSurface(uint32_t, const float[3]) override { return true; }
    void AddWaterRipple(uint32_t index, const char* texture, const float[3], const float size[2], float) override
    {
        mLog.push_back("ripple " + std::to_string(index) + " " + texture + " " + std::to_string(size[0]));
    }

    std::vector<std::string> mLog;
    std::vector<std::unique_ptr<cTestObject>> mObjects;
    // Instance ids for which LoadModel returns null.
    std::vector<uint32_t> mMissingModels;
    std::vector<cWaterSurface> mWater;
};

} // namespace HubTest
