/*
 * Converts the entries to and from a big-endian stream, with mKind choosing between a list of
 * material ids and a variant. Read and Write must stay in step field by field. Read checks its
 * counts against the bytes left before it sizes a vector, and gathers the entries in a separate
 * list.
 */
#include "app/kernel/PropertyDescription.h"

#include "app/kernel/VariantBinaryForm.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/IStream.h"

namespace {

using Zo::IO::kEndianBig;

// The fewest bytes an entry takes: its kind and either an id count or a value's type and flags.
constexpr uint64_t kLeastEntryBytes = 8;

} // namespace

bool cPropertyDescription::Read(Zo::IO::IStream* stream)
{
    uint32_t count = 0;
    if (!stream || !Zo::IO::ReadUint32(stream, count, kEndianBig))
        return false;
    // The 64-bit product cannot wrap for a huge count. With 20 bytes left, 2 entries pass (16
    // bytes) and 3 fail (24).
    if (count * kLeastEntryBytes > stream->GetAvailable())
        return false;
    std::vector<Entry> entries(count);
    for (Entry& entry : entries) {
        if (!Zo::IO::ReadUint32(stream, entry.mKind, kEndianBig))
            return false;
        if (entry.mKind != kKindMaterialReferences) {
            if (!OV::ReadVariant(stream, entry.mValue))
                return false;
            continue;
        }
        uint32_t ids = 0;
        if (!Zo::IO::ReadUint32(stream, ids, kEndianBig) || uint64_t(ids) * 4 > stream->GetAvailable())
            return false;
        entry.mMaterialIds.resize(ids);
        if (ids && !Zo::IO::ReadUint32Array(stream, entry.mMaterialIds.data(), ids, kEndianBig))
            return false;
    }
    // Reached only after every entry was read, which keeps the old entries on failure; the new
    // ones have null containers.
    mEntries.swap(entries);
    return true;
}

bool cPropertyDescription::Write(Zo::IO::IStream* stream) const
{
    if (!stream || !Zo::IO::WriteUint32(stream, uint32_t(mEntries.size()), kEndianBig))
        return false;
    for (const Entry& entry : mEntries) {
        if (!Zo::IO::WriteUint32(stream, entry.mKind, kEndianBig))
            return false;
        if (entry.mKind != kKindMaterialReferences) {
            if (!OV::WriteVariant(stream, entry.mValue))
                return false;
            continue;
        }
        const auto ids = uint32_t(entry.mMaterialIds.size());
        // An empty id list is stored as the count 0 alone.
        if (!Zo::IO::WriteUint32(stream, ids, kEndianBig) ||
            (ids && !Zo::IO::WriteUint32Array(stream, entry.mMaterialIds.data(), ids, kEndianBig)))
            return false;
    }
    return true;
}
