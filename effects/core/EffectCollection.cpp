/*
 * Stores the parts of a compiled effect script and converts them to and from one versioned stream.
 * Descriptions sit in one list per type and are referred to by type and index, so component
 * entries depend on the list order. The lists own a reference to each description, taken when it
 * is added or handed over by its reader. Read and Write go through the same sections in the same
 * order, so a change to one must be matched in the other. Names and ids each have a map for lookup
 * and a vector for order, which must change together.
 */
#include "effects/core/EffectCollection.h"

#include "effects/ComponentRegistry.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/TextUtil.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

#include <algorithm>

namespace Plexa
{

namespace
{

// The fewest bytes one effect record takes in the stream. Read passes it to Count to refuse a
// count the remaining bytes could not hold: with 490 bytes left, at most 10 records pass.
constexpr uint32_t kEffectRecordMinimumSize = 49;

} // namespace

size_t cEffectCollection::NameHash::operator()(const std::string& name) const
{
    return Zo::StdC::FNV1Hash(name.data(), name.size());
}

cEffectCollection::cEffectCollection()
{
    mEffectNames.max_load_factor(1.0f);
    mEffectIds.max_load_factor(1.0f);
}

cEffectCollection::~cEffectCollection()
{
    Clear();
}

int32_t cEffectCollection::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    // Put back to one before the delete, so a matched AddRef and Release made during destruction
    // goes to two and back to one instead of reaching zero and deleting twice.
    mRefCount = 1;
    delete this;
    return 0;
}

void cEffectCollection::ClearList(List& list)
{
    for (cDescription* description : list)
        if (description)
            description->Release();
    list.clear();
}

void cEffectCollection::Clear()
{
    mEffectNames.clear();
    mNameOrder.clear();
    mEffectIds.clear();
    mIdOrder.clear();
    mEffects.clear();
    for (List& list : mDescriptions)
        ClearList(list);
    for (List& list : mResourceDescriptions)
        ClearList(list);
}

int32_t cEffectCollection::AddEffect(const EffectRecord& record)
{
    mEffects.push_back(record);
    return int32_t(mEffects.size() - 1);
}

int32_t cEffectCollection::AddDescription(uint32_t type, cDescription* description)
{
    if (type >= kComponentTypeCount)
        return -1;
    // The store takes its own reference and the caller keeps its own. A null is accepted too and
    // still takes a place in the list, so users of the lists test for it.
    if (description)
        description->AddRef();
    mDescriptions[type].push_back(description);
    return int32_t(mDescriptions[type].size() - 1);
}

cDescription* cEffectCollection::GetDescription(int32_t index, uint32_t type) const
{
    if (type >= kComponentTypeCount || index < 0 || size_t(index) >= mDescriptions[type].size())
        return nullptr;
    return mDescriptions[type][size_t(index)];
}

int32_t cEffectCollection::AddResourceDescription(uint32_t type, cDescription* description)
{
    if (type >= kResourceDescriptionTypeCount)
        return -1;
    if (description)
        description->AddRef();
    mResourceDescriptions[type].push_back(description);
    return int32_t(mResourceDescriptions[type].size() - 1);
}

cDescription* cEffectCollection::GetResourceDescription(int32_t index, uint32_t type) const
{
    if (type >= kResourceDescriptionTypeCount || index < 0 || size_t(index) >= mResourceDescriptions[type].size())
        return nullptr;
    return mResourceDescriptions[type][size_t(index)];
}

uint32_t cEffectCollection::DescriptionCount(uint32_t type) const
{
    return type < kComponentTypeCount ? uint32_t(mDescriptions[type].size()) : 0;
}

uint32_t cEffectCollection::ResourceDescriptionCount(uint32_t type) const
{
    return type < kResourceDescriptionTypeCount ? uint32_t(mResourceDescriptions[type].size()) : 0;
}

// ---- resource lists

uint32_t cEffectCollection::GetEffectResources(int32_t index, ResourceListElement* cursor, uint32_t room)
{
    std::vector<bool> listed(mEffects.size(), false);
    return EffectResources(index, cursor, room, listed);
}

uint32_t cEffectCollection::GetDescriptionResources(int32_t index, uint32_t type, ResourceListElement* cursor,
                                                    uint32_t room)
{
    std::vector<bool> listed(mEffects.size(), false);
    return DescriptionResources(index, type, cursor, room, listed);
}

uint32_t cEffectCollection::DescriptionResources(int32_t index, uint32_t type, ResourceListElement* cursor,
                                                 uint32_t room, std::vector<bool>& listed)
{
    // Type 0 stands for a nested effect, so the index is an effect index here, not a place in a
    // description list. The shared listed flags carry over into the nested walk.
    if (type == 0)
        return EffectResources(index, cursor, room, listed);
    const ComponentTypeRegistration* registration = FindComponentType(type);
    const cDescription* description = GetDescription(index, type);
    if (!registration || !registration->listResources || !description)
        return 0;
    return registration->listResources(*this, description, cursor, room);
}

uint32_t cEffectCollection::EffectResources(int32_t index, ResourceListElement* cursor, uint32_t room,
                                            std::vector<bool>& listed)
{
    // Indices above the base refer to another collection: the low 24 bits pick the entry in
    // mImports. The import is listed as one effect id without being opened, and counts as 1 even
    // when there is no room to write it.
    if (index > EffectComponentEntry::kImportIndexBase) {
        const size_t import = size_t(uint32_t(index) & 0xFFFFFFu);
        if (import >= mImports.size() || mImports[import] == kNoResource)
            return 0;
        if (cursor && room > 0)
            *cursor = {mImports[import], kResourceEffect};
        return 1;
    }
    if (index < 0 || size_t(index) >= mEffects.size() || listed[size_t(index)])
        return 0; // each effect once per walk, so an effect that reaches itself ends
    listed[size_t(index)] = true;
    uint32_t total = 0;
    for (const EffectComponentEntry& entry : mEffects[size_t(index)].mComponents) {
        const uint32_t n = DescriptionResources(entry.mDescriptionIndex, entry.mType, cursor, room, listed);
        total += n;
        // The call may count more than it could write, so the cursor moves by the smaller number:
        // with room for 3 and a count of 5 it moves 3 places, the room drops to 0 and the walk
        // stops. Without a cursor the walk runs to the end.
        if (cursor) {
            const uint32_t used = std::min(n, room);
            cursor += used;
            room -= used;
            if (room == 0)
                break;
        }
    }
    return total;
}

// ---- reading

bool cEffectCollection::ReadBlocks(cStreamReader& in, bool resources)
{
    for (;;) {
        const uint16_t type = in.U16();
        if (!in.Ok())
            return false;
        // The end mark has no version or size after it, so it is tested before those are read.
        if (type == kEndOfBlocks)
            return true;
        const uint16_t version = in.U16();
        const uint32_t size = in.U32();
        // Checked before the block is allocated, so a damaged size does not ask for more memory
        // than the stream has bytes.
        if (!in.Fits(size, 1)) {
            ZO_TRACE("Plexa", 150, "Collection block of type %u runs past the stream (%u bytes)\n", type, size);
            return false;
        }
        ReadDescriptionFunction read = nullptr;
        uint32_t minVersion = 0, maxVersion = 0, minStoredSize = 1;
        if (resources) {
            if (const ResourceDescriptionTypeRegistration* r = FindResourceDescriptionType(type))
                read = r->readDescription, minVersion = r->minVersion, maxVersion = r->maxVersion;
        } else if (const ComponentTypeRegistration* r = FindComponentType(type)) {
            read = r->readDescription, minVersion = r->minVersion, maxVersion = r->maxVersion;
            minStoredSize = r->minStoredSize;
        }
        // The whole block is copied out first, so the outer stream stands at the next block
        // however much of this one the reader uses.
        std::vector<uint8_t> block(size);
        if (!in.Bytes(block.data(), size))
            return false;
        if (!read || version < minVersion || version > maxVersion)
            continue; // skipped by its size
        Zo::IO::MemoryStream blockStream(block.data(), size, true, false);
        cStreamReader blockIn(blockStream);
        // The count is bounded by the bytes after it: with a minimum of 4 bytes each, a 44-byte
        // block leaves 40 and can hold 10 descriptions at most. Where a description may take no
        // bytes there is no such bound, and kMaxBytelessDescriptions limits the count instead.
        const uint32_t count = minStoredSize > 0 ? blockIn.Count(minStoredSize) : blockIn.U32();
        if (!blockIn.Ok() || (minStoredSize == 0 && count > kMaxBytelessDescriptions)) {
            ZO_TRACE("Plexa", 150, "Collection block of type %u holds a count larger than the block\n", type);
            return false;
        }
        List& list = resources ? mResourceDescriptions[type] : mDescriptions[type];
        // resize drops raw pointers without releasing them, so the surplus is released first:
        // going from 5 entries to 3, entries 3 and 4 go here, and 0 to 2 are replaced one at a
        // time below.
        for (size_t i = count; i < list.size(); ++i)
            if (list[i])
                list[i]->Release();
        list.resize(count, nullptr);
        for (uint32_t i = 0; i < count; ++i) {
            cDescription* description = read(blockIn, version);
            // A description returned although the data ran out still carries a reference, which
            // has to be released here.
            if (!description || !blockIn.Ok()) {
                if (description)
                    description->Release();
                ZO_TRACE("Plexa", 150, "Description %u of type %u (version %u) is cut short by its block\n", i,
                         type, version);
                return false;
            }
            if (list[i])
                list[i]->Release();
            list[i] = description; // the reader's reference
        }
    }
}

bool cEffectCollection::Read(Zo::IO::IStream& stream)
{
    cStreamReader in(stream);
    const uint16_t version = in.U16();
    if (!in.Ok() || version != kStreamVersion) {
        ZO_TRACE("Plexa", 150, "Collection stream version %u is not %u\n", version, kStreamVersion);
        return false;
    }
    if (!ReadBlocks(in, false) || !ReadBlocks(in, true))
        return false;
    const uint16_t sectionVersion = in.U16();
    mEffects.assign(in.Count(kEffectRecordMinimumSize), EffectRecord{});
    // Records are read without a check after each one; a failure is caught by the in.Ok() tests
    // further down.
    for (EffectRecord& record : mEffects)
        ReadEffectRecord(in, sectionVersion, record);
    mEffectIds.clear();
    mIdOrder.clear();
    for (;;) {
        const int32_t key = in.I32();
        if (!in.Ok() || key < 0)
            break;
        SetEffectId(key, in.U64());
    }
    mEffectNames.clear();
    mNameOrder.clear();
    for (;;) {
        const int32_t index = in.I32();
        if (!in.Ok() || index < 0)
            break;
        std::string name;
        in.Text(name);
        SetEffectName(name.c_str(), index);
    }
    mImports.assign(in.Count(8), 0);
    for (uint64_t& id : mImports)
        id = in.U64();
    if (!in.Ok()) {
        ZO_TRACE("Plexa", 150, "Collection stream is cut short\n");
        return false;
    }
    return true;
}

// ---- writing

bool cEffectCollection::WriteBlocks(cStreamWriter& out, bool resources)
{
    const uint32_t types = resources ? kResourceDescriptionTypeCount : kComponentTypeCount;
    for (uint32_t type = 0; type < types; ++type) {
        const List& list = resources ? mResourceDescriptions[type] : mDescriptions[type];
        if (list.empty())
            continue;
        WriteDescriptionFunction write = nullptr;
        uint32_t version = 0;
        if (resources) {
            const ResourceDescriptionTypeRegistration& r = ResourceDescriptionTypes()[type];
            write = r.writeDescription, version = r.maxVersion;
        } else {
            const ComponentTypeRegistration& r = ComponentTypes()[type];
            write = r.writeDescription, version = r.maxVersion;
        }
        if (!write) {
            ZO_TRACE("Plexa", 150, "Collection not written: %s type %u has no writer\n",
                     resources ? "resource description" : "component", type);
            return false;
        }
        // A writer without a stream only counts bytes. This pass gives the size, which has to be
        // written ahead of the data, and finds a null or failing description before the block's
        // header goes out. Each description is written twice, so its writer must give the same
        // bytes both times.
        cStreamWriter counter(nullptr);
        for (const cDescription* description : list)
            if (!description || !write(*description, counter)) {
                ZO_TRACE("Plexa", 150, "Collection not written: a description of %s type %u cannot be written\n",
                         resources ? "resource description" : "component", type);
                return false;
            }
        out.U16(uint16_t(type));
        out.U16(uint16_t(version));
        // The 4 bytes added are the count field: three descriptions of 20 bytes give a size of 64.
        out.U32(uint32_t(counter.Written() + 4));
        out.U32(uint32_t(list.size()));
        for (const cDescription* description : list)
            write(*description, out);
    }
    out.U16(kEndOfBlocks);
    return out.Ok();
}

bool cEffectCollection::Write(Zo::IO::IStream& stream)
{
    cStreamWriter out(&stream);
    out.U16(kStreamVersion);
    if (!WriteBlocks(out, false) || !WriteBlocks(out, true))
        return false;
    out.U16(kEffectSectionVersion);
    out.U32(uint32_t(mEffects.size()));
    for (const EffectRecord& record : mEffects)
        WriteEffectRecord(out, record);
    // The vector drives the loop because an unordered_map has no fixed order. Its keys must all be
    // in the map, or at() throws.
    for (int32_t key : mIdOrder) {
        out.I32(key);
        out.U64(mEffectIds.at(key));
    }
    out.I32(-1);
    for (const std::string& name : mNameOrder) {
        out.I32(mEffectNames.at(name));
        out.Text(name);
    }
    out.I32(-1);
    out.U32(uint32_t(mImports.size()));
    for (uint64_t id : mImports)
        out.U64(id);
    return out.Ok();
}

// ---- names

bool cEffectCollection::FindEffectName(std::string& out, const char* name) const
{
    const auto found = mEffectNames.find(name ? name : "");
    if (found == mEffectNames.end())
        return false;
    out = found->first;
    return true;
}

int32_t cEffectCollection::FindEffectIndex(const char* name) const
{
    const auto found = mEffectNames.find(name ? name : "");
    return found == mEffectNames.end() ? -1 : found->second;
}

void cEffectCollection::ListEffectNames(std::vector<EffectNameEntry>& out, const char* pattern) const
{
    for (const std::string& name : mNameOrder)
        if (pattern == nullptr || Zo::TextUtil::WildcardMatch(name.c_str(), pattern, false))
            out.push_back({name, {}, nullptr});
}

void cEffectCollection::SetEffectName(const char* name, int32_t index)
{
    const std::string key = name ? name : "";
    // A repeated name takes the new index but keeps its first place in mNameOrder, so it is
    // written once. The index must not be negative, because Read takes a negative one as the end
    // of the table.
    const auto [it, added] = mEffectNames.emplace(key, index);
    if (added)
        mNameOrder.push_back(key);
    else
        it->second = index;
}

void cEffectCollection::SetEffectId(int32_t key, uint64_t value)
{
    // As with names, the order vector grows only for a new key, and a negative key would end the
    // id table on reading.
    const auto [it, added] = mEffectIds.emplace(key, value);
    if (added)
        mIdOrder.push_back(key);
    else
        it->second = value;
}

// ---- resource descriptions and the manager

void cEffectCollection::RegisterResourceDescriptions(cEffectsManager* manager)
{
    // A type without a create hook is skipped whole, and null entries are passed over, so a hook
    // is not handed a null description.
    for (uint32_t type = 0; type < kResourceDescriptionTypeCount; ++type)
        if (auto hook = ResourceDescriptionTypes()[type].createHook)
            for (cDescription* description : mResourceDescriptions[type])
                if (description)
                    hook(description, manager);
}

void cEffectCollection::UnregisterResourceDescriptions(cEffectsManager* manager)
{
    // Release hooks run in the same type and list order as the create hooks, not in reverse.
    for (uint32_t type = 0; type < kResourceDescriptionTypeCount; ++type)
        if (auto hook = ResourceDescriptionTypes()[type].releaseHook)
            for (cDescription* description : mResourceDescriptions[type])
                if (description)
                    hook(description, manager);
}

} // namespace Plexa
