#pragma once
// How any part of the program asks for a bake and learns its end: the group word of a model
// key read as fields, the model kinds, the parameters of one request and the form of the
// finished message that the block data manager posts for every request it ends.
//
// Group word of a model key: bits 30-31 01 for bakeable models, bits 24-28 the level of a
// creature variant, bits 16-23 the kind letter ('a' cell, 'b' creature, 'c' building,
// 'd' vehicle, 'e' space craft, 'f' flora, 'k'), bits 8-15 the variant letter ('~' the saved
// source, 'b' the baked result, 'q' a creature's baked part set), bits 0-7 zero. A derived key
// keeps the instance and changes only the group.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

namespace OV {
class MessageBasicRC;
}

namespace Bake {

// Model kinds: FNV-1 hashes of their three-letter codes.
inline constexpr uint32_t kKindCell = 0x3D97A8E4u;     // "cll"
inline constexpr uint32_t kKindCreature = 0x2B978C46u; // "crt"
inline constexpr uint32_t kKindBuilding = 0x2399BE55u; // "bld"
inline constexpr uint32_t kKindVehicle = 0x24682294u;  // "vcl"
inline constexpr uint32_t kKindUfo = 0x476A98C7u;      // "ufo"
inline constexpr uint32_t kKindFlora = 0x438F6347u;    // "flr"
inline constexpr uint32_t kKindLetterI = 0x04F684A4u;  // the type of kind letter 'I'
inline constexpr uint32_t kTypeBem = 0x1A99B06Bu;      // "bem": take the type from the kind letter

inline constexpr uint32_t kVariantSource = '~';
inline constexpr uint32_t kVariantBaked = 'b';
inline constexpr uint32_t kVariantPartSet = 'q';

inline uint32_t KindLetter(uint32_t group) { return group >> 16 & 0xFFu; }
inline uint32_t VariantLetter(uint32_t group) { return group >> 8 & 0xFFu; }
inline uint32_t CreatureLevel(uint32_t group) { return group >> 24 & 0x1Fu; }
inline uint32_t WithVariant(uint32_t group, uint32_t letter) { return (group & ~0xFF00u) | (letter & 0xFFu) << 8; }
inline uint32_t WithLevel(uint32_t group, uint32_t level) { return (group & ~0x1F000000u) | (level & 0x1Fu) << 24; }
// The baked ('b') group of a creature's group at a level of detail (0: the group's own level).
inline uint32_t BakedGroupAtLevel(uint32_t group, uint32_t level)
{
    const uint32_t baked = WithVariant(group, kVariantBaked);
    return level != 0 ? WithLevel(baked, level) : baked;
}

// The type a kind letter stands for; 0 for letters without a type ('k' and unknown ones).
uint32_t TypeOfKindLetter(uint32_t letter);
// The kind letter of a kind's type; 0 for any other type.
uint32_t KindLetterOfType(uint32_t type);
// The key's type, or the type of its kind letter when the type is "bem" or 0xFFFFFFFF.
uint32_t ResolveModelType(const Zo::ResourceKey& key);
// Only buildings, vehicles, cells, flora, space craft and creatures are baked.
bool IsBakeableType(uint32_t type);
// A group of 0x40000000..0x7FFFFFFF with bits 0-7 clear, no level unless a creature, variant
// 'b' or '~' and kind 'a' to 'f' or 'k'.
bool IsValidBakeKey(const Zo::ResourceKey& key);

// Request flags.
inline constexpr uint16_t kBakeUrgent = 0x01;      // front of its level; moves a queued entry there
inline constexpr uint16_t kBakeKeepLists = 0x02;   // the baked lists are not saved into the graphics cache
inline constexpr uint16_t kBakeWritePath = 0x04;   // write the model's path record
inline constexpr uint16_t kBakeWorkFlag = 0x08;    // copied into the bake's work record
inline constexpr uint16_t kBakeKindK = 0x10;       // set by the manager for kind 'k'
inline constexpr uint16_t kBakeForce = 0x20;       // bake even when baked results exist
inline constexpr uint16_t kBakePromote = 0x40;     // promote the results to the data folder
inline constexpr uint16_t kBakePromoteFlag = 0x80; // passed to the promotion
inline constexpr uint16_t kBakeHighRes = 0x100;    // bake with the high level-of-detail model

inline constexpr uint32_t kDefaultParamsId = 0x2EA8FB98u; // FNV-1 of "default"
// App bool: a creature's level-1 group is baked with its own.
inline constexpr uint32_t kAppBakeLevelOne = 0x0A85182Fu;
inline constexpr int32_t kLevelCount = 8;

// The parameters of one request (by value).
struct BakeParams
{
    uint32_t mId = kDefaultParamsId;
    uint16_t mFlags = 0;
    uint16_t mPriority = 4; // level 0..7, 0 served first
    uint32_t mLevel = 0;    // creature level of the baked group

    bool operator==(const BakeParams&) const = default;
};

// Posted when a request ends: slot 0 instance, 1 group, 2 type, 3 parameter id, 4 status.
inline constexpr uint32_t kMsgBakeFinished = 0x695E243u;
// Sent by the texture stages when a rendered bake has stored its maps and written its meshes;
// the bake queue completes the current entry on it.
inline constexpr uint32_t kMsgBakeComplete = 0x029D57F4u;
// Sent by the bake render when the bake mode renders nothing (a mode other than 0, 1 and 2):
// no texture stage follows, so the bake queue ends the current entry without a result (status
// 1) rather than wait for a completion that never comes. An id of our own (FNV-1 of
// "bakerenderednothing").
inline constexpr uint32_t kMsgBakeRenderedNothing = 0x9308C990u;
enum class eBakeStatus : uint32_t
{
    kBaked = 0,    // baked, or already baked
    kNoResult = 1, // ended without a baked result (refused, failed to start, job ended)
    kCancelled = 2,
};

struct sBakeFinished
{
    Zo::ResourceKey mKey;
    uint32_t mParamsId = kDefaultParamsId;
    eBakeStatus mStatus = eBakeStatus::kNoResult;
};

// A new message of the finished form (one reference for the caller).
OV::MessageBasicRC* MakeBakeFinishedMessage(const sBakeFinished& finished);
// Reads a finished message; false for a message of another form.
bool ReadBakeFinishedMessage(const OV::MessageBasicRC* message, sBakeFinished& out);
// Logs the end ("block data: bake of <group>!<instance> finished, status N, S s") and posts
// the finished message on the App's message server (nothing without one).
void PostBakeFinished(const sBakeFinished& finished, float seconds = 0.0f);

} // namespace Bake
