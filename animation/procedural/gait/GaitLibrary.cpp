/*
 * Finds, loads, completes and owns gait sets, keyed by a hash of their name. A lookup tries the
 * registered sets first, then the source, whose bytes are read as a GAIT image or as text
 * according to their first four bytes. Sets handed out by name get default root paths where they
 * have none defined, and the default set also gets foot paths. If no default with enough feet
 * exists, one is synthesized and registered. The library owns each registered set, so callers hold
 * plain pointers that last as long as it does.
 */
#include "animation/procedural/gait/GaitLibrary.h"

#include "animation/procedural/gait/GaitImage.h"
#include "animation/procedural/gait/GaitText.h"
#include "animation/runtime/resources/ResourceRecords.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/time/Random.h"
#include "app/resources/IDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ProceduralAnim::Gait {

namespace {

// One value for the whole program, created on first use. While it is empty, synthesis seeds its
// generator from kSeedFromCounter.
std::optional<uint32_t>& SynthesisSeed()
{
    static std::optional<uint32_t> seed;
    return seed;
}

uint32_t Word(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

bool IsTextMagic(const uint8_t* bytes)
{
    return std::memcmp(bytes, "vers", 4) == 0 || std::memcmp(bytes, "srev", 4) == 0;
}

// The declared size of a GAIT image whose first 12 bytes are given, when it is one the reader
// takes (version up to 12, size covering its header and within the available bytes); 0
// otherwise.
uint32_t AcceptedImageSize(const uint8_t* header, uint64_t available)
{
    const uint32_t size = Word(header + 4);
    const uint32_t version = Word(header + 8);
    if (version > kGaitImageVersion)
        return 0;
    // Versions below 11 need only the 12 bytes examined here. ReadGaitImage then answers
    // BadVersion, which SetFromImage doesn't treat as an error, so a version 10 image yields a set
    // with default keys and not null.
    const uint32_t least = version == 12 ? kGaitImageHeaderSize : version == 11 ? kGaitImageHeaderSizeV11 : 12;
    if (size < least || size > available)
        return 0;
    return size;
}

std::unique_ptr<GaitSet> SetFromImage(std::span<const uint8_t> image)
{
    auto set = std::make_unique<GaitSet>();
    if (ReadGaitImage(*set, image) == GaitImageResult::Malformed)
        return nullptr;
    return set;
}

std::unique_ptr<GaitSet> SetFromText(std::span<const uint8_t> text)
{
    auto set = std::make_unique<GaitSet>();
    ParseGaitText(*set, reinterpret_cast<const char*>(text.data()), text.size());
    return set;
}

// Appends a key with zero values at the given tic. With flags set, each of its channels gets mode
// 1 on both sides and a tangent word of 1.
template <class Key> void AppendFlaggedKey(std::vector<Key>& track, uint32_t tic, bool flags)
{
    Key key{};
    key.time = tic;
    if (flags)
        for (KeyChannel& c : key.tangents)
            c.inMode = c.outMode = 1, c.tangentWord = 1;
    track.push_back(key);
}

} // namespace

std::unique_ptr<GaitSet> ReadGaitSet(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 4)
        return nullptr;
    if (Word(bytes.data()) == kGaitImageMagic)
    {
        // The magic alone takes 4 bytes, but size and version reach up to byte 12.
        if (bytes.size() < 12)
            return nullptr;
        const uint32_t size = AcceptedImageSize(bytes.data(), bytes.size());
        return size ? SetFromImage(bytes.first(size)) : nullptr;
    }
    if (IsTextMagic(bytes.data()))
        return SetFromText(bytes);
    return nullptr;
}

std::unique_ptr<GaitSet> ReadGaitSet(Zo::IO::IStream* stream)
{
    if (!stream || !stream->SetPosition(0))
        return nullptr;
    const uint32_t streamSize = stream->GetSize();
    if (streamSize == Zo::IO::kSizeTypeError)
        return nullptr;
    uint8_t header[12] = {};
    const uint32_t got = stream->Read(header, 12);
    // Four bytes are enough to recognize text, so a text shorter than 12 bytes is still accepted.
    // An image needs all 12, which the next test asks for.
    if (got == Zo::IO::kSizeTypeError || got < 4)
        return nullptr;
    uint32_t size = 0;
    if (Word(header) == kGaitImageMagic && got == 12)
        size = AcceptedImageSize(header, streamSize);
    else if (IsTextMagic(header))
        size = streamSize;
    if (size == 0)
        return nullptr;
    std::vector<uint8_t> bytes(size);
    // Goes back to the start because the header bytes belong to the data. A read that returns less
    // than the full size gives null, not a partly filled set.
    if (!stream->SetPosition(0) || stream->Read(bytes.data(), size) != size)
        return nullptr;
    return ReadGaitSet(std::span<const uint8_t>(bytes));
}

void AddDefaultRootPaths(GaitSet* set)
{
    if (!set)
        return;
    for (RootMovementKey& key : set->rootMovementKeys)
    {
        RootPath& root = key.path;
        // Leaves authored paths alone and makes repeated calls harmless: the first call marks the
        // key as defined, so later ones skip it. GetGaitSet relies on this, as it runs on the same
        // shared set at each lookup.
        if (root.defined)
            continue;
        root.path.posKeys.clear();
        AppendFlaggedKey(root.path.posKeys, 0, true);
        AppendFlaggedKey(root.path.posKeys, 100, false);
        root.path.rotKeys.clear();
        AppendFlaggedKey(root.path.rotKeys, 0, true);
        AppendFlaggedKey(root.path.rotKeys, 100, false);
        // An all-zero quaternion is no rotation, so both keys are set to the identity (0, 0, 0,
        // 1).
        for (PathRotKey& rot : root.path.rotKeys)
        {
            rot.value[0] = rot.value[1] = rot.value[2] = 0.0f;
            rot.value[3] = 1.0f;
        }
        root.defined = 1;
    }
}

// Builds one closed cycle over tics 0 to 100, with the values at 100 repeating those at 0. The
// first position component goes from 1 to -1 by tic 50 and back to 1 by tic 100, while the third
// rises to 1 at tic 25. The keys at tic 50 are the flagged ones in all three tracks.
GaitPath MakeDefaultFootPath()
{
    constexpr float e = 0.000001f;
    GaitPath path;
    const struct
    {
        uint32_t tic;
        float x, y, z;
        bool flags;
    } positions[] = {{0, 0, 1, 0, false}, {25, 0, 0, 1, false}, {50, 0, -1, 0, true}, {100, 0, 1, 0, false}};
    for (const auto& p : positions)
    {
        AppendFlaggedKey(path.posKeys, p.tic, p.flags);
        path.posKeys.back().value[0] = p.x;
        path.posKeys.back().value[1] = p.y;
        path.posKeys.back().value[2] = p.z;
    }
    // The fourth component keeps each quaternion at about unit length: 0.4 goes with sqrt(1 -
    // 0.16) = sqrt(0.84), and -0.3 with sqrt(1 - 0.09) = sqrt(0.91). Changing one means
    // recomputing the other.
    const struct
    {
        uint32_t tic;
        float x, w;
        bool flags;
    } rotations[] = {{0, e, 0.999999f, false},
                     {12, 0.4f, float(std::sqrt(0.84)), false},
                     {25, e, 0.999999f, false},
                     {38, -0.3f, float(std::sqrt(0.91)), false},
                     {50, e, 0.999999f, true},
                     {100, e, 0.999999f, false}};
    for (const auto& r : rotations)
    {
        AppendFlaggedKey(path.rotKeys, r.tic, r.flags);
        float* q = path.rotKeys.back().value;
        q[0] = r.x;
        q[1] = q[2] = e;
        q[3] = r.w;
    }
    const struct
    {
        uint32_t tic;
        float value;
        bool flags;
    } bends[] = {{0, 0.5f, false}, {5, 0.75f, false}, {25, 0.05f, false},
                 {45, 0.75f, false}, {50, 0.5f, true}, {100, 0.5f, false}};
    for (const auto& b : bends)
    {
        AppendFlaggedKey(path.bndKeys, b.tic, b.flags);
        path.bndKeys.back().value[0] = b.value;
    }
    return path;
}

void AddDefaultFootPaths(GaitSet* set)
{
    if (!set)
        return;
    for (GaitGroupKey& key : set->gaitGroupKeys)
    {
        GaitParams& params = key.params;
        // Fills in paths only where a group has none: 4 feet then get 4 copies of the default
        // path, with indices 0 to 3.
        if (params.paths.empty() && !params.feet.empty())
            params.paths.assign(params.feet.size(), MakeDefaultFootPath());
        for (size_t j = 0; j < params.feet.size(); ++j)
            params.feet[j].pathIndex = int32_t(j);
    }
}

void SetGaitSynthesisSeed(std::optional<uint32_t> seed)
{
    SynthesisSeed() = seed;
}

std::unique_ptr<GaitSet> SynthesizeGaitSet(const GaitLegs& legs)
{
    GaitParams params;
    params.taxon = legs.footCountClass;
    // A negative foot count would turn into a huge size_t, hence the lower limit of 0.
    params.feet.reserve(size_t(std::max(legs.footCount, 0)));
    Zo::StdC::Random generator(SynthesisSeed().value_or(Zo::StdC::Random::kSeedFromCounter));
    for (int32_t f = 0; f < legs.subGroupFeet; ++f)
    {
        // Shifts each trigger by up to 0.1 either way, then wraps it into the cycle. A random 0.25
        // gives -0.05, which becomes 0.95; a random 0.75 gives 0.05, which stays.
        const float v = (Zo::StdC::Random::RandomFloat(generator) - 0.5f) * 0.2f;
        GaitFoot foot;
        foot.trigger = v - std::floor(v);
        foot.dutyfactor = legs.dutyFactor;
        foot.pathIndex = 0;
        params.feet.push_back(foot);
    }
    auto set = std::make_unique<GaitSet>();
    StepLengthKeys::Insert(set->stepLengthKeys, StepLengthKey{0.0f, 0.8f, 0});
    GaitGroupKey key;
    key.speed = 0.0f;
    key.params = std::move(params);
    GaitGroupKeys::Insert(set->gaitGroupKeys, key);
    return set;
}

std::unique_ptr<GaitSet> OpenGaitResource(uint32_t nameHash)
{
    IDatabaseRecord* record = OpenResource({nameHash, kGaitResourceTypeId, 0});
    if (!record)
        return nullptr;
    // The set is parsed into memory of its own, so the record can be closed before the set is
    // returned.
    std::unique_ptr<GaitSet> set = ReadGaitSet(record->GetStream());
    CloseResource(record);
    return set;
}

GaitLibrary::GaitLibrary(Source source) : mSource(source ? std::move(source) : Source(&OpenGaitResource)) {}

GaitSet* GaitLibrary::Find(uint32_t nameHash) const
{
    const auto it = mSets.find(nameHash);
    return it == mSets.end() ? nullptr : it->second;
}

GaitSet* GaitLibrary::FindOrLoadGaitSet(uint32_t nameHash)
{
    if (GaitSet* set = Find(nameHash))
        return set;
    // A failed load isn't remembered, so the source is asked again at the next lookup of that
    // name.
    std::unique_ptr<GaitSet> loaded = mSource(nameHash);
    if (!loaded)
        return nullptr;
    return RegisterGaitSet(nameHash, std::move(loaded));
}

GaitSet* GaitLibrary::GetGaitSet(const char* name)
{
    // Hashing in lower case makes names that differ only in case share one set. The name must not
    // be null; cBodyGaitMixer tests for that before calling.
    GaitSet* set = FindOrLoadGaitSet(Zo::StdC::FNV1HashString8(name, Zo::StdC::kFNV1OffsetBasis,
                                                               Zo::StdC::kFNV1CaseLower));
    AddDefaultRootPaths(set);
    return set;
}

GaitSet* GaitLibrary::RegisterGaitSet(uint32_t nameHash, std::unique_ptr<GaitSet> set)
{
    if (!set)
        return nullptr;
    GaitSet* raw = set.get();
    // A set registered again under the same hash replaces the old one for lookups only. The old
    // one stays in mOwned, so pointers to it remain valid.
    mOwned.push_back(std::move(set));
    mSets[nameHash] = raw;
    return raw;
}

GaitSet* GaitLibrary::GetDefaultGaitSet(const GaitLegs& legs)
{
    const uint32_t hash = Zo::StdC::FNV1HashString8("default", Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
    // An authored "default" is loaded from the resources when it is not registered yet.
    GaitSet* set = FindOrLoadGaitSet(hash);
    // Judged by the first group alone: a default with 4 feet there is turned down for a body with
    // 6. The synthesized set takes over the "default" hash, so later lookups by that name find it
    // too.
    const bool suits = set && !set->gaitGroupKeys.empty() &&
                       int64_t(set->gaitGroupKeys.front().params.feet.size()) >= legs.footCount;
    if (!suits)
    {
        std::unique_ptr<GaitSet> made = SynthesizeGaitSet(legs);
        if (made)
            set = RegisterGaitSet(hash, std::move(made));
    }
    AddDefaultFootPaths(set);
    AddDefaultRootPaths(set);
    return set;
}

} // namespace ProceduralAnim::Gait
