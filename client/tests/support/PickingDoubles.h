#pragma once
// Scripted neighbours of cursor picking: a viewer with a fixed cursor segment and a real
// segment-box test, models with scripted hits and collision data, a game world of objects with
// boxes and placements and a physics ray that records its casts, and a Lua system whose pick
// function answers per handle.

#include "client/picking/IPickWorld.h"
#include "graphics/objects/IGameGraphics.h"
#include "graphics/world/IViewer.h"
#include "lua/ILuaSystem.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class cScriptedViewer final : public IViewer
{
public:
    void Clear(uint32_t) override {}
    void SetNearClip(float) override {}
    void SetFarClip(float) override {}
    void SetFieldOfView(float) override {}
    void SetCameraTransform(const Transform&) override {}
    void GetCameraTransform(Transform&) override {}
    void SetClearColor(const float[4]) override {}
    void SetRenderPass(int32_t, int32_t) override {}
    void SetViewDistances(const float[4]) override {}
    bool GetSegmentUnderPoint(float x, float y, float nearPoint[3], float farPoint[3]) override;
    // Slab test in the box's space; t is where the segment enters (0 from inside).
    bool SegmentIntersectsBox(const float p0[3], const float p1[3], const float box[6], float& t) override;

    float mNear[3] = {0.0f, 0.0f, 0.0f};
    float mFar[3] = {100.0f, 0.0f, 0.0f};
    int mSegmentRequests = 0;
};

class cScriptedModel final : public ICreatureModelGeometry
{
public:
    bool IntersectSegment(const float p0[3], const float p1[3], float& t, uint32_t& faceId) override;
    const cModelCollisionData* GetCollisionData() override { return mHasCollision ? &mCollision : nullptr; }
    // Sets the collision data from the vectors below.
    void SetCollision(std::vector<uint32_t> materialFlags, std::vector<uint32_t> subMeshIndexCounts);

    std::optional<float> mHitT;
    uint32_t mFaceId = 0;
    bool mHasCollision = false;
    std::vector<uint32_t> mMaterialFlags;
    std::vector<uint32_t> mSubMeshIndexCounts;
    cModelCollisionData mCollision;
    std::vector<std::vector<float>> mSegments; // p0 and p1 of each query
};

struct cScriptedObject
{
    bool mExists = true;
    bool mHasBounds = false;
    float mBox[6] = {};
    cPickPlacement mPlacement;
    cScriptedModel* mModel = nullptr;
};

class cScriptedPickWorld final : public IPickWorld
{
public:
    uint32_t GetObjectsAlongLine(const float start[3], const float end[3], uint32_t* out, uint32_t maxCount) override;
    bool ObjectExists(uint32_t handle) override;
    bool GetObjectBounds(uint32_t handle, float box[6], cPickPlacement& placement) override;
    ICreatureModelGeometry* GetObjectModel(uint32_t handle) override;
    bool RayCast(const float origin[3], const float direction[3], float length, float hit[3]) override;
    void GetProbeAxis(float axis[3]) override;

    // Handles in the order the world lists them.
    std::vector<uint32_t> mOrder;
    std::map<uint32_t, cScriptedObject> mObjects;
    std::optional<std::vector<float>> mRayHit;
    std::vector<std::vector<float>> mRays;  // origin, direction, length of each cast
    std::vector<std::vector<float>> mLines; // start and end of each objects-along-line query
    float mProbeAxis[3] = {0.0f, 0.0f, 1.0f};
};

class cScriptedLua final : public ILuaSystem
{
public:
    ILuaThread* CreateThread(int32_t) override { return nullptr; }
    ILuaThread* FindThread(uint32_t) override { return nullptr; }
    bool CallNumberFunction(const char* table, const char* function, const int64_t* arguments, int32_t count,
                            double& result) override;

    // Handle -> priority; handles absent from the map fail the call.
    std::map<uint32_t, double> mPriorities;
    // When set, every call answers this.
    std::optional<double> mEveryone;
    std::vector<std::string> mCalls;
};
