/*
 * Loads and stores a list of property descriptions together with the material references of their
 * entries, and offers this as create, read and write hooks. Loading makes two passes: the
 * descriptions first, then one reference list for each material-reference entry in the same order.
 * Writing makes the same two passes, so a change to one side needs the matching change in the
 * other. References are counted by hand: a pointer kept in one of the vectors here stands for one
 * reference, to be released once.
 */
#include "graphics/core/textures/DescriptionList.h"

#include "graphics/core/materials/IMaterialContainer.h"
#include "graphics/core/materials/MaterialRecords.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/GraphicsFactory.h"

#include "app/kernel/PropertyDescription.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/IStream.h"

#include <algorithm>
#include <cstdint>

namespace {

using Zo::IO::kEndianBig;

// The fewest bytes a description takes: its entry count.
constexpr uint64_t kLeastDescriptionBytes = 4;
// One stored material reference: id, element index (u16), container group and instance (the
// layout Materials::ReadMaterialReferences reads).
constexpr uint64_t kReferenceBytes = 14;

void ReleaseAll(std::vector<cPropertyDescription*>& descriptions)
{
    for (cPropertyDescription* description : descriptions)
        description->Release();
    descriptions.clear();
}

// A reference list that no manager resolves: passed over.
bool SkipReferences(Zo::IO::IStream* stream)
{
    uint32_t count = 0;
    // The limit itself is refused too: a count must be below kMaxMaterialReferences.
    if (!Zo::IO::ReadUint32(stream, count, kEndianBig) || count >= Materials::kMaxMaterialReferences)
        return false;
    // The product is 64-bit, so it cannot wrap before the checks below; 3 references give 42 bytes
    // to pass over.
    const uint64_t bytes = count * kReferenceBytes;
    // SetPosition takes a signed 32-bit offset, so a larger size must be refused before the cast.
    if (bytes > stream->GetAvailable() || bytes > uint64_t(INT32_MAX))
        return false;
    return count == 0 || stream->SetPosition(int32_t(bytes), Zo::IO::kPositionTypeCurrent);
}

// Renumbers the entry's ids through the reference list that follows; the containers loaded
// become the entry's container.
bool ReadReferences(Zo::IO::IStream* stream, cPropertyDescription::Entry& entry, IGameModelMaterials* materials,
                    const Zo::ResourceKey& key)
{
    if (!materials)
        return SkipReferences(stream);
    std::vector<Materials::IMaterialContainer*> loaded;
    // The ids are rewritten in place, while loaded receives containers that each carry a reference
    // this function must release.
    const int32_t replaced = materials->ReadMaterialReferences(stream, uint32_t(entry.mMaterialIds.size()),
                                                               entry.mMaterialIds.data(), &loaded, &key);
    entry.mContainer = nullptr; // stays null when nothing loaded
    if (!loaded.empty()) {
        auto* refs = new cMaterialContainerRefs;
        entry.mContainer = refs;
        for (Materials::IMaterialContainer* container : loaded) {
            // AddUnique takes its own reference, so the loaded one is dropped right after. A
            // container loaded twice ends with one reference in refs and both loaded ones
            // released.
            refs->AddUnique(container);
            container->Release();
        }
    }
    // Only a negative result is a failure; 0 replaced ids still counts as read.
    return replaced >= 0;
}

bool ReadHook(Zo::IO::IStream* stream, IResourceObject* object, uint32_t, IGameModelMaterials* materials)
{
    auto* list = dynamic_cast<cDescriptionList*>(object);
    return list && list->Read(stream, materials);
}

bool WriteHook(IResourceObject* object, Zo::IO::IStream* stream, uint32_t, IGameModelMaterials* materials)
{
    // The cast gives null for a null object or one of another class, and the hook then returns
    // false.
    auto* list = dynamic_cast<cDescriptionList*>(object);
    return list && list->Write(stream, materials);
}

IResourceObject* CreateHook(uint32_t type)
{
    if (type != kDescriptionListType)
        return nullptr;
    auto* list = new cDescriptionList;
    // This is the reference the caller receives and has to release.
    list->AddRef();
    return list;
}

} // namespace

cDescriptionList::cDescriptionList()
{
    SetCacheClass(kCacheClass);
}

void* cDescriptionList::QueryInterface(uint32_t type)
{
    // No reference is added, and the void pointer is that of a cDescriptionList, so it must be
    // cast back to exactly that type.
    return type == kDescriptionListType ? this : nullptr;
}

cDescriptionList::~cDescriptionList()
{
    ReleaseAll(mDescriptions);
}

bool cDescriptionList::Read(Zo::IO::IStream* stream, IGameModelMaterials* materials)
{
    // The count is multiplied in 64 bits: 0x40000001 needs 0x100000004 bytes, where a 32-bit
    // product would wrap to 4 and pass. Checking it first also bounds the reserve below.
    uint32_t version = 0, count = 0;
    if (!stream || !Zo::IO::ReadUint32(stream, version, kEndianBig) || version != kDescriptionListVersion ||
        !Zo::IO::ReadUint32(stream, count, kEndianBig) || count * kLeastDescriptionBytes > stream->GetAvailable())
        return false;
    std::vector<cPropertyDescription*> read;
    read.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        auto* description = new cPropertyDescription;
        description->AddRef();
        // Stored before it is read, so that ReleaseAll also frees a description whose own read
        // fails.
        read.push_back(description);
        if (!description->Read(stream)) {
            ReleaseAll(read);
            return false;
        }
    }
    const Zo::ResourceKey key = GetResourceKey();
    for (cPropertyDescription* description : read)
        for (cPropertyDescription::Entry& entry : description->mEntries)
            if (entry.mKind == cPropertyDescription::kKindMaterialReferences &&
                !ReadReferences(stream, entry, materials, key)) {
                ReleaseAll(read);
                return false;
            }
    // Nothing can fail from here on. After the swap, read holds the former descriptions, which the
    // next line releases.
    mDescriptions.swap(read);
    ReleaseAll(read);
    return true;
}

bool cDescriptionList::Write(Zo::IO::IStream* stream, IGameModelMaterials* materials) const
{
    if (!stream || !Zo::IO::WriteUint32(stream, kDescriptionListVersion, kEndianBig) ||
        !Zo::IO::WriteUint32(stream, uint32_t(mDescriptions.size()), kEndianBig))
        return false;
    for (const cPropertyDescription* description : mDescriptions)
        if (!description->Write(stream))
            return false;
    const Zo::ResourceKey key = GetResourceKey();
    for (const cPropertyDescription* description : mDescriptions)
        for (const cPropertyDescription::Entry& entry : description->mEntries) {
            if (entry.mKind != cPropertyDescription::kKindMaterialReferences)
                continue;
            if (!materials) {
                // The count must be written even when it is 0, since reading expects a list for
                // every entry of this kind.
                if (!Zo::IO::WriteUint32(stream, 0, kEndianBig))
                    return false;
                continue;
            }
            // The manager marks ids it cannot name; the ids are already written, so it works on a copy.
            std::vector<uint32_t> ids = entry.mMaterialIds;
            if (materials->WriteMaterialReferences(uint32_t(ids.size()), ids.data(), stream, &key) < 0)
                return false;
        }
    return true;
}

void cMaterialContainerRefs::AddUnique(Materials::IMaterialContainer* container)
{
    // Containers are compared by address, and the first one added keeps its place in the order.
    if (!container || std::find(mItems.begin(), mItems.end(), container) != mItems.end())
        return;
    container->AddRef();
    mItems.push_back(container);
}

cMaterialContainerRefs::~cMaterialContainerRefs()
{
    for (Materials::IMaterialContainer* container : mItems)
        container->Release();
}

DescriptionListHooks DefaultDescriptionListHooks()
{
    DescriptionListHooks hooks;
    hooks.create = &CreateHook;
    hooks.read = &ReadHook;
    hooks.write = &WriteHook;
    return hooks;
}
