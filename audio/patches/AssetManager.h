#pragma once
// The asset manager indexes patch bundles: memory buffers, owned by the sound system, that hold
// patch texts and other named records. It never copies a record and never frees a buffer; it
// counts the lookups still using each bundle and tells when a buffer is no longer referenced.
//
// Bundle layout (32-bit little-endian numbers): a 24-byte header ("ZoPD"; the record form, the
// four bytes " 1.0" or the number 2 or 3; version 2; an unused word; the record counts of the
// first and second sections, the first at least 1), then the records back to back. A record is
// a name, in form 3 a 4-byte NUL-terminated type tag, a data length and the data. Names are a
// 25-byte space-padded field (" 1.0"), NUL-terminated text (2), or a counted field holding
// NUL-terminated text (3). Without a tag, first-section records are "pd", second-section ones
// "snr". The bundle is named after its first record, its main patch.
//
// Every part of a record must lie inside the buffer; a bundle with a record that does not fit
// is refused as a whole and nothing of it stays loaded.

#include "audio/patches/PdStlAllocator.h"
#include "audio/patches/PdTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

namespace ZoPd {

// Called for every "sns" record a bundle loads: name text, data, data length.
using BundleRecordCallback = void (*)(const char* name, const void* data, uint32_t length);

class AssetManager
{
public:
    AssetManager();
    virtual ~AssetManager();
    AssetManager(const AssetManager&) = delete;
    AssetManager& operator=(const AssetManager&) = delete;

    // Stores the replacement rule and interns the record type names. Always true.
    virtual bool InitAssetManager(bool allowReplace);
    // Unloads every bundle, then frees the bundles lookups still held; true when none was held.
    virtual bool UnloadAllBundles();
    // The data of the first record of bundle named record with type, in loading order; a "pd"
    // lookup with the empty bundle name looks in the bundle named after the record. Each
    // success must be matched by ReleasePatchText (data).
    virtual bool LookupPatchText(t_symbol bundle, t_symbol record, t_symbol type, const char** data,
                                 uint32_t* length);
    // Drops one reference of the bundle that pointer (its buffer or a record's data) belongs to.
    virtual bool ReleasePatchText(const void* pointer);

    void SetBundleRecordCallback(BundleRecordCallback callback) { mCallback = callback; }
    // Loads the bundle of the buffer; name receives its name (the empty symbol when a record
    // failed). A bundle of the same name is replaced when replacement is allowed.
    bool LoadBundle(const void* buffer, size_t size, t_symbol* name);
    // Takes the bundle of buffer out of the index; lookups not yet released keep it alive.
    bool UnloadBundle(const void* buffer, t_symbol* name);
    bool IsBufferReleased(const void* buffer) const;
    bool IsBundleLoaded(t_symbol name) const;
    uint32_t GetBundleCount() const { return static_cast<uint32_t>(mBinaryMap.size()); }

    t_symbol TypePd() const { return mTypePd; }
    t_symbol TypeGroup() const { return mTypeGroup; }

private:
    struct Entry
    {
        t_symbol name;
        t_symbol type;
        uint32_t length;
        const char* data;
    };
    using EntryMap = std::multimap<uint32_t, Entry, std::less<uint32_t>,
                                   tPdStlAllocator<std::pair<const uint32_t, Entry>>>;
    struct Bundle
    {
        int32_t references;
        const void* buffer;
        t_symbol name;
        EntryMap entries;
    };
    using BinaryMap = std::map<uint32_t, Bundle*, std::less<uint32_t>,
                               tPdStlAllocator<std::pair<const uint32_t, Bundle*>>>;
    using ReleaseMap = std::map<const void*, Bundle*, std::less<const void*>,
                                tPdStlAllocator<std::pair<const void* const, Bundle*>>>;

    void DestroyBundle(Bundle* bundle);
    bool AddEntry(Bundle* bundle, const Entry& entry);

    BinaryMap mBinaryMap;
    ReleaseMap mReleaseMap;
    BundleRecordCallback mCallback = nullptr;
    bool mAllowReplace = true;
    t_symbol mTypePd{}, mTypeGroup{}, mTypeSnr{}, mTypeSns{};
};

} // namespace ZoPd
