/*
 * Samples the mesh boxes of library parts over a grid of handle settings and writes the resulting
 * records to a package and to loose files. The inner ExportBlockData walks the part groups, loads
 * each part that passes the filter, has BlockDataRecordBytes sample it, and releases it before the
 * next. Sampling changes the handles of the loaded part, so each box depends on the handle values
 * set just before it. The outer overload finds the part world, property manager and folder, then
 * hands over to the inner one.
 */
#include "bake/blockdata/BlockDataWriter.h"

#include "bake/blockdata/BakeInputs.h"
#include "bake/blockdata/BlockDataManager.h"
#include "bake/blockdata/BlockDataRecord.h"
#include "bake/blockdata/ModelWorldParts.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/kernel/AppDirectories.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/RecordBytes.h"
#include "app/resources/package/DatabasePackedFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

namespace BlockData {
namespace {

constexpr int32_t kHandleMode = 3; // a handle's value set within its range

struct sHandleRange
{
    float mMinimum = 0.0f;
    float mMaximum = 1.0f;
};

float DigitValue(const sHandleRange& range, int32_t digit)
{
    // Dividing by kWriterSteps - 1 puts the last digit exactly on the maximum. With 4 steps and a
    // range from 2 to 5, digits 0 to 3 give 2, 3, 4 and 5.
    return range.mMinimum + float(digit) / float(kWriterSteps - 1) * (range.mMaximum - range.mMinimum);
}

// The boxes of the part on the writer's grid, in odometer order (the last handle fastest).
std::vector<sBox> SampleBoxes(cModelWorldParts& parts, void* part, int32_t handles)
{
    std::vector<sHandleRange> ranges(static_cast<size_t>(handles));
    for (int32_t i = 0; i < handles; ++i)
    {
        sHandleRange& range = ranges[size_t(i)];
        // A handle whose range cannot be read is sampled from 0 to 1. Resetting the whole struct
        // also drops anything the failed call may have written into it.
        if (!parts.GetHandleRange(part, i, range.mMinimum, range.mMaximum))
            range = sHandleRange{};
        // Every handle starts at its minimum, matching the digits, which all start at 0.
        parts.SetHandle(part, i, kHandleMode, range.mMinimum, 1.0f);
    }
    // The grid grows as a power of the handle count: with 4 steps, 2 handles take 16 boxes and 8
    // handles take 65,536.
    size_t combinations = 1;
    for (int32_t i = 0; i < handles; ++i)
        combinations *= size_t(kWriterSteps);
    std::vector<sBox> boxes;
    boxes.reserve(combinations);
    std::vector<int32_t> digits(size_t(handles), 0);
    for (size_t n = 0; n < combinations; ++n)
    {
        // The box is taken before the odometer moves, so the first one belongs to all handles at
        // their minimum. With two handles the digits run (0,0), (0,1), (0,2), (0,3), (1,0) and so
        // on.
        boxes.push_back(parts.GetMeshBox(part));
        for (int32_t i = handles - 1; i >= 0; --i)
        {
            int32_t& digit = digits[size_t(i)];
            digit = (digit + 1) % kWriterSteps;
            parts.SetHandle(part, i, kHandleMode, DigitValue(ranges[size_t(i)], digit), 1.0f);
            // A digit that has not wrapped to 0 ends the carry, so handles further left keep their
            // values. After the last box every digit wraps, which returns all handles to their
            // minimum.
            if (digit != 0)
                break;
        }
    }
    return boxes;
}

// The (instance, group) pairs of the filter list's manifest keys.
std::set<std::pair<uint32_t, uint32_t>> FilterKeys(IPropertyManager& properties, uint32_t instance, uint32_t group)
{
    std::set<std::pair<uint32_t, uint32_t>> kept;
    cPropertyList* list = nullptr;
    // A missing list gives an empty set. The caller tests its own filtered flag, not whether the
    // set is empty, so this builds nothing instead of everything.
    if (!properties.GetPropertyList(instance, group, list) || !list)
        return kept;
    uint32_t count = 0;
    const Zo::ResourceKey* keys = nullptr;
    if (cPropertyList::GetArrayKey(list, kManifestKeys, count, keys) && keys)
        for (uint32_t i = 0; i < count; ++i)
            kept.emplace(keys[i].mInstance, keys[i].mGroup);
    list->Release();
    return kept;
}

// The package of the folder opened for writing (a new one when missing), or null.
DatabasePackedFile* OpenPackage(const std::u16string& folder)
{
    auto* package = new DatabasePackedFile;
    package->AddRef();
    // The path is joined without a separator, so the folder must already end in one.
    const std::u16string path = folder + kBlockDataPackage;
    if (!package->Init() || !package->SetPath(path.c_str()) ||
        !package->Open(Zo::IO::kAccessFlagReadWrite, Zo::IO::kDispositionDefault, false))
    {
        package->Shutdown();
        package->Release();
        return nullptr;
    }
    // The reference taken above passes to the caller, which closes, shuts down and releases the
    // package.
    return package;
}

bool WriteLooseFile(const std::u16string& path, const void* data, uint32_t size)
{
    auto* stream = new Zo::IO::FileStream(path.c_str());
    stream->AddRef();
    bool written = false;
    if (stream->Open(Zo::IO::kAccessFlagWrite, Zo::IO::kDispositionCreateAlways))
    {
        written = stream->Write(data, size);
        // Close stands on the left of && so that it runs even after a failed write; success needs
        // both.
        written = stream->Close() && written;
    }
    stream->Release();
    return written;
}

std::u16string LooseFileName(uint32_t group, uint32_t instance)
{
    // The name takes 31 characters plus the terminator, so it fits. The group comes before the
    // instance here, the reverse of the argument order of LoadPartModel.
    char name[48];
    std::snprintf(name, sizeof(name), "0x%08x!0x%08x.blockdata", group, instance);
    return ConvertToString16FromString8(name);
}

} // namespace

std::vector<uint8_t> BlockDataRecordBytes(cModelWorldParts& parts, void* part)
{
    // The count is held to both limits, so handles beyond them are never moved and keep the
    // setting the part was loaded with. A count of 0 or less gives a single box and is passed on
    // as 0.
    const int32_t handles =
        std::min(std::min(parts.GetHandleCount(part), int32_t(kMaxPartHandles)), int32_t(kMaxHandles));
    std::vector<sBox> boxes;
    if (handles > 0)
        boxes = SampleBoxes(parts, part, handles);
    else
        boxes.push_back(parts.GetMeshBox(part));
    return BuildBlockDataRecord(boxes, std::max(handles, 0));
}

int32_t ExportBlockData(cModelWorldParts& parts, IPropertyManager& properties, const std::u16string& folder,
                        uint32_t filterInstance, uint32_t filterGroup)
{
    // One nonzero half is enough to switch the filter on.
    const bool filtered = filterInstance != 0 || filterGroup != 0;
    const std::set<std::pair<uint32_t, uint32_t>> kept =
        filtered ? FilterKeys(properties, filterInstance, filterGroup) : std::set<std::pair<uint32_t, uint32_t>>{};
    // The loose folder first: it makes a missing player data folder for the package too.
    const std::u16string looseFolder = folder + kBlockDataFolder;
    std::error_code error;
    // The error code overload does not throw when the folder cannot be made, so the export carries
    // on.
    std::filesystem::create_directories(std::filesystem::path(looseFolder), error);
    DatabasePackedFile* package = OpenPackage(folder);

    int32_t built = 0;
    for (uint32_t group : kPartGroups)
    {
        std::vector<uint32_t> instances;
        properties.GetPropertyListIDs(group, instances);
        for (uint32_t instance : instances)
        {
            if (filtered && kept.count({instance, group}) == 0)
                continue;
            void* part = parts.LoadPartModel(instance, group, kExportCreationFlags);
            if (!part)
                continue;
            const std::vector<uint8_t> record = BlockDataRecordBytes(parts, part);
            // An empty record means there is nothing to write, but the part still has to be
            // released below.
            if (!record.empty())
            {
                const uint32_t size = uint32_t(record.size());
                Resource::WriteRecordBytes(package, {instance, kTypeId, group}, record.data(), size);
                WriteLooseFile(looseFolder + LooseFileName(group, instance), record.data(), size);
                // Counts records built, whatever the two writes return.
                ++built;
            }
            parts.ReleasePart(part);
        }
    }
    if (package)
    {
        package->Close();
        package->Shutdown();
        package->Release();
    }
    return built;
}

std::u16string PlayerDataFolder()
{
    std::u16string folder;
    // An empty path counts as unset here and leads to the user-data folder. That one is returned
    // even when empty, which the export checks for.
    if (FindAppDirectory(kAppDirAux, folder) && !folder.empty())
        return folder;
    if (FindAppDirectory(kAppDirUserData, folder))
        return folder;
    return {};
}

int32_t ExportBlockData(cBlockDataManager& manager, uint32_t filterInstance, uint32_t filterGroup)
{
    cModelWorldParts* parts = manager.GetPartWorld();
    IPropertyManager* properties = GetPropertyManager();
    const std::u16string folder = PlayerDataFolder();
    if (!parts || !properties || folder.empty())
        return 0;
    return ExportBlockData(*parts, *properties, folder, filterInstance, filterGroup);
}

} // namespace BlockData
