/*
 * Opens resource database records for reading and tracks them in one table from integer handle to
 * record, which the open, close and count functions share. The localized open runs the plain open
 * once per alternative group and finally with the caller's own key. A table entry holds its record
 * until the handle is closed, which closes and releases the record and so ends the use of its
 * stream.
 */
#include "ui/windows/core/ResourceStreams.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"

#include <unordered_map>

namespace {

struct OpenStream
{
    IDatabaseRecord* mpRecord = nullptr;
    uint32_t mCount = 0;
};

// Built on first use, so a call made during static initialization still finds a constructed table.
std::unordered_map<int32_t, OpenStream>& Table()
{
    static std::unordered_map<int32_t, OpenStream> table;
    return table;
}

int32_t gLastHandle = 0;

} // namespace

int32_t OpenResourceStream(const Zo::ResourceKey& key, Zo::IO::IStream*& stream)
{
    stream = nullptr;
    ResourceManager* resources = GetResourceManager();
    if (!resources)
        return -1;
    IDatabase* database = resources->FindRecordKey(key, nullptr, nullptr);
    if (!database)
        return -1;
    IDatabaseRecord* record = nullptr;
    if (!database->OpenRecord(key, &record, 1, 6, true, nullptr) || !record)
        return -1;
    // The counter wraps past the largest handle back to 1, never to -1 or 0.
    gLastHandle = gLastHandle == INT32_MAX ? 1 : gLastHandle + 1;
    Table()[gLastHandle] = OpenStream{record, 1};
    stream = record->GetStream();
    return gLastHandle;
}

int32_t OpenResourceStreamLocalized(bool tryAlternatives, const Zo::ResourceKey& key, Zo::IO::IStream*& stream)
{
    stream = nullptr;
    if (tryAlternatives) {
        cPropertyList* list = nullptr;
        IPropertyManager* properties = GetPropertyManager();
        if (properties && properties->GetPropertyList(kUIPropertyList, 0, list) && list) {
            uint32_t count = 0;
            const uint32_t* groups = nullptr;
            int32_t handle = -1;
            // The key's type doubles as the id of the property that lists the groups. A failed
            // attempt leaves the stream null and the loop running; the first success ends it.
            if (cPropertyList::GetArrayUInt32(list, key.mType, count, groups))
                for (uint32_t i = 0; i < count && handle == -1; ++i)
                    handle = OpenResourceStream(Zo::ResourceKey{key.mInstance, key.mType, groups[i]}, stream);
            // Released only after the loop, because groups may point into the list.
            list->Release();
            if (handle != -1)
                return handle;
        }
    }
    return OpenResourceStream(key, stream);
}

void CloseResourceStream(int32_t handle)
{
    auto found = Table().find(handle);
    if (found == Table().end())
        return;
    // This reference points into the table entry, so the erase has to come last.
    OpenStream& open = found->second;
    open.mpRecord->Close();
    if (--open.mCount == 0) {
        open.mpRecord->Release();
        Table().erase(found);
    }
}

uint32_t GetResourceStreamCount(int32_t handle)
{
    auto found = Table().find(handle);
    return found == Table().end() ? 0 : found->second.mCount;
}

size_t GetOpenResourceStreamCount()
{
    return Table().size();
}
