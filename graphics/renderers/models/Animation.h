#pragma once
// Animation: the node animation of one game model for one placed model. It poses the model's
// skeleton from the current clip's key frames at the current time and builds every node's
// model-space matrix and the skinning palette (per node three transposed rows of four floats).
//
// The data is read from the game model's data area through its root words: word 1 the
// skeleton {node count, node records of 80 bytes: parent index at byte 8, inverse bind matrix
// from byte 16}, word 2 the clip count, word 3 the clip records of 20 bytes {name, id, length
// in frames, track count, tracks}; a track record of 20 bytes is {node, kind 1 translation /
// 2 rotation / 3 scale, key count, key times in frames at 30 per second, key values}. Every
// offset and count is checked against the data area when the animation is made: a skeleton
// or clip table that does not fit, or a parent index not below its node's, leaves the
// animation without data; a track naming no node of the skeleton, of an unknown kind, without
// keys, with key arrays that do not fit or key times that fall is skipped.
//
// Times are seconds; the stored clip length is in frames, so the clip ends at length / 30.

#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <vector>

class cGameModelAsset;

class Animation : public Zo::RefCountTemplate<int32_t>
{
public:
    static constexpr uint32_t kHasData = 0x80000000u;
    static constexpr uint32_t kPlaying = 0x01;
    static constexpr uint32_t kRewind = 0x02;
    static constexpr float kFramesPerSecond = 30.0f;

    enum TrackKind : int32_t
    {
        kTranslation = 1,
        kRotation = 2,
        kScale = 3
    };

    struct alignas(16) Row4
    {
        float v[4];
    };
    // Rotation quaternion (x, y, z, w), translation, scale.
    struct Pose
    {
        Row4 rotation;
        Row4 translation;
        Row4 scale;
    };
    struct PaletteEntry
    {
        Row4 rows[3];
    };
    struct alignas(16) NodeMatrix
    {
        float m[16];
    };

    // Takes a reference on the resource (null gives an animation without data).
    explicit Animation(cGameModelAsset* resource);
    ~Animation() override;
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    void Play();
    // The clip's name, id and length in seconds for a valid index (its index), else
    // "OUTOFRANGE", 0 and 0 (-1). Each out pointer may be null.
    int32_t GetClipInfo(int32_t index, const char** outName, int32_t* outId, float* outLength) const;
    int32_t FindClip(int32_t id) const;
    void SetClip(int32_t index);
    void SetTime(float seconds);
    void Advance(float seconds);
    void Stop();
    void Evaluate();

    bool HasData() const { return (mFlags & kHasData) != 0; }
    cGameModelAsset* GetResource() const { return mResource; }
    int32_t GetNodeCount() const { return mNodeCount; }
    int32_t GetClipCount() const { return int32_t(mClips.size()); }
    // Null without data.
    const PaletteEntry* GetPalette() const { return mPalette.empty() ? nullptr : mPalette.data(); }
    const NodeMatrix* GetWorldMatrices() const { return mWorld.empty() ? nullptr : mWorld.data(); }
    const Pose* GetPoses() const { return mPoses.empty() ? nullptr : mPoses.data(); }
    // The tracks of a clip that passed the checks.
    int32_t GetTrackCount(int32_t clip) const;

    // Written by the owner directly.
    uint32_t mFlags = 0;
    int32_t mClip = 0;
    float mTime = 0.0f;
    float mSpeed = 1.0f;
    int32_t mLoopLimit = 0;
    int32_t mLoopsDone = 0;

private:
    struct Track
    {
        int32_t node;
        int32_t kind;
        uint32_t keyCount;
        const uint8_t* times;
        const uint8_t* values;
    };
    struct Clip
    {
        const char* name;
        int32_t id;
        float length; // frames
        std::vector<Track> tracks;
    };

    bool ReadData();
    void InitBindPose();
    float ClipEnd() const;

    cGameModelAsset* mResource = nullptr;
    int32_t mNodeCount = 0;
    std::vector<int32_t> mParents;
    std::vector<NodeMatrix> mInverseBind;
    std::vector<Clip> mClips;
    std::vector<PaletteEntry> mPalette;
    std::vector<NodeMatrix> mWorld;
    std::vector<Pose> mPoses;
};
