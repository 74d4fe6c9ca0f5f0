#pragma once
// Block capabilities and deform channel lists of rig blocks.
//
// A capability id is four ASCII characters as a little-endian word ("foot" is 0x746F6F66).
// Ten ids carry a flag bit (root 1, limb 2, foot 4, spin 8, psft 16, mout 32, grsp 64,
// nstr 128, weel 256, rt00 512, rigd 1024); any other id carries none. A capability set lists
// up to 32 ids with a level each; the first id 0 ends the list. `flags` is the union of the
// bits of all listed ids, `activeFlags` that of the ids whose level is not 0.

#include "animation/runtime/clips/AnimFormat.h"

#include <cstdint>

constexpr uint32_t kCapabilityLimb = AnimFourCC("limb");
constexpr uint32_t kCapabilityFoot = AnimFourCC("foot");
constexpr uint32_t kCapabilitySpin = AnimFourCC("spin");
constexpr uint32_t kCapabilityPsft = AnimFourCC("psft");
constexpr uint32_t kCapabilityMout = AnimFourCC("mout");
constexpr uint32_t kCapabilityGrsp = AnimFourCC("grsp");
constexpr uint32_t kCapabilityNstr = AnimFourCC("nstr");
constexpr uint32_t kCapabilityWeel = AnimFourCC("weel");
constexpr uint32_t kCapabilityRt00 = AnimFourCC("rt00");
constexpr uint32_t kCapabilityRigd = AnimFourCC("rigd");

constexpr uint32_t kCapFlagRoot = 1;
constexpr uint32_t kCapFlagLimb = 2;
constexpr uint32_t kCapFlagFoot = 4;
constexpr uint32_t kCapFlagSpin = 8;
constexpr uint32_t kCapFlagPsft = 16;
constexpr uint32_t kCapFlagMout = 32;
constexpr uint32_t kCapFlagGrsp = 64;
constexpr uint32_t kCapFlagNstr = 128;
constexpr uint32_t kCapFlagWeel = 256;
constexpr uint32_t kCapFlagRt00 = 512;
constexpr uint32_t kCapFlagRigd = 1024;

// The flag bit of an id (0 for an id outside the table).
uint32_t CapabilityBit(uint32_t id);

struct BlockCapabilities
{
    static constexpr int32_t kMaxIds = 32;

    uint32_t flags = 0;
    uint32_t activeFlags = 0;
    uint32_t ids[kMaxIds] = {};
    uint8_t levels[kMaxIds] = {};

    // Both flag words from the ids up to the first 0.
    void RecomputeFlags();
    // The level of the id, or fallback when it is not listed.
    int32_t GetLevel(uint32_t id, int32_t fallback) const;
    bool Has(uint32_t id) const;
    // The number of ids before the first 0.
    int32_t Count() const;
    // True when every id of this set up to its first 0 equals other's id at the same place.
    bool SameAs(const BlockCapabilities& other) const;
    // The id's entry, or the first empty one (which takes the id), gets the level; a full set
    // without the id stays as it is. Both flag words are recomputed.
    void Set(uint32_t id, uint8_t level);
};

// The capability id of a name from procedural animation's name table; 0 for a null or unknown
// name, and for every name while procedural animation is absent.
uint32_t CapabilityIdOfName(const char* name);
// Expands every capability by procedural animation's implication table (an implied capability
// takes the level of the one implying it), merges duplicates keeping the higher level, closes
// up empty slots (ids 0) and recomputes both flag words. At most 32 ids are kept.
void NormalizeCapabilities(BlockCapabilities& capabilities);

struct DeformChannel
{
    uint32_t channelId;
    int32_t kind;
    float amount;
    float secondAmount;
    float weight;
};

struct DeformChannelList
{
    static constexpr int32_t kMaxEntries = 8;

    int32_t count = 0;
    DeformChannel entries[kMaxEntries] = {};

    // The index of the channel, or -1.
    int32_t Find(uint32_t channelId) const;
    // A listed channel gets kind replaced and amount and weight added; a new one is appended
    // (secondAmount not written). False, with nothing changed, when 8 others are listed.
    bool Add4(uint32_t channelId, int32_t kind, float amount, float weight);
    // As Add4, with secondAmount added (or written for a new entry) too.
    bool Add5(uint32_t channelId, int32_t kind, float amount, float secondAmount, float weight);
};
