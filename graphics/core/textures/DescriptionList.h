#pragma once
// The description list (type 0x01C135DA): a vector of property descriptions
// (app/kernel/PropertyDescription.h). Stored form, big-endian:
//   u32 version (1), u32 count, the count descriptions in their binary form, then, for each
//   description in order and each of its entries of kind 21 in order, the material reference
//   list of the material manager (its ReadMaterialReferences and WriteMaterialReferences, with
//   the list's own key as the default key).
// Reading renumbers the entry's material ids through the manager, and the containers that the
// manager loaded for them (one counted cMaterialContainerRefs, or none) become the entry's
// container. Without a manager a reference list is skipped (ids kept, no container) and
// written with count 0.

#include "graphics/core/textures/GraphicsResource.h"

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <vector>

class cGraphicsFactory;
struct DescriptionListHooks;
class cPropertyDescription;
class IGameModelMaterials;
namespace Materials {
class IMaterialContainer;
}
namespace Zo::IO {
class IStream;
}

inline constexpr uint32_t kDescriptionListVersion = 1;

class cDescriptionList final : public cGraphicsResource
{
public:
    static constexpr uint32_t kCacheClass = 4;

    cDescriptionList();
    // This list for its resource type (kDescriptionListType), else null.
    void* QueryInterface(uint32_t type) override;

    // Replaces the descriptions with what the stream holds. False, with the list unchanged, on
    // another version, a count that the bytes left cannot hold, a bad description, or a
    // reference list that the manager refuses or that the stream cannot hold.
    bool Read(Zo::IO::IStream* stream, IGameModelMaterials* materials);
    // The list as stored; the descriptions' ids are left as they are. False when a write fails.
    bool Write(Zo::IO::IStream* stream, IGameModelMaterials* materials) const;

    std::vector<cPropertyDescription*> mDescriptions; // one reference each

private:
    ~cDescriptionList() override;
};

// The material containers of one kind-21 entry, each held once (one reference each).
class cMaterialContainerRefs final : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    cMaterialContainerRefs() = default;
    // Keeps container (a reference of its own) unless it is held already.
    void AddUnique(Materials::IMaterialContainer* container);
    const std::vector<Materials::IMaterialContainer*>& GetItems() const { return mItems; }

private:
    ~cMaterialContainerRefs() override;
    std::vector<Materials::IMaterialContainer*> mItems;
};

// The reader and writer of description lists every factory starts with. They resolve material
// references through the materials of the factory's model context (none: passed over).
DescriptionListHooks DefaultDescriptionListHooks();
