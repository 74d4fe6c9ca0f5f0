#pragma once
// Part capabilities: the vocabulary of named capabilities (four-character codes such as
// "root"), the name map (lower-cased FNV-1 hashes of names, codes and remapped names), the
// aggregates a capability belongs to and the deformation specs of capabilities, loaded from the
// "partscaps" resources (LineScript text, script versions 2 to 4, or a big-endian "pctp"
// image). Only the highest-priority resources count: one with a higher priority than all
// before it wipes what they loaded; one of equal or lower priority changes nothing.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct BlockCapabilities;

namespace ProceduralAnim::Parts {

constexpr uint32_t kPartCapsResourceTypeId = 0x7c19aa7au; // FNV-1 of "partscaps"
constexpr uint32_t kPartCapsImageMagic = 0x70637470u;     // "pctp", big-endian
// The longest name a "pctp" image's string keeps.
constexpr size_t kPartCapsMaxString = 511;

// Up to the first four characters, the first in the lowest byte; missing ones are 0.
uint32_t FourCC(const char* text);
// The lower-cased FNV-1 hash of a text.
uint32_t NameHash(const char* text);

struct CapabilityRecord
{
    std::string name;
    uint32_t code = 0;
};

struct CapabilityRef
{
    uint32_t code = 0;
    int32_t index = 0; // into the capability table
};

struct DeformEntry
{
    uint32_t nameHash = 0;
    float param0 = 0;
    float param1 = 1.0f;
    uint32_t flags = 0; // bit 0: the first integer was 0; bit 1: the second was not 0
};
using DeformSpec = std::vector<DeformEntry>;

// What FindDeformSpec reads of a part: its flags word, its own code and a second code.
struct PartDescriptor
{
    uint32_t flags = 0;
    uint32_t code = 0;
    uint32_t secondCode = 0;
};

class PartCapabilities;

// The "pctp" image (version 4) of the tables with the priority; names longer than the image
// keeps are cut.
std::vector<uint8_t> BuildPartCapsImage(const PartCapabilities& caps, float priority);

class PartCapabilities
{
public:
    // The bytes of every "partscaps" resource, in the order they are read.
    using Source = std::function<std::vector<std::vector<uint8_t>>()>;

    // Without a source the resource database is asked for every resource of the type.
    explicit PartCapabilities(Source source = {});

    // Loads every resource once; true when the tables were loaded already or at least one
    // resource exists (nothing exists: false, and the next call looks again).
    bool LoadPartCapabilities();
    // Applies one resource's bytes (text or image); false when it was skipped or failed.
    bool LoadResource(std::span<const uint8_t> bytes);
    // Sorts the capability table by name (the end of loading).
    void FinishLoading();

    // The code of a capability name, code text or remapped name; 0 for null or unknown.
    uint32_t FindCapabilityCode(const char* name) const;
    // The spec of the part (by its flags word, own code or second code) or the default spec.
    const DeformSpec& FindDeformSpec(const PartDescriptor& part) const;
    // Adds the aggregates the listed capabilities belong to (aggregates of aggregates too),
    // each with the flag byte of the capability that brought it, while slots are free.
    void ExpandCapabilityAggregates(BlockCapabilities& list) const;
    // Expands, merges duplicates (keeping the larger flag byte) and closes up empty slots.
    void NormalizeCapabilityList(BlockCapabilities& list) const;
    // Empties the four tables; the global priority stays.
    void ClearPartCapabilities();

    const std::vector<CapabilityRecord>& Capabilities() const { return mCapabilities; }
    const std::map<uint32_t, CapabilityRef>& CapabilityMap() const { return mCapabilityMap; }
    const std::map<uint32_t, std::vector<uint32_t>>& Aggregates() const { return mAggregates; }
    const std::map<uint32_t, std::unique_ptr<DeformSpec>>& DeformSpecs() const { return mDeformSpecs; }
    DeformSpec& DefaultSpec() { return mDefaultSpec; }
    float GlobalPriority() const { return mGlobalPriority; }

private:
    friend struct PartCapsTextAccess;

    bool LoadText(std::span<const uint8_t> bytes);
    bool LoadImage(std::span<const uint8_t> bytes);

    Source mSource;
    std::vector<CapabilityRecord> mCapabilities;
    std::map<uint32_t, CapabilityRef> mCapabilityMap;
    std::map<uint32_t, std::vector<uint32_t>> mAggregates;
    std::map<uint32_t, std::unique_ptr<DeformSpec>> mDeformSpecs;
    DeformSpec mDefaultSpec;
    float mGlobalPriority = -0.1f;
};

} // namespace ProceduralAnim::Parts
