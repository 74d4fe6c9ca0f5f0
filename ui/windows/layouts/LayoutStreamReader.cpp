/*
 * Builds an object graph from a binary layout stream, or hands the stream to the XML reader when
 * it does not start with the binary magic. cStreamReader reads forward through a header with
 * counts, a table of images, textures, hit masks and class objects, and records that set
 * properties on table entries by index; a post-load pass follows. The table and the scratch memory
 * belong to the reader and go with it when ReadLayoutStream returns. A property has to be read or
 * skipped to its exact length, as the next one follows directly.
 */
#include "ui/windows/layouts/LayoutStreamReader.h"

#include "ui/windows/render/UIImageHandler.h"

#include <cstring>

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/io/TokenReader.h"
#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "Core/AxlKernel/memory/StackAllocator.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/resources/IResourceFactory.h"
#include "app/resources/ResourceManager.h"
#include "ui/controls/framework/HitMask.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/XmlLayoutReader.h"

namespace Zo::AxlWin {

// True for the signed and unsigned type of one width, in either order: each unsigned code lies 4
// above its signed one. Equal types give false, so ReadPropertyRecord tests for equality first.
bool AreSignCompatibleTypes(uint16_t a, uint16_t b)
{
    if (a > b)
        std::swap(a, b);
    return a >= kTypeInt8 && a <= kTypeInt64 && b == a + 4;
}

namespace {

// Bytes of one value of a plain type (2-17) as it lies in the stream; 0 for the others.
uint32_t StreamElementSize(uint16_t type)
{
    switch (type)
    {
    case kTypeBool:
    case kTypeInt8:
    case kTypeUInt8:
        return 1;
    case kTypeInt16:
    case kTypeUInt16:
        return 2;
    case kTypeInt32:
    case kTypeUInt32:
    case kTypeFloat:
        return 4;
    case kTypeInt64:
    case kTypeUInt64:
    case kTypeDouble:
    case kTypePoint:
    case kTypePointF:
        return 8;
    case kTypeRect:
    case kTypeRectF:
        return 16;
    case kTypeTransform:
        return 68;
    default:
        return 0;
    }
}

// Bounds the recursion between ReadPropertyRecord and ReadValues, so a deeply nested stream fails
// instead of exhausting the call stack. Depths 0 to 63 are accepted.
constexpr int32_t kMaxStructDepth = 64;

class cStreamReader final : public LayoutDeserializer
{
public:
    cStreamReader(IO::IStream* stream, ILayoutGraph* graph) : mpStream(stream), mpGraph(graph)
    {
        mIOContext.mTag = "OV_UI/LayoutStreamReader";
        mIOContext.mAllocator = GetDefaultCoreAllocator();
        // No block is supplied up front, so memory comes through mIOContext. The context has to be
        // filled in first and to outlive the allocator, which the order of the two fields ensures.
        mScratch.Init(nullptr, 0, &IO::TokenIOContext::Allocate, &IO::TokenIOContext::Free, &mIOContext);
    }
    // Each filled table slot owns one reference. An object outlives the reader only if something
    // else has taken its own; the texts in mScratch end here in any case.
    ~cStreamReader()
    {
        for (IClassObject* object : mTable)
            if (object)
                object->Release();
        mScratch.Reset();
    }
    cStreamReader(const cStreamReader&) = delete;
    cStreamReader& operator=(const cStreamReader&) = delete;

    void* Allocate(size_t size, size_t alignment) override
    {
        return mScratch.Allocate(size ? size : 1, alignment < 8 ? 8 : alignment);
    }

    bool Run()
    {
        ResourceManager* resources = ResourceManager::Get();
        ClassFactoryRegistry* registry = GetClassFactoryRegistry();
        if (!registry)
            return false;
        uint32_t magic = 0;
        uint16_t counts[4] = {};
        if (!ReadU32(magic) || magic != kLayoutStreamMagic || !ReadU16(mVersion) || mVersion < 1 || mVersion > 3)
            return false;
        for (uint16_t& count : counts)
            if (!ReadU16(count))
                return false;
        // Added up in 32 bits, since four 16-bit counts can reach 262140. The limit is checked
        // before memory is reserved.
        const uint32_t total = uint32_t(counts[0]) + counts[1] + counts[2] + counts[3];
        if (total > kLayoutStreamMaxEntries)
            return false;
        // The table position is the index used by later records. With 2 images, 1 texture and 3
        // hit masks, the first class object has index 6, so every entry needs its slot even when
        // no object could be made.
        mTable.reserve(total);

        // Images, then textures, from the UI's image handler; a key it cannot make an object
        // of keeps its slot empty (a property that refers to it gets no object).
        for (uint32_t i = 0; i < uint32_t(counts[0]) + counts[1]; ++i)
        {
            ResourceKey key;
            if (!ReadKey(key))
                return false;
            bool handled = false;
            mTable.push_back(OV::UI::ReadImageProperty(i < counts[0] ? kTypeImage : kTypeTexture, key, -1, -1, handled));
        }
        for (uint32_t i = 0; i < counts[2]; ++i)
            if (!ReadHitMask(resources))
                return false;
        for (uint32_t i = 0; i < counts[3]; ++i)
        {
            uint32_t classId = 0;
            if (!ReadU32(classId))
                return false;
            auto* object =
                static_cast<IClassObject*>(registry->CreateInterfaceById(classId, kIID_RefCounted, nullptr));
            if (!object)
                return false;
            object->AddRef();
            mTable.push_back(object);
        }

        for (;;)
        {
            uint16_t marker = 0, index = 0;
            if (!ReadU16(marker) || marker != kLayoutRecordMarker || !ReadU16(index))
                return false;
            if (index == kLayoutNoIndex)
            {
                uint32_t trailer = 0;
                if (!ReadU32(trailer) || trailer != kLayoutStreamTrailer)
                    return false;
                break;
            }
            uint16_t word = 0;
            if (index >= mTable.size() || !ReadU16(word))
                return false;
            IClassObject* object = mTable[index];
            if (!object)
                return false;
            // Roots enter the graph before their properties are read, so they are in it even if a
            // later record fails.
            if (word & kLayoutRootBit)
                mpGraph->Add(object);
            // The low 15 bits are the property count: 0x8003 means 3. With 0 the object needs no
            // ISerializable.
            const uint32_t count = word & 0x7FFFu;
            if (count > kLayoutStreamMaxProperties)
                return false;
            if (count == 0)
                continue;
            auto* serializable = static_cast<ISerializable*>(object->AsInterface(kIID_ISerializable));
            if (!serializable)
                return false;
            ClassValueRef target;
            serializable->GetClassDescriptor(target);
            for (uint32_t i = 0; i < count; ++i)
                if (!ReadPropertyRecord(target, 0))
                    return false;
        }

        // Runs only after all records are read, since a property may refer to an object whose own
        // properties come later in the stream. A failed read runs no post-load at all.
        for (IClassObject* object : mTable)
            if (auto* serializable = object ? static_cast<ISerializable*>(object->AsInterface(kIID_ISerializable))
                                            : nullptr)
            {
                ClassValueRef descriptor;
                serializable->GetClassDescriptor(descriptor);
                if (descriptor.mpType && descriptor.mpType->mpPostLoad)
                    descriptor.mpType->mpPostLoad(serializable);
            }
        return true;
    }

private:
    bool ReadBytes(void* data, uint32_t size)
    {
        if (size == 0)
            return true;
        const uint32_t got = mpStream->Read(data, size);
        return got == size;
    }
    bool ReadU16(uint16_t& value)
    {
        uint8_t b[2];
        if (!ReadBytes(b, 2))
            return false;
        // Built from single bytes, low byte first, whatever the host's order: 0x34 0x12 gives
        // 0x1234.
        value = uint16_t(b[0] | b[1] << 8);
        return true;
    }
    bool ReadU32(uint32_t& value)
    {
        uint8_t b[4];
        if (!ReadBytes(b, 4))
            return false;
        value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }
    bool ReadKey(ResourceKey& key)
    {
        return ReadU32(key.mInstance) && ReadU32(key.mType) && ReadU32(key.mGroup);
    }
    bool Skip(uint32_t bytes)
    {
        const int32_t at = mpStream->GetPosition();
        const uint32_t size = mpStream->GetSize();
        // The sum is formed in 64 bits so that a large count cannot wrap around; stopping exactly
        // at the end of the stream is allowed.
        if (at < 0 || size == IO::kSizeTypeError || uint64_t(uint32_t(at)) + bytes > size)
            return false;
        return mpStream->SetPosition(int32_t(uint32_t(at) + bytes));
    }

    // Adds exactly one table entry on success, null if the resource is not found. Only version 3
    // has the form byte; earlier versions keep form 0, a resource key.
    bool ReadHitMask(ResourceManager* resources)
    {
        uint8_t form = 0;
        if (mVersion == 3 && !ReadBytes(&form, 1))
            return false;
        if (form == 1)
        {
            uint32_t width = 0, height = 0, n = 0;
            if (!ReadU32(width) || !ReadU32(height) || !ReadU32(n))
                return false;
            // Run entries are 16-bit pixel indices: no more of them than there are indices.
            if (n > 0x10000u || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
                return false;
            std::vector<uint32_t> runs(n);
            for (uint32_t& run : runs)
            {
                uint16_t entry = 0;
                if (!ReadU16(entry))
                    return false;
                run = entry;
            }
            auto* mask = NewAllocated<HitMaskResource>("AxlWin/RLEHitMask", nullptr);
            if (!mask)
                return false;
            mask->AddRef();
            const int32_t size[2] = {int32_t(width), int32_t(height)};
            mask->SetData(size, runs);
            mTable.push_back(mask);
            return true;
        }
        // A form byte other than 0 or 1 would leave a hole that shifts every later index.
        if (form != 0)
            return false;
        ResourceKey key;
        if (!ReadKey(key))
            return false;
        key.mType = kClassRLEHitMask;
        IResourceObject* resource = nullptr;
        IClassObject* mask = nullptr;
        if (resources && resources->GetResource(key, &resource) && resource)
        {
            // A resource of another class leaves the slot empty. The mask gets the table's
            // reference before the one from GetResource is dropped.
            if (auto* hitMask = dynamic_cast<HitMaskResource*>(resource))
            {
                mask = hitMask;
                mask->AddRef();
            }
            resource->Release();
        }
        mTable.push_back(mask);
        return true;
    }

    bool SkipValues(uint16_t type, uint32_t count)
    {
        if (mVersion == 1)
        {
            uint32_t bytes = 0;
            return ReadU32(bytes) && Skip(bytes);
        }
        if (type == kTypeTransform)
            return false;
        if (type == kTypeStruct)
        {
            uint32_t bytes = 0;
            return ReadU32(bytes) && Skip(bytes);
        }
        if (type == kTypeString)
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                // Length 0xFFFF stands for a localized text given by two 32-bit ids, 8 bytes; any
                // other length counts 2-byte units, so 5 means 10 bytes.
                uint16_t length = 0;
                if (!ReadU16(length) || !Skip(length == 0xFFFF ? 8u : uint32_t(length) * 2u))
                    return false;
            }
            return true;
        }
        // An object is stored as a 16-bit table index. The largest product, 16 times 65535, fits
        // easily in 32 bits.
        const uint32_t size = type == kTypeObject ? 2 : StreamElementSize(type);
        return Skip(size * count);
    }

    // Texts are copied into mScratch with a closing zero and last only as long as the reader. The
    // output pointer is set only on success.
    bool ReadString(const char16_t*& text)
    {
        uint16_t length = 0;
        if (!ReadU16(length))
            return false;
        if (length == 0xFFFF)
        {
            uint32_t table = 0, id = 0;
            if (!ReadU32(table) || !ReadU32(id))
                return false;
            // The copy is needed because a local object supplies the text. A missing text becomes
            // an empty one and does not fail the read.
            cLocalizedAssetString localized(table, id);
            const char16_t* found = localized.GetText();
            const size_t n = found ? std::char_traits<char16_t>::length(found) : 0;
            auto* copy = static_cast<char16_t*>(Allocate((n + 1) * sizeof(char16_t), 2));
            if (!copy)
                return false;
            if (n)
                std::memcpy(copy, found, n * sizeof(char16_t));
            copy[n] = 0;
            text = copy;
            return true;
        }
        auto* copy = static_cast<char16_t*>(Allocate((size_t(length) + 1) * sizeof(char16_t), 2));
        if (!copy)
            return false;
        for (uint16_t i = 0; i < length; ++i)
        {
            uint16_t unit = 0;
            if (!ReadU16(unit))
                return false;
            copy[i] = char16_t(unit);
        }
        copy[length] = 0;
        text = copy;
        return true;
    }

    // False means the whole read has to stop. A property the class does not know, or one with
    // another count or an incompatible type, is skipped instead, so the rest of the layout still
    // loads.
    bool ReadPropertyRecord(const ValueRef& target, int depth)
    {
        uint32_t id = 0;
        uint16_t type = 0, count = 0;
        if (!ReadU32(id) || !ReadU16(type) || !ReadU16(count))
            return false;
        if (type < kTypeBool || type > kTypeStruct)
            return false;
        ValueRef owner;
        const PropertyDescriptor* descriptor = FindDescriptor(target, id, owner);
        if (!descriptor)
            return SkipValues(type, count);
        if (!descriptor->IsVariableCount() && descriptor->mCount != count)
            return SkipValues(type, count);
        const uint16_t declared = descriptor->TypeCode();
        // A stored int32 may fill a declared uint32, but an int16 may not fill an int32.
        if (declared != type && !AreSignCompatibleTypes(declared, type))
            return SkipValues(type, count);
        ValueRef value;
        if (!PrepareValues(*descriptor, owner, count, value, false))
            return false;
        const bool read = count == 0 || ReadValues(type, count, value, depth);
        // Store is not reached after a failed read, so a setter never receives half-filled values.
        const bool committed = read && Store(*descriptor, owner, value);
        // Structures handed to a setter are scratch copies: the texts and references their
        // members took go once the setter has taken its own.
        if (type == kTypeStruct && descriptor->mpAccessor && descriptor->mpAccessor->mpSetter)
            ReleaseStructMembers(value, 0);
        return committed;
    }

    bool ReadValues(uint16_t type, uint32_t count, const ValueRef& value, int depth)
    {
        switch (type)
        {
        case kTypeObject:
        {
            // The slots borrow the table's pointers; no reference is added here.
            auto* slots = static_cast<IClassObject**>(value.mpAddress);
            for (uint32_t i = 0; i < count; ++i)
            {
                uint16_t index = 0;
                if (!ReadU16(index))
                    return false;
                // An index past the table is no object, like 0xFFFF.
                slots[i] = index < mTable.size() ? mTable[index] : nullptr;
            }
            return true;
        }
        case kTypeStruct:
        {
            // The byte count is there for SkipValues; here the member counts lead through the
            // data.
            uint32_t bytes = 0;
            if (!ReadU32(bytes) || depth >= kMaxStructDepth || !value.mpType)
                return false;
            for (uint32_t k = 0; k < count; ++k)
            {
                uint16_t n = 0;
                if (!ReadU16(n) || n > kLayoutStreamMaxProperties)
                    return false;
                // Elements lie one after another: with a type size of 24, the third starts at byte
                // 48.
                const ValueRef element{value.mpType,
                                       static_cast<char*>(value.mpAddress) + size_t(value.mpType->mSize) * k, 1};
                for (uint16_t i = 0; i < n; ++i)
                    if (!ReadPropertyRecord(element, depth + 1))
                        return false;
            }
            return true;
        }
        case kTypeString:
        {
            auto* slots = static_cast<const char16_t**>(value.mpAddress);
            for (uint32_t i = 0; i < count; ++i)
                if (!ReadString(slots[i]))
                    return false;
            return true;
        }
        default:
        {
            const uint32_t size = StreamElementSize(type);
            // The destination holds elements of the declared type; sign-compatible types
            // have the same size.
            if (value.mpType && value.mpType->mSize < size)
                return false;
            // All values arrive in one read and unchanged: 3 values of type int32 take 12 bytes.
            // Unlike ReadU32, this relies on a little-endian host.
            return ReadBytes(value.mpAddress, size * count);
        }
        }
    }

    IO::IStream* mpStream;
    ILayoutGraph* mpGraph;
    IO::TokenIOContext mIOContext;
    StackAllocator mScratch;
    uint16_t mVersion = 0;
    std::vector<IClassObject*> mTable;
};

} // namespace

bool ReadLayoutStream(IO::IStream* stream, ILayoutGraph* graph)
{
    if (!stream || !graph)
        return false;
    cStreamReader reader(stream, graph);
    return reader.Run();
}

LayoutStreamDeserializer* LayoutStreamDeserializer::Create()
{
    return NewAllocated<LayoutStreamDeserializer>("OV_UI/LayoutStreamDeserializer", nullptr);
}

// DestroyAllocated matches the NewAllocated in Create, so instances have to come from there.
int32_t LayoutStreamDeserializer::Release()
{
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

void* LayoutStreamDeserializer::AsInterface(uint32_t id)
{
    return id == kIID_ILayoutReader || id == kIID_RefCounted ? this : nullptr;
}

// For a binary stream, 0 means success. The providers matter only to the XML path; a null stream
// goes there too, and a binary stream with a null graph is reported as failed.
uint32_t LayoutStreamDeserializer::Read(IO::IStream* stream, const char16_t* name, ILayoutGraph* graph,
                                        const std::vector<ISerializationProvider*>& providers,
                                        LayoutErrorCallback callback, uint32_t userData)
{
    if (stream)
    {
        const int32_t start = stream->GetPosition();
        uint8_t b[4] = {};
        const uint32_t got = stream->Read(b, 4);
        const uint32_t magic = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        // SetPosition stands before the magic test so that a stream without the magic is rewound
        // too and the XML reader gets its first bytes. Fewer than 4 bytes read also leads to the
        // XML reader.
        if (start >= 0 && stream->SetPosition(start) && got == 4 && magic == kLayoutStreamMagic)
        {
            if (graph)
                graph->Clear();
            // A failed read keeps the roots it made, for the caller to release.
            if (ReadLayoutStream(stream, graph))
                return 0;
            if (callback)
                callback(kLayoutStreamFailed, name, 0, 0, userData);
            return kLayoutStreamFailed;
        }
    }
    return ReadXmlLayout(stream, name, graph, providers, callback, userData);
}

} // namespace Zo::AxlWin
