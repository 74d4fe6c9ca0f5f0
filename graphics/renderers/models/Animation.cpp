/*
 * Plays keyframed clips from a model asset and turns them into one skinning matrix per node.
 * ReadData checks the asset's tables once, and the accepted tracks then point straight into the
 * asset's file image, which is why the object holds a reference to the asset for its whole life.
 * Advance and SetTime move mTime and call Evaluate, which samples the current clip into mPoses,
 * chains them into mWorld and combines that with the inverse bind matrices into mPalette. When the
 * data is refused, HasData stays false and the playback methods do nothing.
 */
#include "graphics/renderers/models/Animation.h"

#include "graphics/renderers/resources/GameModelAsset.h"

#include <cmath>
#include <cstring>

namespace {

// Record sizes in bytes. ReadData takes a node's parent from offset 8 and its 64-byte matrix from
// offset 16, which ends at 80; clip and track records are five 4-byte words each.
constexpr size_t kNodeRecord = 80;
constexpr size_t kClipRecord = 20;
constexpr size_t kTrackRecord = 20;
// Compared with the dot product of two unit quaternions, which is the cosine of half the rotation
// between them: 5 degrees here is a turn of 10 degrees.
constexpr float kLinearBlendCos = 0.99619469809f; // cos(5 degrees)

// The data area of a kept file image: its bytes and size, clamped to the image.
struct DataArea
{
    const uint8_t* bytes = nullptr;
    size_t size = 0;

    // Testing the offset first keeps the subtraction from wrapping. With size 100, offset 90 and
    // length 20, 20 <= 10 fails as it should, and no sum is formed that could overflow.
    bool Fits(uint64_t offset, uint64_t length) const { return offset <= size && length <= size - offset; }
    // Copies with memcpy because file offsets need not be aligned. There is no bounds check here,
    // so the caller must have passed the range through Fits.
    uint32_t Word(size_t offset) const
    {
        uint32_t w;
        std::memcpy(&w, bytes + offset, 4);
        return w;
    }
    float Float(size_t offset) const
    {
        float f;
        std::memcpy(&f, bytes + offset, 4);
        return f;
    }
};

// The declared size sits in bytes 16 to 19, hence the minimum of 20. It can shrink the area but
// not grow it: for a 100-byte image with data at 20, a declared 50 gives 50, a declared 200 gives
// 80. An image that fails the test gives null bytes.
DataArea AreaOf(const cGameModelAsset& asset)
{
    DataArea area;
    const auto& image = asset.mFileImage;
    if (image.size() < 20 || asset.mDataOffset > image.size())
        return area;
    uint32_t declared;
    std::memcpy(&declared, image.data() + 16, 4);
    area.bytes = image.data() + asset.mDataOffset;
    area.size = image.size() - asset.mDataOffset;
    if (declared < area.size)
        area.size = declared;
    return area;
}

float ReadFloat(const uint8_t* p, size_t index)
{
    float f;
    std::memcpy(&f, p + 4 * index, 4);
    return f;
}

// The identity transform, with the quaternion stored x, y, z, w. A node without a track of some
// kind keeps this value for it, not its bind pose.
void RestPose(Animation::Pose& pose)
{
    pose.rotation = {{0, 0, 0, 1}};
    pose.translation = {{0, 0, 0, 0}};
    pose.scale = {{1, 1, 1, 1}};
}

} // namespace

// kHasData is set only after ReadData succeeds, and the arrays are sized before InitBindPose
// writes to them. On failure the reference is still held and the destructor still gives it back.
Animation::Animation(cGameModelAsset* resource) : mResource(resource)
{
    if (mResource)
        mResource->AddRef();
    if (!ReadData())
        return;
    mFlags = kHasData;
    mPalette.resize(size_t(mNodeCount));
    mWorld.resize(size_t(mNodeCount));
    mPoses.resize(size_t(mNodeCount));
    for (Pose& pose : mPoses)
        RestPose(pose);
    InitBindPose();
}

Animation::~Animation()
{
    if (mResource)
        mResource->Release();
}

// Builds everything in locals and moves it into the members at the very end, so a false return
// leaves them untouched. A bad node table refuses the whole asset, whereas a bad track is merely
// dropped. Offsets count from the start of the data area, and 0 stands for absent.
bool Animation::ReadData()
{
    if (!mResource)
        return false;
    const DataArea area = AreaOf(*mResource);
    const uint32_t skeleton = mResource->mRootWords[0];
    const uint32_t clipCount = mResource->mRootWords[1];
    const uint32_t clips = mResource->mRootWords[2];
    if (!area.bytes || !skeleton || !clips || int32_t(clipCount) <= 0 || !area.Fits(skeleton, 8))
        return false;
    const auto nodeCount = int32_t(area.Word(skeleton));
    const uint32_t nodes = area.Word(skeleton + 4);
    // The products are formed in 64 bits, so a huge count can't wrap round to a small length and
    // pass.
    if (nodeCount <= 0 || !area.Fits(nodes, uint64_t(nodeCount) * kNodeRecord) ||
        !area.Fits(clips, uint64_t(clipCount) * kClipRecord))
        return false;

    std::vector<int32_t> parents(size_t(nodeCount), -1);
    std::vector<NodeMatrix> inverseBind(static_cast<size_t>(nodeCount));
    for (int32_t j = 0; j < nodeCount; ++j) {
        const size_t at = nodes + size_t(j) * kNodeRecord;
        if (j > 0) {
            const auto parent = int32_t(area.Word(at + 8));
            // Parents must come before their children: Evaluate builds the world matrices in a
            // single ascending pass and reads the parent's finished one. Node 0 is the root, its
            // parent word is not read and it keeps -1.
            if (parent < 0 || parent >= j)
                return false;
            parents[size_t(j)] = parent;
        }
        std::memcpy(inverseBind[size_t(j)].m, area.bytes + at + 16, 64);
    }

    std::vector<Clip> clipList(clipCount);
    for (uint32_t c = 0; c < clipCount; ++c) {
        const size_t at = clips + size_t(c) * kClipRecord;
        Clip& clip = clipList[c];
        const uint32_t name = area.Word(at);
        clip.name = "";
        // The name is used in place only if a terminator lies within the area; otherwise it stays
        // "".
        if (name && name < area.size && std::memchr(area.bytes + name, 0, area.size - name))
            clip.name = reinterpret_cast<const char*>(area.bytes + name);
        clip.id = int32_t(area.Word(at + 4));
        clip.length = area.Float(at + 8);
        if (!std::isfinite(clip.length) || clip.length < 0.0f)
            clip.length = 0.0f;
        const auto trackCount = int32_t(area.Word(at + 12));
        const uint32_t tracks = area.Word(at + 16);
        // The clip stays in the list without tracks, so the indices of later clips still match the
        // file.
        if (trackCount <= 0 || !tracks || !area.Fits(tracks, uint64_t(trackCount) * kTrackRecord))
            continue;
        for (int32_t t = 0; t < trackCount; ++t) {
            const size_t tat = tracks + size_t(t) * kTrackRecord;
            Track track{};
            track.node = int32_t(area.Word(tat));
            track.kind = int32_t(area.Word(tat + 4));
            track.keyCount = area.Word(tat + 8);
            const uint32_t times = area.Word(tat + 12);
            const uint32_t values = area.Word(tat + 16);
            const uint32_t width = track.kind == kRotation ? 4 : 3;
            // At least one key is required because Evaluate reads keys 0 and n - 1
            // unconditionally. Node and kind are checked here once, and Evaluate indexes with them
            // unchecked.
            if (track.node < 0 || track.node >= nodeCount || track.kind < kTranslation || track.kind > kScale ||
                track.keyCount == 0 || !times || !values || !area.Fits(times, uint64_t(track.keyCount) * 4) ||
                !area.Fits(values, uint64_t(track.keyCount) * width * 4))
                continue;
            track.times = area.bytes + times;
            track.values = area.bytes + values;
            // The key search needs times that never fall (and are numbers).
            bool ordered = true;
            for (uint32_t k = 0; k < track.keyCount && ordered; ++k) {
                const float time = ReadFloat(track.times, k);
                ordered = std::isfinite(time) && (k == 0 || time >= ReadFloat(track.times, k - 1));
            }
            if (ordered)
                clip.tracks.push_back(track);
        }
    }
    mNodeCount = nodeCount;
    mParents = std::move(parents);
    mInverseBind = std::move(inverseBind);
    mClips = std::move(clipList);
    return true;
}

// Sets the state before the first Evaluate: identity palettes, which leave the mesh undeformed,
// and world matrices that are the inverses of the inverse bind matrices.
void Animation::InitBindPose()
{
    for (int32_t j = 0; j < mNodeCount; ++j) {
        mPalette[size_t(j)] = {{{{1, 0, 0, 0}}, {{0, 1, 0, 0}}, {{0, 0, 1, 0}}}};
        const float* b = mInverseBind[size_t(j)].m;
        float* w = mWorld[size_t(j)].m;
        // Cofactors of the 3x3 part (rows 0-2, columns 0-2 of the 4x4).
        const float a00 = b[0], a01 = b[1], a02 = b[2];
        const float a10 = b[4], a11 = b[5], a12 = b[6];
        const float a20 = b[8], a21 = b[9], a22 = b[10];
        const float c00 = a11 * a22 - a12 * a21, c01 = a12 * a20 - a10 * a22, c02 = a10 * a21 - a11 * a20;
        const float det = a00 * c00 + a01 * c01 + a02 * c02;
        std::memset(w, 0, 64);
        // A matrix without an inverse leaves the node's world matrix all zero.
        if (det == 0.0f)
            continue;
        const float r = 1.0f / det;
        const float inv[9] = {c00 * r,
                              (a02 * a21 - a01 * a22) * r,
                              (a01 * a12 - a02 * a11) * r,
                              c01 * r,
                              (a00 * a22 - a02 * a20) * r,
                              (a02 * a10 - a00 * a12) * r,
                              c02 * r,
                              (a01 * a20 - a00 * a21) * r,
                              (a00 * a11 - a01 * a10) * r};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                w[row * 4 + col] = inv[row * 3 + col];
        // Vectors are rows and the translation is in the fourth row, so its inverse is the negated
        // translation times the inverted 3x3 part. With an identity 3x3 part and b[12] = 5, w[12]
        // becomes -5.
        for (int col = 0; col < 3; ++col)
            w[12 + col] = -(b[12] * inv[col] + b[13] * inv[3 + col] + b[14] * inv[6 + col]);
        w[15] = 1.0f;
    }
}

// Lengths are stored in frames and mTime in seconds. Needs loaded data, since mClips is indexed
// directly.
float Animation::ClipEnd() const
{
    return mClips[size_t(mClip)].length * (1.0f / kFramesPerSecond);
}

int32_t Animation::GetTrackCount(int32_t clip) const
{
    if (clip < 0 || clip >= GetClipCount())
        return 0;
    return int32_t(mClips[size_t(clip)].tracks.size());
}

// Leaves mTime and mLoopsDone alone, so playback goes on from where they stand.
void Animation::Play()
{
    if (HasData())
        mFlags |= kPlaying;
}

// Each output may be null. A clip's name points into the asset's image, so it must not be used
// after the asset is gone. Returns the index itself, or -1 with placeholder outputs.
int32_t Animation::GetClipInfo(int32_t index, const char** outName, int32_t* outId, float* outLength) const
{
    if (!HasData() || index < 0 || index >= GetClipCount()) {
        if (outName)
            *outName = "OUTOFRANGE";
        if (outId)
            *outId = 0;
        if (outLength)
            *outLength = 0.0f;
        return -1;
    }
    const Clip& clip = mClips[size_t(index)];
    if (outName)
        *outName = clip.name;
    if (outId)
        *outId = clip.id;
    if (outLength)
        *outLength = clip.length * (1.0f / kFramesPerSecond);
    return index;
}

// With duplicate ids the first clip wins.
int32_t Animation::FindClip(int32_t id) const
{
    if (!HasData())
        return -1;
    for (size_t i = 0; i < mClips.size(); ++i)
        if (mClips[i].id == id)
            return int32_t(i);
    return -1;
}

// An index out of range is ignored. Only the choice changes; poses and palette follow at the next
// SetTime or Advance.
void Animation::SetClip(int32_t index)
{
    if (HasData() && index >= 0 && index < GetClipCount())
        mClip = index;
}

// Works while stopped too. The time is not clamped: outside a track's keys Evaluate holds the
// first or last one.
void Animation::SetTime(float seconds)
{
    if (!HasData())
        return;
    mTime = seconds;
    Evaluate();
}

void Animation::Advance(float seconds)
{
    if (!HasData() || !(mFlags & kPlaying))
        return;
    mTime += mSpeed * seconds;
    const float end = ClipEnd();
    // Landing exactly on the end is not yet a crossing. With an end of 2 s, a time of 1.9 and a
    // step of 0.25 the sum is 2.15, which wraps to 0.15. With mLoopLimit 0 the first crossing
    // stops; otherwise the crossing that reaches the limit does, and Stop replaces the wrapped
    // time.
    if (mTime < 0.0f || mTime > end) {
        if (mLoopLimit == 0) {
            Stop();
        } else {
            ++mLoopsDone;
            mTime += mSpeed > 0.0f ? -end : end;
            if (mLoopsDone == mLoopLimit)
                Stop();
        }
    }
    Evaluate();
}

// With kRewind the time goes to the end playback began from, otherwise to the one it was heading
// for; a speed of 0 counts as backward. The palette is not rebuilt here, and Advance calls
// Evaluate afterwards.
void Animation::Stop()
{
    if (!HasData())
        return;
    mFlags &= ~kPlaying;
    const float end = ClipEnd();
    if (mFlags & kRewind)
        mTime = mSpeed > 0.0f ? 0.0f : end;
    else
        mTime = mSpeed > 0.0f ? end : 0.0f;
}

void Animation::Evaluate()
{
    if (!HasData())
        return;
    for (Pose& pose : mPoses)
        RestPose(pose);
    const float frame = mTime * kFramesPerSecond;
    for (const Track& track : mClips[size_t(mClip)].tracks) {
        const uint32_t n = track.keyCount;
        uint32_t k = 0;
        float w = 0.0f;
        // Before the first key or from the last one on, w stays 0 and that key is held. A
        // single-key track always ends in one of these two branches.
        if (frame < ReadFloat(track.times, 0)) {
            k = 0;
        } else if (frame >= ReadFloat(track.times, n - 1)) {
            k = n - 1;
        } else {
            // Finds the last key at or before the frame. For times 0, 10, 20, 30 and frame 12, lo
            // ends at 2, so k = 1 and w = (12 - 10) / 10 = 0.2. The next key is strictly later, so
            // equal key times can't cause a division by zero.
            int32_t lo = 1, hi = int32_t(n) - 2;
            while (hi >= lo) {
                const int32_t mid = lo + (hi - lo) / 2;
                if (frame < ReadFloat(track.times, uint32_t(mid)))
                    hi = mid - 1;
                else
                    lo = mid + 1;
            }
            k = uint32_t(lo - 1);
            const float t0 = ReadFloat(track.times, k), t1 = ReadFloat(track.times, k + 1);
            w = (frame - t0) / (t1 - t0);
        }
        Pose& pose = mPoses[size_t(track.node)];
        const uint32_t width = track.kind == kRotation ? 4 : 3;
        float a[4] = {}, b[4] = {}, out[4] = {};
        for (uint32_t c = 0; c < width; ++c) {
            a[c] = ReadFloat(track.values, k * width + c);
            // Key k + 1 is read only when it is blended in; after the last key it would lie
            // outside the checked range.
            b[c] = w != 0.0f ? ReadFloat(track.values, (k + 1) * width + c) : a[c];
        }
        if (w == 0.0f) {
            std::memcpy(out, a, sizeof out);
        } else if (track.kind != kRotation) {
            for (uint32_t c = 0; c < 3; ++c)
                out[c] = a[c] + (b[c] - a[c]) * w;
        } else {
            float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
            // q and -q are the same rotation; flipping one makes the blend take the shorter way
            // round.
            if (d < 0.0f) {
                for (float& v : a)
                    v = -v;
                d = -d;
            }
            // Close quaternions are blended linearly and renormalised, because the sine that the
            // other branch divides by nears zero.
            if (d > kLinearBlendCos) {
                float len2 = 0.0f;
                for (int c = 0; c < 4; ++c) {
                    out[c] = a[c] + (b[c] - a[c]) * w;
                    len2 += out[c] * out[c];
                }
                const float r = len2 > 0.0f ? 1.0f / std::sqrt(len2) : 0.0f;
                for (float& v : out)
                    v *= r;
            } else {
                // Spherical blend; d is between 0 and the threshold here, so theta is 5 to 90
                // degrees. At 90 degrees and w = 0.5 both weights are 0.7071, and the result keeps
                // unit length.
                const float theta = std::acos(d);
                const float s = 1.0f / std::sin(theta);
                const float sb = std::sin(w * theta), sa = std::sin((1.0f - w) * theta);
                for (int c = 0; c < 4; ++c)
                    out[c] = (sb * b[c] + sa * a[c]) * s;
            }
        }
        // If two tracks drive the same part of a node, the later one overwrites the earlier.
        Row4& target = track.kind == kTranslation ? pose.translation
                       : track.kind == kRotation  ? pose.rotation
                                                  : pose.scale;
        for (uint32_t c = 0; c < width; ++c)
            target.v[c] = out[c];
    }

    for (int32_t j = 0; j < mNodeCount; ++j) {
        const Pose& pose = mPoses[size_t(j)];
        const float x = pose.rotation.v[0], y = pose.rotation.v[1], z = pose.rotation.v[2], qw = pose.rotation.v[3];
        // Rows are the images of the axes. A quarter turn about z, (0, 0, 0.7071, 0.7071), makes
        // row 0 (0, 1, 0), so x turns to y.
        float local[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + qw * z), 2 * (x * z - qw * y)},
                             {2 * (x * y - qw * z), 1 - 2 * (x * x + z * z), 2 * (y * z + qw * x)},
                             {2 * (x * z + qw * y), 2 * (y * z - qw * x), 1 - 2 * (x * x + y * y)}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                local[r][c] *= pose.scale.v[r];
        float* world = mWorld[size_t(j)].m;
        if (j == 0) {
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c)
                    world[r * 4 + c] = local[r][c];
                world[r * 4 + 3] = 0.0f;
            }
            for (int c = 0; c < 3; ++c)
                world[12 + c] = pose.translation.v[c];
            world[15] = 1.0f;
        } else {
            const int32_t p = mParents[size_t(j)];
            const float* parent = mWorld[size_t(p)].m;
            const float* ps = mPoses[size_t(p)].scale.v;
            // Cancels the parent's own scale so a child doesn't inherit it: with parent scale 2
            // and no rotation, 1 * 0.5 * 2 gives 1. The child's translation does go through the
            // scaled matrix, so an offset of 3 becomes 6. A zero scale gives factor 0 instead of a
            // division.
            const float inv[3] = {ps[0] != 0.0f ? 1.0f / ps[0] : 0.0f, ps[1] != 0.0f ? 1.0f / ps[1] : 0.0f,
                                  ps[2] != 0.0f ? 1.0f / ps[2] : 0.0f};
            float result[16];
            for (int r = 0; r < 3; ++r) {
                const float row[3] = {local[r][0] * inv[0], local[r][1] * inv[1], local[r][2] * inv[2]};
                for (int c = 0; c < 3; ++c)
                    result[r * 4 + c] = row[0] * parent[c] + row[1] * parent[4 + c] + row[2] * parent[8 + c];
                result[r * 4 + 3] = 0.0f;
            }
            const float* t = pose.translation.v;
            for (int c = 0; c < 3; ++c)
                result[12 + c] = t[0] * parent[c] + t[1] * parent[4 + c] + t[2] * parent[8 + c] + parent[12 + c];
            result[15] = 1.0f;
            std::memcpy(world, result, sizeof result);
        }
    }

    for (int32_t j = 0; j < mNodeCount; ++j) {
        const float* b = mInverseBind[size_t(j)].m;
        const float* w = mWorld[size_t(j)].m;
        float s[4][3];
        for (int r = 0; r < 4; ++r) {
            const float wr = r == 3 ? 1.0f : 0.0f; // the affine fourth column of the bind matrix
            // Inverse bind times world: a vertex goes into the node's space, then out to its
            // current place. In the bind pose the two cancel to the identity.
            for (int c = 0; c < 3; ++c)
                s[r][c] = b[r * 4] * w[c] + b[r * 4 + 1] * w[4 + c] + b[r * 4 + 2] * w[8 + c] + wr * w[12 + c];
        }
        PaletteEntry& entry = mPalette[size_t(j)];
        // Stored transposed, one row per output coordinate with the translation in the fourth
        // slot, the same layout InitBindPose uses.
        for (int c = 0; c < 3; ++c)
            entry.rows[c] = {{s[0][c], s[1][c], s[2][c], s[3][c]}};
    }
}
