#pragma once
// What the editor's skin part reads of the skinner's results: the skin mesh's triangles as
// arrays (positions and normals, three floats each, and parallel position and normal index
// lists in which every three entries form a triangle) and the skin point query, which answers
// for a point of the skin the parts that own it as (id, weight) pairs; an id's low 31 bits are
// a part index, bit 31 set meaning an index into the skin order of the request's parts.

#include <cstdint>
#include <vector>

struct SkinTriangleArrays
{
    const float* mPositions = nullptr;
    uint32_t mPositionCount = 0;
    const float* mNormals = nullptr;
    uint32_t mNormalCount = 0;
    const uint32_t* mPositionIndices = nullptr;
    const uint32_t* mNormalIndices = nullptr;
    uint32_t mIndexCount = 0;
};

struct SkinPointWeight
{
    uint32_t mId = 0;
    float mWeight = 0;
};

inline constexpr uint32_t kSkinPointIdMapped = 0x80000000u;

class ISkinPointQuery
{
public:
    // The owners of the skin at the point; false (out untouched) when it finds none.
    virtual bool QueryPoint(const float point[3], std::vector<SkinPointWeight>& out) = 0;

protected:
    ~ISkinPointQuery() = default;
};

// A paint-and-bake job: the skinner's paint system renders the creature's diffuse, normal and
// specular textures from the main skin. Counted; the block data manager's bake queue holds it
// while it runs.
class cOVEditorSkinPart;
struct cPaintBakeJob
{
    // A request may hold what it paints (see the bake's own requests).
    virtual ~cPaintBakeJob() = default;
    int32_t AddRef() { return ++mUseCount; }
    int32_t Release()
    {
        if (mUseCount <= 1) {
            delete this;
            return 0;
        }
        return --mUseCount;
    }
    bool IsRunning() const { return !mbCancelled && !mbFinished; }

    int32_t mUseCount = 0;
    cOVEditorSkinPart* mpMainSkin = nullptr;
    uint32_t mTextureKey[3] = {0, 0, 0}; // instance, type, group
    uint32_t mSkinEffects[4] = {0, 0, 0, 0};
    uint32_t mEffectSeeds[4] = {1234, 1234, 1234, 1234};
    float mColors[3][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    uint32_t mTextureSize = 0;
    int32_t mValue = -1;
    bool mbNotFlora = false;
    bool mbPropertyOptionA = false;
    bool mbPropertyOptionB = false;
    bool mbDetailOption = false;
    bool mbFurtherOptionA = false;
    bool mbFurtherOptionB = false;
    bool mbCancelled = false;
    bool mbFinished = false;
    bool mbSpare = false;
    float mBakeFloats[3] = {1.0f, 0, 0};
    uint32_t mFurtherWords[2] = {0, 0};
    uint32_t mModelType = 0; // the painted model's type id
};

// The paint system's hold on its jobs and results.
class IPaintSystem
{
public:
    // Marks the job cancelled and, when it is the current job, stops and releases it.
    virtual void CancelJob(cPaintBakeJob* job) = 0;
    // Releases the texture result of its last job.
    virtual void DropResult() = 0;

protected:
    ~IPaintSystem() = default;
};
// The paint system in force, or null while the skinner has none.
inline IPaintSystem*& PaintSystemSlot()
{
    static IPaintSystem* sSystem = nullptr;
    return sSystem;
}

// A ray against the skin mesh: start and unit direction in, the hit point, its normal and the
// distance along the ray out.
struct SkinRay
{
    float mStart[3] = {0, 0, 0};
    float mDirection[3] = {0, 0, 1};
    float mHit[3] = {0, 0, 0};
    float mNormal[3] = {0, 0, 0};
    float mDistance = 0;
};

class ISkinRayQuery
{
public:
    // True with the ray's outputs filled on a hit.
    virtual bool RaySkinMesh(SkinRay& ray) = 0;

protected:
    ~ISkinRayQuery() = default;
};
