// ZoVariant: storage, copying, the handler registry and the default handler's release and
// assign operations. The conversion operation is in ZoVariantConvert.cpp.
#include "Core/AxlKernel/text/ZoVariant.h"

#include "Core/AxlKernel/memory/GlobalNew.h"
#include "Core/AxlKernel/memory/IRefCount.h"

#include <cstring>
#include <unordered_map>

// Keeps a typed value in a fixed payload that is read as raw bytes, an in-place string object or a
// pointer, size and count record; type and flags decide which. Scalars and plain inline or
// reference stores write the payload directly, while strings, heap blocks and conversions are
// packed into three small variants and sent through Dispatch to a handler picked by operation and
// type. The default handler's assign and release steps allocate, construct strings and count
// references. The owned flag ties both sides together: the destructor, Clear and the stores test
// it before they dispatch a release. The handler registry fills itself on first use.
static_assert(alignof(std::string) <= 8 && alignof(std::u16string) <= 8, "heap blocks are 8-byte aligned");
// Ref() overlays this record on mPayload. A smaller payload would let it write into mFlags and
// mType, which follow.
static_assert(ZoVariant::kPayloadSize >= sizeof(ZoVariant::ReferenceForm), "the reference form fits the payload");

namespace {

constexpr uint16_t kFormFlags = kVariantFlagHeap | kVariantFlagReference;

// Other types, kVariantTypeText among them, are moved as raw bytes.
bool IsStringType(uint16_t type)
{
    return type == kVariantTypeString8 || type == kVariantTypeString16;
}

// Size of the string object, not of its text. Any type but string8 gets the 16-bit size, so
// callers check the type first.
size_t StringObjectSize(uint16_t type)
{
    return type == kVariantTypeString8 ? sizeof(std::string) : sizeof(std::u16string);
}

// Builds over whatever lies at the address without destroying it, so the caller must have ended
// the life of an earlier string there. A null source gives an empty string.
void ConstructString(uint16_t type, void* at, const void* from)
{
    if (type == kVariantTypeString8) {
        if (from)
            new (at) std::string(*static_cast<const std::string*>(from));
        else
            new (at) std::string();
    } else {
        if (from)
            new (at) std::u16string(*static_cast<const std::u16string*>(from));
        else
            new (at) std::u16string();
    }
}

// The type must be the one the object was constructed with. Only the object's life ends; the
// memory under it stays with the caller.
void DestroyString(uint16_t type, void* at)
{
    if (type == kVariantTypeString8)
        static_cast<std::string*>(at)->~basic_string();
    else
        static_cast<std::u16string*>(at)->~basic_string();
}

// Heap blocks of the variant: 8-byte aligned, enough for every element the variant keeps.
void* AllocateBlock(size_t bytes)
{
    // A zero-length value still asks for one byte, so an empty array follows the same path as a
    // full one; HandleAssign takes null as a failed allocation.
    return Zo::TaggedAlloc(bytes == 0 ? 1 : bytes, kVariantHeapTag, 0);
}

void FreeBlock(void* block)
{
    Zo::TaggedFree(block);
}

// With the indirect flag, data is the address of a slot holding the object pointer. That slot may
// be empty, so callers test the result even when data is not null.
Zo::COM::IRefCount* CountedObject(void* data, uint16_t flags)
{
    if (!data)
        return nullptr;
    if (flags & kVariantFlagIndirect)
        return *static_cast<Zo::COM::IRefCount**>(data);
    return static_cast<Zo::COM::IRefCount*>(data);
}

// ---- registry --------------------------------------------------------------------------------

struct HandlerKey
{
    int32_t mOperation;
    uint16_t mType;
    bool operator==(const HandlerKey& other) const = default;
};

struct HandlerKeyHash
{
    // The bucket of a key is (operation + type) modulo the bucket count.
    size_t operator()(const HandlerKey& key) const
    {
        // The sum is taken in 32 unsigned bits, so a negative operation wraps: -1 with type 5
        // gives 4. Keys such as (40, 1) and (41, 0) share the hash 41 and are told apart by
        // operator==.
        return static_cast<size_t>(static_cast<uint32_t>(key.mOperation) + key.mType);
    }
};

// Operations and types below 32 have a direct cell, the rest go to the map. Cells are null until
// InitHandlers fills them.
struct HandlerRegistry
{
    VariantHandler mTable[32 * 32] = {};
    std::unordered_map<HandlerKey, VariantHandler, HandlerKeyHash> mMap;
    bool mInitialised = false;
};

HandlerRegistry& Registry()
{
    // Built on the first call, so a variant made during the static initialisation of another
    // source finds a constructed registry.
    static HandlerRegistry registry;
    return registry;
}

// Guards the index operation * 32 + type: assign (2) on string8 (18) is cell 82, while type 32
// (key) is outside and uses the map.
bool InTable(int32_t operation, uint16_t type)
{
    return operation >= 0 && operation < 32 && type < 32;
}

// A missing map entry means the default handler, but a table cell is returned as it stands, so the
// table has to be filled before this runs.
VariantHandler DirectGetHandler(int32_t operation, uint16_t type)
{
    HandlerRegistry& registry = Registry();
    if (InTable(operation, type))
        return registry.mTable[operation * 32 + type];
    auto it = registry.mMap.find(HandlerKey{operation, type});
    return it != registry.mMap.end() ? it->second : &ZoVariant::DefaultHandler;
}

// Returns the handler that was in force, the default one if none was registered, so a caller can
// restore it or pass calls on to it.
VariantHandler DirectRegisterHandler(int32_t operation, uint16_t type, VariantHandler handler)
{
    VariantHandler previous = DirectGetHandler(operation, type);
    HandlerRegistry& registry = Registry();
    if (InTable(operation, type))
        registry.mTable[operation * 32 + type] = handler;
    else
        registry.mMap[HandlerKey{operation, type}] = handler;
    return previous;
}

bool DirectDispatch(int32_t operation, ZoVariant* variant, ZoVariant* const* inputs, uint32_t inputCount,
                    ZoVariant* const* outputs, uint32_t outputCount)
{
    // The lookup uses the current type of the variant passed in. For an assign that is the target
    // before the store, not the incoming type. The variant must not be null, as its type is read
    // before any handler can check it.
    VariantHandler handler = DirectGetHandler(operation, variant->GetType());
    return handler(operation, variant, inputs, inputCount, outputs, outputCount);
}

VariantHandler LazyGetHandler(int32_t operation, uint16_t type);
VariantHandler LazyRegisterHandler(int32_t operation, uint16_t type, VariantHandler handler);
bool LazyDispatch(int32_t operation, ZoVariant* variant, ZoVariant* const* inputs, uint32_t inputCount,
                  ZoVariant* const* outputs, uint32_t outputCount);

// The three entry points start at the lazy forms; the initialisation switches them.
VariantHandler (*gGetHandler)(int32_t, uint16_t) = &LazyGetHandler;
VariantHandler (*gRegisterHandler)(int32_t, uint16_t, VariantHandler) = &LazyRegisterHandler;
bool (*gDispatch)(int32_t, ZoVariant*, ZoVariant* const*, uint32_t, ZoVariant* const*, uint32_t) = &LazyDispatch;

VariantHandler LazyGetHandler(int32_t operation, uint16_t type)
{
    // InitHandlers repoints the three entry points, so later lookups skip this test.
    if (!Registry().mInitialised)
        ZoVariant::InitHandlers();
    return DirectGetHandler(operation, type);
}

VariantHandler LazyRegisterHandler(int32_t operation, uint16_t type, VariantHandler handler)
{
    // Initialising has to come before the registration: the fill overwrites the table and clears
    // the map, and would drop a handler stored earlier.
    if (!Registry().mInitialised)
        ZoVariant::InitHandlers();
    return DirectRegisterHandler(operation, type, handler);
}

bool LazyDispatch(int32_t operation, ZoVariant* variant, ZoVariant* const* inputs, uint32_t inputCount,
                  ZoVariant* const* outputs, uint32_t outputCount)
{
    // Without the fill, a first store of a string would call through a null table cell.
    if (!Registry().mInitialised)
        ZoVariant::InitHandlers();
    return DirectDispatch(operation, variant, inputs, inputCount, outputs, outputCount);
}

// Indexed by type code, so the positions must follow the enum: 18 is "string8", 32 is "key", 48 is
// "vector2". Gaps in the codes need their nullptr.
const char* const kTypeNames[64] = {
    "unknown", "bool", "char8", "char16", nullptr, "int8", "uint8", "int16", "uint16", "int32", "uint32",
    "int64", "uint64", "float", "double", "void*", "void", "IUnknownRC", "string8", "string16", nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "key", "flags", "text", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, "vector2", "vector3", "colorRGB", "vector4", "colorRGBA", "matrix2",
    "matrix3", "matrix4", "transform", "bbox", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

} // namespace

const char* GetVariantTypeName(uint16_t type)
{
    return type < 64 ? kTypeNames[type] : nullptr;
}

// ---- storage helpers ---------------------------------------------------------------------------

bool ZoVariant::HoldsInlineString() const
{
    // The type alone does not tell. In heap or reference form the payload is a pointer record, and
    // a string destructor run on it would corrupt memory.
    return IsStringType(mType) && !HasReferenceForm();
}

// Frees no heap block and drops no counted reference; the release operation does that beforehand.
// Type and flags stay, so after an inline string the caller must construct a new one or change the
// type before the variant is used again.
void ZoVariant::DestroyPayload()
{
    if (HoldsInlineString())
        DestroyString(mType, mPayload);
    std::memset(mPayload, 0, sizeof(mPayload));
}

void ZoVariant::ConstructEmptyInlineString()
{
    ConstructString(mType, mPayload, nullptr);
}

void ZoVariant::ResetPayload()
{
    DestroyPayload();
    if (HoldsInlineString())
        ConstructEmptyInlineString();
}

// ---- lifetime ----------------------------------------------------------------------------------

ZoVariant::~ZoVariant()
{
    // The default release turns an unlocked variant into unknown, so the string test below does
    // not destroy its string a second time.
    if (mFlags & kVariantFlagOwned)
        Clear(false);
    // A locked string keeps an empty string object after giving its storage back.
    if (HoldsInlineString())
        DestroyString(mType, mPayload);
}

// The default release already empties an unlocked variant that owns something. resetType therefore
// matters for values that own nothing, such as scalars and plain references.
bool ZoVariant::Clear(bool resetType)
{
    bool result = false;
    if (mFlags & kVariantFlagOwned)
        result = Dispatch(kVariantOpRelease, this, nullptr, 0, nullptr, 0);
    if (resetType && !(mFlags & kVariantFlagTypeLocked)) {
        DestroyPayload();
        mType = kVariantTypeUnknown;
        mFlags = 0;
    }
    return result;
}

// ---- storing -----------------------------------------------------------------------------------

template <typename T>
ZoVariant& ZoVariant::SetScalar(uint16_t type, const T& value)
{
    // The payload holds the variant's only pointer to its block, so the release must come before
    // it is overwritten.
    if (mFlags & kVariantFlagOwned) {
        Dispatch(kVariantOpRelease, this, nullptr, 0, nullptr, 0);
        // A registered release handler may leave type and flags as they were; this brings an
        // unlocked variant to the same empty state either way.
        if (!(mFlags & kVariantFlagTypeLocked)) {
            DestroyPayload();
            mType = kVariantTypeUnknown;
            mFlags = 0;
        }
    }
    // A locked float given an int32 goes through Assign, which converts the value instead of
    // changing the type.
    if ((mFlags & kVariantFlagTypeLocked) && mType != type) {
        Assign(type, 0, &value, sizeof(T), 1);
        return *this;
    }
    // The old payload is destroyed while type and flags still describe it. After that only the
    // lock bit survives, so the new bytes are not taken for a pointer record.
    DestroyPayload();
    mFlags &= kVariantFlagTypeLocked;
    std::memcpy(mPayload, &value, sizeof(T));
    mType = type;
    return *this;
}

// Each of these setters pairs a type code with a C++ type of the matching width. SetInt16 writes 2
// bytes and leaves the rest of the payload zero.
ZoVariant& ZoVariant::SetBool(bool value) { return SetScalar(kVariantTypeBool, value); }
ZoVariant& ZoVariant::SetChar8(char value) { return SetScalar(kVariantTypeChar8, value); }
ZoVariant& ZoVariant::SetChar16(char16_t value) { return SetScalar(kVariantTypeChar16, value); }
ZoVariant& ZoVariant::SetInt8(int8_t value) { return SetScalar(kVariantTypeInt8, value); }
ZoVariant& ZoVariant::SetUInt8(uint8_t value) { return SetScalar(kVariantTypeUInt8, value); }
ZoVariant& ZoVariant::SetInt16(int16_t value) { return SetScalar(kVariantTypeInt16, value); }
ZoVariant& ZoVariant::SetUInt16(uint16_t value) { return SetScalar(kVariantTypeUInt16, value); }
ZoVariant& ZoVariant::SetInt32(int32_t value) { return SetScalar(kVariantTypeInt32, value); }
ZoVariant& ZoVariant::SetUInt32(uint32_t value) { return SetScalar(kVariantTypeUInt32, value); }
ZoVariant& ZoVariant::SetInt64(int64_t value) { return SetScalar(kVariantTypeInt64, value); }
ZoVariant& ZoVariant::SetUInt64(uint64_t value) { return SetScalar(kVariantTypeUInt64, value); }
ZoVariant& ZoVariant::SetFloat(float value) { return SetScalar(kVariantTypeFloat, value); }
ZoVariant& ZoVariant::SetDouble(double value) { return SetScalar(kVariantTypeDouble, value); }
ZoVariant& ZoVariant::SetKey(const Key& value) { return SetScalar(kVariantTypeKey, value); }

// The source is passed as one string object, not as characters. It must not be this variant's own
// string, because an owned value is released before the copy is made.
ZoVariant& ZoVariant::SetString8(const std::string* value)
{
    if (mFlags & kVariantFlagOwned)
        Clear(true);
    Assign(kVariantTypeString8, kVariantFlagCopy | kVariantFlagKeepCopy, value, sizeof(std::string), 1);
    return *this;
}

ZoVariant& ZoVariant::SetText(const char* text)
{
    // Copied before anything is released, so text may point into the string this variant holds
    // now.
    const std::string copy = text ? text : "";
    return SetString8(&copy);
}

ZoVariant& ZoVariant::SetString16(const std::u16string* value)
{
    if (mFlags & kVariantFlagOwned)
        Clear(true);
    Assign(kVariantTypeString16, kVariantFlagCopy | kVariantFlagKeepCopy, value, sizeof(std::u16string), 1);
    return *this;
}

// Takes one of three paths: a plain reference, an inline byte copy, or a dispatch to the assign
// handler for strings, heap blocks, explicit copies and conversions.
bool ZoVariant::Assign(uint16_t type, uint16_t flags, const void* data, uint32_t elementSize, uint32_t count)
{
    bool convert = false;
    if (mFlags & kVariantFlagTypeLocked) {
        // Adding the lock to flags keeps it through the direct stores below, which overwrite
        // mFlags with flags.
        flags |= kVariantFlagTypeLocked;
        convert = mType != type;
    }
    // A value converted into a locked type is written over the current one, which stays as it
    // is where no conversion rule applies. Any other store gives back what the variant still
    // owns first, so that nothing leaks when a caller stores without clearing.
    if (!convert) {
        if (mFlags & kVariantFlagOwned)
            Dispatch(kVariantOpRelease, this, nullptr, 0, nullptr, 0);
        ResetPayload();
    }
    // A string object is never copied as raw bytes: its copy is made by the handler.
    if (IsStringType(type) && !(flags & kFormFlags))
        flags |= kVariantFlagCopy;

    if (!convert && !(flags & kVariantFlagCopy)) {
        // Keeps the caller's pointer without copying or taking a counted reference, so the data
        // must outlive this variant's use of it.
        if (flags & kVariantFlagReference) {
            DestroyPayload();
            mType = type;
            mFlags = flags;
            Ref().mData = const_cast<void*>(data);
            Ref().mElementSize = elementSize;
            Ref().mCount = count;
            return true;
        }
        // Multiplied in 64 bits: 0x10000 elements of 0x10000 bytes would wrap to 0 in 32 bits and
        // pass as inline.
        const uint64_t length = uint64_t(elementSize) * count;
        if (flags & kVariantFlagHeap) {
            // The copy flag accompanies every heap store. Three floats (12 bytes) stay inline;
            // sixteen (64 bytes) exceed kVariantInlineSize and take the last branch.
            flags |= kVariantFlagCopy;
        } else if (length <= kVariantInlineSize) {
            DestroyPayload();
            // Null data leaves the zeros written by DestroyPayload.
            if (data && length)
                std::memcpy(mPayload, data, size_t(length));
            mType = type;
            mFlags = flags;
            return true;
        } else {
            flags |= kVariantFlagHeap | kVariantFlagCopy;
        }
    }

    // Carries pointer, size and count to the handler. Its fields are set by hand and the owned
    // flag stays clear, so its destructor leaves the caller's data alone.
    ZoVariant reference;
    reference.mType = kVariantTypeVoid;
    reference.mFlags = kVariantFlagReference;
    reference.Ref().mData = const_cast<void*>(data);
    reference.Ref().mElementSize = elementSize;
    reference.Ref().mCount = count;
    ZoVariant typeValue(type);
    ZoVariant flagsValue(flags);
    ZoVariant* inputs[3] = {&reference, &typeValue, &flagsValue};
    // The handler is looked up by this variant's present type: an int32 variant receiving a string
    // uses cell 2 * 32 + 9 = 73.
    const bool assigned = Dispatch(kVariantOpAssign, this, inputs, 3, nullptr, 0);
    // The handler keeps the lock the variant had; a lock the caller asks for is added here, so
    // that copied values (strings, heap blocks) lock their type as inline values do.
    if (assigned && (flags & kVariantFlagTypeLocked) && mType == type)
        mFlags |= kVariantFlagTypeLocked;
    return assigned;
}

ZoVariant& ZoVariant::operator=(const ZoVariant& other)
{
    if (this == &other)
        return *this;
    if (mFlags & kVariantFlagOwned)
        Clear(true);

    const bool locked = (mFlags & kVariantFlagTypeLocked) != 0;
    // A byte copy is possible only where the payload is neither a string object nor a copy in the
    // variant's own storage, and where no lock calls for a conversion.
    if (!(other.mFlags & kVariantFlagCopy) && !other.HoldsInlineString() && (!locked || mType == other.mType)) {
        DestroyPayload();
        std::memcpy(mPayload, other.mPayload, sizeof(mPayload));
        mType = other.mType;
        mFlags = uint16_t((other.mFlags & ~kVariantFlagTypeLocked) | (mFlags & kVariantFlagTypeLocked));
        // A counted reference owned by the source gets a reference of this variant's own, so
        // that both copies can give theirs back.
        if (mType == kVariantTypeIUnknownRC && (mFlags & kVariantFlagOwned) && (mFlags & kVariantFlagReference)) {
            if (Zo::COM::IRefCount* object = CountedObject(Ref().mData, mFlags))
                object->AddRef();
        }
        return *this;
    }

    // The lock stays this variant's own, and ownership is decided by the store itself.
    const uint16_t flags = uint16_t(other.mFlags & ~(kVariantFlagTypeLocked | kVariantFlagOwned));
    // Each form passes its data in its own way. A heap array of ten int32 goes as size 4, count 10
    // and gets a new 40-byte block. An inline value does not record its length, so all 16 inline
    // bytes are passed.
    if (other.HasReferenceForm())
        Assign(other.mType, flags, other.Ref().mData, other.Ref().mElementSize, other.Ref().mCount);
    else if (other.HoldsInlineString())
        Assign(other.mType, flags, other.mPayload, uint32_t(StringObjectSize(other.mType)), 1);
    else
        Assign(other.mType, flags, other.mPayload, kVariantInlineSize, 1);
    return *this;
}

// ---- reading -----------------------------------------------------------------------------------

void* ZoVariant::GetDataPtr()
{
    // For an inline value the pointer leads into this object, so it is valid only as long as the
    // variant lives and keeps that value.
    if (HasReferenceForm())
        return Ref().mData;
    return mType != kVariantTypeUnknown ? mPayload : nullptr;
}

uint32_t ZoVariant::GetCount() const
{
    // A count is recorded only in the reference form; any typed inline value reports 1.
    if (HasReferenceForm())
        return Ref().mCount;
    return mType != kVariantTypeUnknown ? 1 : 0;
}

uint32_t ZoVariant::GetElementSize() const
{
    return HasReferenceForm() ? Ref().mElementSize : 0;
}

namespace {
// Does no conversion: a type mismatch gives the fallback, and a void variant's bytes are read as
// T. The fallback is zeroed each time because an earlier caller may have written through the
// pointer.
template <typename T>
T* TypedPointer(ZoVariant& variant, uint16_t type, T& fallback)
{
    if (variant.GetType() == type || variant.GetType() == kVariantTypeVoid)
        if (void* data = variant.GetDataPtr())
            return static_cast<T*>(data);
    fallback = T();
    return &fallback;
}
} // namespace

bool* ZoVariant::GetBoolPtr()
{
    // Shared by all variants that miss, so the result is never null, but a value written to it is
    // lost at the next miss.
    static bool sDefault;
    return TypedPointer(*this, kVariantTypeBool, sDefault);
}

int32_t* ZoVariant::GetInt32Ptr()
{
    static int32_t sDefault;
    return TypedPointer(*this, kVariantTypeInt32, sDefault);
}

uint32_t* ZoVariant::GetUInt32Ptr()
{
    static uint32_t sDefault;
    return TypedPointer(*this, kVariantTypeUInt32, sDefault);
}

float* ZoVariant::GetFloatPtr()
{
    static float sDefault;
    return TypedPointer(*this, kVariantTypeFloat, sDefault);
}

std::string* ZoVariant::GetString8Ptr()
{
    // Unlike the number getters this can return null, also for a string variant whose reference
    // record holds a null pointer. For a heap array it gives the first element.
    return mType == kVariantTypeString8 ? static_cast<std::string*>(GetDataPtr()) : nullptr;
}

std::u16string* ZoVariant::GetString16Ptr()
{
    return mType == kVariantTypeString16 ? static_cast<std::u16string*>(GetDataPtr()) : nullptr;
}

// ---- registry ----------------------------------------------------------------------------------

VariantHandler ZoVariant::GetHandler(int32_t operation, uint16_t type)
{
    return gGetHandler(operation, type);
}

VariantHandler ZoVariant::RegisterHandler(int32_t operation, uint16_t type, VariantHandler handler)
{
    return gRegisterHandler(operation, type, handler);
}

bool ZoVariant::Dispatch(int32_t operation, ZoVariant* variant, ZoVariant* const* inputs, uint32_t inputCount,
                         ZoVariant* const* outputs, uint32_t outputCount)
{
    return gDispatch(operation, variant, inputs, inputCount, outputs, outputCount);
}

bool ZoVariant::InitHandlers()
{
    HandlerRegistry& registry = Registry();
    // Later calls change nothing, so handlers registered since the first one survive.
    if (!registry.mInitialised) {
        for (VariantHandler& cell : registry.mTable)
            cell = &ZoVariant::DefaultHandler;
        registry.mMap.clear();
        // Switched only after the table is filled, as the direct forms do not check it.
        gGetHandler = &DirectGetHandler;
        gRegisterHandler = &DirectRegisterHandler;
        gDispatch = &DirectDispatch;
        registry.mInitialised = true;
    }
    return true;
}

// ---- default handler ---------------------------------------------------------------------------

bool ZoVariant::DefaultHandler(int32_t operation, ZoVariant* variant, ZoVariant* const* inputs,
                               uint32_t inputCount, ZoVariant* const* outputs, uint32_t outputCount)
{
    // Covers direct calls to the handler; Dispatch has already read the variant's type by this
    // point.
    if (!variant)
        return false;
    switch (operation) {
    case kVariantOpRelease:
        return HandleRelease(variant);
    case kVariantOpAssign:
        return HandleAssign(variant, inputs, inputCount);
    case kVariantOpConvert:
        return HandleConvert(variant, inputs, inputCount, outputs, outputCount);
    default:
        return false;
    }
}

// Expects the three inputs Assign builds: the source as a reference, then type and flags as uint16
// variants, whose data is read without a type check.
bool ZoVariant::HandleAssign(ZoVariant* v, ZoVariant* const* inputs, uint32_t inputCount)
{
    if (!inputs || inputCount < 3 || !inputs[0] || !inputs[1] || !inputs[2])
        return false;
    ZoVariant* r = inputs[0];
    const uint16_t type = *static_cast<const uint16_t*>(inputs[1]->GetDataPtr());
    uint16_t flags = *static_cast<const uint16_t*>(inputs[2]->GetDataPtr());
    // A source without reference form counts as no data, which yields an empty value of the
    // requested type.
    void* data = r->HasReferenceForm() ? r->Ref().mData : nullptr;
    const uint32_t elementSize = r->HasReferenceForm() ? r->Ref().mElementSize : 0;
    const uint32_t count = r->HasReferenceForm() ? r->Ref().mCount : 0;

    // A locked variant converts the value into its own type.
    if ((v->mFlags & kVariantFlagTypeLocked) && type != v->mType) {
        // A locked string8 made by SetString8 reaches this state when SetInt32 releases it: the
        // keep-copy flag preserved the copy flag while owned was cleared. The nested assign passes
        // the variant's own type, so it does not enter this branch again.
        if ((v->mFlags & kVariantFlagCopy) && !(v->mFlags & kVariantFlagOwned)) {
            // Its storage was given back earlier: fresh empty storage of its own type first.
            ZoVariant empty;
            empty.mType = kVariantTypeVoid;
            empty.mFlags = kVariantFlagReference;
            ZoVariant ownType(v->mType);
            ZoVariant ownFlags(v->mFlags);
            ZoVariant* freshInputs[3] = {&empty, &ownType, &ownFlags};
            Dispatch(kVariantOpAssign, v, freshInputs, 3, nullptr, 0);
        }
        ZoVariant* outputs[1] = {v};
        ZoVariant* convertInputs[2] = {inputs[1], inputs[2]};
        // The source is the dispatched variant and v the output. The result is true even if no
        // conversion applied and v kept its value, so success here does not prove a change.
        if (Dispatch(kVariantOpConvert, r, convertInputs, 2, outputs, 1))
            v->mFlags |= kVariantFlagTypeLocked;
        return true;
    }

    const uint64_t length = uint64_t(elementSize) * count;
    // Tested before v is touched, so a refusal leaves its fields as they were.
    if (length > 0xFFFFFFFFu)
        return false; // no block of that size is made

    v->DestroyPayload();
    // The lock comes from v and never from the input flags; Assign adds a requested lock after the
    // store succeeds.
    v->mFlags = uint16_t((flags & ~kVariantFlagTypeLocked) | (v->mFlags & kVariantFlagTypeLocked));
    v->mType = type;
    if (!(flags & kVariantFlagHeap) && !(flags & kVariantFlagReference)) {
        // Strings stay inline only as one whole string object.
        const bool fitsInline = IsStringType(type) ? count <= 1 : length <= kVariantInlineSize;
        if (!fitsInline)
            v->mFlags |= kVariantFlagHeap;
    }

    if (v->mFlags & kVariantFlagReference) {
        v->Ref().mData = data;
        v->Ref().mElementSize = elementSize;
        v->Ref().mCount = count;
        if (type == kVariantTypeIUnknownRC && data) {
            // Owned is set only when a count was really taken, so the later release balances it.
            // An empty indirect slot leaves nothing to give back.
            if (Zo::COM::IRefCount* object = CountedObject(data, v->mFlags)) {
                object->AddRef();
                v->mFlags |= kVariantFlagOwned;
            }
        }
        return true;
    }

    if (!(v->mFlags & kVariantFlagHeap)) {
        if (IsStringType(type)) {
            // A reference to a string object of the other width is never read as this one.
            ConstructString(type, v->mPayload, elementSize == StringObjectSize(type) ? data : nullptr);
            // Marked as owned although it is inline, since the string object may hold memory that
            // its destructor must free.
            v->mFlags |= kVariantFlagOwned;
        } else if (data && length) {
            std::memcpy(v->mPayload, data, size_t(length));
        }
        return true;
    }

    // Heap block of the variant's own.
    if (IsStringType(type) && count && elementSize != StringObjectSize(type)) {
        v->mFlags &= uint16_t(~kVariantFlagHeap);
        v->mType = kVariantTypeUnknown;
        v->mFlags &= kVariantFlagTypeLocked;
        return false; // string elements must be whole string objects
    }
    void* block = AllocateBlock(size_t(length));
    if (!block) {
        // Becomes a null reference with count 0. Without the owned flag nothing is freed later,
        // and the reference flag stops the zeroed payload from being destroyed as a string object.
        v->mFlags &= uint16_t(~kVariantFlagHeap);
        v->mFlags |= kVariantFlagReference;
        return false;
    }
    v->Ref().mData = block;
    v->Ref().mElementSize = elementSize;
    v->Ref().mCount = count;
    v->mFlags |= kVariantFlagOwned;

    if (IsStringType(type)) {
        // Every element is a live string object, empty when there is no source.
        for (uint32_t i = 0; i < count; ++i) {
            const size_t offset = size_t(i) * elementSize;
            ConstructString(type, static_cast<unsigned char*>(block) + offset,
                            data ? static_cast<const unsigned char*>(data) + offset : nullptr);
        }
        return true;
    }
    if (!data) {
        std::memset(block, 0, size_t(length));
        return true;
    }
    std::memcpy(block, data, size_t(length));
    // The block now holds copies of the pointers, and each non-null one needs a count of its own.
    // HandleRelease applies the same size test, so the counts match.
    if (type == kVariantTypeIUnknownRC && elementSize == sizeof(void*)) {
        auto** slots = static_cast<Zo::COM::IRefCount**>(block);
        for (uint32_t i = 0; i < count; ++i)
            if (slots[i])
                slots[i]->AddRef();
    }
    return true;
}

bool ZoVariant::HandleRelease(ZoVariant* v)
{
    if (v->mFlags & kVariantFlagReference) {
        // A reference stored directly by Assign took no count and must not drop one; the owned
        // flag tells the two apart.
        if (v->mType == kVariantTypeIUnknownRC && v->Ref().mData && (v->mFlags & kVariantFlagOwned)) {
            if (Zo::COM::IRefCount* object = CountedObject(v->Ref().mData, v->mFlags))
                object->Release();
            v->Ref().mData = nullptr;
        }
    } else if (v->mFlags & kVariantFlagHeap) {
        void* block = v->Ref().mData;
        const uint32_t count = v->Ref().mCount;
        const uint32_t elementSize = v->Ref().mElementSize;
        if (block) {
            // Elements are released or destroyed before the block goes, because their pointers and
            // string objects live inside it.
            if (v->mType == kVariantTypeIUnknownRC && elementSize == sizeof(void*)) {
                auto** slots = static_cast<Zo::COM::IRefCount**>(block);
                for (uint32_t i = 0; i < count; ++i)
                    if (slots[i])
                        slots[i]->Release();
            } else if (IsStringType(v->mType)) {
                for (uint32_t i = 0; i < count; ++i)
                    DestroyString(v->mType, static_cast<unsigned char*>(block) + size_t(i) * elementSize);
            }
            FreeBlock(block);
        }
        v->Ref().mData = nullptr;
        v->Ref().mCount = 0;
        // A locked variant goes on as a null reference with count 0. Losing both form flags would
        // make a string type treat this record as an inline string object.
        v->mFlags = uint16_t((v->mFlags & ~kVariantFlagHeap) | kVariantFlagReference);
    } else if (IsStringType(v->mType)) {
        // The string object stays alive, empty, until the type changes.
        DestroyString(v->mType, v->mPayload);
        std::memset(v->mPayload, 0, sizeof(v->mPayload));
        ConstructString(v->mType, v->mPayload, nullptr);
    }

    if (!(v->mFlags & kVariantFlagTypeLocked)) {
        // Runs before the type is reset, since DestroyPayload needs the type to end the life of
        // the empty inline string.
        v->DestroyPayload();
        v->mType = kVariantTypeUnknown;
        v->mFlags = 0;
    } else {
        // With owned cleared, a second Clear dispatches nothing. A copy flag that stays tells
        // HandleAssign to build fresh storage before converting into this variant.
        v->mFlags &= uint16_t(~kVariantFlagOwned);
        if (!(v->mFlags & kVariantFlagKeepCopy))
            v->mFlags &= uint16_t(~kVariantFlagCopy);
    }
    return true;
}
