#pragma once
// The process-wide registry of the record arena's blocks that reflected records own: root
// records under their type id, texts, array storage and nullable sub-records under the field
// record that owns them. Keyed by (arena offset, length), ordered by offset, so the block
// holding any address can be found. Main thread only.

#include <cstdint>
#include <cstddef>
#include <map>
#include <utility>

namespace OV {

struct FieldDescriptor;
struct TypeDescriptor;
class cTypeRegistry;

struct RecordBlockInfo
{
    uint32_t mTypeId = 0;                     // a root record's type, else 0
    const FieldDescriptor* mOwner = nullptr;  // the field that owns a sub-block
};

class cRecordBlockRegistry
{
public:
    struct Block
    {
        uint32_t mStart = 0;
        uint32_t mLength = 0;
        RecordBlockInfo* mInfo = nullptr;
    };

    explicit cRecordBlockRegistry(const cTypeRegistry* types) : mTypes(types) {}

    // The entry of the block (found or inserted) for the caller to fill.
    RecordBlockInfo& RegisterBlock(uint32_t start, uint32_t length);
    void UnregisterBlock(uint32_t start);
    // The block starting at, or containing, an arena offset; mInfo null when none.
    Block FindBlockAt(uint32_t start);
    Block FindBlockContaining(uint32_t offset);
    size_t Count() const { return mBlocks.size(); }

    // The registered record type of an id, null when unknown.
    const TypeDescriptor* FindType(uint32_t typeId) const;

private:
    std::map<std::pair<uint32_t, uint32_t>, RecordBlockInfo> mBlocks;
    const cTypeRegistry* mTypes;
};

// Creates the process-wide registry over a type registry (the process-wide one by default);
// a registry that exists is replaced.
void CreateRecordBlockRegistry(const cTypeRegistry* types = nullptr);
void DestroyRecordBlockRegistry();
// The process-wide registry, made over the process-wide types when none exists.
cRecordBlockRegistry& GetRecordBlockRegistry();

} // namespace OV
