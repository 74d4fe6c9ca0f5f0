#pragma once
// The animation state of a model instance: skinned pieces (one per model part), the
// animated parts whose evaluators write 3x4 palette matrices, pose and float channels, an
// optional externally supplied palette, and the state's own palette, rebuilt only when
// the 64-bit pose counter moved since the last build.
//
// Palette matrices are 12 floats: three rows of four, identity rows (1,0,0,0), (0,1,0,0),
// (0,0,1,0). Piece ranges come from data: a range past the palette is cut to it, and a
// palette of 256 entries or more is never handed to the shaders (the external count is
// used instead).

#include "graphics/core/maths/Transform.h"
#include "graphics/world/SkinPalette.h"

#include <cstdint>
#include <utility>
#include <vector>

struct MeshDrawContext;
struct SkinPaletteSource;
class AnimationBlender;
class cObjectArenaResource;
class IResourceObject;
class cGameModel;

// What turns a pose into palette matrices (the skin-matrix palette by default).
using SkinEvaluation = int (*)(float* output, const SkinPaletteSource& source);

// What the state drives: an animation player (a blender or a controller) that can be
// advanced and can write its pose as palette matrices.
class IAnimationPlayer
{
public:
    virtual ~IAnimationPlayer() = default;
    // Whether the player has anything to advance (a blender: any channel playing).
    virtual bool IsReady() const = 0;
    virtual float GetDuration() const = 0;
    virtual float GetTime() const = 0;
    virtual void SetTime(float time) = 0;
    virtual void Advance(float dt) = 0;
    // Matrices the evaluation writes, and the skeleton's weight-count byte.
    virtual uint32_t GetBoneCount() const = 0;
    virtual uint32_t GetWeightCount() const = 0;
    // Writes GetBoneCount() palette matrices; false when it cannot.
    virtual bool Evaluate(float* palette) = 0;
    // The animation source it plays, or null.
    virtual const void* GetSource() const { return nullptr; }
    // Whether the animation source drives this player's skeleton: by default the one it plays.
    virtual bool Drives(const void* source) const { return source && GetSource() == source; }
    // The blender behind the player, or null (a controller).
    virtual AnimationBlender* GetBlender() const { return nullptr; }
    // Replaces the evaluation that turns the pose into matrices; returns the previous one.
    // Null stands for a record's own evaluation (handing it back restores that one);
    // players that take no evaluation return null and change nothing.
    virtual SkinEvaluation SwapEvaluation(SkinEvaluation evaluation)
    {
        (void)evaluation;
        return nullptr;
    }
    // Attachments: brings the player up to date and writes its output (the bone matrices
    // of render-state blocks under root, 16 floats, or null for none; an array of floats);
    // false when it has none. ClearOutput zeroes an output array.
    virtual bool EvaluateAttachment(const float* root)
    {
        (void)root;
        return false;
    }
    virtual void ClearOutput() {}
};

struct SkinPiece
{
    int8_t part = -1; // -1: no skinned part
    uint8_t boneCount = 0;
    int16_t paletteStart = 0;
    uint8_t boneMapCount = 0;
    uint8_t boneMapSkip = 0;
    int16_t boneMapStart = 0;
};

struct cModelAnimationPart
{
    IAnimationPlayer* evaluator = nullptr; // owned by the state; null: no evaluator
    IAnimationPlayer* controller = nullptr; // what updates the evaluator; null: none
    uint8_t active = 0;
    uint8_t once = 0;
    std::vector<float> output; // the evaluator's own matrices (12 floats each)
    SkeletonData skeleton;          // hierarchy words and ids of the part's bones
    const Matrix4* bind = nullptr;  // one stored 4x4 bind matrix per bone, or null
    Transform placement; // the part's combined placement (SetPartTransform)
    Transform offset;    // its bind offset, applied under the placement
    uint32_t times[3] = {};
    // The bone callback made current for the part's evaluations (user, bone filter).
    SkinBoneCallback boneCallback = nullptr;
    uint32_t boneCallbackUser = 0;
    int32_t boneCallbackFilter = -1;
    IResourceObject* model = nullptr; // the model the part came from: one reference, or null
};

struct AnimationChannelRecord
{
    IAnimationPlayer* player = nullptr; // owned by the state
    uint8_t active = 0;
    uint8_t stopAtEnd = 0;
};

class cModelAnimationState
{
public:
    static constexpr uint32_t kFlagStatic = 0x1;
    static constexpr uint32_t kFlagSeveralParts = 0x2;
    static constexpr uint32_t kFlagFromArena = 0x4;
    static constexpr uint32_t kFlagMarkers = 0x8;
    static constexpr uint32_t kFlagBlenders = 0x20;
    static constexpr uint32_t kEntryFloats = 12;

    cModelAnimationState() = default;
    cModelAnimationState(const cModelAnimationState&) = delete;
    cModelAnimationState& operator=(const cModelAnimationState&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();
    int32_t GetRefCount() const { return mRefCount; }

    // Holds the resource; a static state (flag 1) gets one empty piece, any other is built
    // from the resource's arena.
    void InitFromModel(cObjectArenaResource* resource);
    // One piece from the arena: a part per skinned-part record (0x7000C; the piece takes
    // the first with bones), the animation sources (0x70001, unless static) addressed
    // through the bone map, and the marker flag when marker records (0xFF0000) are present.
    void BuildFromArena(cObjectArenaResource* resource);
    // The same for one part of a model made of parts: model (held by each new part) and
    // the part's attachment and bind transforms (identity when null). With animation
    // sources or a model the evaluators are blenders when the pieces come from several
    // parts or markers are present (unless App property 0x0138FDBE is set), or when
    // sources of the quaternion-and-six-floats class meet sources of another; else the
    // arena's own interpolators drive the parts. Marker records and the bone-map table
    // (0xFF0001) key the bone map; pose channels (0x7000B) and float channels (0xFF0002)
    // are read while the state has no piece.
    void BuildFromArena(cObjectArenaResource* resource, IResourceObject* model, const Transform* attachment,
                        const Transform* bind);
    // A state for a model made of parts: per part record one build from the arena its
    // resource holds (the record's transforms, the resource as the part's model), or a
    // piece without a part of the record's bone count (its word's low byte), placed after
    // the previous pieces. One empty piece for a static state or a model without parts;
    // several parts set flag 2.
    void InitFromModelParts(cGameModel* model);

    // Building: a piece, a part (the state owns its players) and channels.
    void AddPiece(const SkinPiece& piece) { pieces.push_back(piece); }
    // Appends the part; returns its index.
    int32_t AddPart(IAnimationPlayer* evaluator, IAnimationPlayer* controller);
    void AddPoseChannel(IAnimationPlayer* player, bool stopAtEnd);
    void AddFloatChannel(IAnimationPlayer* player, bool stopAtEnd);

    // Sets flag 1 when a, 2 when b; never clears.
    void SetFlags(bool a, bool b);
    // The last piece's first entry plus its bone count; 0 without pieces.
    int32_t GetPaletteSize() const;
    // count, or the first piece's bone count when smaller, external matrices; the pose moves.
    void SetExternalPalette(int32_t count, const float* matrices);
    // Advances the channel; true when it ran. A stop-at-end channel that reaches its end
    // runs exactly to it and stops.
    bool AdvanceChannel(AnimationChannelRecord& channel, float dt);
    // Advances every active player; the pose moves when any did.
    void Update(float dt);
    // Sets the time of the players of the piece's sources whose key is id (0: every player
    // of the piece), scaled by each one's duration when normalized; ignores out-of-range
    // pieces and times that are not finite, denormal or above 10000 in magnitude.
    void SetTime(uint32_t id, int32_t piece, float time, bool normalized);
    // Blenders only: the weight of the piece's sources whose key is id in every blender
    // they drive; the pose moves. Nothing for a bad piece or a state of controllers.
    void SetWeight(uint32_t id, int32_t piece, float weight);
    // Evaluates the part's pose into output (its own buffer when null); false without an
    // evaluator. The part's offset (when not the identity) becomes the skinning context's
    // mesh transform, its placement the root and its bone callback the callback, for this
    // evaluation only. A part without a controller gets identity matrices.
    static bool EvaluatePartPose(cModelAnimationPart& part, float* output);
    // Fills the context's skinning fields and rebuilds the palette when the pose moved.
    void PrepareSkinPalette(MeshDrawContext& context);
    // The whole palette into out (room for GetPaletteSize() entries); its entry count, 0
    // without evaluators or pieces.
    int32_t GetPalette(float* out);
    // Nothing without parts. Each pose channel's bone matrices go to their render-state
    // blocks under the context's world matrix; each float channel writes its floats (or
    // zeros when it has no player).
    void UpdateAttachments(const MeshDrawContext& context);

    // Plays (or stops) from time the players of every source of the piece's bone map whose
    // key is id (0: all); once makes them stop at their end. True when any player matched.
    bool SetPlaying(uint32_t id, int32_t piece, bool playing, float time, bool once);
    // The piece's part is placed by transform, with the part's bind offset applied under it
    // when the offset is not the identity; nothing for a bad piece or one without a part.
    void SetPartTransform(int32_t piece, const Transform& transform);
    // The three time words of the piece's part (-1: every piece's).
    void SetPartTimes(int32_t piece, uint32_t a, uint32_t b, uint32_t c);
    // The keys of the piece's bone-map records (past its skipped records when skip is
    // set) into out when given; their count, 0 for a bad piece. Records past the bone map
    // are not counted.
    int32_t GetPieceBoneKeys(int32_t piece, uint32_t* out, bool skip) const;
    // The length of the channel of key id (not 0) on the piece: the duration of the first of
    // its sources a player plays (a blender's source's own duration); 0 when the piece has no
    // source of that key, which is a missing channel.
    float GetChannelLength(uint32_t id, int32_t piece) const;
    // The player of the channel of key id on the piece (the first that plays one of its sources,
    // as for the length), or with id 0 the piece's own part's player; null when there is none.
    const IAnimationPlayer* GetChannelPlayer(uint32_t id, int32_t piece) const;
    // Start 0 and the longest duration of the piece's players; true when above 0.
    bool GetLongestDuration(int32_t piece, float* start, float* length) const;
    // Per bone of the first part's skeleton its stored bind matrix, inverted unless raw
    // (a singular one gives zeros), written as the first three rows of its transpose (12
    // floats); the bone count, 0 without parts or bind matrices.
    int32_t GetInverseBindMatrices(float* out, bool raw) const;
    // The same 12 floats for one bone of the first part's skeleton; false for a bone outside
    // it or without parts or bind matrices.
    bool GetInverseBindMatrix(int32_t bone, float* out, bool raw) const;
    // The parent of every bone of the first part's skeleton (-1 for the first) from its
    // hierarchy codes; the bone count, 0 without parts. A code that would pop an empty
    // stack or overflow it keeps the current parent.
    int32_t GetBoneParents(int32_t* out) const;
    // The first piece's bone count n: the first min(n, skeleton size) ids of its part's
    // skeleton, then zeros up to n; 0 without evaluators or pieces.
    int32_t GetPieceBoneIds(uint32_t* out) const;
    // That bone count n alone.
    int32_t GetPieceBoneCount() const;
    // Whether the evaluators are blenders.
    bool UsesBlenders() const { return (flags & kFlagBlenders) != 0; }

    int64_t GetPoseCounter() const { return poseCounter; }
    void MovePose() { ++poseCounter; }
    bool HasEvaluators() const { return !evaluators.empty(); }

    uint32_t flags = 0;
    int32_t externalCount = 0;
    const float* externalMatrices = nullptr;
    std::vector<SkinPiece> pieces;
    std::vector<cModelAnimationPart> parts;
    std::vector<AnimationChannelRecord> poseChannels;
    std::vector<AnimationChannelRecord> floatChannels;
    std::vector<std::pair<uint32_t, const void*>> boneMap; // key, animation source
    std::vector<float> palette;
    int64_t builtCounter = -1;
    int64_t poseCounter = 0;

private:
    ~cModelAnimationState();
    // The palette entries [start, start + count) of a piece, cut to size entries.
    static bool PieceRange(const SkinPiece& piece, int32_t size, int32_t& first, int32_t& end);
    void FillPiece(const SkinPiece& piece, float* out, int32_t size, int32_t skipBelow);
    // The sources of the piece's bone map with key id (0: all); false for a bad piece.
    bool PieceSources(uint32_t id, int32_t piece, std::vector<const void*>& out) const;
    // Calls f(player, active byte, once byte) for every pose channel, part and float channel.
    template <class F>
    void ForEachPlayer(F&& f);

    int32_t mRefCount = 0;
    std::vector<IAnimationPlayer*> evaluators; // every player the state owns
    cObjectArenaResource* mResource = nullptr;  // one reference
};
