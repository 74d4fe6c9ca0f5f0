// The particle walk: spawning and initialising particles, the particle job's slices (queued
// stamps built first, then the particles stepped across the paint mesh) and the end step's
// chaining with inherited paint variables.
#include "skinner/paint/PaintParticleGeometry.h"
#include "skinner/paint/PaintStampMesh.h"
#include "skinner/paint/PaintSystem.h"
#include "skinner/paint/PaintVarEvaluate.h"
#include "skinner/paint/SkinPaintParticle.h"
#include "skinner/paint/SkinPainter.h"

#include "skinner/SkinMesh.h"
#include "skinner/SkinPartData.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/time/CountdownTimer.h"
#include "graphics/world/GeometryHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Skinner {

// StampParticle fills mLastVariables and ChainParticle copies kPaintVarCount floats out of it, so
// the two lengths must agree.
static_assert(sizeof(PaintParticle::mLastVariables) / sizeof(float) == kPaintVarCount);

namespace {

constexpr float kStuckStep = 0.000244140625f; // 2^-12 of the step
// Counts crossings in a row that are shorter than kStuckStep: eleven are let through and the
// twelfth ends the particle. Any longer one starts the count again.
constexpr int32_t kStuckLimit = 10;

// v as a row vector times the rotation (rows).
void Turn(const float (&v)[3], const float (&r)[9], float (&out)[3])
{
    // The result is built aside so that v and out may be the same array, as they are when
    // WalkParticle turns a direction in place.
    float t[3];
    for (int j = 0; j < 3; ++j)
        t[j] = v[0] * r[j] + v[1] * r[3 + j] + v[2] * r[6 + j];
    out[0] = t[0], out[1] = t[1], out[2] = t[2];
}

void Copy3(const float (&from)[3], float (&to)[3])
{
    to[0] = from[0], to[1] = from[1], to[2] = from[2];
}

bool HasTriangle(const cSkinMesh& mesh, int32_t triangle)
{
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    return triangle >= 0 && size_t(triangle) * 3 + 2 < mesh.mCornerPosition.size();
}

void CornerPosition(const cSkinMesh& mesh, int32_t corner, float (&out)[3])
{
    const SkinVector3& p = mesh.mPositions[mesh.mCornerPosition[size_t(corner)]];
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
}

} // namespace

// PaintParticle ----------------------------------------------------------------------------

PaintParticle::PaintParticle(const PaintParticle& other)
{
    *this = other;
}

// Both pointers go through their setters to keep the reference counts right. The copy constructor
// comes through here too, so they must already be null or hold a counted object.
PaintParticle& PaintParticle::operator=(const PaintParticle& other)
{
    if (this == &other)
        return *this;
    SetDescription(other.mDescription);
    SetInherited(other.mInherited);
    mTriangle = other.mTriangle;
    mU = other.mU;
    mV = other.mV;
    std::memcpy(mDirection, other.mDirection, sizeof mDirection);
    mSpacingLeft = other.mSpacingLeft;
    mStampCount = other.mStampCount;
    mStepCounter = other.mStepCounter;
    mLife = other.mLife;
    mSeed = other.mSeed;
    mState = other.mState;
    mChainLinks = other.mChainLinks;
    std::memcpy(mLastVariables, other.mLastVariables, sizeof mLastVariables);
    return *this;
}

// Gives back both references; shrinking or clearing mParticles relies on this.
PaintParticle::~PaintParticle()
{
    SetDescription(nullptr);
    SetInherited(nullptr);
}

void PaintParticle::SetDescription(SkinPaintParticleDescription* description)
{
    zostl::IntrusivePtrAssign(mDescription, description);
}

void PaintParticle::SetInherited(PaintInheritNode* node)
{
    // The new node is counted before the old one is let go. Setting the node already held goes
    // from 1 to 2 and back to 1; the other order would reach 0 and free it.
    if (node)
        ++node->mRefCount;
    if (PaintInheritNode* old = mInherited) {
        if (--old->mRefCount <= 0 && old->mPool)
            old->mPool->Free(old);
    }
    mInherited = node;
}

// Spawning ---------------------------------------------------------------------------------

PaintInheritNode* PaintSystem::AllocateInheritNode()
{
    // The pool may have nothing to give, so callers must test for null. The count starts at 0 and
    // the first SetInherited makes it 1.
    auto* node = static_cast<PaintInheritNode*>(mNodePool.Allocate());
    if (node) {
        std::fill(node->mVariables, node->mVariables + kPaintVarCount, 0.0f);
        node->mRefCount = 0;
        node->mPool = &mNodePool;
    }
    return node;
}

void PaintSystem::SpawnParticleAt(SkinPaintParticleDescription* description, int32_t triangle, float u, float v,
                                  uint32_t seed)
{
    if (!description)
        return;
    // The queue holds this reference until JoinPendingSpawns or DropPendingSpawns releases it.
    description->AddRef();
    mPendingSpawns.push_back({description, triangle, u, v, seed});
    // While the job runs the spawn waits in the queue, since growing mParticles could move the
    // elements being walked.
    if (!IsParticleJobRunning())
        JoinPendingSpawns();
}

// True means the spawn was handed on, not that the particle has moved yet. Without a mesh, during
// a gather or with no triangle found, nothing is queued.
bool PaintSystem::SpawnParticleNear(const float (&point)[3], SkinPaintParticleDescription* description, uint32_t seed)
{
    if (!mPaintMesh || !description || IsGatherRunning())
        return false;
    float distance = 0.0f, uv[2] = {0, 0};
    int32_t triangle = -1;
    mPaintMesh->ClosestPoint(point, &distance, &triangle, uv, nullptr, nullptr);
    if (triangle < 0)
        return false;
    SpawnParticleAt(description, triangle, uv[0], uv[1], seed);
    return true;
}

void PaintSystem::JoinPendingSpawns()
{
    for (PendingSpawn& spawn : mPendingSpawns) {
        mParticles.emplace_back();
        // InitParticle stores the description in the particle first; releasing before that could
        // drop the last reference.
        InitParticle(mParticles.back(), spawn.mDescription, spawn.mTriangle, spawn.mU, spawn.mV, spawn.mSeed);
        spawn.mDescription->Release();
    }
    mPendingSpawns.clear();
}

// Discards the waiting spawns without making particles, yet still gives back each description's
// reference.
void PaintSystem::DropPendingSpawns()
{
    for (PendingSpawn& spawn : mPendingSpawns)
        spawn.mDescription->Release();
    mPendingSpawns.clear();
}

bool PaintSystem::HasParticleWork() const
{
    if (IsParticleJobRunning() || !mParticles.empty() || !mPendingSpawns.empty())
        return true;
    // Stamps not yet built count as work even after the last particle is gone, because
    // RunParticleSlice is what builds them.
    return mPainter && !mPainter->GetBuildingMesh().mStamps.empty();
}

// Rotation and centre of the part that a region word names. Without records, or with an index out
// of range, the identity and a zero centre remain, so vectors pass through unturned.
void PaintSystem::PartFrame(uint32_t word, bool torso, float (&rotation)[9], float (&centre)[3]) const
{
    static constexpr float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::copy(kIdentity, kIdentity + 9, rotation);
    centre[0] = centre[1] = centre[2] = 0.0f;
    // Bits 8 to 15 hold the torso's index and bits 16 and up the part's own: 0x00050302 gives 3
    // for the torso and 5 otherwise.
    const uint32_t index = torso ? (word >> 8) & 0xFF : word >> 16;
    int32_t count = 0;
    const SkinPartRecord* records = const_cast<PaintSystem*>(this)->GetPartRecords(count);
    if (!records || index >= uint32_t(count))
        return;
    const SkinPartRecord& r = records[index];
    std::copy(r.mRotation, r.mRotation + 9, rotation);
    float local[3];
    // The middle of the part's box, scaled, then turned and moved into place below. A box from -1
    // to 3 with scale 2 gives 2.
    for (int k = 0; k < 3; ++k)
        local[k] = (r.mBoxMin[k] + r.mBoxMax[k]) * 0.5f * r.mScale;
    Turn(local, rotation, centre);
    for (int k = 0; k < 3; ++k)
        centre[k] += r.mPosition[k];
}

// Gives the direction a mode asks for at a surface point. It need not lie in the surface or have
// unit length, so callers pass it through TangentFrame. A triangle without a region word counts as
// word 0 and takes record 0.
void PaintSystem::ResolveParticleDirection(uint8_t mode, const float (&vector)[3], int32_t triangle, float u, float v,
                                           const SkinPaintParticleDescription& description, float (&out)[3]) const
{
    const cSkinMesh* mesh = mPaintMesh;
    const uint32_t word = mesh && triangle >= 0 && size_t(triangle) < mesh->mTriangleRegions.size()
                              ? mesh->mTriangleRegions[size_t(triangle)]
                              : 0;
    float rotation[9], centre[3];
    switch (mode) {
    case kDirectionVector:
        Copy3(vector, out);
        break;
    case kDirectionAroundBone: {
        float n[3] = {0, 0, 0};
        if (mesh)
            TriangleNormal(*mesh, triangle, n);
        PartFrame(word, false, rotation, centre);
        // The rotation's second row is the part's y axis. Crossed with the normal it gives a
        // direction along the surface and around the bone; the vector argument is not used.
        const float axis[3] = {rotation[3], rotation[4], rotation[5]};
        Vector3Cross(out, n, axis);
        ParticleNormalise(out);
        break;
    }
    case kDirectionAlongSpine:
        PartFrame(word, true, rotation, centre);
        Turn(vector, rotation, out);
        break;
    case kDirectionAroundSpine: {
        PartFrame(word, true, rotation, centre);
        float p[3] = {0, 0, 0};
        if (mesh && HasTriangle(*mesh, triangle)) {
            const SkinVector3 q = mesh->InterpolatePosition(triangle, u, v);
            p[0] = q.x - centre[0], p[1] = q.y - centre[1], p[2] = q.z - centre[2];
        }
        const float axis[3] = {rotation[3], rotation[4], rotation[5]};
        // With axis (0, 1, 0) and a point at (1, 0, 0) from the centre this gives (0, 0, -1). A
        // point on the axis gives zero, which leaves the choice to TangentFrame's helper axis.
        Vector3Cross(out, axis, p);
        ParticleNormalise(out);
        break;
    }
    default:
        PartFrame(word, false, rotation, centre);
        Turn(vector, rotation, out);
        break;
    }
    // Applied last and in every mode, which is why callers that want no attract reverse pass
    // another description.
    if (description.mFlags & kParticleAttractReverse)
        for (float& c : out)
            c = -c;
}

// Starts a particle, or restarts one for ChainParticle. mInherited and mLastVariables are left
// alone, and the chain step depends on that.
void PaintSystem::InitParticle(PaintParticle& p, SkinPaintParticleDescription* d, int32_t triangle, float u, float v,
                               uint32_t seed)
{
    mParticleState = seed ^ 0x129C8901u;
    float n[3] = {0, 0, 0};
    if (mPaintMesh)
        TriangleNormal(*mPaintMesh, triangle, n);
    float start[3] = {0, 0, 0};
    if (d) {
        switch (d->mInitDirMode) {
        case kDirectionVector:
        case kDirectionBone:
        case kDirectionAroundBone:
        case kDirectionAlongSpine:
        case kDirectionAroundSpine: {
            // The init modes share the attract modes' frames, without the attract reverse.
            SkinPaintParticleDescription plain;
            plain.mFlags = 0;
            ResolveParticleDirection(d->mInitDirMode == kDirectionBone ? uint8_t(0xFF) : d->mInitDirMode,
                                     d->mInitDirVector, triangle, u, v, plain, start);
            break;
        }
        default:
            // Without an init mode of its own the particle starts along the attract direction,
            // including that mode's reverse; the init reverse below then comes on top.
            ResolveParticleDirection(d->mAttractMode, d->mAttractVector, triangle, u, v, *d, start);
            break;
        }
        if (d->mFlags & kParticleInitDirReverse)
            for (float& c : start)
                c = -c;
    }
    float bitangent[3];
    // Keeps the part of the start direction that lies in the triangle. A zero normal leaves a zero
    // direction.
    TangentFrame(n, start, p.mDirection, bitangent);
    p.mTriangle = triangle;
    p.mU = u;
    p.mV = v;
    // Zero puts the first stamp at the starting point itself.
    p.mSpacingLeft = 0.0f;
    p.mStampCount = 0;
    // The two draws are separate statements so that the delay takes the first and the life the
    // second.
    const float r1 = PaintRandom(mParticleState);
    const float r2 = PaintRandom(mParticleState);
    const float delayMin = d ? d->mDelayMin : 0.0f, delayMax = d ? d->mDelayMax : 0.0f;
    const float lifeMin = d ? d->mLifeMin : 0.0f, lifeMax = d ? d->mLifeMax : 0.0f;
    // A delay is a negative counter that WalkParticle counts up. A draw of 0.5 between 1 and 3
    // seconds starts it at -2 * kParticleStepsPerSecond.
    p.mStepCounter = int32_t((r1 * (delayMax - delayMin) + delayMin) * -kParticleStepsPerSecond);
    p.mLife = std::max(1, int32_t((r2 * (lifeMax - lifeMin) + lifeMin) * kParticleStepsPerSecond));
    p.mSeed = seed;
    p.SetDescription(d);
    p.mState = 0;
    p.mChainLinks = 0;
}

// The job ----------------------------------------------------------------------------------

bool PaintSystem::ParticleStep(cJob*, void* system)
{
    return static_cast<PaintSystem*>(system)->RunParticleSlice(1000);
}

// Builds queued stamps, then gives each particle one step, until the time is used up. Returns true
// when nothing is left or the vertex limit is passed, false when another slice is needed.
bool PaintSystem::RunParticleSlice(uint32_t microseconds)
{
    Zo::StdC::CountdownTimer timer(Zo::StdC::Stopwatch::kUnitsMicroseconds);
    timer.SetTimeLimit(microseconds);
    if (!mPainter || !mPaintMesh) {
        mParticles.clear();
        mParticleCursor = 0;
        return true;
    }
    cPaintStampMesh& building = mPainter->GetBuildingMesh();
    while (!building.mStamps.empty() && timer.GetTimeRemaining() >= 0) {
        // Copied because pop_front destroys the element. The time is tested between stamps, so the
        // last one may overrun the limit.
        const PaintStamp stamp = building.mStamps.front();
        building.mStamps.pop_front();
        building.BuildStamp(*mPaintMesh, stamp);
    }
    if (!mParticles.empty() && timer.GetTimeRemaining() >= 0) {
        size_t live = mParticles.size();
        // Resumes where the previous slice was cut, so particles at the end of the list get their
        // turn; the clamp covers a list that has become shorter.
        size_t i = std::min(size_t(std::max(mParticleCursor, 0)), live);
        bool cut = false;
        while (i < live) {
            PaintParticle& p = mParticles[i];
            // Chaining is tried only for a particle that has ended; if it succeeds, the particle
            // keeps its slot and walks on in the next round.
            if (WalkParticle(p) && !ChainParticle(p)) {
                // The last live particle fills the gap and i stays, so that one is stepped next.
                // With 5 live and i = 1, particle 4 moves to slot 1 and 4 remain.
                if (i != live - 1)
                    mParticles[i] = mParticles[live - 1];
                --live;
            } else {
                ++i;
            }
            // Running out of time after the last particle is a full round, so the cursor goes back
            // to 0.
            if (timer.GetTimeRemaining() < 0 && i < live) {
                mParticleCursor = int32_t(i);
                cut = true;
                break;
            }
        }
        if (!cut)
            mParticleCursor = 0;
        // Needed after a cut round as well: the slots from live on hold ended or already moved
        // particles.
        mParticles.resize(live);
    }
    // Particles may remain here. They stay in mParticles, so HasParticleWork still reports them.
    if (building.mVertices.size() > kParticleVertexLimit)
        return true;
    return mParticles.empty() && building.mStamps.empty();
}

// Moves the particle one step across as many triangles as it takes, stamping on the way. True
// means it has ended and may be chained.
bool PaintSystem::WalkParticle(PaintParticle& p)
{
    p.mStepCounter += 1;
    const bool dead = p.mLife <= p.mStepCounter;
    // Still in its delay; as mLife is at least 1, dead is false here.
    if (p.mStepCounter <= 0)
        return dead;
    // At the end of its life a particle with a stamp due places it where it stands. Otherwise it
    // walks one last step and ends below.
    if (dead && p.mSpacingLeft < 1e-6f) {
        StampParticle(p, p.mLastVariables);
        return true;
    }
    const cSkinMesh& mesh = *mPaintMesh;
    const SkinPaintParticleDescription* d = p.mDescription;
    // The part of the step still to go; it shrinks at each edge crossed.
    float length = kParticleStepLength;
    int32_t stuck = 0;
    for (;;) {
        if (!HasTriangle(mesh, p.mTriangle))
            return true;
        float p0[3], p1[3], p2[3];
        CornerPosition(mesh, p.mTriangle * 3, p0);
        CornerPosition(mesh, p.mTriangle * 3 + 1, p1);
        CornerPosition(mesh, p.mTriangle * 3 + 2, p2);
        const float s[3] = {p.mDirection[0] * length, p.mDirection[1] * length, p.mDirection[2] * length};
        const float u0 = p.mU, v0 = p.mV, w0 = 1.0f - p.mU - p.mV;
        const ParticleStepExit exit = SolveParticleStep(p0, p1, p2, u0, v0, s);
        if (exit.mDegenerate)
            return true;
        const float t = exit.mT;
        if (t < kStuckStep) {
            if (stuck > kStuckLimit)
                return true;
            ++stuck;
        } else {
            stuck = 0;
        }
        // Rounding can leave a point slightly outside, which makes t negative; values above 1 mean
        // the step ends inside.
        const float c = std::min(1.0f, std::max(0.0f, t));
        const float reachedU = u0 + c * exit.mDu, reachedV = v0 + c * exit.mDv, reachedW = w0 + c * exit.mDw;
        float travelled = c * length;
        if (p.mState != 0)
            return true;
        // The second test keeps f from dividing by zero when the particle leaves at once through
        // the edge it stands on.
        while (travelled >= p.mSpacingLeft && travelled > 0.0f) {
            const float f = p.mSpacingLeft / travelled;
            p.mU = u0 + f * exit.mDu;
            p.mV = v0 + f * exit.mDv;
            // Saved because StampParticle overwrites mSpacingLeft with the next spacing.
            const float before = p.mSpacingLeft;
            StampParticle(p, p.mLastVariables);
            travelled -= before;
            if (p.mState != 0)
                return true;
        }
        // The rest carries over to the next triangle or step: 0.05 travelled of 0.2 leaves 0.15.
        p.mSpacingLeft -= travelled;

        if (t >= 1.0f) {
            p.mU = reachedU;
            p.mV = reachedV;
            if (dead)
                return true;
            if (!d)
                return false;
            float g[3];
            ResolveParticleDirection(d->mAttractMode, d->mAttractVector, p.mTriangle, p.mU, p.mV, *d, g);
            // Steers across the attraction instead of along it, to the side already taken. With g
            // = (1, 0, 0) and direction (0.6, 0.8, 0), r is (0, 0.8, 0) before it is normalised.
            if (d->mFlags & kParticleRestrict) {
                const float along = Vector3Dot(g, p.mDirection);
                float r[3] = {p.mDirection[0] - g[0] * along, p.mDirection[1] - g[1] * along,
                              p.mDirection[2] - g[2] * along};
                NormalizeVector3(r, r);
                Copy3(r, g);
            }
            float n[3], tangent[3], bitangent[3];
            TriangleNormal(mesh, p.mTriangle, n);
            TangentFrame(n, g, tangent, bitangent);
            // Ends a particle whose pull points back by more than about 134 degrees, where
            // blending would turn it round on its own path.
            if (d->mAttractStrength > 0.0f && d->mInitDirMode <= 2 && Vector3Dot(tangent, p.mDirection) < -0.7f)
                return true;
            // Strength 0 keeps the direction and 1 takes the tangent. At 0.25, (1, 0, 0) pulled to
            // (0, 1, 0) becomes (0.75, 0.25, 0), which must then be normalised.
            for (int k = 0; k < 3; ++k)
                p.mDirection[k] += d->mAttractStrength * (tangent[k] - p.mDirection[k]);
            NormalizeVector3(p.mDirection, p.mDirection);
            return false;
        }

        const int32_t corner = p.mTriangle * 3 + exit.mEdge;
        if (size_t(corner) >= mesh.mCornerTwin.size())
            return true;
        const int32_t twin = mesh.mCornerTwin[size_t(corner)];
        // A twin that is negative, the corner itself or out of range means there is no neighbour,
        // and the walk ends at the border.
        if (twin == corner || twin < 0 || !HasTriangle(mesh, twin / 3))
            return true;
        float nu = 0, nv = 0;
        CarryAcrossEdge(exit.mEdge, twin, reachedW, reachedU, reachedV, nu, nv);
        float nOld[3], nNew[3];
        TriangleNormal(mesh, p.mTriangle, nOld);
        TriangleNormal(mesh, twin / 3, nNew);
        // Folds the direction over the edge into the neighbour's plane. A triangle of zero area
        // has no usable normal, so the direction is then kept.
        if (Vector3Dot(nOld, nOld) > 0.0f && Vector3Dot(nNew, nNew) > 0.0f) {
            float rotation[9];
            RotationBetween(nOld, nNew, rotation);
            Turn(p.mDirection, rotation, p.mDirection);
        }
        NormalizeVector3(p.mDirection, p.mDirection);
        p.mTriangle = twin / 3;
        p.mU = nu;
        p.mV = nv;
        // A step of length 1 that reaches the edge at 0.25 goes on with 0.75.
        length = (1.0f - c) * length;
    }
}

// Continues an ended particle at the same place under the next description. A state of 1 or a
// normal end allows this, 2 or more does not.
bool PaintSystem::ChainParticle(PaintParticle& p)
{
    if (!p.mDescription || p.mState >= 2)
        return false;
    int32_t count = 0;
    SkinPaintParticleDescription* next = p.mDescription->GetChainedDescription(&count);
    // A chain from a collection may lead back to itself; it ends after as many links as the
    // collection has particle descriptions.
    if (!next || p.mChainLinks >= count)
        return false;
    // Read before InitParticle sets the count to 0; otherwise a looping chain would not end.
    const int32_t links = p.mChainLinks + 1;
    // The shifted seed gives each link its own random draws, still repeatable from the first seed.
    InitParticle(p, next, p.mTriangle, p.mU, p.mV, p.mSeed + 12345u);
    p.mChainLinks = links;
    if (next->mInheritMask != 0) {
        if (PaintInheritNode* node = AllocateInheritNode()) {
            // These are the variables of the particle's latest stamp. Without a node the chain
            // still goes on, with mInherited as it was.
            std::copy(p.mLastVariables, p.mLastVariables + kPaintVarCount, node->mVariables);
            p.SetInherited(node);
        }
    }
    return true;
}

} // namespace Skinner
