#pragma once
// An effect collection: the compiled form of one effect script. It holds the component
// descriptions of each component type (64 lists) and the resource descriptions (32 lists), the
// effect records with their component entries, a table from effect names to effect indices, a
// table of effect ids and the effects imported from other collections. While an effect script
// is compiled it is the description parser's store.
//
// Stream (version 4; numbers big-endian, the raw float groups of records little-endian):
//   u16 4;
//   component description blocks: u16 type (0xFFFF ends), u16 version, u32 size (the bytes
//     after it), u32 count, count descriptions in the type's format;
//   resource description blocks, the same with resource-description types, ended by 0xFFFF;
//   u16 effect section version (1), u32 count, the effect records;
//   id table: (i32 key, u64 value) pairs, ended by a negative key (-1);
//   name table: (i32 effect index, name bytes, 0) pairs, ended by a negative index (-1);
//   u32 import count, u64 ids.
// Reading checks every count and block size against the bytes left (of the block or of the
// stream): a short stream, or a description that fails or runs past its block, fails Read.
// Blocks of unknown types, of types without a reader or of versions outside the reader's range
// are skipped by their size. Writing fails, naming the type, when a non-empty list has no
// writer.

#include "effects/Description.h"
#include "effects/ResourceTypes.h"
#include "effects/core/EffectRecord.h"
#include "effects/core/IDescriptionStore.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zo::IO
{
class IStream;
}

namespace Plexa
{

class cEffectsManager;

struct EffectNameEntry
{
    std::string mName;
    std::string mText; // not filled by the listing
    void* mObject = nullptr;
};

class cEffectCollection final : public IDescriptionStore
{
public:
    static constexpr uint16_t kStreamVersion = 4;
    static constexpr uint16_t kEffectSectionVersion = 1;
    static constexpr uint16_t kEndOfBlocks = 0xFFFF;

    cEffectCollection();
    cEffectCollection(const cEffectCollection&) = delete;
    cEffectCollection& operator=(const cEffectCollection&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    // At zero the collection is destroyed; returns the count left.
    int32_t Release();

    // Empties both tables and the effects and releases every description.
    void Clear();
    // Appends a copy; its index.
    int32_t AddEffect(const EffectRecord& record);
    int32_t AddDescription(uint32_t type, cDescription* description) override;
    cDescription* GetDescription(int32_t index, uint32_t type) const override;
    int32_t AddResourceDescription(uint32_t type, cDescription* description) override;
    cDescription* GetResourceDescription(int32_t index, uint32_t type) const override;
    uint32_t DescriptionCount(uint32_t type) const;
    uint32_t ResourceDescriptionCount(uint32_t type) const;

    // Writes the effect's resources at the cursor while room is left; returns how many it has
    // (without a cursor, all of them). Each effect reached through nested effects is listed once.
    uint32_t GetEffectResources(int32_t index, ResourceListElement* cursor, uint32_t room);
    uint32_t GetDescriptionResources(int32_t index, uint32_t type, ResourceListElement* cursor, uint32_t room);

    // False (and a trace line) on a wrong version or bad data; see the stream above.
    bool Read(Zo::IO::IStream& stream);
    // False when a write fails or a non-empty description list has no writer.
    bool Write(Zo::IO::IStream& stream);

    // Whether the name is in the name table; the stored name is copied into out.
    bool FindEffectName(std::string& out, const char* name) const;
    // The effect index of the name, or -1.
    int32_t FindEffectIndex(const char* name) const;
    // Appends one entry (name only) for each name matching the pattern ('*', '?'; all when null).
    void ListEffectNames(std::vector<EffectNameEntry>& out, const char* pattern) const;
    void SetEffectName(const char* name, int32_t index);
    void SetEffectId(int32_t key, uint64_t value);
    void AddImport(uint64_t id) { mImports.push_back(id); }

    // The create (release) hook of each resource-description type, for every description of
    // the type, in type and list order.
    void RegisterResourceDescriptions(cEffectsManager* manager);
    void UnregisterResourceDescriptions(cEffectsManager* manager);

    const std::vector<EffectRecord>& Effects() const { return mEffects; }
    std::vector<EffectRecord>& Effects() { return mEffects; }
    const std::unordered_map<int32_t, uint64_t>& EffectIds() const { return mEffectIds; }
    const std::vector<uint64_t>& Imports() const { return mImports; }
    size_t EffectNameCount() const { return mEffectNames.size(); }
    // The instance of the resource it was read from (0: made in memory).
    uint32_t GetIdentity() const { return mIdentity; }
    void SetIdentity(uint32_t identity) { mIdentity = identity; }

private:
    struct NameHash
    {
        size_t operator()(const std::string& name) const;
    };
    using List = std::vector<cDescription*>;

    ~cEffectCollection();
    static void ClearList(List& list);
    bool ReadBlocks(cStreamReader& in, bool resources);
    bool WriteBlocks(cStreamWriter& out, bool resources);
    uint32_t EffectResources(int32_t index, ResourceListElement* cursor, uint32_t room, std::vector<bool>& listed);
    uint32_t DescriptionResources(int32_t index, uint32_t type, ResourceListElement* cursor, uint32_t room,
                                  std::vector<bool>& listed);

    int32_t mRefCount = 0;
    List mDescriptions[64];
    List mResourceDescriptions[32];
    std::vector<EffectRecord> mEffects;
    // The tables, with their keys in the order they were entered (the order they are written).
    std::unordered_map<std::string, int32_t, NameHash> mEffectNames;
    std::vector<std::string> mNameOrder;
    std::unordered_map<int32_t, uint64_t> mEffectIds;
    std::vector<int32_t> mIdOrder;
    std::vector<uint64_t> mImports;
    uint32_t mIdentity = 0;
};

} // namespace Plexa
