#pragma once
// The registry of reflected record types. Descriptor tables register their types during
// static initialisation; InitTypeDescriptors then finalises them once (field lookups, field
// byte totals, replicated-field masks, the sorted type index, layout hashes) and installs the
// text converters of the primitive types. Lookups find nothing before that; afterwards the
// registry is read-only and may be read from any thread.

#include "data/descriptors/TypeDescriptor.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace OV {

class PrimitiveTextConverter;
using PrimitiveTextConverterMap = std::unordered_map<uint32_t, PrimitiveTextConverter*>;

class cTypeRegistry
{
public:
    constexpr cTypeRegistry() = default;
    ~cTypeRegistry();
    cTypeRegistry(const cTypeRegistry&) = delete;
    cTypeRegistry& operator=(const cTypeRegistry&) = delete;

    // Fills storage (computed members zero, an empty field map) and puts it at the head of the
    // registration list; returns it.
    TypeDescriptor& Register(TypeDescriptor& storage, const char* name, uint32_t typeId, FieldDescriptor* fields,
                             uint32_t fieldCount, uint32_t size, const TypeHooks* hooks);
    // Finalise every type, then the converters.
    void Init();
    // Every type from the list head on, then every layout hash.
    void Finalize();

    // Binary search of the type index; null for an unknown id or before finalisation.
    const TypeDescriptor* Find(uint32_t typeId) const;
    const TypeDescriptor* Head() const { return mHead; }
    const std::vector<std::pair<uint32_t, TypeDescriptor*>>& Index() const { return mIndex; }

    // True when a field may take bytes from a received message: it is replicated (kind not 2)
    // and holds no pointer slot, directly or in a registered sub-record; an asset field is the
    // one pointer field that may, as its id is looked up on receipt.
    bool MayReceive(const FieldDescriptor& field) const;

    PrimitiveTextConverterMap& Converters();
    void RegisterPrimitiveTypeParsers();

private:
    void FinalizeType(TypeDescriptor& type);
    uint32_t LayoutHash(TypeDescriptor& type);
    bool HoldsPointerSlots(const TypeDescriptor& type, int depth) const;

    TypeDescriptor* mHead = nullptr;
    std::vector<std::pair<uint32_t, TypeDescriptor*>> mIndex;
    std::unique_ptr<PrimitiveTextConverterMap> mConverters;
};

// The process-wide registry.
cTypeRegistry& GetTypeRegistry();

// The entry points over the process-wide registry.
TypeDescriptor& RegisterTypeDescriptor(TypeDescriptor& storage, const char* name, uint32_t typeId,
                                       FieldDescriptor* fields, uint32_t fieldCount, uint32_t size,
                                       const TypeHooks* hooks);
void InitTypeDescriptors();
void FinalizeTypeDescriptors();
const TypeDescriptor* FindTypeDescriptor(uint32_t typeId);
PrimitiveTextConverterMap& GetPrimitiveTextConverters();
void RegisterPrimitiveTypeParsers();
bool FieldMayBeReceived(const FieldDescriptor& field);

// The receive hook of replicated 64-bit time fields: converts the server-clock time at source
// to the local simulation clock (0 stays 0) and stores it at destination; true.
bool ReceiveServerTimeField(void* record, const FieldDescriptor& field, void* destination, const void* source);
// The conversion ReceiveServerTimeField uses; without one the time is stored as received.
using ServerTimeConverterFn = int64_t (*)(int64_t serverTime);
void SetServerTimeConverter(ServerTimeConverterFn converter);

} // namespace OV
