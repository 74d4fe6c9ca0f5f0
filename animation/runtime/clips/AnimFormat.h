#pragma once
// The stored form of an animation: one little-endian block, used in place.
//
//   header (512 bytes; 340 before version 14) | channel table (channelCount offsets) |
//   per channel: AnimChannel (228), its AnimComponents (32 each), keyCount keys of stride bytes |
//   relocation table (relocCount offsets of offset slots) | AnimEvents (96 each; 32 before
//   version 10) | NUL-terminated event strings | zero padding to 4.
//
// Every "offset" field is a 32-bit byte offset from the block start. The block keeps them as
// offsets: the loader checks each one once (inside the block, aligned, its array inside the
// block) and cAnimation's accessors return base + offset. A component's value sits at
// valueOffset inside each key; value sizes are kAnimComponentSizes.

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "animation blocks are used in place");

constexpr uint32_t kAnimMagic = 0x4D494E41u;       // "ANIM"
constexpr uint32_t kAnimGroupMagicA = 0x67726F75u; // "uorg"
constexpr uint32_t kAnimGroupMagicB = 0x756F7267u; // "grou"
constexpr uint32_t kAnimOldestVersion = 6;
constexpr uint32_t kAnimVersion = 27;
constexpr uint32_t kAnimHeaderSize = 512;
constexpr uint32_t kAnimOldHeaderSize = 340; // versions 6 to 13
constexpr uint32_t kAnimOldEventSize = 32;   // versions 6 to 9
constexpr const char* kAnimAllocationTag = "OV_CreatureAnim/Anim";

// Header flags.
constexpr uint32_t kAnimFlagPositiveEvent = 1u << 0;
constexpr uint32_t kAnimFlagCleared = 1u << 1;
constexpr uint32_t kAnimFlagEvaluationMode = 1u << 2;
constexpr uint32_t kAnimFlagLooping = 1u << 3;

struct AnimHeader
{
    uint32_t magic;
    int32_t blockSize;
    uint32_t version;
    char name[260];
    uint32_t instanceId;
    int32_t refCount;
    uint32_t flags;
    float frameDuration;
    float frameCount;
    uint8_t reserved292[8];
    uint32_t useStamp;
    uint32_t sourceVersion;
    uint8_t reserved308[8];
    uint32_t eventCount;
    uint32_t events; // offset
    uint32_t channelCount;
    uint32_t channelTable; // offset
    uint32_t relocCount;
    uint32_t relocTableOffset;
    uint32_t rigConditionMask;
    uint32_t rigConditionValues;
    uint8_t reserved348[164];
};
static_assert(sizeof(AnimHeader) == 512);
static_assert(offsetof(AnimHeader, name) == 12);
static_assert(offsetof(AnimHeader, instanceId) == 272);
static_assert(offsetof(AnimHeader, flags) == 280);
static_assert(offsetof(AnimHeader, frameCount) == 288);
static_assert(offsetof(AnimHeader, useStamp) == 300);
static_assert(offsetof(AnimHeader, sourceVersion) == 304);
static_assert(offsetof(AnimHeader, eventCount) == 316);
static_assert(offsetof(AnimHeader, events) == 320);
static_assert(offsetof(AnimHeader, channelTable) == 328);
static_assert(offsetof(AnimHeader, relocTableOffset) == 336);
static_assert(offsetof(AnimHeader, rigConditionMask) == 340);
static_assert(offsetof(AnimHeader, reserved348) == 348);

// The creature blocks a channel drives or follows: scope = selectorFlags & 0x100003
// (0 blocks with capabilityId, 1 the root); relation = selectorFlags & 0x801C00.
struct BlockSelector
{
    uint32_t selectorFlags;
    uint32_t capabilityId;
    uint32_t relationCapabilityId;
    uint32_t word3;
};
static_assert(sizeof(BlockSelector) == 16);

// Capability ids: four ASCII characters in reading order, as a little-endian word.
constexpr uint32_t AnimFourCC(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}
constexpr uint32_t kCapabilityRoot = AnimFourCC("root");

// The capability a selector names for parameter lookups: capabilityId for scope 0, "root" for
// scope 1, relationCapabilityId for the relations 0x1800, 0x1C00 and 0x800400; 0 otherwise.
uint32_t SelectorCapability(const BlockSelector& selector);

// Channel flags.
constexpr uint16_t kChannelEnabled = 1u << 0;
constexpr uint16_t kChannelMustBind = 1u << 2;
constexpr uint16_t kChannelHasEvents = 1u << 3;

struct AnimChannel
{
    uint32_t reserved0;
    uint32_t animation; // offset of the block start (0)
    char name[128];
    uint32_t secondaryMode;
    BlockSelector primaryTarget;
    BlockSelector secondaryTarget;
    uint16_t flags;
    uint8_t group;
    uint8_t alternativeSet;
    uint8_t reserved176[36];
    uint32_t keyCount;
    uint32_t keys; // offset
    uint32_t componentCount;
    uint32_t components; // offset
};
static_assert(sizeof(AnimChannel) == 228);
static_assert(offsetof(AnimChannel, animation) == 4);
static_assert(offsetof(AnimChannel, secondaryMode) == 136);
static_assert(offsetof(AnimChannel, primaryTarget) == 140);
static_assert(offsetof(AnimChannel, secondaryTarget) == 156);
static_assert(offsetof(AnimChannel, flags) == 172);
static_assert(offsetof(AnimChannel, group) == 174);
static_assert(offsetof(AnimChannel, keyCount) == 212);
static_assert(offsetof(AnimChannel, keys) == 216);
static_assert(offsetof(AnimChannel, components) == 224);

// Component types (flags bits 0-3) and flags.
enum AnimComponentType : uint32_t
{
    kComponentInfo = 0,
    kComponentPos = 1,
    kComponentRot = 2,
    kComponentParam = 3,
};
constexpr uint32_t kComponentTypeMask = 0xFu;
constexpr uint32_t kComponentActive = 1u << 4;
constexpr uint32_t kComponentUnclamped = 1u << 5; // parameters
constexpr uint32_t kComponentIdAny = 0xFFFFFFFFu;
constexpr uint32_t kComponentIdInfo = AnimFourCC("INFO");
constexpr uint32_t kComponentIdPos = uint32_t('P') | uint32_t('O') << 8 | uint32_t('S') << 16;
constexpr uint32_t kComponentIdRot = uint32_t('R') | uint32_t('O') << 8 | uint32_t('T') << 16;
constexpr uint32_t kAnimComponentSizes[4] = {20, 80, 100, 40};

struct AnimComponent
{
    uint32_t flags;
    uint32_t id;
    uint32_t valueOffset;
    uint32_t stride;
    int32_t slot;
    uint8_t reserved20[12];

    uint32_t Type() const { return flags & kComponentTypeMask; }
};
static_assert(sizeof(AnimComponent) == 32);
static_assert(offsetof(AnimComponent, slot) == 16);

// The tangent of one scalar at one key. Mode (low two bits): 0 automatic, 1 linear, 2 flat,
// 3 explicit slope.
struct AnimTangent
{
    float inSlope;
    float outSlope;
    uint8_t inMode;
    uint8_t outMode;
    uint16_t tangentWord;
    uint8_t reserved12[4];
};
static_assert(sizeof(AnimTangent) == 16);
static_assert(offsetof(AnimTangent, tangentWord) == 10);

struct AnimInfoValue
{
    uint32_t frame;
    uint32_t reserved4;
    uint16_t firstEvent;
    uint8_t eventCount;
    uint8_t reserved11;
    uint32_t keyFlags;
    uint32_t reserved16;
};
static_assert(sizeof(AnimInfoValue) == 20);
static_assert(offsetof(AnimInfoValue, firstEvent) == 8);
static_assert(offsetof(AnimInfoValue, keyFlags) == 12);

struct AnimPosValue
{
    float value[3];
    float weight;
    AnimTangent tangents[4];
};
static_assert(sizeof(AnimPosValue) == 80);

struct AnimRotValue
{
    float quat[4];
    float weight;
    AnimTangent tangents[5];
};
static_assert(sizeof(AnimRotValue) == 100);

struct AnimParamValue
{
    float value[2];
    AnimTangent tangents[2];
};
static_assert(sizeof(AnimParamValue) == 40);

// Event string kinds (flags bits 6-7).
constexpr uint32_t kEventStringShift = 6;
constexpr uint32_t kEventStringMask = 3u << kEventStringShift;
constexpr uint32_t kEventStringNone = 0;
constexpr uint32_t kEventStringInBlock = 1;
constexpr uint32_t kEventStringOutside = 2;

struct AnimEvent
{
    uint32_t flags;
    uint32_t triplets[9];
    uint32_t flags2;
    uint32_t arguments[5];
    uint32_t string; // offset, for string kind 1
    uint32_t argument68;
    float value;
    uint8_t zero76[20];

    uint32_t StringKind() const { return (flags & kEventStringMask) >> kEventStringShift; }
};
static_assert(sizeof(AnimEvent) == 96);
static_assert(offsetof(AnimEvent, flags2) == 40);
static_assert(offsetof(AnimEvent, string) == 64);
static_assert(offsetof(AnimEvent, value) == 72);

// One channel's sample, laid out by the nine output slots.
struct AnimSample
{
    AnimInfoValue info;
    AnimPosValue pos;
    AnimRotValue rot;
    AnimParamValue params[6];
};
static_assert(sizeof(AnimSample) == 440);
static_assert(offsetof(AnimSample, pos) == 20);
static_assert(offsetof(AnimSample, rot) == 100);
static_assert(offsetof(AnimSample, params) == 200);

// The output slots: slot i takes components of type kAnimOutputSlotTypes[i] and lies at
// kAnimOutputSlotOffsets[i] in an AnimSample.
constexpr int32_t kAnimOutputSlotCount = 9;
constexpr uint32_t kAnimOutputSlotTypes[9] = {0, 1, 2, 3, 3, 3, 3, 3, 3};
constexpr uint32_t kAnimOutputSlotOffsets[9] = {0, 20, 100, 200, 240, 280, 320, 360, 400};
