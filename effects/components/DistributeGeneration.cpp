// The distribute component's per-frame update, its parameters and its generation: the
// regular layout over a grid and the three scatter layouts driven by Halton sequences, all
// feeding one placement pipeline (layout point, wrap, base transform, map test, pin, record).

#include "effects/components/Distribute.h"

#include "effects/IMapInfo.h"
#include "effects/components/EffectSlotsMessage.h"
#include "effects/components/LowDiscrepancy.h"
#include "effects/components/ModelComponent.h"
#include "effects/components/ViewFalloff.h"
#include "effects/core/EffectMaths.h"
#include "effects/core/EffectParams.h"
#include "effects/world/GlobalEffectSettings.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace Plexa
{

namespace
{

// Grows a set of placements towards a target count in slices, then hands it on. Update first deals
// with what can invalidate a generation (attachment setup, a changed map version) and calls
// Generate with what is left of the frame's budget. Generate runs one layout from mEmitted towards
// mTarget, shapes the newly appended range, then grows children from it or swaps the finished set
// into the drawn one. mEmitted, mTarget and mPlacements carry the progress between frames. The
// parameter setters change these inputs, some clearing the placements, and values not consumed
// here are stored for children created later.
enum : uint32_t
{
    kRegularLayout = 0x1,
    kGridSizePerCell = 0x200,
    kStopWithMapChildren = 0x800,
    kOneFrame = 0x1000,
    // Scatter sequences restart at multiples of 256 and Generate ends its slices on those
    // multiples, so the restart points depend on seed and index and not on how a run was sliced.
    kDeterministic = 0x2000,
    kRandomPhases = 0x10000,
};

// Two words of the frame statistics form a budget shared between components: word 14 is the limit,
// with 0 meaning no shared limit, and word 13 the running total that Update adds to.
constexpr uint32_t kBudgetUsedWord = 13;
constexpr uint32_t kBudgetWord = 14;

float ClusterSize(const DistributeDescription& d)
{
    // mValues7 holds integers; its third entry carries the bits of a float, so it is reinterpreted
    // and not converted.
    return std::bit_cast<float>(d.mValues7[2]);
}

float PhaseRange(const DistributeDescription& d)
{
    return std::bit_cast<float>(d.mValue11);
}

// The description's local transform (flags, scale, rotation, position).
Transform LocalTransform(const DistributeDescription& d)
{
    Transform t;
    t.mFlags = d.mValue5;
    t.mScale = d.mValue1;
    std::copy(d.mPlacementMatrix, d.mPlacementMatrix + 9, t.mRotation.m);
    std::copy(d.mPlacementOffset.begin(), d.mPlacementOffset.end(), t.mPosition);
    return t;
}

// Judges by the flags, not by the stored matrix: rotation or position values without their flag
// count as absent. Callers use it to skip a concatenation that would change nothing.
bool IsIdentity(const Transform& t)
{
    return t.mScale == 1.0f && !(t.mFlags & (Transform::kFlagRotation | Transform::kFlagPosition));
}

// Square, disc or ring of the plane kinds, from a sample (u, v) in [0, 1)^2.
void PlaneShape(uint8_t kind, float ring, float u, float v, float out[3])
{
    // SquareToDisc writes two components, so the third is set here for both branches.
    out[2] = 0.0f;
    if (kind == 0) {
        out[0] = 2.0f * u - 1.0f;
        out[1] = 2.0f * v - 1.0f;
    } else {
        // The argument is the ring's width: 1 leaves no hole and gives the full disc, while 0.25
        // gives an inner radius of 0.75.
        SquareToDisc(u, v, kind == 2 ? ring : 1.0f, out);
    }
}

// The deterministic restart of a sequence whose index reached a multiple of 256.
template <class Sequence>
void Restart(Sequence& sequence, bool deterministic, uint32_t at)
{
    // Runs after Next, so the test sees the index about to be used. Callers pass seed + i + 1, a
    // value that does not depend on where the current slice began.
    if (deterministic && (sequence.mIndex & 0xFFu) == 0)
        sequence.Seed(at);
}

} // namespace

// A child of a regular layout generates in its parent's space, because the cell it received as
// float parameter 17 is in the parent's layout coordinates. Without a parent's shape, the
// component's own placement is the base.
const Transform& cDistribute::BaseTransform() const
{
    return mSourceShape && mSourceShape->mTransform ? *mSourceShape->mTransform : mPlacement;
}

// Turns a layout point into a recorded placement and returns false, with nothing appended, when
// the surface map rejects it. q is overwritten when a wrap applies, so a caller that still needs
// the flat point must copy it first. Callers whose point is already on its final shape pass wrap
// as false.
bool cDistribute::Place(float q[3], bool wrap, int32_t index, int32_t testIndex, int32_t testTotal, float scale)
{
    if (wrap) {
        float w[3];
        // Bit 0x10 selects the sphere and 0x20 the cube. They are set by this component's own
        // regular layout or by the shape a parent hands over, which lets a flat child layout bend
        // onto its parent's surface.
        if (mFlags & 0x10) {
            SphereWrap(q, w);
            std::copy(w, w + 3, q);
        } else if (mFlags & 0x20) {
            DecodeFaceDirection(q[0], q[1], q[2], w);
            std::copy(w, w + 3, q);
        }
    }
    const Transform& base = BaseTransform();
    float position[3] = {q[0], q[1], q[2]};
    base.ApplyToPoint(position);
    // The map judges the position before pinning; reversing the two steps would test the pinned
    // point instead.
    if (mSurfaceMap && TestSurfaceMap(position, float(testIndex), float(testTotal)))
        return false;
    PinToMap(position);
    Transform t;
    // Only rotation is taken over from the base. Its position and scale have already acted through
    // ApplyToPoint, and the instance's size comes from the scale argument alone.
    t.mFlags = uint16_t(base.mFlags & Transform::kFlagRotation);
    t.mRotation = base.mRotation;
    t.SetPosition(position);
    t.SetScale(scale);
    const Transform local = LocalTransform(*mDescription);
    // Concatenated last as a child, so the description's offset is applied within the placement's
    // own rotated and scaled frame and not in the base's.
    if (!IsIdentity(local))
        t.ConcatChild(local);
    mPlacements.push_back(MakePlacement(t, index));
    return true;
}

// Builds the whole grid in one call, ignoring any budget. mTarget is the number of cells along one
// edge here, not the number of instances: 4 gives 16 for kind 0, 32 for kind 3, 64 for kind 4 and
// 96 for kind 6.
void cDistribute::RegularLayout()
{
    const DistributeDescription& d = *mDescription;
    const int64_t h = mTarget;
    const uint8_t kind = d.mByte3;
    const int64_t cells = kind == 0 ? h * h : kind == 3 ? 2 * h * h : kind == 4 ? h * h * h : kind == 6 ? 6 * h * h : 1;
    // The limit itself is allowed: kind 0 with an edge of 1024 makes exactly 1048576 cells. Beyond
    // it nothing is generated, yet Generate still marks the target as reached, so Update does not
    // retry on the next frame.
    if (h <= 0 || cells > kMostRegularInstances)
        return;
    mPlacements.reserve(mPlacements.size() + size_t(cells));
    mPoints.reserve(mPoints.size() + size_t(cells));
    const float fh = float(h);
    // Centre of cell j of n on a grid with steps of 2 / h around 0. With h = n = 4 the centres are
    // -0.75, -0.25, 0.25 and 0.75, half a step inside the borders at -1 and 1.
    auto c = [fh](int64_t j, int64_t n) { return (float(j) - float(n - 1) * 0.5f) * (2.0f / fh); };
    float scale = BaseTransform().mScale * d.mValue4;
    // Shrinks instances along with the grid: a size of 8 split into 4 cells multiplies the scale
    // by 2.
    if (d.mFlags & kGridSizePerCell)
        scale *= mSize[0] / fh;
    int32_t made = 0;
    auto place = [&](const float p[3], const float cell[3], bool layoutPoint) {
        float q[3];
        // Cube faces pass points that are already scaled and offset; scaling them again would also
        // alter the face number held in the third coordinate.
        for (int k = 0; k < 3; ++k)
            q[k] = layoutPoint ? p[k] : mSize[k] * p[k] + mOffset[k];
        // Recorded before Place can wrap q. A child needs the flat coordinates, since it lays out
        // its own points around them and wraps those itself.
        DistributePoint point;
        std::copy(q, q + 3, point.mPosition);
        std::copy(cell, cell + 3, point.mCellSize);
        // The index advances on acceptance alone, so rejected cells leave no gaps and mPoints[k]
        // keeps describing mPlacements[k]. GrowChildren relies on that pairing.
        if (Place(q, true, made, made + 1, int32_t(h), scale)) {
            mPoints.push_back(point);
            ++made;
        }
    };
    // These are half extents: centres lie 2 * mSize / h apart and a child's layout spans its size
    // to both sides of its offset. With mSize 1 and h = 4, centres are 0.5 apart and each cell
    // reaches 0.25 either way, so the cells meet without overlap.
    const float cell[3] = {mSize[0] / fh, mSize[1] / fh, mSize[2] / fh};
    switch (kind) {
    case 0:
        for (int64_t a = 0; a < h; ++a)
            for (int64_t b = 0; b < h; ++b) {
                const float p[3] = {c(a, h), c(b, h), 0.0f};
                place(p, cell, false);
            }
        break;
    case 3: {
        mFlags |= 0x10;
        // The second axis has twice as many cells over the same range, so its half extent is
        // halved as well.
        const float sphereCell[3] = {mSize[0] / fh, mSize[1] / (2.0f * fh), mSize[2] / fh};
        for (int64_t a = 0; a < h; ++a)
            for (int64_t b = 0; b < 2 * h; ++b) {
                const float p[3] = {c(a, h), c(b, 2 * h) * 0.5f, 0.0f};
                place(p, sphereCell, false);
            }
        break;
    }
    case 4:
        for (int64_t a = 0; a < h; ++a)
            for (int64_t b = 0; b < h; ++b)
                for (int64_t e = 0; e < h; ++e) {
                    const float p[3] = {c(a, h), c(b, h), c(e, h)};
                    place(p, cell, false);
                }
        break;
    case 6:
        mFlags |= 0x20;
        for (int64_t f = 0; f < 6; ++f)
            for (int64_t a = 0; a < h; ++a)
                for (int64_t b = 0; b < h; ++b) {
                    // The third coordinate selects the face that DecodeFaceDirection maps onto:
                    // with size 1 and offset 0 it runs from 0 to 5.
                    const float q[3] = {mSize[0] * c(a, h) + mOffset[0], mSize[1] * c(b, h) + mOffset[1],
                                        float(f) * mSize[2] + mOffset[2]};
                    place(q, cell, true);
                }
        break;
    default: {
        // Kinds without a grid get one instance at the base transform. It bypasses Place, so
        // neither the surface map nor the pin map acts on it, and its point describes a unit cell
        // at the origin.
        Transform t;
        t.Copy(BaseTransform());
        t.SetScale(t.mScale * d.mValue4);
        const Transform local = LocalTransform(d);
        if (!IsIdentity(local))
            t.ConcatChild(local);
        mPlacements.push_back(MakePlacement(t, 0));
        mPoints.push_back({{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}});
        break;
    }
    }
}

// Scatters [start, end) over a square, disc or ring. The sequence is seeded from start, which lets
// a later slice carry on where the previous one ended. A rejected sample uses up its index, so the
// recorded indices can have gaps.
void cDistribute::PlaneScatter(int32_t start, int32_t end)
{
    const DistributeDescription& d = *mDescription;
    const bool deterministic = (d.mFlags & kDeterministic) != 0;
    const uint32_t seed = d.mValue2;
    Halton2 sequence;
    sequence.Seed(uint32_t(start) + seed);
    const float range = PhaseRange(d);
    for (int32_t i = start; i < end; ++i) {
        sequence.Next();
        Restart(sequence, deterministic, seed + uint32_t(i) + 1u);
        float p[3];
        PlaneShape(d.mByte3, d.mUnstored, sequence.mX, sequence.mY, p);
        // The third coordinate is the bare offset. For a child of a cube layout that offset is the
        // face number, which Place needs unscaled.
        float q[3] = {mSize[0] * p[0] + mOffset[0], mSize[1] * p[1] + mOffset[1], mOffset[2]};
        if (!Place(q, true, i, i, mTarget, mDrawSize))
            continue;
        if ((d.mFlags & kRandomPhases) && size_t(i) < mPhases.size()) {
            // A negative entry means no phase has been drawn yet. Once drawn it is kept, so
            // generating the same index again with that entry intact does not shift its timing.
            // Phases are looked up by sequence index, not by position in mPlacements, because
            // rejections make the two differ.
            if (mPhases[size_t(i)] < 0.0f)
                mPhases[size_t(i)] = mClock + std::min(std::max(RandomUnit() * range, 0.0f), range);
            mPlacements.back().mColor[3] = mPhases[size_t(i)];
        }
    }
}

// Pairs two sequences: one walks over the cluster centres and starts again after the last, the
// other supplies the offset from the centre. Both states are computed from seed + start, so a
// slice can begin in the middle of a cycle.
void cDistribute::ClusteredScatter(int32_t start, int32_t end)
{
    const DistributeDescription& d = *mDescription;
    // At least 1, because the count is used as a divisor below.
    const uint32_t clusters = uint32_t(std::max<int32_t>(int32_t(d.mValues7[0]), 1));
    const uint32_t first = d.mValues7[1];
    const float size = ClusterSize(d);
    const bool deterministic = (d.mFlags & kDeterministic) != 0;
    const uint32_t seed = d.mValue2;
    const uint32_t e = seed + uint32_t(start);
    Halton2 cluster, offset;
    cluster.Seed(first + e % clusters);
    // The offset sequence advances five indices a cycle of the clusters, in 4.28 fixed point.
    const uint32_t step = 0x50000000u / clusters;
    // Splits the position within the cycle into whole offset steps (top four bits) and a fraction.
    // With 10 clusters the step is 0x08000000; for e = 23 the cluster is 3 and the cycle 2, n is
    // 0x18000000, the offset seed is 5 * 2 + 1 = 11 and 0x08000000 remains.
    uint32_t n = step * (e % clusters);
    offset.Seed(5u * (e / clusters) + (n >> 28));
    n &= 0x0FFFFFFFu;
    for (int32_t i = start; i < end; ++i) {
        cluster.Next();
        if (deterministic && (cluster.mIndex & 0xFFu) == 0) {
            cluster.Seed((seed + uint32_t(i) + 1u) % clusters + first);
        } else if (cluster.mIndex >= first + clusters) {
            cluster.Seed(first);
            // The integer division can leave a cycle just short of five advances. With 12
            // clusters, 12 * 111848106 is 1342177272 where five whole steps are 1342177280, so the
            // fifth advance is made here and the fraction starts afresh.
            if (n != 0) {
                offset.Next();
                n = 0;
            }
        }
        // Read before the sequence moves on, and the advance happens before the rejection below,
        // so a rejected sample consumes its share of the sequence like an accepted one.
        const float o = offset.mX - 0.5f, t = offset.mY - 0.5f;
        n += step;
        // A loop, because below five clusters one step is worth more than one advance; a single
        // cluster advances five times for each index.
        while (n > 0x0FFFFFFFu) {
            offset.Next();
            n -= 0x10000000u;
        }
        const float k = float(cluster.mIndex - first) / float(clusters);
        // The curve sets the cluster's radius as a fraction of the half-unit circle. A value of
        // 0.6 gives w = 0.3: the offset (0.2, 0.2) has the squared length 0.08 and stays, while
        // (0.3, 0.1) has 0.10, exceeds 0.09 and is dropped.
        const float w = SampleCurve(d.mCurve10, k) * 0.5f;
        if (o * o + t * t > w * w)
            continue;
        float p[3];
        PlaneShape(d.mByte3, d.mUnstored, cluster.mX + o * size, cluster.mY + t * size, p);
        float q[3] = {mSize[0] * p[0] + mOffset[0], mSize[1] * p[1] + mOffset[1], mOffset[2]};
        Place(q, true, i, i, mTarget, mDrawSize);
    }
}

// Kinds 3 and 6 both take a two-dimensional sample through the sphere mapping; kinds 4 and 5 fill
// a volume from a three-dimensional one.
void cDistribute::VolumeScatter(int32_t start, int32_t end)
{
    const DistributeDescription& d = *mDescription;
    const uint8_t kind = d.mByte3;
    const bool deterministic = (d.mFlags & kDeterministic) != 0;
    const uint32_t seed = d.mValue2;
    if (kind == 3 || kind == 6) {
        Halton2 sequence;
        sequence.Seed(uint32_t(start) + seed);
        for (int32_t i = start; i < end; ++i) {
            sequence.Next();
            Restart(sequence, deterministic, seed + uint32_t(i) + 1u);
            const float p[3] = {mSize[0] * (2.0f * sequence.mX - 1.0f) + mOffset[0],
                                mSize[1] * (2.0f * sequence.mY - 1.0f) + mOffset[1], 0.0f};
            float q[3];
            SphereWrap(p, q);
            // The point is already wrapped; passing true could bend it a second time when a wrap
            // flag is set.
            Place(q, false, i, i, mTarget, mDrawSize);
        }
    } else if (kind == 4 || kind == 5) {
        Halton3 sequence;
        sequence.Seed(uint32_t(start) + seed);
        for (int32_t i = start; i < end; ++i) {
            sequence.Next();
            Restart(sequence, deterministic, seed + uint32_t(i) + 1u);
            float p[3] = {2.0f * sequence.mX - 1.0f, 2.0f * sequence.mY - 1.0f, 2.0f * sequence.mZ - 1.0f};
            // Replaces the cube point computed above with one inside the sphere, from the same
            // three samples.
            if (kind == 5)
                CubeToSphere(sequence.mX, sequence.mY, sequence.mZ, p);
            float q[3];
            for (int k = 0; k < 3; ++k)
                q[k] = mSize[k] * p[k] + mOffset[k];
            Place(q, false, i, i, mTarget, mDrawSize);
        }
    }
    // Kinds above 6 have no volume mapping: nothing is generated.
}

// Moves placements onto a surface and takes over its orientation. It needs the shared data that
// Update prepares through Setup before it generates. A placement for which ClosestPoint fails
// keeps its generated transform.
void cDistribute::PlaceOnAttachments(size_t first, size_t last)
{
    const SurfaceBinding* binding = nullptr;
    for (const SurfaceBinding& b : mAttachments)
        if (b.mSurface && b.mReference && (b.mReference->mFlags & 0xE) != 0) {
            binding = &b;
            break;
        }
    if (!binding)
        return;
    const size_t stride = size_t(mAttachmentPerInstanceSize);
    // Grown to cover last, with existing bytes kept and new ones zeroed. A placement's block is
    // found by its array position, so earlier slices keep their data.
    if (stride > 0 && mAttachmentPerInstance.size() < last * stride)
        mAttachmentPerInstance.resize(last * stride, 0);
    const bool scaled = (mDescription->mFlags & 0x8000) != 0;
    for (size_t i = first; i < last; ++i) {
        Transform& t = mPlacements[i].mTransform;
        float position[3], direction[3], q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        void* aux = stride > 0 ? mAttachmentPerInstance.data() + i * stride + binding->mAuxOffset : nullptr;
        if (!binding->mSurface->ClosestPoint(t.mPosition, position, direction, q,
                                             mAttachmentShared.data() + binding->mDataOffset, aux))
            continue;
        // The reference's value is a distance along the returned direction, optionally scaled by
        // the instance: 0.5 with a scale of 2 lifts the placement by 1.
        const float distance = binding->mReference->mValue * (scaled ? t.mScale : 1.0f);
        for (int k = 0; k < 3; ++k)
            t.mPosition[k] = position[k] + direction[k] * distance;
        const float x = q[0], y = q[1], z = q[2], w = q[3];
        // Converts a unit quaternion to a matrix whose rows are the rotated axes. A quarter turn
        // about Z (z = w = 0.7071) gives the first row (0, 1, 0), so X now points along Y.
        const float m[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
                            2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                            2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y)};
        std::copy(m, m + 9, t.mRotation.m);
        t.mFlags |= Transform::kFlagRotation | Transform::kFlagPosition;
        // The fields were written directly, so the change count is raised by hand.
        ++t.mChangeCount;
    }
}

// The message carries a bare pointer into mPlacements, so it is sent before CompleteDrawing swaps
// and clears that array. A generation in which everything was rejected is still announced, with a
// count of 0 and a null pointer.
void cDistribute::PostCompletion()
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (!server)
        return;
    auto* message = new cEffectSlotsMessage();
    message->AddRef();
    message->SetWord(cEffectSlotsMessage::kCount, uint64_t(mPlacements.size()));
    message->SetPointer(cEffectSlotsMessage::kFirstInstance, mPlacements.empty() ? nullptr : mPlacements.data());
    message->SetPointer(cEffectSlotsMessage::kComponent, this);
    message->SetWord(cEffectSlotsMessage::kDrawKey, GetSurfaceKey());
    message->SetWord(cEffectSlotsMessage::kIndexBase, uint32_t(mMessageValues[0]));
    message->SetWord(cEffectSlotsMessage::kIndexMultiplier, uint32_t(mMessageValues[1]));
    message->SetWord(cEffectSlotsMessage::kReason, 0);
    server->Send(mDescription->mMessageId, message);
    message->Release();
}

// Runs one slice and returns how many indices it passed, accepted or not, which is the figure
// Update charges to the budget. A regular layout ignores the budget and completes at once.
int32_t cDistribute::Generate(int32_t budget)
{
    const DistributeDescription& d = *mDescription;
    const int32_t start = mEmitted;
    const size_t before = mPlacements.size();
    int32_t end = mTarget;
    if (d.mFlags & kRegularLayout) {
        RegularLayout();
    } else {
        // New entries get -1, the mark for a phase not drawn yet; existing entries survive the
        // resize.
        if (d.mFlags & kRandomPhases)
            mPhases.resize(size_t(std::max(mTarget, 0)), -1.0f);
        if (budget > 0) {
            int64_t e = int64_t(mEmitted) + budget;
            if (d.mFlags & kDeterministic) {
                const int64_t seed = d.mValue2;
                // Rounds the end to a multiple of 256 in seeded indices. With seed 10, nothing
                // emitted and a budget of 1000, (1010 + 255) rounds down to 1024 and e becomes
                // 1014. The slice may therefore exceed its budget by up to 255.
                e = ((seed + mEmitted + budget + 255) & ~int64_t(255)) - seed;
            }
            end = int32_t(std::min<int64_t>(e, mTarget));
        }
        if (d.mByte3 > 2)
            VolumeScatter(start, end);
        else if (int32_t(d.mValues7[0]) <= 0)
            PlaneScatter(start, end);
        else
            ClusteredScatter(start, end);
    }
    // Attachments come first because they overwrite the rotation; run after the curves, they would
    // discard what those had applied. The three passes start at before, so placements from earlier
    // slices are not shaped twice.
    if (!mAttachments.empty())
        PlaceOnAttachments(before, mPlacements.size());
    if (d.mFlags & (kSizeCurveOnly | kSizeAndRotation))
        ApplySizeAndRotation(before, mPlacements.size());
    if (d.mFlags & 0x20)
        ApplyColours(before, mPlacements.size());
    // Stored before the message and Stop run, so a change either makes to the count is not
    // overwritten afterwards.
    mEmitted = end;
    if (d.mMessageId != 0 && end > 0 && end == mTarget) {
        PostCompletion();
        // With neither children nor a draw set the message was the whole purpose, so the component
        // ends here and the placements are not swapped.
        if (!(mFlags & (kCountAtStart | kDrawSetAtStart))) {
            Stop(0);
            return end - start;
        }
    }
    if (mFlags & kCountAtStart)
        GrowChildren();
    else if (end > 0 && end == mTarget)
        CompleteDrawing();
    return end - start;
}

// Matches the child list to mPlacements by position: surplus children are stopped, existing ones
// moved and missing ones created. It runs after each slice, so children appear while generation is
// still under way.
void cDistribute::GrowChildren()
{
    const DistributeDescription& d = *mDescription;
    const size_t n = mPlacements.size();
    const size_t old = mChildren.size();
    for (size_t k = n; k < old; ++k)
        if (mChildren[k].Get()) {
            mChildren[k]->Stop(0);
            if (d.mChildType != 0)
                mChildren[k]->Detach();
        }
    mChildren.resize(n);
    if (n < old)
        return;
    for (size_t k = 0; k < old; ++k)
        if (mChildren[k].Get())
            mChildren[k]->SetTransforms(mPlacements[k].mTransform, mParent);
    // The shape points at this component's own mPlacement, so children see later moves without
    // being told, and the pointer is valid only as long as this component lives.
    if (!mOwnShape && n > old) {
        mOwnShape = new cDistributeSourceShape();
        mOwnShape->AddRef();
        mOwnShape->mKind = d.mByte3;
        mOwnShape->mTransform = &mPlacement;
    }
    for (size_t k = old; k < n; ++k) {
        // If creation fails the slot stays empty, which keeps later children aligned with their
        // placements; loops over mChildren must test for null.
        IComponent* child = Host().CreateComponentWith(d.mChildType, d.mChildIndex, mCreationValue, mParams);
        if (!child)
            continue;
        mChildren[k] = cComponentRef(child);
        // The held reference has added its own count, so the one from creation is given back.
        child->Release();
        child->SetVisible((mFlags & kVisible) != 0);
        if (d.mFlags & kChildDraws)
            if (auto* batched = dynamic_cast<cDistribute*>(child))
                batched->mFlags |= kCountOnly;
        // Stored parameters go first, so the values specific to this instance set below win over
        // them. Start comes last, once the child is fully configured.
        if (d.mChildType != 0 && mParams)
            ApplyParams(mParams, child);
        if (k < mPoints.size()) {
            const DistributePoint& p = mPoints[k];
            const float six[6] = {p.mPosition[0], p.mPosition[1], p.mPosition[2],
                                  p.mCellSize[0], p.mCellSize[1], p.mCellSize[2]};
            child->SetFloatParam(17, six, 6);
            // Cast to IRefCount before it becomes a void pointer, because SetObjectParam casts it
            // back from exactly that type.
            child->SetObjectParam(4, static_cast<Zo::COM::IRefCount*>(mOwnShape));
        }
        const int32_t count = int32_t(n);
        // Nests the numbering so that indices stay distinct across parents: child 3 of 10 under a
        // parent with base 2 and multiplier 5 gets 2 * 10 + 3 = 23 out of 5 * 10 = 50. With the
        // defaults 0 and 1 it gets 3 out of 10.
        const int32_t ids[2] = {int32_t(k) + mMessageValues[0] * count,
                                mMessageValues[1] != 0 ? mMessageValues[1] * count : count};
        child->SetIntParam(4, ids, 2);
        child->SetTransforms(mPlacements[k].mTransform, mParent);
        const float alpha = mPlacements[k].mColor[3] * mAlpha;
        child->SetFloatParam(4, &alpha, 1);
        const float colour[3] = {mPlacements[k].mColor[0] * mColour[0], mPlacements[k].mColor[1] * mColour[1],
                                 mPlacements[k].mColor[2] * mColour[2]};
        child->SetFloatParam(5, colour, 3);
        child->Start(0);
    }
}

// The swap comes before the draw set is checked, so mPending holds the new set even when there is
// nothing to draw it with. mPlacements takes over the old buffer and is emptied for the next
// generation.
void cDistribute::CompleteDrawing()
{
    std::swap(mPending, mPlacements);
    mPlacements.clear();
    if (mDrawSet < 0 || !mDraw)
        return;
    // Starts inverted, so an empty set leaves minimum above maximum and the bounds call below is
    // skipped. The box covers positions only; the largest scale is passed along separately.
    float box[6] = {FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX};
    float largest = 0.0f;
    for (const Placement& p : mPending) {
        for (int k = 0; k < 3; ++k) {
            box[k] = std::min(box[k], p.mTransform.mPosition[k]);
            box[3 + k] = std::max(box[3 + k], p.mTransform.mPosition[k]);
        }
        largest = std::max(largest, p.mTransform.mScale);
    }
    if (box[0] <= box[3]) {
        if (mFlags & kModelSet)
            mDraw->SetModelParticleSetBounds(mDrawSet, box, largest);
        else
            mDraw->SetTextureParticleSetBounds(mDrawSet, box, largest);
    }
    SetSetActive((mFlags & kVisible) != 0);
}

// The order matters: attachments are set up and a changed map clears old placements before
// generation, so both take effect in the same frame, and children wait until the target has been
// reached.
void cDistribute::Update(float dt, float strength, FrameStatistics* statistics)
{
    if (!mDescription)
        return;
    const DistributeDescription& d = *mDescription;
    mFade = LodFade(mFadeNear, mFadeFar, strength) * mAlpha;
    if (mDrawSet >= 0 && mDraw) {
        if (mFlags & kModelSet)
            mDraw->SetModelParticleSetTint(mDrawSet, mColour, mFade);
        else
            mDraw->SetTextureParticleSetTint(mDrawSet, mColour, mFade);
    }
    // Runs once, until kRetransform is cleared again, because the shared data it fills serves
    // every later slice.
    if (!mAttachments.empty() && !(mFlags & kRetransform)) {
        for (SurfaceBinding& binding : mAttachments)
            if (binding.mSurface)
                binding.mSurface->Setup(binding.mReference, &mPlacement, &mParent,
                                        mAttachmentShared.data() + binding.mDataOffset);
        mFlags |= kRetransform;
    }
    if (mSurfaceMap && !(mFlags & kIgnoreMapChanges)) {
        const uint32_t version = mSurfaceMap->GetExtraMemory();
        if (version != mStoredMapValue) {
            mStoredMapValue = version;
            ClearPlacements(1);
        }
    }
    if (mEmitted != mTarget) {
        // 0 asks for everything at once.
        int32_t budget = 0;
        bool run = true;
        if (!(d.mFlags & kOneFrame)) {
            const int32_t perFrame = mSettings ? mSettings->mQuality.mDistributionBudget : 1000;
            budget = perFrame;
            if (statistics && statistics->mWords[kBudgetWord] != 0) {
                // The tighter limit applies: a shared budget of 2500 with 2000 used leaves 500,
                // even if a single component may pass 1000.
                const int64_t left =
                    int64_t(statistics->mWords[kBudgetWord]) - int64_t(statistics->mWords[kBudgetUsedWord]);
                budget = int32_t(std::min<int64_t>(left, perFrame));
                // An exhausted budget must skip the call, since Generate takes 0 or less to mean
                // everything at once.
                run = budget > 0;
            }
        }
        if (run) {
            const int32_t used = Generate(budget);
            if (statistics)
                statistics->mWords[kBudgetUsedWord] += uint32_t(std::max(used, 0));
        }
    }
    if (mEmitted == mTarget && d.mChildIndex >= 0) {
        if (d.mChildType != 0) {
            if (!(d.mFlags & kChildDraws)) {
                for (cComponentRef& child : mChildren)
                    if (child.Get() && child->IsActive())
                        child->Update(dt, strength, statistics);
                if (statistics)
                    statistics->mWords[FrameStatistics::kComponentSlots] += uint32_t(mChildren.size());
            } else if (!(mFlags & kChildrenComplete)) {
                UpdateChildren(dt, strength, statistics);
            } else if (!mChildren.empty()) {
                // The first child stands in for the others when looking for a map change. When it
                // reports one, inactive children are updated too, and clearing the flag returns
                // control to UpdateChildren on the next frame.
                auto* first = dynamic_cast<cDistribute*>(mChildren[0].Get());
                if (first && first->MapVersionChanged()) {
                    for (cComponentRef& child : mChildren)
                        if (child.Get())
                            child->Update(dt, strength, statistics);
                    mFlags &= ~uint32_t(kChildrenComplete);
                }
            }
        } else if (mStoredMapValue == 0 || (d.mFlags & kStopWithMapChildren)) {
            // Ends the component once no child runs, which includes having no children. With a map
            // version stored it stays alive unless the description says otherwise, so that a later
            // map change can still be noticed above.
            const bool anyRunning = std::any_of(mChildren.begin(), mChildren.end(),
                                                [](const cComponentRef& c) { return c.Get() && c->IsActive(); });
            if (!anyRunning)
                Stop(0);
        }
    }
    if (mDrawSet >= 0 && statistics) {
        const bool models = (d.mFlags & kDrawModels) != 0;
        const uint32_t drawn = uint32_t(mPending.size());
        statistics->mWords[models ? FrameStatistics::kLiveModelParticles : FrameStatistics::kLiveTextureParticles] +=
            drawn;
        // The live count adds the set once, the drawn count once per stream: 200 placements with a
        // counter of 3 add 600. The counter then starts again for the next frame.
        statistics->mWords[models ? FrameStatistics::kDrawnModelParticles
                                  : FrameStatistics::kDrawnTextureParticles] += drawn * mStreamCounter;
    }
    mStreamCounter = 0;
    mClock += dt;
}

// Stops first, while maps, parameters and children still exist, and detaches children before their
// references are dropped. Clearing kRetransform makes Update prepare attachments again, since
// their shared data is gone.
void cDistribute::Detach()
{
    Stop(1);
    SetMaps(nullptr, nullptr, nullptr);
    delete mParams;
    mParams = nullptr;
    if (mDescription && mDescription->mChildType != 0)
        for (cComponentRef& child : mChildren)
            if (child.Get())
                child->Detach();
    mChildren.clear();
    mAttachments.clear();
    mAttachmentShared.clear();
    mAttachmentPerInstance.clear();
    mFlags &= ~uint32_t(kRetransform);
}

EffectParams& cDistribute::Params()
{
    if (!mParams)
        mParams = new EffectParams();
    return *mParams;
}

// Passes a value to the living children and keeps it for those created later. An id outside the
// stored range is only forwarded. A count that differs from the one already held returns false and
// leaves the stored value alone, even though children may have taken it.
bool cDistribute::StoreFloat(int32_t id, const float* values, int32_t count)
{
    bool taken = false;
    for (cComponentRef& child : mChildren)
        if (child.Get())
            taken = child->SetFloatParam(id, values, count) || taken;
    if (id < 0 || id >= EffectParams::kFloatParamCount)
        return taken;
    EffectParams& params = Params();
    const uint16_t held = params.mFloatSlots[id].mCount;
    if (held != 0 && held != count)
        return false;
    return params.SetFloats(id, values, count) || taken;
}

// Follows the same rules as StoreFloat, on the integer slots.
bool cDistribute::StoreInt(int32_t id, const int32_t* values, int32_t count)
{
    bool taken = false;
    for (cComponentRef& child : mChildren)
        if (child.Get())
            taken = child->SetIntParam(id, values, count) || taken;
    if (id < 0 || id >= EffectParams::kIntParamCount)
        return taken;
    EffectParams& params = Params();
    const uint16_t held = params.mIntSlots[id].mCount;
    if (held != 0 && held != count)
        return false;
    return params.SetInts(id, values, count) || taken;
}

// A case that returns true has consumed the value; one that breaks falls through to StoreFloat,
// which passes it to the children and stores it.
bool cDistribute::SetFloatParam(int32_t id, const float* values, int32_t count)
{
    if (!mDescription || !values || count <= 0)
        return false;
    const DistributeDescription& d = *mDescription;
    const bool drawsItself = (mFlags & kDrawSetAtStart) != 0;
    switch (id) {
    case 1:
        if (!drawsItself)
            break;
        mDrawSize = values[0];
        return true;
    case 3:
        if (values[0] != mEmitScale) {
            // The scale is assigned before EmitTarget is called, so the new target reflects it. An
            // unchanged value does not trigger a regeneration.
            mEmitScale = values[0];
            ClearPlacements(0);
            mTarget = EmitTarget();
        }
        return true;
    case 4:
        // One value feeds both: it acts as the alpha and also sets the clock from which random
        // phases are counted.
        mAlpha = values[0];
        mClock = values[0];
        return true;
    case 5:
        if (count < 3)
            break;
        std::copy(values, values + 3, mColour);
        return true;
    case 14:
        if (mDrawSet < 0 || !mDraw || count > 64)
            break;
        {
            // The bits are copied unchanged, not converted to integers. The array lives on the
            // stack and caps the count at 64.
            uint32_t words[64];
            std::memcpy(words, values, sizeof(float) * size_t(count));
            EntryShaderDataTarget target;
            target.mKind = (mFlags & kModelSet) ? 1u : EntryShaderDataTarget::kTextureParticleSet;
            target.mHandle = mDrawSet;
            target.mWordCount = uint32_t(count);
            target.mWords = words;
            return mDraw->SetEntryShaderData(target);
        }
    case 16: {
        if (!(d.mFlags & kHeightRange))
            break;
        float range[2];
        bool found = false;
        if (count == 2) {
            range[0] = values[0];
            range[1] = values[1];
            found = true;
        } else {
            // Triples of low, high and slot; the first matching slot wins. With slot 4, the list
            // 0, 10, 3, 5, 20, 4 selects the range 5 to 20. If none matches, the list goes on to
            // the children.
            for (int32_t k = 0; k + 2 < count; k += 3)
                if (int32_t(values[k + 2]) == int32_t(d.mByte6)) {
                    range[0] = values[k];
                    range[1] = values[k + 1];
                    found = true;
                    break;
                }
        }
        if (!found)
            break;
        if (range[0] != mValueRange[0] || range[1] != mValueRange[1]) {
            mValueRange[0] = range[0];
            mValueRange[1] = range[1];
            ClearPlacements(0);
        }
        return true;
    }
    case 17:
        if (count < 6)
            break;
        // The counterpart of what GrowChildren sends: the cell's centre becomes the offset and its
        // half extents the size. Existing placements are not cleared, so it acts on what is
        // generated afterwards.
        for (int k = 0; k < 3; ++k) {
            mOffset[k] = values[k];
            mSize[k] = d.mValue4 * values[3 + k];
        }
        return true;
    case 20:
        if (!drawsItself)
            break;
        if (count == 1) {
            mDrawSize = values[0];
            return true;
        }
        // Pairs of slot and size. Without a match the size returns to 1, and with several the last
        // one wins.
        mDrawSize = 1.0f;
        for (int32_t k = 0; k + 1 < count; k += 2)
            if (int32_t(values[k]) == int32_t(d.mByte6))
                mDrawSize = values[k + 1];
        return true;
    case 257:
        if (count < 6)
            break;
        mFadeNear = values[2];
        mFadeFar = values[5];
        if (d.mChildType != 0)
            for (cComponentRef& child : mChildren)
                if (child.Get())
                    child->SetFloatParam(id, values, count);
        return true;
    default:
        break;
    }
    return StoreFloat(id, values, count);
}

bool cDistribute::SetIntParam(int32_t id, const int32_t* values, int32_t count)
{
    if (!mDescription || !values || count <= 0)
        return false;
    const DistributeDescription& d = *mDescription;
    switch (id) {
    case 0:
    case 1: {
        if (!(d.mFlags & (id == 0 ? kDrawModels : kListDrawResources)))
            break;
        int64_t key = -1;
        if (count == 1) {
            key = values[0];
        } else {
            for (int32_t k = 0; k + 1 < count; k += 2)
                if (values[k + 1] == int32_t(d.mByte6)) {
                    key = values[k];
                    break;
                }
        }
        // A negative value removes the override.
        const uint64_t override = key < 0 ? kNoKey : uint64_t(uint32_t(key));
        if (override != mKeyOverride) {
            mKeyOverride = override;
            // A draw set is bound to its key, so a live one is rebuilt; otherwise the key is just
            // kept.
            if ((mFlags & kRunning) && (mFlags & kDrawSetAtStart)) {
                ReleaseDrawSet();
                CreateDrawSet();
            }
        }
        return true;
    }
    case 4:
        mMessageValues[0] = values[0];
        // A single value changes the index base and leaves the multiplier as it was.
        if (count > 1)
            mMessageValues[1] = values[1];
        return true;
    case 5:
        if (values[0] & 0x7)
            ClearPlacements(0);
        // From here on Update no longer compares the surface map's version.
        if (values[0] & 0x8)
            mFlags |= kIgnoreMapChanges;
        return true;
    default:
        break;
    }
    return StoreInt(id, values, count);
}

bool cDistribute::SetObjectParam(int32_t id, void* object)
{
    const bool batched = mDescription && (mDescription->mFlags & kChildDraws) != 0;
    if (id == 3 && mDescription && ((mFlags & kDrawSetAtStart) || batched)) {
        // The void pointer must have been made from an IRefCount pointer. A null or an object of
        // another type yields null here, which removes the override.
        auto* overrides = dynamic_cast<ResourceOverrides*>(static_cast<Zo::COM::IRefCount*>(object));
        uint32_t slot = mDescription->mByte6;
        // When children are drawn in a batch, their description decides which slot applies, not
        // this component's own.
        if (batched)
            if (const auto* child = dynamic_cast<const DistributeDescription*>(
                    Host().FindDescription(mDescription->mChildType, mDescription->mChildIndex, mCreationValue)))
                slot = child->mByte6;
        const uint64_t key = overrides ? overrides->FindForSlot(slot) : kNoKey;
        if (key != mKeyOverride) {
            mKeyOverride = key;
            if ((mFlags & kRunning) && (mFlags & kDrawSetAtStart)) {
                ReleaseDrawSet();
                CreateDrawSet();
            }
        }
        if (batched)
            for (cComponentRef& child : mChildren)
                if (child.Get())
                    child->SetObjectParam(id, object);
        return true;
    }
    if (id == 4) {
        auto* shape = dynamic_cast<cDistributeSourceShape*>(static_cast<Zo::COM::IRefCount*>(object));
        // The shape is held by reference, and null drops it. The wrap flags below are added and
        // not removed when a shape of another kind follows.
        zostl::IntrusivePtrAssign(mSourceShape, shape);
        if (shape && shape->mKind == 3)
            mFlags |= 0x10;
        if (shape && shape->mKind == 6)
            mFlags |= 0x20;
        return true;
    }
    bool taken = false;
    for (cComponentRef& child : mChildren)
        if (child.Get())
            taken = child->SetObjectParam(id, object) || taken;
    // Stored even if no child took it, so children created later receive the object.
    if (id >= 0 && id < EffectParams::kOverrideCount)
        Params().SetOverride(id, static_cast<Zo::COM::IRefCount*>(object));
    return taken;
}

} // namespace Plexa
