#pragma once
// cPropertyDescription: a reference-counted description made of entries, each a kind and a
// value. An entry of kind 21 (kKindMaterialReferences) holds material ids instead of a value,
// and the counted object that keeps the materials' sources alive (its container, opaque here:
// the renderer fills it when it renumbers the ids).
//
// Binary form, big-endian u32s:
//   entry count, then each entry: its kind, then
//     kind 21: the id count and the ids (the container is not stored);
//     any other kind: the value in the variant binary form (VariantBinaryForm.h).

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <cstdint>
#include <vector>

namespace Zo::IO {
class IStream;
}

class cPropertyDescription final : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    static constexpr uint32_t kKindMaterialReferences = 21;

    struct Entry
    {
        uint32_t mKind = 0;
        ZoVariant mValue;                   // every kind but 21
        std::vector<uint32_t> mMaterialIds; // kind 21
        zostl::intrusive_ptr<Zo::COM::IRefCount> mContainer; // kind 21; null until filled
    };

    cPropertyDescription() = default;

    // Replaces the entries with what the stream holds. False, with the entries unchanged, on
    // a short read, a count that the bytes left cannot hold, or a value without a binary form.
    bool Read(Zo::IO::IStream* stream);
    // False when a value has no binary form or a write fails.
    bool Write(Zo::IO::IStream* stream) const;

    std::vector<Entry> mEntries;

private:
    ~cPropertyDescription() override = default;
};
