/*
 * Keeps the linked list of registered type descriptors and derives from it what lookups and the
 * network code need. Registration only fills a descriptor and links it; finalisation then walks
 * the list to build the field maps, masks and sorted index, and after that the layout hashes,
 * which depend on the index. Find searches that index, and the receive test uses Find to look into
 * nested records. The free functions at the end forward to one process-wide registry.
 */
#include "data/descriptors/TypeRegistry.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/memory/GlobalNew.h"
#include "Core/AxlKernel/text/CString.h"
#include "data/descriptors/FieldIdMap.h"
#include "data/descriptors/PrimitiveTextConverter.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace OV {

namespace {

// Constant initialisation makes the registry ready before any dynamic initialiser runs, so tables
// in other translation units can register in whatever order their statics are built.
constinit cTypeRegistry gRegistry;
ServerTimeConverterFn gServerTimeConverter = nullptr;

uint32_t Id(const char* name) { return Zo::StdC::FNV1HashString8NoCase(name); }

// Feeds one little-endian 32-bit word into a running FNV-1 hash.
uint32_t HashWord(uint32_t hash, uint32_t word)
{
    // The bytes are taken by shifts rather than from memory, so the hash is the same on machines
    // of either byte order.
    const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    return Zo::StdC::FNV1Hash(bytes, 4, hash);
}

// True for the types whose stored value is or contains an arena offset, which has meaning only
// within the process that owns the arena.
bool IsPointerSlotType(uint32_t typeId)
{
    static const uint32_t kIds[] = {Id("char*"), Id("Key"), Id("cLocalizedAssetString"),
                                    Id("array"), Id("nullable"), Id("asset")};
    return std::find(std::begin(kIds), std::end(kIds), typeId) != std::end(kIds);
}

} // namespace

const TypeHooks kSharedTypeHooks = {0, nullptr, nullptr, nullptr, nullptr, nullptr};

TypeDescriptor::~TypeDescriptor()
{
    for (uint32_t i = 0; mFields && i < mFieldCount; ++i) {
        if (FieldEditInfo* info = mFields[i].mEditInfo) {
            // The annotation was built by placement new in tagged memory, so it is destroyed
            // explicitly and released with TaggedFree; delete would not match the allocation.
            info->~FieldEditInfo();
            Zo::TaggedFree(info);
        }
        // The field array is not owned by the type, so no freed pointer is left behind in it.
        mFields[i].mEditInfo = nullptr;
    }
    delete mFieldsByNameId;
    mFieldsByNameId = nullptr;
}

const FieldDescriptor* TypeDescriptor::FindField(uint32_t nameId) const
{
    // The map is created by finalisation, so before that every id gives null.
    return mFieldsByNameId ? mFieldsByNameId->Find(nameId) : nullptr;
}

FieldEditInfo* NewFieldEditInfo(bool hasRange, float minimum, float maximum)
{
    void* memory = Zo::TaggedAlloc(sizeof(FieldEditInfo), "OV_App", 0);
    if (!memory)
        return nullptr;
    FieldEditInfo* info = new (memory) FieldEditInfo;
    info->mNameId = Id("edit");
    info->mHasRange = hasRange ? 1 : 0;
    // Without a range the limits are stored as zero, whatever the caller passed.
    info->mMin = hasRange ? minimum : 0.0f;
    info->mMax = hasRange ? maximum : 0.0f;
    return info;
}

uint32_t DefaultFromBool(bool value) { return value ? 1u : 0u; }

bool EnumNameOfValue(int32_t value, const EnumPair* table, uint32_t count, const char** name)
{
    for (uint32_t i = 0; table && i < count; ++i)
        if (table[i].mValue == value) {
            *name = table[i].mName;
            return true;
        }
    return false;
}

bool EnumValueOfName(const char* text, const EnumPair* table, uint32_t count, int32_t* value)
{
    if (!text)
        return false;
    // Pairs without a name are skipped, and a null table simply finds nothing.
    for (uint32_t i = 0; table && i < count; ++i)
        if (table[i].mName && Zo::StdC::Stricmp(table[i].mName, text) == 0) {
            *value = table[i].mValue;
            return true;
        }
    return false;
}

// ---- the registry -----------------------------------------------------------------------------

cTypeRegistry::~cTypeRegistry() = default;

TypeDescriptor& cTypeRegistry::Register(TypeDescriptor& storage, const char* name, uint32_t typeId,
                                        FieldDescriptor* fields, uint32_t fieldCount, uint32_t size,
                                        const TypeHooks* hooks)
{
    storage.mName = name;
    storage.mTypeId = typeId;
    storage.mFields = fields;
    // A null field array forces the count to zero, so the loops over the fields need no null check
    // of their own.
    storage.mFieldCount = fields ? fieldCount : 0;
    storage.mSize = size;
    storage.mFieldBytes = 0;
    storage.mLayoutHash = 0;
    storage.mSyncMask = 0;
    storage.mHooks = hooks;
    if (storage.mFieldsByNameId)
        storage.mFieldsByNameId->Clear();
    // Registering one descriptor again refills it in place; linking it twice would loop the list.
    for (const TypeDescriptor* t = mHead; t; t = t->mNext)
        if (t == &storage)
            return storage;
    // Linking at the head makes the list run from the last registered type to the first, and this
    // is the order in which finalisation visits them.
    storage.mNext = mHead;
    mHead = &storage;
    return storage;
}

// Can be run again on the same type: the map is cleared and refilled, and the index entry is
// replaced instead of added twice.
void cTypeRegistry::FinalizeType(TypeDescriptor& type)
{
    if (!type.mFieldsByNameId)
        type.mFieldsByNameId = new cFieldIdMap;
    type.mFieldsByNameId->Clear();
    uint32_t total = 0;
    uint32_t mask = 0;
    for (uint32_t i = 0; i < type.mFieldCount; ++i) {
        FieldDescriptor& f = type.mFields[i];
        // A field contributes its inline size only: three floats add 12 bytes, while an array adds
        // its 4-byte slot and not its elements.
        total += f.mCount * f.mElementSize;
        type.mFieldsByNameId->Insert(f.mNameId, &f);
        if (f.mKind != kFieldKindLocal)
            mask |= 1u << (i % 32);
        f.mIndex = i;
    }
    type.mFieldBytes = total;
    type.mSyncMask = mask;
    auto at = std::lower_bound(mIndex.begin(), mIndex.end(), type.mTypeId,
                               [](const auto& entry, uint32_t id) { return entry.first < id; });
    // With two descriptors of one id the one visited last stays in the index. As the list runs
    // backwards, that is the one registered first.
    if (at != mIndex.end() && at->first == type.mTypeId)
        at->second = &type;
    else
        mIndex.insert(at, {type.mTypeId, &type});
}

// Mixes the type's own figures with those of each field, descending into registered sub-types so
// that a change in a nested record also changes the hash of the records holding it. The order of
// the HashWord calls is part of the result: changing it changes every hash.
uint32_t cTypeRegistry::LayoutHash(TypeDescriptor& type)
{
    static const uint32_t kEnumId = Id("enum");
    static const uint32_t kArrayId = Id("array");
    static const uint32_t kNullableId = Id("nullable");
    // Marks the type as in progress; the recursion below tests the mark and would not end on types
    // that refer to each other without it.
    type.mHashing = true;
    uint32_t h = Zo::StdC::kFNV1OffsetBasis;
    h = HashWord(h, type.mTypeId);
    h = HashWord(h, type.mSize);
    h = HashWord(h, type.mFieldBytes);
    // A type without hooks hashes like one with version 0, such as those sharing kSharedTypeHooks.
    h = HashWord(h, type.mHooks ? type.mHooks->mVersion : 0);
    for (uint32_t i = 0; i < type.mFieldCount; ++i) {
        const FieldDescriptor& f = type.mFields[i];
        if (f.mTypeId == kEnumId && f.mEnumCount > 0)
            for (uint32_t e = 0; e < f.mEnumCount; ++e) {
                // Names go in as case-insensitive ids, so changing only the case of an enum name
                // keeps the hash, while renaming, renumbering or reordering pairs alters it.
                h = HashWord(h, f.mEnumValues[e].mName ? Id(f.mEnumValues[e].mName) : Id(""));
                h = HashWord(h, uint32_t(f.mEnumValues[e].mValue));
            }
        h = HashWord(h, f.mNameId);
        // For an array or nullable the layout that matters is that of the element, so the sub-type
        // is looked up instead of the container.
        const uint32_t structureId =
            (f.mTypeId == kArrayId || f.mTypeId == kNullableId) ? f.mSubTypeId : f.mTypeId;
        uint32_t structure = f.mTypeId;
        if (TypeDescriptor* sub = const_cast<TypeDescriptor*>(Find(structureId))) {
            // A sub-type already being hashed (a cycle) contributes its id instead.
            if (sub->mLayoutHash == 0 && !sub->mHashing)
                sub->mLayoutHash = LayoutHash(*sub);
            // The fallback is the field's own type id, which for an array is the id of "array" and
            // not of its element.
            structure = sub->mLayoutHash ? sub->mLayoutHash : f.mTypeId;
        }
        h = HashWord(h, structure);
        h = HashWord(h, f.mOffset);
        h = HashWord(h, i);
    }
    type.mHashing = false;
    return h;
}

void cTypeRegistry::Finalize()
{
    // This pass must finish for all types before any hash is computed: LayoutHash finds sub-types
    // through the index and reads their field byte totals.
    for (TypeDescriptor* t = mHead; t; t = t->mNext)
        FinalizeType(*t);
    // Zero means not computed yet. Without this pass a repeated finalisation would reuse the old
    // hashes of sub-types.
    for (TypeDescriptor* t = mHead; t; t = t->mNext)
        t->mLayoutHash = 0;
    for (TypeDescriptor* t = mHead; t; t = t->mNext)
        if (t->mLayoutHash == 0)
            t->mLayoutHash = LayoutHash(*t);
}

void cTypeRegistry::Init()
{
    Finalize();
    RegisterPrimitiveTypeParsers();
}

const TypeDescriptor* cTypeRegistry::Find(uint32_t typeId) const
{
    auto at = std::lower_bound(mIndex.begin(), mIndex.end(), typeId,
                               [](const auto& entry, uint32_t id) { return entry.first < id; });
    return at != mIndex.end() && at->first == typeId ? at->second : nullptr;
}

bool cTypeRegistry::HoldsPointerSlots(const TypeDescriptor& type, int depth) const
{
    if (depth > 16)
        return true; // deeper than any real nesting: refuse rather than guess
    for (uint32_t i = 0; i < type.mFieldCount; ++i) {
        const FieldDescriptor& f = type.mFields[i];
        if (IsPointerSlotType(f.mTypeId))
            return true;
        // Looks only into records stored inline; arrays and nullables were caught above as pointer
        // slots, so their element types need no visit.
        if (const TypeDescriptor* sub = Find(f.mTypeId))
            if (HoldsPointerSlots(*sub, depth + 1))
                return true;
    }
    return false;
}

bool cTypeRegistry::MayReceive(const FieldDescriptor& field) const
{
    static const uint32_t kAssetId = Id("asset");
    if (field.mKind == kFieldKindLocal)
        return false;
    // Must precede the pointer slot test, which also matches assets and would refuse them.
    if (field.mTypeId == kAssetId)
        return true;
    if (IsPointerSlotType(field.mTypeId))
        return false;
    const TypeDescriptor* sub = Find(field.mTypeId);
    // An unregistered type is taken for a primitive and accepted. The answer therefore relies on a
    // finalised index, as Find returns null for nested records before that.
    return !sub || !HoldsPointerSlots(*sub, 0);
}

PrimitiveTextConverterMap& cTypeRegistry::Converters()
{
    // Created on first use, so that the registry itself can be constant-initialised with an empty
    // pointer.
    if (!mConverters)
        mConverters = std::make_unique<PrimitiveTextConverterMap>();
    return *mConverters;
}

// ---- the process-wide entry points ------------------------------------------------------------

cTypeRegistry& GetTypeRegistry() { return gRegistry; }

TypeDescriptor& RegisterTypeDescriptor(TypeDescriptor& storage, const char* name, uint32_t typeId,
                                       FieldDescriptor* fields, uint32_t fieldCount, uint32_t size,
                                       const TypeHooks* hooks)
{
    return gRegistry.Register(storage, name, typeId, fields, fieldCount, size, hooks);
}

void InitTypeDescriptors() { gRegistry.Init(); }
void FinalizeTypeDescriptors() { gRegistry.Finalize(); }
const TypeDescriptor* FindTypeDescriptor(uint32_t typeId) { return gRegistry.Find(typeId); }
PrimitiveTextConverterMap& GetPrimitiveTextConverters() { return gRegistry.Converters(); }
void RegisterPrimitiveTypeParsers() { gRegistry.RegisterPrimitiveTypeParsers(); }
bool FieldMayBeReceived(const FieldDescriptor& field) { return gRegistry.MayReceive(field); }

void SetServerTimeConverter(ServerTimeConverterFn converter) { gServerTimeConverter = converter; }

bool ReceiveServerTimeField(void*, const FieldDescriptor&, void* destination, const void* source)
{
    int64_t t;
    // Copied bytewise, so neither the source nor the destination has to be aligned for a 64-bit
    // value.
    std::memcpy(&t, source, sizeof t);
    if (t != 0 && gServerTimeConverter)
        t = gServerTimeConverter(t);
    std::memcpy(destination, &t, sizeof t);
    // Tells the reader that the value is already stored, so the received bytes are not to be
    // copied over it.
    return true;
}

} // namespace OV
