#include "graphics/mesh/instance/ModelAnimationState.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "app/kernel/DirectPropertyList.h"
#include "graphics/core/textures/ObjectArenaResource.h"
#include "graphics/mesh/instance/ArenaAnimationPlayer.h"
#include "graphics/mesh/instance/MeshDrawContext.h"
#include "graphics/world/ArenaAnimationRecords.h"
#include "platform/src/animation/Animation.h"
#include "platform/src/animation/SkeletonEvaluator.h"
#include "platform/src/core/Arena.h"
#include "graphics/world/GeometryHelpers.h"
#include "platform/src/animation/ParentStack.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kPropNoSkinning = 22;
constexpr int32_t kShaderPaletteLimit = 256;
constexpr float kTimeLimit = 10000.0f;
constexpr uint32_t kManyWeights = 3;

void WriteIdentity(float* entry)
{
    static constexpr float kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    std::memcpy(entry, kIdentity, sizeof kIdentity);
}

} // namespace

cModelAnimationState::~cModelAnimationState()
{
    for (IAnimationPlayer* player : evaluators)
        delete player;
    if (mResource)
        mResource->Release();
}

void cModelAnimationState::InitFromModel(cObjectArenaResource* resource)
{
    if (resource)
        resource->AddRef();
    if (mResource)
        mResource->Release();
    mResource = resource;
    if (flags & kFlagStatic)
        AddPiece(SkinPiece{});
    else
        BuildFromArena(resource);
}

void cModelAnimationState::BuildFromArena(cObjectArenaResource* resource)
{
    tz::core::Arena* arena = resource ? resource->GetArena() : nullptr;
    SkinPiece piece;
    piece.paletteStart = int16_t(std::min(GetPaletteSize(), 0x7FFF));
    piece.boneMapStart = int16_t(std::min<size_t>(boneMap.size(), 0x7FFF));
    std::vector<const void*> sources;
    for (uint32_t i = 0; arena && i < arena->EntryCount(); ++i) {
        tz::core::EntryInfo entry{};
        if (!tz::core::Arena::GetEntryInfo(arena, i, &entry) || !entry.object)
            continue;
        const uint32_t size = entry.requirement.kinds[0].size;
        if (entry.typeId == tz::anim::kSkeletonToPaletteTypeId && size >= sizeof(tz::anim::SkeletonToPalette)) {
            auto* player = new cSkeletonPalettePlayer(static_cast<tz::anim::SkeletonToPalette*>(entry.object));
            const int32_t part = AddPart(player, player);
            const uint32_t bones = player->GetBoneCount();
            if (bones && piece.part < 0 && part < 0x80) {
                piece.part = int8_t(part);
                piece.boneCount = uint8_t(std::min<uint32_t>(bones, 255));
            }
        } else if (entry.typeId == tz::anim::kAnimationTypeId && !(flags & kFlagStatic) &&
                   size >= sizeof(tz::anim::Animation)) {
            sources.push_back(entry.object);
        } else if (entry.typeId == kArenaRecordATypeId) {
            flags |= kFlagMarkers;
        }
    }
    flags |= kFlagFromArena;
    // The bone map: each source under its position in the map mixed with its id word.
    const size_t count = std::min<size_t>(sources.size(), 255);
    for (size_t i = 0; i < count; ++i) {
        uint32_t id;
        std::memcpy(&id, static_cast<const uint8_t*>(sources[i]) + 8, 4);
        boneMap.push_back({uint32_t(size_t(piece.boneMapStart) + i) ^ id, sources[i]});
    }
    piece.boneMapCount = piece.boneMapSkip = uint8_t(count);
    AddPiece(piece);
}

int32_t cModelAnimationState::Release()
{
    const int32_t left = Zo::DecrementCount(mRefCount);
    if (left == 0)
        delete this;
    return left;
}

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
    return std::max(0, int32_t(pieces.back().paletteStart) + int32_t(pieces.back().boneCount));
}

void cModelAnimationState::SetExternalPalette(int32_t count, const float* matrices)
{
    if (!pieces.empty() && int32_t(pieces.front().boneCount) < count)
        count = pieces.front().boneCount;
    externalCount = std::max(0, count);
    externalMatrices = matrices;
    ++poseCounter;
}

bool cModelAnimationState::AdvanceChannel(AnimationChannelRecord& channel, float dt)
{
    if (!channel.player || !channel.active)
        return false;
    if (flags & kFlagBlenders) {
        if (!channel.player->IsReady())
            return false;
        channel.player->Advance(dt);
        return true;
    }
    const float duration = channel.player->GetDuration();
    const float time = channel.player->GetTime();
    float step = dt;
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
        AnimationChannelRecord record{part.controller ? part.controller : part.evaluator, part.active, part.once};
        moved |= AdvanceChannel(record, dt);
        part.active = record.active;
    }
    for (AnimationChannelRecord& channel : floatChannels)
        moved |= AdvanceChannel(channel, dt);
    if (moved)
        ++poseCounter;
}

void cModelAnimationState::SetTime(uint32_t id, int32_t piece, float time, bool normalized)
{
    if (piece < 0 || size_t(piece) >= pieces.size() || evaluators.empty())
        return;
    const int kind = std::fpclassify(time);
    if (kind == FP_NAN || kind == FP_INFINITE || kind == FP_SUBNORMAL || std::fabs(time) > kTimeLimit)
        return;
    const bool controllers = !(flags & kFlagBlenders);
    // The sources of the piece's bone map with that key (id 0: no filter).
    std::vector<const void*> sources;
    if (id != 0) {
        const SkinPiece& p = pieces[size_t(piece)];
        const size_t first = size_t(std::max<int32_t>(p.boneMapStart, 0));
        for (size_t i = first; i < std::min(boneMap.size(), first + p.boneMapCount); ++i)
            if (boneMap[i].first == id)
                sources.push_back(boneMap[i].second);
    }
    auto set = [&](IAnimationPlayer* player, uint8_t& active) {
        if (!player)
            return;
        if (id != 0 && std::find(sources.begin(), sources.end(), player->GetSource()) == sources.end())
            return;
        player->SetTime(normalized ? time * player->GetDuration() : time);
        if (controllers)
            active = 0;
    };
    for (AnimationChannelRecord& channel : poseChannels)
        set(channel.player, channel.active);
    const int32_t part = pieces[size_t(piece)].part;
    if (part >= 0 && size_t(part) < parts.size())
        set(parts[size_t(part)].controller ? parts[size_t(part)].controller : parts[size_t(part)].evaluator,
            parts[size_t(part)].active);
    for (AnimationChannelRecord& channel : floatChannels)
        set(channel.player, channel.active);
    ++poseCounter;
}

bool cModelAnimationState::EvaluatePartPose(cModelAnimationPart& part, float* output)
{
    if (!part.evaluator)
        return false;
    const size_t floats = size_t(part.evaluator->GetBoneCount()) * kEntryFloats;
    part.output.resize(floats);
    if (part.controller)
        return part.evaluator->Evaluate(output ? output : part.output.data());
    std::fill(part.output.begin(), part.output.end(), 0.0f);
    for (size_t i = 0; i < floats; i += kEntryFloats)
        WriteIdentity(part.output.data() + i);
    return true;
}

bool cModelAnimationState::PieceRange(const SkinPiece& piece, int32_t size, int32_t& first, int32_t& end)
{
    first = std::clamp<int32_t>(piece.paletteStart, 0, size);
    end = std::clamp<int32_t>(int32_t(piece.paletteStart) + piece.boneCount, first, size);
    return first < end;
}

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
            if (available && part.evaluator->Evaluate(part.output.data()))
                source = part.output.data();
        }
    }
    for (int32_t j = std::max(first, skipBelow); j < end; ++j) {
        const uint32_t k = uint32_t(j - piece.paletteStart);
        if (source && k < available)
            std::memcpy(out + size_t(j) * kEntryFloats, source + size_t(k) * kEntryFloats, kEntryFloats * 4);
        else
            WriteIdentity(out + size_t(j) * kEntryFloats);
    }
}

void cModelAnimationState::PrepareSkinPalette(MeshDrawContext& context)
{
    int32_t boneCount = externalCount;
    bool noSkinning = externalCount != 0 ? externalMatrices == nullptr : evaluators.empty();
    if (AppPropertyList().GetBool(kPropNoSkinning))
        noSkinning = true;
    if (!pieces.empty() && pieces.front().part < 0 && pieces.front().boneCount > 0 && !externalMatrices)
        noSkinning = true;
    context.boneCount = boneCount;
    context.manyWeights = 0;
    context.noSkinning = noSkinning ? 1 : 0;
    if (noSkinning)
        return;
    const int32_t total = GetPaletteSize();
    boneCount = std::max(boneCount, total);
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
    if (externalCount != 0 && externalCount >= boneCount)
        return;
    if (poseCounter != builtCounter) {
        builtCounter = poseCounter;
        palette.assign(size_t(total) * kEntryFloats, 0.0f);
        for (const SkinPiece& piece : pieces)
            FillPiece(piece, palette.data(), total, piece.part >= 0 ? 0 : externalCount);
    }
    if (externalCount != 0 && palette.size() >= size_t(externalCount) * kEntryFloats)
        std::memcpy(palette.data(), externalMatrices, size_t(externalCount) * kEntryFloats * 4);
}

int32_t cModelAnimationState::GetPalette(float* out)
{
    if (evaluators.empty() || pieces.empty())
        return 0;
    const int32_t total = GetPaletteSize();
    const int32_t external = externalMatrices ? std::min(externalCount, total) : 0;
    if (external > 0)
        std::memcpy(out, externalMatrices, size_t(external) * kEntryFloats * 4);
    for (const SkinPiece& piece : pieces)
        FillPiece(piece, out, total, external);
    return total;
}

void cModelAnimationState::SetPartTimes(int32_t piece, uint32_t a, uint32_t b, uint32_t c)
{
    for (size_t p = 0; p < pieces.size(); ++p) {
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
    count = std::min<int64_t>(count, int64_t(boneMap.size()) - first);
    if (count <= 0)
        return 0;
    if (out)
        for (int64_t i = 0; i < count; ++i)
            out[i] = boneMap[size_t(first + i)].first;
    return int32_t(count);
}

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

int32_t cModelAnimationState::GetInverseBindMatrices(float* out, bool raw) const
{
    if (parts.empty() || !parts.front().bind)
        return 0;
    const cModelAnimationPart& part = parts.front();
    for (uint32_t i = 0; i < part.skeleton.count; ++i) {
        Matrix4 m = part.bind[i];
        if (!raw)
            InvertMatrix4(m, part.bind[i]);
        for (int k = 0; k < 3; ++k)
            for (int r = 0; r < 4; ++r)
                out[12 * i + 4 * size_t(k) + size_t(r)] = m.m[4 * r + k];
    }
    return int32_t(part.skeleton.count);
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
        out[i] = parent;
        stack.Step(skeleton.hierarchy[i], int32_t(i), &parent);
    }
    return int32_t(skeleton.count);
}

int32_t cModelAnimationState::GetPieceBoneIds(uint32_t* out) const
{
    if (evaluators.empty() || pieces.empty())
        return 0;
    const SkinPiece& piece = pieces.front();
    const int32_t n = piece.boneCount;
    uint32_t known = 0;
    const uint32_t* ids = nullptr;
    if (piece.part >= 0 && size_t(piece.part) < parts.size()) {
        ids = parts[size_t(piece.part)].skeleton.ids;
        known = ids ? std::min<uint32_t>(uint32_t(n), parts[size_t(piece.part)].skeleton.count) : 0;
    }
    for (int32_t i = 0; i < n; ++i)
        out[i] = uint32_t(i) < known ? ids[i] : 0;
    return n;
}

bool cModelAnimationState::SetPlaying(uint32_t id, int32_t piece, bool playing, float time, bool once)
{
    if (piece < 0 || size_t(piece) >= pieces.size())
        return false;
    const SkinPiece& p = pieces[size_t(piece)];
    const size_t first = size_t(std::max<int32_t>(p.boneMapStart, 0));
    const size_t end = std::min(boneMap.size(), first + p.boneMapCount);
    bool matched = false;
    auto play = [&](IAnimationPlayer* player, uint8_t& active, uint8_t& onceByte, const void* source) {
        if (!player || !source || player->GetSource() != source)
            return;
        onceByte = once ? 1 : 0;
        player->SetTime(time);
        active = playing ? 1 : 0;
        matched = true;
    };
    for (size_t i = first; i < end; ++i) {
        if (id != 0 && boneMap[i].first != id)
            continue;
        const void* source = boneMap[i].second;
        for (AnimationChannelRecord& channel : poseChannels)
            play(channel.player, channel.active, channel.stopAtEnd, source);
        for (cModelAnimationPart& part : parts)
            play(part.controller ? part.controller : part.evaluator, part.active, part.once, source);
        for (AnimationChannelRecord& channel : floatChannels)
            play(channel.player, channel.active, channel.stopAtEnd, source);
    }
    if (matched)
        ++poseCounter;
    return matched;
}

void cModelAnimationState::SetPartTransform(int32_t piece, const Transform& transform)
{
    if (piece < 0 || size_t(piece) >= pieces.size())
        return;
    const int32_t part = pieces[size_t(piece)].part;
    if (part < 0 || size_t(part) >= parts.size())
        return;
    cModelAnimationPart& p = parts[size_t(part)];
    p.placement.Assign(transform);
    if (p.offset.mScale != 1.0f || (p.offset.mFlags & (Transform::kFlagRotation | Transform::kFlagPosition)))
        p.placement.ConcatChild(p.offset);
}
