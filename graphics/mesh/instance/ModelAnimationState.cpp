/*
 * Builds and runs the animation of a model instance, from the records in its arenas to the
 * skinning palette and the attachments used in drawing. Initialization creates pieces, each with a
 * range of the palette, a range of the map from keys to animations and at most one part. Playback
 * calls move the players and raise poseCounter, and the palette is rebuilt when that differs from
 * builtCounter. With kFlagBlenders players mix several animations; otherwise each follows its
 * interpolator. The evaluators list owns the players; parts and channels only point to them.
 */
#include "graphics/mesh/instance/ModelAnimationState.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "app/kernel/DirectPropertyList.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "graphics/mesh/instance/ArenaAnimationPlayer.h"
#include "graphics/mesh/instance/MeshDrawContext.h"
#include "graphics/mesh/instance/ModelArenaMeshes.h"
#include "graphics/mesh/instance/SkinHierarchy.h"
#include "graphics/world/ArenaAnimationRecords.h"
#include "platform/src/animation/Animation.h"
#include "platform/src/animation/SkeletonEvaluator.h"
#include "platform/src/core/Arena.h"
#include "graphics/world/GeometryHelpers.h"
#include "platform/src/animation/ParentStack.h"
#include "app/resources/IResourceFactory.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/mesh/instance/BlenderAnimationPlayer.h"
#include "graphics/world/AnimationBlender.h"
#include "platform/src/animation/Interpolator.h"
#include "platform/src/animation/PoseBlend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// While this property is set, PrepareSkinPalette reports no skinning whatever the pieces hold.
constexpr uint32_t kPropNoSkinning = 22;
constexpr int32_t kShaderPaletteLimit = 256;
// SetTime ignores times farther from zero than this.
constexpr float kTimeLimit = 10000.0f;
// A player with more weights than this makes the draw use manyWeights.
constexpr uint32_t kManyWeights = 3;
// Set: the arena's own interpolators drive its parts even where blenders would.
constexpr uint32_t kPropControllers = 0x0138FDBE;
// The animation class of one quaternion and six floats per channel.
constexpr int kScaledClass = 1;
// A piece stores its map counts in single bytes, hence the limit.
constexpr size_t kMaxBoneMapRecords = 255;

// The transform that undoes t: scale 1/s, rotation transposed, position -(p R^T)/s.
Transform InverseOf(const Transform& t)
{
    Transform inverse;
    // A zero scale has no inverse, so the default transform is returned before the division.
    if (t.mScale == 0.0f)
        return inverse;
    const float s = 1.0f / t.mScale;
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[3 * i + j] = t.mRotation.m[3 * j + i];
    float p[3];
    // r is already the transpose here. With scale 2, no rotation and position (4, 0, 0) the
    // inverse has scale 0.5 and position (-2, 0, 0): x = 1 goes to 6 and back to 6 * 0.5 - 2 = 1.
    for (int j = 0; j < 3; ++j)
        p[j] = -s * (t.mPosition[0] * r.m[j] + t.mPosition[1] * r.m[3 + j] + t.mPosition[2] * r.m[6 + j]);
    inverse.SetRotation(r);
    inverse.SetScale(s);
    inverse.SetPosition(p);
    // The flags are taken from t after the setters have run, so the inverse is marked scaled,
    // rotated or moved exactly where t was.
    inverse.mFlags = uint16_t(t.mFlags & (Transform::kFlagScale | Transform::kFlagRotation | Transform::kFlagPosition));
    return inverse;
}

// Three rows of four floats, with the translation in the fourth column.
void WriteIdentity(float* entry)
{
    static constexpr float kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    std::memcpy(entry, kIdentity, sizeof kIdentity);
}

} // namespace

// Visits pose channels, then parts, then float channels, skipping empty ones. For a part the
// controller goes before the evaluator. The active and once bytes are passed by reference so that
// the callback can change them in place.
template <class F>
void cModelAnimationState::ForEachPlayer(F&& f)
{
    for (AnimationChannelRecord& channel : poseChannels)
        if (channel.player)
            f(channel.player, channel.active, channel.stopAtEnd);
    for (cModelAnimationPart& part : parts)
        if (IAnimationPlayer* player = part.controller ? part.controller : part.evaluator)
            f(player, part.active, part.once);
    for (AnimationChannelRecord& channel : floatChannels)
        if (channel.player)
            f(channel.player, channel.active, channel.stopAtEnd);
}

// Appends to out the animations a piece knows under a key, or all of them for id 0. False means a
// bad piece number; true with nothing added means the key has no animation there.
bool cModelAnimationState::PieceSources(uint32_t id, int32_t piece, std::vector<const void*>& out) const
{
    if (piece < 0 || size_t(piece) >= pieces.size())
        return false;
    const SkinPiece& p = pieces[size_t(piece)];
    // A negative start counts as 0, and the range is cut at the end of the map.
    const size_t first = size_t(std::max<int32_t>(p.boneMapStart, 0));
    for (size_t i = first; i < std::min(boneMap.size(), first + p.boneMapCount); ++i)
        if ((id == 0 || boneMap[i].first == id) && boneMap[i].second)
            out.push_back(boneMap[i].second);
    return true;
}

cModelAnimationState::~cModelAnimationState()
{
    // Players are deleted before the resources are released: they point into the arenas, and a
    // blender player for floats still touches its record while being destroyed.
    for (IAnimationPlayer* player : evaluators)
        delete player;
    for (cModelAnimationPart& part : parts)
        if (part.model)
            part.model->Release();
    if (mResource)
        mResource->Release();
}

void cModelAnimationState::InitFromModel(cObjectArenaResource* resource)
{
    // The state holds a reference for as long as its players point into the arena; the destructor
    // gives it back.
    zostl::IntrusivePtrAssign(mResource, resource);
    if (flags & kFlagStatic)
        AddPiece(SkinPiece{});
    else
        BuildFromArena(resource);
}

void cModelAnimationState::InitFromModelParts(cGameModel* model)
{
    // Without attachments a single default piece is added, so that piece 0 exists.
    if (!model || model->mAttachments.empty() || (flags & kFlagStatic)) {
        AddPiece(SkinPiece{});
        return;
    }
    // Set before the loop because BuildFromArena reads it when it chooses between blenders and
    // interpolators.
    if (model->mAttachments.size() > 1)
        flags |= kFlagSeveralParts;
    for (const cGameModel::Attachment& record : model->mAttachments) {
        auto* arena = dynamic_cast<cObjectArenaResource*>(record.mResource);
        if (arena) {
            // The two blocks hold the bytes of Transform objects and are copied whole, so their
            // layout must match that type.
            Transform attachment, bind;
            std::memcpy(static_cast<void*>(&attachment), record.mBlock0.data(), sizeof attachment);
            std::memcpy(static_cast<void*>(&bind), record.mBlock1.data(), sizeof bind);
            BuildFromArena(arena, record.mResource, &attachment, &bind);
            continue;
        }
        // An attachment that is no arena still takes its range of the palette, so that the bones
        // of later attachments start after it. If it has 20 bones and comes first, the next piece
        // starts at entry 20.
        SkinPiece piece;
        piece.boneCount = uint8_t(record.mWord & 0xFF);
        piece.paletteStart = int16_t(std::min(GetPaletteSize(), 0x7FFF));
        piece.boneMapStart = int16_t(std::min<size_t>(boneMap.size(), 0x7FFF));
        AddPiece(piece);
    }
}

void cModelAnimationState::BuildFromArena(cObjectArenaResource* resource)
{
    BuildFromArena(resource, nullptr, nullptr, nullptr);
}

// Sorts the arena's records by type, chooses the kind of player, makes a player for each usable
// record, fills the key map and finally adds one piece. It runs once per arena attachment, and
// parts, channels and map entries of earlier runs stay in place.
void cModelAnimationState::BuildFromArena(cObjectArenaResource* resource, IResourceObject* model,
                                          const Transform* attachment, const Transform* bind)
{
    using namespace tz::anim;
    tz::core::Arena* arena = resource ? resource->GetArena() : nullptr;
    // Pose and float records are taken only from the arena that makes the first piece, so this is
    // read before any piece is added.
    const bool firstPiece = pieces.empty();
    SkinPiece piece;
    // The new piece starts where the last one ends. Both starts are capped at what 16 signed bits
    // hold.
    piece.paletteStart = int16_t(std::min(GetPaletteSize(), 0x7FFF));
    piece.boneMapStart = int16_t(std::min<size_t>(boneMap.size(), 0x7FFF));
    std::vector<const Animation*> sources;
    std::vector<const ArenaRecordA*> markers;
    const ArenaRecordB* table = nullptr;
    std::vector<SkeletonToPalette*> partRecords;
    std::vector<SkeletonToBlocks*> poseRecords;
    std::vector<FloatEvaluator*> floatRecords;
    for (uint32_t i = 0; arena && i < arena->EntryCount(); ++i) {
        tz::core::EntryInfo entry{};
        if (!tz::core::Arena::GetEntryInfo(arena, i, &entry) || !entry.object)
            continue;
        // A record is used only when its entry is at least as large as the struct it is read as.
        const uint32_t size = entry.requirement.kinds[0].size;
        if (entry.typeId == kSkeletonToPaletteTypeId && size >= sizeof(SkeletonToPalette))
            partRecords.push_back(static_cast<SkeletonToPalette*>(entry.object));
        else if (entry.typeId == kSkeletonToBlocksTypeId && size >= sizeof(SkeletonToBlocks) && firstPiece)
            poseRecords.push_back(static_cast<SkeletonToBlocks*>(entry.object));
        else if (entry.typeId == kAnimationTypeId && !(flags & kFlagStatic) && size >= sizeof(Animation))
            sources.push_back(static_cast<const Animation*>(entry.object));
        else if (entry.typeId == kArenaRecordATypeId && size >= sizeof(ArenaRecordA)) {
            // Markers also count towards choosing blenders below.
            flags |= kFlagMarkers;
            markers.push_back(static_cast<const ArenaRecordA*>(entry.object));
        } else if (entry.typeId == kArenaRecordBTypeId && size >= sizeof(ArenaRecordB))
            table = static_cast<const ArenaRecordB*>(entry.object);
        else if (entry.typeId == kFloatEvaluatorTypeId && size >= sizeof(FloatEvaluator) && firstPiece)
            floatRecords.push_back(static_cast<FloatEvaluator*>(entry.object));
    }

    // The kind of evaluator, chosen from what the model holds.
    const bool animated = !sources.empty() || model;
    // One quaternion and three floats per channel, unless an animation of the scaled class calls
    // for six floats.
    uint32_t layout = MakeLayout(1, 3);
    if (animated) {
        // Blenders are used for several parts, for markers or when the arena has no animation of
        // its own, unless the property keeps the interpolators in charge.
        if (((flags & (kFlagSeveralParts | kFlagMarkers)) || sources.empty()) &&
            !AppPropertyList().GetBool(kPropControllers))
            flags |= kFlagBlenders;
        flags |= kFlagFromArena;
        bool scaled = false, other = false;
        for (const Animation* source : sources)
            (ClassifyAnimationSource(source) == kScaledClass ? scaled : other) = true;
        // Animations of both classes in one arena call for blenders even when that property is
        // set.
        if (scaled && other)
            flags |= kFlagBlenders;
        if (scaled)
            layout = MakeLayout(1, 6);
    }
    const bool blenders = (flags & kFlagBlenders) != 0;
    // Counts the animations with one channel per bone, which becomes the blender's capacity.
    // Animations with 40, 40 and 1 channels give 2 for 40 bones.
    auto matching = [&](uint32_t bones) {
        uint32_t n = 0;
        for (const Animation* source : sources)
            n += source->channelCount == bones ? 1 : 0;
        return n;
    };
    // Gives an address for the blender to place its channels near: the first animation that fits
    // the bone count, or else the record itself.
    auto nearOf = [&](uint32_t bones, const void* fallback) -> const void* {
        for (const Animation* source : sources)
            if (source->channelCount == bones)
                return source;
        return fallback;
    };

    for (SkeletonToBlocks* record : poseRecords) {
        Interpolator* interpolator = record->interpolator.Get();
        const uint32_t bones = interpolator ? interpolator->Count() : 0;
        const PointerRecord* flagRecord = record->flags.Get();
        const void* flagWords = flagRecord ? flagRecord->target.Get() : nullptr;
        // A hierarchy shorter than the bones gets no evaluator.
        const bool usable = animated && ArenaObjectHolds(arena, flagWords, size_t(bones) * 4);
        IAnimationPlayer* player = nullptr;
        // A blender needs at least one fitting animation here, as the count is also its number of
        // channels.
        if (usable && blenders && matching(bones))
            player = cBlenderPlayer::Create(cBlenderPlayer::Output::Blocks, record, bones, layout, matching(bones),
                                            nullptr, SkeletonData{}, nearOf(bones, record));
        else if (usable && !blenders && interpolator)
            player = new cSkeletonBlocksPlayer(record);
        // A record without a player still gets a channel, an inactive one, so channels follow the
        // records one for one.
        AddPoseChannel(player, false);
    }
    for (SkeletonToPalette* record : partRecords) {
        Interpolator* interpolator = record->interpolator.Get();
        const PointerRecord* flagRecord = record->flags.Get();
        const PointerRecord* offsetRecord = record->offsets.Get();
        SkeletonData skeleton;
        skeleton.count = interpolator ? interpolator->Count() : 0;
        skeleton.hierarchy = flagRecord ? static_cast<const uint32_t*>(flagRecord->target.Get()) : nullptr;
        const auto* inverseBind = offsetRecord ? static_cast<const ::Matrix4*>(offsetRecord->target.Get()) : nullptr;
        // The records do not state their arrays' lengths: arrays shorter than the bones are
        // not used.
        if (!ArenaObjectHolds(arena, skeleton.hierarchy, size_t(skeleton.count) * 4))
            skeleton.hierarchy = nullptr;
        if (!ArenaObjectHolds(arena, inverseBind, size_t(skeleton.count) * sizeof(::Matrix4)))
            inverseBind = nullptr;
        skeleton.ids = SkinBoneIds(arena, record, skeleton.count);
        IAnimationPlayer* player = nullptr;
        const uint32_t count = matching(skeleton.count);
        // A part of an attachment gets a blender even when no animation in its own arena fits; it
        // then has room for one channel.
        if (animated && blenders && (count || model))
            player = cBlenderPlayer::Create(cBlenderPlayer::Output::Palette, record, skeleton.count, layout,
                                            std::max<uint32_t>(count, 1), skeleton.hierarchy ? inverseBind : nullptr,
                                            skeleton, nearOf(skeleton.count, record));
        else if (animated && !blenders)
            player = new cSkeletonPalettePlayer(record, skeleton, skeleton.hierarchy ? inverseBind : nullptr);
        // The same player serves as evaluator and controller; AddPart registers it for deletion
        // once.
        const int32_t index = AddPart(player, player);
        cModelAnimationPart& part = parts[size_t(index)];
        part.skeleton = skeleton;
        part.bind = skeleton.hierarchy ? inverseBind : nullptr;
        // The placement undoes the attachment's transform, while the bind transform is kept as it
        // is in offset.
        if (attachment)
            part.placement = InverseOf(*attachment);
        if (bind)
            part.offset = *bind;
        part.model = model;
        // Each part takes its own reference, and the destructor releases one per part.
        if (model)
            model->AddRef();
        // The first part with bones becomes the piece's part. Its index must fit a signed byte and
        // its bone count is capped at 255 for the same reason.
        if (skeleton.count && piece.part < 0 && index < 0x80) {
            piece.part = int8_t(index);
            piece.boneCount = uint8_t(std::min<uint32_t>(skeleton.count, 255));
        }
    }
    // Float players use a layout of no quaternion and a single float, and are made only with
    // blenders.
    for (FloatEvaluator* record : floatRecords) {
        IAnimationPlayer* player = nullptr;
        if (animated && blenders && matching(record->count))
            player = cBlenderPlayer::Create(cBlenderPlayer::Output::Floats, record, record->count, MakeLayout(0, 1),
                                            matching(record->count), nullptr, SkeletonData{},
                                            nearOf(record->count, record));
        AddFloatChannel(player, false);
    }

    // The bone map: without markers or a table each source under its position in the map
    // mixed with its id word; else the table's pairs, then each marker's source under the
    // marker's key.
    const size_t start = boneMap.size();
    if (markers.empty() && !table) {
        const size_t count = std::min<size_t>(sources.size(), kMaxBoneMapRecords);
        for (size_t i = 0; i < count; ++i) {
            uint32_t id;
            // The id word is read from byte 8 of the animation; memcpy avoids any demand on
            // alignment.
            std::memcpy(&id, reinterpret_cast<const uint8_t*>(sources[i]) + 8, 4);
            // The position counts from the start of the whole map, so equal id words in one map
            // still give different keys. Position 2 with id 0x10 gives key 0x12.
            boneMap.push_back({uint32_t(start + i) ^ id, sources[i]});
        }
        // With count and skip equal, a key query that skips returns nothing for this piece.
        piece.boneMapCount = piece.boneMapSkip = uint8_t(count);
    } else {
        // A link that names anything but one of the arena's animations is kept as none.
        auto animationOrNull = [&](const void* target) -> const void* {
            return std::find(sources.begin(), sources.end(), target) != sources.end() ? target : nullptr;
        };
        const ArenaRecordPair* pairs = table ? GetArenaRecordBPairs(table) : nullptr;
        // A pair whose link resolves to none stays in the map: its key is still listed, but
        // PieceSources passes over it.
        for (uint32_t p = 0; pairs && p < table->count && boneMap.size() - start < kMaxBoneMapRecords; ++p)
            boneMap.push_back({pairs[p].key, animationOrNull(GetArenaRecordBBoneMap(table, p))});
        // Taken between the two groups, so it marks where the marker keys begin. With 4 pairs and
        // 2 markers skip is 4 and count 6, and a query that skips returns the 2 marker keys.
        piece.boneMapSkip = uint8_t(boneMap.size() - start);
        for (const ArenaRecordA* marker : markers) {
            if (boneMap.size() - start >= kMaxBoneMapRecords)
                break;
            boneMap.push_back({uint32_t(marker->key), animationOrNull(GetArenaRecordATarget(marker))});
        }
        piece.boneMapCount = uint8_t(boneMap.size() - start);
        // The markers' animations apply on top of the others.
        if (blenders)
            for (const ArenaRecordA* marker : markers)
                if (auto* source = static_cast<Animation*>(const_cast<void*>(animationOrNull(GetArenaRecordATarget(marker)))))
                    ForEachPlayer([&](IAnimationPlayer* player, uint8_t&, uint8_t&) {
                        // The walk also reaches players made for earlier attachments; Drives
                        // limits the change to those the animation fits.
                        if (AnimationBlender* blender = player->GetBlender(); blender && player->Drives(source))
                            blender->SetChannelBlended(source, 0);
                    });
    }
    // Added last, since the palette size and the first-piece test above depend on the pieces
    // already present.
    AddPiece(piece);
}

// The object deletes itself at zero, so the caller must not touch it after a return of 0.
int32_t cModelAnimationState::Release()
{
    const int32_t left = Zo::DecrementCount(mRefCount);
    if (left == 0)
        delete this;
    return left;
}

// Takes ownership of the players. The search keeps one passed in both roles, or already
// registered, from being listed twice and deleted twice.
int32_t cModelAnimationState::AddPart(IAnimationPlayer* evaluator, IAnimationPlayer* controller)
{
    cModelAnimationPart part;
    part.evaluator = evaluator;
    part.controller = controller;
    part.active = evaluator ? 1 : 0;
    for (IAnimationPlayer* player : {evaluator, controller})
        if (player && std::find(evaluators.begin(), evaluators.end(), player) == evaluators.end())
            evaluators.push_back(player);
    parts.push_back(std::move(part));
    return int32_t(parts.size() - 1);
}

// Takes ownership without looking for duplicates, so the player must not be registered yet;
// AddFloatChannel works the same way.
void cModelAnimationState::AddPoseChannel(IAnimationPlayer* player, bool stopAtEnd)
{
    poseChannels.push_back({player, uint8_t(player ? 1 : 0), uint8_t(stopAtEnd)});
    if (player)
        evaluators.push_back(player);
}

void cModelAnimationState::AddFloatChannel(IAnimationPlayer* player, bool stopAtEnd)
{
    floatChannels.push_back({player, uint8_t(player ? 1 : 0), uint8_t(stopAtEnd)});
    if (player)
        evaluators.push_back(player);
}

void cModelAnimationState::SetFlags(bool a, bool b)
{
    if (a)
        flags |= kFlagStatic;
    if (b)
        flags |= kFlagSeveralParts;
}

int32_t cModelAnimationState::GetPaletteSize() const
{
    if (pieces.empty())
        return 0;
    // The last piece alone gives the size, because pieces are appended with rising starts: a last
    // piece at 20 with 30 bones means 50 entries.
    return std::max(0, int32_t(pieces.back().paletteStart) + int32_t(pieces.back().boneCount));
}

void cModelAnimationState::SetExternalPalette(int32_t count, const float* matrices)
{
    // External matrices can replace at most the bones of the first piece.
    if (!pieces.empty() && int32_t(pieces.front().boneCount) < count)
        count = pieces.front().boneCount;
    externalCount = std::max(0, count);
    // Only the pointer is kept, so the matrices must stay alive until they are replaced; the
    // raised counter makes the palette build again.
    externalMatrices = matrices;
    ++poseCounter;
}

// Returns whether the player was moved, which Update uses to decide if the palette is out of date.
bool cModelAnimationState::AdvanceChannel(AnimationChannelRecord& channel, float dt)
{
    if (!channel.player || !channel.active)
        return false;
    // With blenders the end of an animation is not handled here; a player with no channel playing
    // is simply left alone.
    if (flags & kFlagBlenders) {
        if (!channel.player->IsReady())
            return false;
        channel.player->Advance(dt);
        return true;
    }
    const float duration = channel.player->GetDuration();
    const float time = channel.player->GetTime();
    float step = dt;
    // The last step is cut to land exactly on the end: at time 1.9 of 2.0 with dt 0.25 the step is
    // 0.1. The channel is switched off but still counts as moved, so the final pose gets built.
    if (channel.stopAtEnd && duration <= time + dt) {
        channel.active = 0;
        step = duration - time;
    }
    channel.player->Advance(step);
    return true;
}

void cModelAnimationState::Update(float dt)
{
    bool moved = false;
    for (AnimationChannelRecord& channel : poseChannels)
        moved |= AdvanceChannel(channel, dt);
    for (cModelAnimationPart& part : parts) {
        // A part is not a channel record, so its fields are put into a temporary one; active is
        // copied back because the step may have cleared it.
        AnimationChannelRecord record{part.controller ? part.controller : part.evaluator, part.active, part.once};
        moved |= AdvanceChannel(record, dt);
        part.active = record.active;
    }
    for (AnimationChannelRecord& channel : floatChannels)
        moved |= AdvanceChannel(channel, dt);
    // One step of the counter covers all players moved in this call.
    if (moved)
        ++poseCounter;
}

void cModelAnimationState::SetTime(uint32_t id, int32_t piece, float time, bool normalized)
{
    if (piece < 0 || size_t(piece) >= pieces.size() || evaluators.empty())
        return;
    // NaN, infinities and subnormal values are dropped along with times past the limit; zero is
    // accepted.
    const int kind = std::fpclassify(time);
    if (kind == FP_NAN || kind == FP_INFINITE || kind == FP_SUBNORMAL || std::fabs(time) > kTimeLimit)
        return;
    std::vector<const void*> sources;
    PieceSources(id, piece, sources);
    const int32_t part = pieces[size_t(piece)].part;
    IAnimationPlayer* own = nullptr;
    if (part >= 0 && size_t(part) < parts.size())
        own = parts[size_t(part)].controller ? parts[size_t(part)].controller : parts[size_t(part)].evaluator;
    if (flags & kFlagBlenders) {
        if (id == 0) {
            // Key 0 reaches the blenders of every piece, not only the given one. A normalized time
            // is scaled by each player's longest animation.
            for (IAnimationPlayer* player : evaluators)
                if (AnimationBlender* blender = player->GetBlender())
                    blender->SetChannelsTime(normalized ? time * player->GetDuration() : time);
        } else {
            bool matched = false;
            for (const void* s : sources) {
                auto* source = static_cast<tz::anim::Animation*>(const_cast<void*>(s));
                // With a key the animation's own duration scales the time: 0.5 of a 2 second
                // animation is 1.0.
                const float t = normalized ? time * source->duration : time;
                auto set = [&](IAnimationPlayer* player) {
                    if (AnimationBlender* blender = player ? player->GetBlender() : nullptr;
                        blender && player->Drives(source)) {
                        blender->SetChannelTimeOf(source, t);
                        matched = true;
                    }
                };
                // Pose and float channels belong to the whole model, while among the parts only
                // that of the given piece is set.
                for (AnimationChannelRecord& channel : poseChannels)
                    set(channel.player);
                set(own);
                for (AnimationChannelRecord& channel : floatChannels)
                    set(channel.player);
            }
            // A key none of the channels plays moves nothing: the pose stays as it is.
            if (!matched)
                return;
        }
        ++poseCounter;
        return;
    }
    bool matched = false;
    auto set = [&](IAnimationPlayer* player, uint8_t& active) {
        if (!player)
            return;
        // An interpolator player follows a single animation, so a key applies only when that
        // animation is among its sources.
        if (id != 0 && std::find(sources.begin(), sources.end(), player->GetSource()) == sources.end())
            return;
        player->SetTime(normalized ? time * player->GetDuration() : time);
        // Setting a time also stops the channel, so later updates leave the pose where it was put.
        active = 0;
        matched = true;
    };
    for (AnimationChannelRecord& channel : poseChannels)
        set(channel.player, channel.active);
    if (own)
        set(own, parts[size_t(part)].active);
    for (AnimationChannelRecord& channel : floatChannels)
        set(channel.player, channel.active);
    if (id != 0 && !matched)
        return;
    ++poseCounter;
}

void cModelAnimationState::SetWeight(uint32_t id, int32_t piece, float weight)
{
    std::vector<const void*> sources;
    // Weights exist only in blenders; the flag is tested first, so without them the call does
    // nothing.
    if (!(flags & kFlagBlenders) || !PieceSources(id, piece, sources))
        return;
    for (const void* s : sources) {
        auto* source = static_cast<tz::anim::Animation*>(const_cast<void*>(s));
        // All players are visited, including parts of other pieces, and those whose channel count
        // fits get the weight.
        ForEachPlayer([&](IAnimationPlayer* player, uint8_t&, uint8_t&) {
            if (AnimationBlender* blender = player->GetBlender(); blender && player->Drives(source))
                blender->SetChannelWeight(source, weight);
        });
    }
    ++poseCounter;
}

namespace {

bool IsIdentity(const Transform& t)
{
    // The scale is compared exactly, while rotation and position are judged by their flags, not by
    // their values.
    return t.mScale == 1.0f && !(t.mFlags & (Transform::kFlagRotation | Transform::kFlagPosition));
}

// Runs the evaluator with the part's skinning set-up current, then puts the process-wide
// context back into its rest state so that nothing reaches the next evaluation.
bool EvaluateWithContext(cModelAnimationPart& part, float* output)
{
    // Only transforms that differ from identity are set, since the context's rest state stands for
    // the others.
    if (!IsIdentity(part.offset))
        SetSkinMeshTransform(part.offset);
    if (!IsIdentity(part.placement))
        SetSkinRootTransform(part.placement);
    if (part.boneCallback)
        SetSkinBoneCallback(part.boneCallback, part.boneCallbackUser, part.boneCallbackFilter);
    const bool ok = part.evaluator->Evaluate(output);
    // Reached after a failed evaluation too, which is why the result is stored before it is
    // returned.
    InitSkinPaletteContext();
    return ok;
}

} // namespace

bool cModelAnimationState::EvaluatePartPose(cModelAnimationPart& part, float* output)
{
    if (!part.evaluator)
        return false;
    const size_t floats = size_t(part.evaluator->GetBoneCount()) * kEntryFloats;
    part.output.resize(floats);
    // An output passed in must hold one entry per bone of the evaluator; with null the pose stays
    // in the part's buffer.
    if (part.controller)
        return EvaluateWithContext(part, output ? output : part.output.data());
    std::fill(part.output.begin(), part.output.end(), 0.0f);
    for (size_t i = 0; i < floats; i += kEntryFloats)
        WriteIdentity(part.output.data() + i);
    return true;
}

bool cModelAnimationState::PieceRange(const SkinPiece& piece, int32_t size, int32_t& first, int32_t& end)
{
    // Both ends are cut to the palette: start 40 with 30 bones in a palette of 60 gives 40 to 60.
    // False means nothing is left.
    first = std::clamp<int32_t>(piece.paletteStart, 0, size);
    end = std::clamp<int32_t>(int32_t(piece.paletteStart) + piece.boneCount, first, size);
    return first < end;
}

// Writes a piece's matrices into its range of out. Entries below skipBelow are left alone so that
// external matrices already there survive.
void cModelAnimationState::FillPiece(const SkinPiece& piece, float* out, int32_t size, int32_t skipBelow)
{
    int32_t first, end;
    if (!PieceRange(piece, size, first, end))
        return;
    const float* source = nullptr;
    uint32_t available = 0;
    if (piece.part >= 0 && size_t(piece.part) < parts.size()) {
        cModelAnimationPart& part = parts[size_t(piece.part)];
        if (part.evaluator) {
            // The evaluator writes its own count of matrices: into the part's buffer, then
            // as many as the piece's range holds.
            available = part.evaluator->GetBoneCount();
            part.output.resize(size_t(available) * kEntryFloats);
            if (available && EvaluateWithContext(part, part.output.data()))
                source = part.output.data();
        }
    }
    for (int32_t j = std::max(first, skipBelow); j < end; ++j) {
        // Counted from the piece's own start, not from the first entry written, so skipping
        // entries does not shift the bones.
        const uint32_t k = uint32_t(j - piece.paletteStart);
        // Bones the evaluator does not supply become identity, as does the whole range when there
        // is no evaluator or it fails.
        if (source && k < available)
            std::memcpy(out + size_t(j) * kEntryFloats, source + size_t(k) * kEntryFloats, kEntryFloats * 4);
        else
            WriteIdentity(out + size_t(j) * kEntryFloats);
    }
}

void cModelAnimationState::PrepareSkinPalette(MeshDrawContext& context)
{
    int32_t boneCount = externalCount;
    // With an external count, skinning depends on having its matrices; without one, on having at
    // least one player.
    bool noSkinning = externalCount != 0 ? externalMatrices == nullptr : evaluators.empty();
    if (AppPropertyList().GetBool(kPropNoSkinning))
        noSkinning = true;
    // A first piece that has bones but no part can be posed only by external matrices.
    if (!pieces.empty() && pieces.front().part < 0 && pieces.front().boneCount > 0 && !externalMatrices)
        noSkinning = true;
    context.boneCount = boneCount;
    context.manyWeights = 0;
    context.noSkinning = noSkinning ? 1 : 0;
    // The context has its flags and the external count by now; no palette is built.
    if (noSkinning)
        return;
    const int32_t total = GetPaletteSize();
    boneCount = std::max(boneCount, total);
    // At 256 bones or more the full palette is given up and only the external count remains, which
    // is 0 when none was set.
    if (boneCount >= kShaderPaletteLimit)
        boneCount = externalCount;
    context.boneCount = boneCount;
    if (externalCount == 0 || externalCount < boneCount)
        for (const SkinPiece& piece : pieces)
            if (piece.part >= 0 && size_t(piece.part) < parts.size() && parts[size_t(piece.part)].evaluator &&
                parts[size_t(piece.part)].evaluator->GetWeightCount() > kManyWeights) {
                context.manyWeights = 1;
                break;
            }
    // The external matrices cover all the bones, so the players are not evaluated.
    if (externalCount != 0 && externalCount >= boneCount)
        return;
    // Unchanged poses reuse the palette of the last build, so calls that alter a pose have to
    // raise poseCounter.
    if (poseCounter != builtCounter) {
        builtCounter = poseCounter;
        palette.assign(size_t(total) * kEntryFloats, 0.0f);
        // Pieces with a part are filled whole, and the copy below then lays the external matrices
        // over them. Pieces without a part leave the external entries out.
        for (const SkinPiece& piece : pieces)
            FillPiece(piece, palette.data(), total, piece.part >= 0 ? 0 : externalCount);
    }
    // Copied on each call that gets here, even without a rebuild, so new values behind the same
    // pointer reach the palette.
    if (externalCount != 0 && palette.size() >= size_t(externalCount) * kEntryFloats)
        std::memcpy(palette.data(), externalMatrices, size_t(externalCount) * kEntryFloats * 4);
}

// Evaluates the pieces straight into out and leaves the stored palette and its counter alone. The
// buffer must hold GetPaletteSize() entries; the number written is returned.
int32_t cModelAnimationState::GetPalette(float* out)
{
    if (evaluators.empty() || pieces.empty())
        return 0;
    const int32_t total = GetPaletteSize();
    const int32_t external = externalMatrices ? std::min(externalCount, total) : 0;
    // Copied first, and then protected by passing the same count to FillPiece as the entries to
    // skip.
    if (external > 0)
        std::memcpy(out, externalMatrices, size_t(external) * kEntryFloats * 4);
    for (const SkinPiece& piece : pieces)
        FillPiece(piece, out, total, external);
    return total;
}

void cModelAnimationState::SetPartTimes(int32_t piece, uint32_t a, uint32_t b, uint32_t c)
{
    for (size_t p = 0; p < pieces.size(); ++p) {
        // Piece -1 means all pieces; any other number selects one.
        if (piece != -1 && size_t(piece) != p)
            continue;
        const int32_t part = pieces[p].part;
        if (part < 0 || size_t(part) >= parts.size())
            continue;
        parts[size_t(part)].times[0] = a;
        parts[size_t(part)].times[1] = b;
        parts[size_t(part)].times[2] = c;
    }
}

// Returns the number of keys and writes them when out is given, so a first call with null can size
// the buffer.
int32_t cModelAnimationState::GetPieceBoneKeys(int32_t piece, uint32_t* out, bool skip) const
{
    if (piece < 0 || size_t(piece) >= pieces.size())
        return 0;
    const SkinPiece& p = pieces[size_t(piece)];
    const int32_t skipped = skip ? p.boneMapSkip : 0;
    const int64_t first = int64_t(p.boneMapStart) + skipped;
    int64_t count = int64_t(p.boneMapCount) - skipped;
    if (first < 0 || count <= 0)
        return 0;
    // The stored count is cut to what the map really holds from this start on.
    count = std::min<int64_t>(count, int64_t(boneMap.size()) - first);
    if (count <= 0)
        return 0;
    if (out)
        for (int64_t i = 0; i < count; ++i)
            out[i] = boneMap[size_t(first + i)].first;
    return int32_t(count);
}

float cModelAnimationState::GetChannelLength(uint32_t id, int32_t piece) const
{
    if (id == 0)
        return 0.0f;
    if (flags & kFlagBlenders) {
        std::vector<const void*> sources;
        if (!PieceSources(id, piece, sources) || sources.empty())
            return 0.0f;
        // Blenders hold several animations, so the length comes from the key's first animation
        // instead of from a player.
        return static_cast<const tz::anim::Animation*>(sources.front())->duration;
    }
    // The player of a channel of key id plays one of its sources, so none means no channel.
    const IAnimationPlayer* player = GetChannelPlayer(id, piece);
    return player ? player->GetDuration() : 0.0f;
}

// Finds the player behind a key, looking at the pose channels, then the piece's own part, then the
// float channels. Key 0 names the piece's own player directly, which may be null.
const IAnimationPlayer* cModelAnimationState::GetChannelPlayer(uint32_t id, int32_t piece) const
{
    std::vector<const void*> sources;
    if (!PieceSources(id, piece, sources))
        return nullptr;
    const int32_t part = pieces[size_t(piece)].part;
    const IAnimationPlayer* own = nullptr;
    if (part >= 0 && size_t(part) < parts.size())
        own = parts[size_t(part)].controller ? parts[size_t(part)].controller : parts[size_t(part)].evaluator;
    if (id == 0)
        return own;
    if (sources.empty())
        return nullptr;
    const auto plays = [&](const IAnimationPlayer* player) {
        if (!player)
            return false;
        // A blender is matched by whether the first source fits its channel count, not by what it
        // is playing at the moment.
        if (flags & kFlagBlenders)
            return player->GetBlender() && player->Drives(sources.front());
        return std::find(sources.begin(), sources.end(), player->GetSource()) != sources.end();
    };
    for (const AnimationChannelRecord& channel : poseChannels)
        if (plays(channel.player))
            return channel.player;
    if (plays(own))
        return own;
    for (const AnimationChannelRecord& channel : floatChannels)
        if (plays(channel.player))
            return channel.player;
    return nullptr;
}

// Compares the pose channels, the piece's own part and the float channels. For a valid piece start
// and length are written even when the result is false because the longest duration is 0.
bool cModelAnimationState::GetLongestDuration(int32_t piece, float* start, float* length) const
{
    if (piece < 0 || size_t(piece) >= pieces.size())
        return false;
    float longest = 0;
    auto consider = [&](const IAnimationPlayer* player) {
        if (player)
            longest = std::max(longest, player->GetDuration());
    };
    for (const AnimationChannelRecord& channel : poseChannels)
        consider(channel.player);
    const int32_t part = pieces[size_t(piece)].part;
    if (part >= 0 && size_t(part) < parts.size())
        consider(parts[size_t(part)].controller ? parts[size_t(part)].controller : parts[size_t(part)].evaluator);
    for (const AnimationChannelRecord& channel : floatChannels)
        consider(channel.player);
    if (start)
        *start = 0;
    if (length)
        *length = longest;
    return longest > 0;
}

bool cModelAnimationState::GetInverseBindMatrix(int32_t bone, float* out, bool raw) const
{
    // Bind matrices are read from the first part only, whatever pieces the model has.
    if (parts.empty() || !parts.front().bind || bone < 0 || uint32_t(bone) >= parts.front().skeleton.count)
        return false;
    const Matrix4& bind = parts.front().bind[bone];
    Matrix4 m = bind;
    // The part stores inverse bind matrices: raw hands out the stored one, otherwise it is
    // inverted back.
    if (!raw)
        InvertMatrix4(m, bind);
    // Stores the matrix transposed and without its last column: the translation in m[12] to m[14]
    // ends up in out[3], out[7] and out[11].
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 4; ++r)
            out[4 * k + r] = m.m[4 * r + k];
    return true;
}

// out must hold one entry of kEntryFloats floats for each bone of the first part.
int32_t cModelAnimationState::GetInverseBindMatrices(float* out, bool raw) const
{
    if (parts.empty() || !parts.front().bind)
        return 0;
    const int32_t count = int32_t(parts.front().skeleton.count);
    for (int32_t i = 0; i < count; ++i)
        GetInverseBindMatrix(i, out + size_t(i) * kEntryFloats, raw);
    return count;
}

int32_t cModelAnimationState::GetBoneParents(int32_t* out) const
{
    if (parts.empty())
        return 0;
    const SkeletonData& skeleton = parts.front().skeleton;
    if (!skeleton.hierarchy)
        return 0;
    tz::anim::tParentStack<int32_t, kSkinPaletteStackDepth> stack;
    int32_t parent = -1;
    for (uint32_t i = 0; i < skeleton.count; ++i) {
        // The parent is written before the step, because the step works out the parent of the next
        // bone from this bone's hierarchy word. The first bone gets -1.
        out[i] = parent;
        stack.Step(skeleton.hierarchy[i], int32_t(i), &parent);
    }
    return int32_t(skeleton.count);
}

int32_t cModelAnimationState::GetPieceBoneCount() const
{
    return evaluators.empty() || pieces.empty() ? 0 : pieces.front().boneCount;
}

int32_t cModelAnimationState::GetPieceBoneIds(uint32_t* out) const
{
    const int32_t n = GetPieceBoneCount();
    if (n == 0)
        return 0;
    const SkinPiece& piece = pieces.front();
    uint32_t known = 0;
    const uint32_t* ids = nullptr;
    if (piece.part >= 0 && size_t(piece.part) < parts.size()) {
        ids = parts[size_t(piece.part)].skeleton.ids;
        // The piece and the skeleton may differ in bone count, so only the bones both have are
        // read; the others get id 0.
        known = ids ? std::min<uint32_t>(uint32_t(n), parts[size_t(piece.part)].skeleton.count) : 0;
    }
    for (int32_t i = 0; i < n; ++i)
        out[i] = uint32_t(i) < known ? ids[i] : 0;
    return n;
}

// Starts or stops the animations under a key on each player they fit, and returns whether there
// was one.
bool cModelAnimationState::SetPlaying(uint32_t id, int32_t piece, bool playing, float time, bool once)
{
    std::vector<const void*> sources;
    if (!PieceSources(id, piece, sources))
        return false;
    bool matched = false;
    for (const void* s : sources) {
        auto* source = static_cast<tz::anim::Animation*>(const_cast<void*>(s));
        ForEachPlayer([&](IAnimationPlayer* player, uint8_t& active, uint8_t& onceByte) {
            if (!player->Drives(source))
                return;
            onceByte = once ? 1 : 0;
            if (AnimationBlender* blender = player->GetBlender()) {
                // Only this animation's channel inside the blender is switched. The player itself
                // stays active even when stopping, as its other channels may still play. The time
                // argument is not used here.
                blender->SetChannelPlaying(source, playing ? 1 : 0);
                blender->SetLooping(once ? 0 : 1);
                active = 1;
            } else {
                // An interpolator player has one animation, so it is set to the given time and its
                // own active byte starts or stops it.
                player->SetTime(time);
                active = playing ? 1 : 0;
            }
            matched = true;
        });
    }
    if (matched)
        ++poseCounter;
    return matched;
}

void cModelAnimationState::UpdateAttachments(const MeshDrawContext& context)
{
    if (parts.empty())
        return;
    float root[16];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c)
            root[4 * r + c] = context.worldRows[r][c];
        // The context leaves the fourth components unused, so the column 0, 0, 0, 1 is supplied
        // here to make a full matrix.
        root[4 * r + 3] = r == 3 ? 1.0f : 0.0f;
    }
    // Kind 4 means no scale, rotation or position, so the blocks are evaluated without a root.
    const bool identity = context.transformKind == 4;
    for (AnimationChannelRecord& channel : poseChannels)
        if (channel.player)
            channel.player->EvaluateAttachment(identity ? nullptr : root);
    for (AnimationChannelRecord& channel : floatChannels)
        if (channel.player && !channel.player->EvaluateAttachment(nullptr))
            channel.player->ClearOutput();
}

void cModelAnimationState::SetPartTransform(int32_t piece, const Transform& transform)
{
    if (piece < 0 || size_t(piece) >= pieces.size())
        return;
    const int32_t part = pieces[size_t(piece)].part;
    if (part < 0 || size_t(part) >= parts.size())
        return;
    cModelAnimationPart& p = parts[size_t(part)];
    // Replaces the placement that came from the model's attachment; it does not add to it.
    p.placement.Assign(transform);
    // The part's offset is joined in unless it is identity, by the same test as IsIdentity.
    if (p.offset.mScale != 1.0f || (p.offset.mFlags & (Transform::kFlagRotation | Transform::kFlagPosition)))
        p.placement.ConcatChild(p.offset);
}
