/*
 * Fills the part capability tables from resources that are either line scripts or big-endian
 * images, and answers lookups on them. Resources are taken in turn, and one counts only when its
 * priority is above mGlobalPriority; a script's priority line or an accepted image then clears
 * what was loaded before. Script commands write straight into the tables through
 * PartCapsTextAccess while lines are parsed, whereas an image is read into local tables and moved
 * in at the end. The lookups and list expansion read the resulting tables, and BuildPartCapsImage
 * writes them back in the layout LoadImage reads.
 */
#include "animation/procedural/parts/PartCapabilities.h"

#include "animation/procedural/gait/ScriptLines.h"
#include "animation/runtime/rigs/BlockCapabilities.h"
#include "animation/runtime/resources/ResourceRecords.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "app/resources/IDatabase.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Evaluator.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include <algorithm>
#include <cstring>

namespace ProceduralAnim::Parts {

// Packs up to four characters with the first in the lowest byte, so "spin" gives 0x6E697073.
// Shorter text leaves the upper bytes zero, null or empty text gives 0, and characters past the
// fourth are ignored. Case matters here, unlike in NameHash.
uint32_t FourCC(const char* text)
{
    uint32_t code = 0;
    // The uint8_t cast keeps a character of 0x80 or more from sign-extending over the other bytes.
    for (int i = 0; text && i < 4 && text[i]; ++i)
        code |= uint32_t(uint8_t(text[i])) << (8 * i);
    return code;
}

// Key for mCapabilityMap and for deform entry names. Hashing with the lower-case option lets names
// match whatever their case.
uint32_t NameHash(const char* text)
{
    return Zo::StdC::FNV1HashString8(text, Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

// The tables and the parse context that the text commands of one resource reach.
struct PartCapsTextAccess
{
    PartCapabilities& caps;
    float priority = 0;                // the file's priority
    // Set when a deformSpec block opens and used as the key when it ends, so it has to survive the
    // deform lines between.
    uint32_t code = 0;                 // the deformSpec block's capability
    std::unique_ptr<DeformSpec> spec;  // the deformSpec block's entries, until its end

    // Strictly greater, so of two resources with equal priority the first one loaded stays.
    // mGlobalPriority keeps its old value during a parse, which makes the answer depend only on
    // the priority read so far from this file.
    bool Applies() const { return priority > caps.mGlobalPriority; }
    std::vector<CapabilityRecord>& Capabilities() { return caps.mCapabilities; }
    std::map<uint32_t, CapabilityRef>& Map() { return caps.mCapabilityMap; }
    std::map<uint32_t, std::vector<uint32_t>>& Aggregates() { return caps.mAggregates; }
    std::map<uint32_t, std::unique_ptr<DeformSpec>>& Specs() { return caps.mDeformSpecs; }
};

namespace {

enum class PartsKeyword
{
    Priority,
    Cap,
    Aggregate,
    Remap,
    Deform,
};

// One class serves all five line commands, and the keyword given at construction picks the case in
// ParseLine. The commands share the PartCapsTextAccess that arrives as the parser's context.
class PartsCommand final : public LineScript::Command
{
public:
    explicit PartsCommand(PartsKeyword keyword) : mKeyword(keyword) {}

    void SetParser(LineScript::Parser* parser, void* context) override
    {
        LineScript::Command::SetParser(parser, context);
        mAccess = static_cast<PartCapsTextAccess*>(context);
    }

    void ParseLine(LineScript::Line& line) override
    {
        if (!mAccess || !mpParser)
            return;
        PartCapsTextAccess& a = *mAccess;
        LineScript::Evaluator& evaluator = mpParser->GetEvaluator();
        switch (mKeyword)
        {
        case PartsKeyword::Priority:
            // Until this line is read the file has priority 0. It clears the tables when the file
            // applies, so capability lines have to come after it: anything this file added earlier
            // is dropped as well.
            a.priority = evaluator.ParseReal(line.GetArguments(1)[0]);
            if (a.Applies())
                a.caps.ClearPartCapabilities();
            return;
        case PartsKeyword::Cap:
        {
            const char* const* args = line.GetArguments(2);
            if (!a.Applies())
                return;
            // The code comes from the second argument. Both the name and the code text become keys
            // to the same reference, so later lookups, remaps and deformSpec lines can use either
            // one. A repeated name redirects its key to the newer record.
            const uint32_t code = FourCC(args[1]);
            const CapabilityRef ref{code, int32_t(a.Capabilities().size())};
            a.Capabilities().push_back({args[0], code});
            a.Map()[NameHash(args[0])] = ref;
            a.Map()[NameHash(args[1])] = ref;
            return;
        }
        case PartsKeyword::Aggregate:
        {
            int32_t count = 0;
            const char* const* args = line.GetArgumentsRange(&count, 1, 0x7FFFFFFF);
            if (!a.Applies())
                return;
            // The first argument is the aggregate and the rest are its members, but the table is
            // keyed by member because expansion starts from the members. A line "aggregate A b c"
            // adds A to the lists of b and of c; with no members it adds nothing.
            const uint32_t aggregate = FourCC(args[0]);
            for (int32_t i = 1; i < count; ++i)
                a.Aggregates()[FourCC(args[i])].push_back(aggregate);
            return;
        }
        case PartsKeyword::Remap:
        {
            const char* const* args = line.GetArguments(2);
            if (!a.Applies())
                return;
            // The second argument is the existing capability and the first becomes another key for
            // it. No record is added. The target must already be in the map, so a remap has to
            // follow the cap line it refers to.
            const auto it = a.Map().find(NameHash(args[1]));
            if (it == a.Map().end())
                throw Zo::LineScript::cError("remap capability \"%s\" doesn't exist", args[1]);
            const CapabilityRef ref = it->second;
            a.Map()[NameHash(args[0])] = ref;
            return;
        }
        case PartsKeyword::Deform:
        {
            // Versions below 3 have no second parameter: four arguments instead of five, with
            // param1 taken as 1 and both switches one place earlier.
            const bool two = mpParser->GetVersion() < 3;
            const char* const* args = line.GetArguments(two ? 4 : 5);
            DeformEntry entry;
            entry.nameHash = NameHash(args[0]);
            entry.param0 = evaluator.ParseReal(args[1]);
            entry.param1 = two ? 1.0f : evaluator.ParseReal(args[2]);
            const int32_t first = evaluator.ParseInt(args[two ? 2 : 3]);
            const int32_t second = evaluator.ParseInt(args[two ? 3 : 4]);
            // The first switch is inverted: bit 0 is set when it is zero, while bit 1 is set when
            // the second is non-zero. A version 2 line "x 0.5 0 1" gives param0 0.5, param1 1 and
            // flags 3; switches 1 and 0 give flags 0.
            entry.flags = (first == 0 ? 1u : 0u) | (second != 0 ? 2u : 0u);
            // There is no open spec when the block belongs to a file that does not apply; its
            // lines are still parsed, then dropped.
            if (a.spec && a.Applies())
                a.spec->push_back(entry);
            return;
        }
        }
    }

private:
    PartsKeyword mKeyword;
    PartCapsTextAccess* mAccess = nullptr;
};

class DeformSpecBlock final : public LineScript::CommandBlock
{
public:
    void SetParser(LineScript::Parser* parser, void* context) override
    {
        LineScript::CommandBlock::SetParser(parser, context);
        mAccess = static_cast<PartCapsTextAccess*>(context);
        // SetParser may run more than once on the same block, and the flag keeps "deform" from
        // being added again.
        if (!mRegistered)
        {
            mRegistered = true;
            AddCommand("deform", new PartsCommand(PartsKeyword::Deform));
        }
    }

    void ParseLine(LineScript::Line& line) override
    {
        if (!mAccess || !mpParser)
            return;
        PartCapsTextAccess& a = *mAccess;
        const char* const* args = line.GetArguments(1);
        if (a.Applies())
        {
            // The capability has to be known before its block opens, so its cap or remap line must
            // come first.
            if (a.Map().find(NameHash(args[0])) == a.Map().end())
                throw Zo::LineScript::cError("deformSpec capability \"%s\" doesn't exist", args[0]);
            a.code = FourCC(args[0]);
            a.spec = std::make_unique<DeformSpec>();
        }
        // Pushed even when the file does not apply, so that the deform lines inside still find
        // their command.
        mpParser->PushBlock(this);
    }

    void EndBlock(bool abandoned) override
    {
        if (!mAccess)
            return;
        PartCapsTextAccess& a = *mAccess;
        // Taken out of the shared context first, so an abandoned block loses its entries and
        // leaves nothing for the next one. A completed block replaces any earlier spec stored
        // under the same code.
        std::unique_ptr<DeformSpec> spec = std::move(a.spec);
        if (!abandoned && spec && a.Applies())
            a.Specs()[a.code] = std::move(spec);
    }

private:
    PartCapsTextAccess* mAccess = nullptr;
    bool mRegistered = false;
};

// A bounded big-endian cursor: reading past the end fails and the cursor stays failed.
class BigEndianCursor
{
public:
    explicit BigEndianCursor(std::span<const uint8_t> bytes) : mBytes(bytes) {}
    bool Failed() const { return mFailed; }
    uint32_t U32()
    {
        // mOffset never passes the size, so the subtraction cannot wrap. A failed read returns 0
        // and moves nothing, which lets callers read several fields and test Failed once.
        if (mFailed || mBytes.size() - mOffset < 4)
        {
            mFailed = true;
            return 0;
        }
        const uint8_t* p = mBytes.data() + mOffset;
        mOffset += 4;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    }
    float F32()
    {
        const uint32_t bits = U32();
        float value;
        // Copies the bit pattern, so the float comes back exactly as PutBigEndian stored it.
        std::memcpy(&value, &bits, 4);
        return value;
    }
    std::string String()
    {
        const uint32_t length = U32();
        if (mFailed || length > mBytes.size() - mOffset)
        {
            mFailed = true;
            return {};
        }
        const char* p = reinterpret_cast<const char*>(mBytes.data() + mOffset);
        // Moves past the whole stored length even when the text is then cut to kPartCapsMaxString
        // or at its first zero byte; otherwise the next field would be read from inside the
        // string.
        mOffset += length;
        std::string out(p, std::min<size_t>(length, kPartCapsMaxString));
        return out.substr(0, out.find('\0'));
    }
    // True when count records of at least recordSize bytes can still follow.
    bool Holds(uint64_t count, uint64_t recordSize)
    {
        // The product is formed in 64 bits, so a 32-bit count times these small record sizes
        // cannot overflow. With 100 bytes left, a count of 1000 records of 8 bytes needs 8000 and
        // fails before anything is reserved or looped over.
        if (mFailed || count * recordSize > mBytes.size() - mOffset)
            mFailed = true;
        return !mFailed;
    }

private:
    std::span<const uint8_t> mBytes;
    size_t mOffset = 0;
    bool mFailed = false;
};

// Default source: the bytes of each resource of the part capability type that can be opened. The
// contents are copied out, so each record is closed before the next is opened.
std::vector<std::vector<uint8_t>> ResourcesOfTheDatabase()
{
    std::vector<Zo::ResourceKey> keys;
    ListResourceKeys(kPartCapsResourceTypeId, keys, nullptr);
    std::vector<std::vector<uint8_t>> out;
    for (const Zo::ResourceKey& key : keys)
    {
        IDatabaseRecord* record = OpenResource(key);
        if (!record)
            continue; // a record that cannot be opened is skipped
        out.push_back(ReadWholeStream(record->GetStream()));
        CloseResource(record);
    }
    return out;
}

} // namespace

// An empty source falls back to the database; tests or tools can pass a function that supplies the
// bytes themselves.
PartCapabilities::PartCapabilities(Source source)
    : mSource(source ? std::move(source) : Source(&ResourcesOfTheDatabase))
{
}

bool PartCapabilities::LoadPartCapabilities()
{
    // Capabilities already present count as loaded, and the source is not asked again.
    if (!mCapabilities.empty())
        return true;
    const std::vector<std::vector<uint8_t>> resources = mSource();
    if (resources.empty())
        return false;
    // The individual results are ignored: a refused resource does not stop the rest, and the call
    // returns true as long as the source gave at least one.
    for (const std::vector<uint8_t>& bytes : resources)
        LoadResource(bytes);
    FinishLoading();
    return true;
}

bool PartCapabilities::LoadResource(std::span<const uint8_t> bytes)
{
    // The size test guards the four byte reads. Anything shorter, or without the magic, is handed
    // to the script parser.
    if (bytes.size() >= 4 && (uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 |
                              uint32_t(bytes[3])) == kPartCapsImageMagic)
        return LoadImage(bytes);
    return LoadText(bytes);
}

void PartCapabilities::FinishLoading()
{
    // The stable sort keeps records with equal names in the order they were loaded.
    std::stable_sort(mCapabilities.begin(), mCapabilities.end(),
                     [](const CapabilityRecord& a, const CapabilityRecord& b) { return a.name < b.name; });
}

bool PartCapabilities::LoadText(std::span<const uint8_t> bytes)
{
    // The commands hold a pointer to this local, so the parser must be finished with before the
    // function returns.
    PartCapsTextAccess access{*this, 0.0f, 0, nullptr};
    LineScript::Parser* parser = LineScript::CreateParser();
    if (!parser)
        return false;
    parser->AddRef();
    parser->RegisterCommands();
    parser->SetCommandContext(&access);
    parser->SetVersionRange(2, 4);
    parser->AddCommand("priority", new PartsCommand(PartsKeyword::Priority));
    parser->AddCommand("cap", new PartsCommand(PartsKeyword::Cap));
    parser->AddCommand("aggregate", new PartsCommand(PartsKeyword::Aggregate));
    parser->AddCommand("remap", new PartsCommand(PartsKeyword::Remap));
    parser->AddCommand("deformSpec", new DeformSpecBlock);

    const bool failed =
        !ParseScriptLines(*parser, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    parser->EndParse(failed);
    parser->Shutdown();
    parser->Release();
    // Raised only after the parse. Raising it at the priority line would make Applies compare the
    // priority with itself and reject the file's own entries: with a global of 1 and a file of 3,
    // the lines pass as 3 > 1, and only then does the global become 3.
    if (access.priority > mGlobalPriority)
        mGlobalPriority = access.priority;
    return !failed;
}

// Returns false with the tables and mGlobalPriority untouched when the image is too old, not above
// the current priority, or cut short. Bytes left over after the last spec are ignored.
bool PartCapabilities::LoadImage(std::span<const uint8_t> bytes)
{
    BigEndianCursor in(bytes);
    in.U32(); // magic
    const uint32_t version = in.U32();
    if (in.Failed() || version < 2)
        return false;
    const float priority = version >= 4 ? in.F32() : 0.0f;
    // Written as a negated comparison so that a NaN priority is refused too.
    if (in.Failed() || !(priority > mGlobalPriority))
        return false;

    // Read into tables of their own first: an image whose counts or strings run past its end
    // is skipped whole and the loaded tables stay as they were.
    std::vector<CapabilityRecord> capabilities;
    std::map<uint32_t, CapabilityRef> map;
    std::map<uint32_t, std::vector<uint32_t>> aggregates;
    std::map<uint32_t, std::unique_ptr<DeformSpec>> specs;

    const uint32_t capCount = in.U32();
    // Eight bytes is the least a record can take: a zero string length and a code. This bounds the
    // reserve below by the size of the image, though longer names can still run out, hence the
    // Failed test in the loop.
    if (!in.Holds(capCount, 8))
        return false;
    capabilities.reserve(capCount);
    for (uint32_t i = 0; i < capCount && !in.Failed(); ++i)
    {
        CapabilityRecord record;
        record.name = in.String();
        record.code = in.U32();
        capabilities.push_back(std::move(record));
    }
    const uint32_t mapCount = in.U32();
    // These records have a fixed size of 12 bytes, so once this check passes the loop cannot run
    // past the end.
    if (!in.Holds(mapCount, 12))
        return false;
    for (uint32_t i = 0; i < mapCount; ++i)
    {
        const uint32_t key = in.U32();
        CapabilityRef ref;
        ref.code = in.U32();
        ref.index = int32_t(in.U32());
        map[key] = ref;
    }
    const uint32_t aggregateCount = in.U32();
    if (!in.Holds(aggregateCount, 8))
        return false;
    for (uint32_t i = 0; i < aggregateCount && !in.Failed(); ++i)
    {
        const uint32_t member = in.U32();
        const uint32_t m = in.U32();
        if (!in.Holds(m, 4))
            return false;
        // A member that appears twice in the image has its lists joined, not replaced.
        std::vector<uint32_t>& list = aggregates[member];
        for (uint32_t k = 0; k < m; ++k)
            list.push_back(in.U32());
    }
    const uint32_t specCount = in.U32();
    if (!in.Holds(specCount, 8))
        return false;
    // Version 3 added param1 to each entry, making it four words instead of three; older entries
    // get 1, as in the script form.
    const uint32_t entrySize = version >= 3 ? 16 : 12;
    for (uint32_t i = 0; i < specCount && !in.Failed(); ++i)
    {
        const uint32_t code = in.U32();
        const uint32_t m = in.U32();
        if (!in.Holds(m, entrySize))
            return false;
        std::unique_ptr<DeformSpec>& spec = specs[code];
        if (!spec)
            spec = std::make_unique<DeformSpec>();
        for (uint32_t k = 0; k < m; ++k)
        {
            DeformEntry entry;
            entry.nameHash = in.U32();
            entry.param0 = in.F32();
            entry.param1 = version >= 3 ? in.F32() : 1.0f;
            entry.flags = in.U32();
            spec->push_back(entry);
        }
    }
    // Last exit before the members change; a failure in any earlier loop ends up here.
    if (in.Failed())
        return false;

    mGlobalPriority = priority;
    ClearPartCapabilities();
    mCapabilities = std::move(capabilities);
    mCapabilityMap = std::move(map);
    mAggregates = std::move(aggregates);
    mDeformSpecs = std::move(specs);
    return true;
}

// Accepts a capability name, its code text or a remapped name, since all are keys of the same map.
// Null and unknown names give 0.
uint32_t PartCapabilities::FindCapabilityCode(const char* name) const
{
    if (!name)
        return 0;
    const auto it = mCapabilityMap.find(NameHash(name));
    return it == mCapabilityMap.end() ? 0 : it->second.code;
}

// Picks a capability code from the part's flags and returns its spec, or the default spec when
// there is none. The reference points into the tables, so it must not be kept across a reload or a
// clear.
const DeformSpec& PartCapabilities::FindDeformSpec(const PartDescriptor& part) const
{
    uint32_t code = 0;
    // With these bits all clear the part's own code is used, and with only bit 0 set the root
    // capability. Bit 1 or bit 20 leads straight to the default spec, before the second code is
    // considered.
    switch (part.flags & 0x100003u)
    {
    case 0: code = part.code; break;
    case 1: code = kCapabilityRoot; break;
    default: return mDefaultSpec;
    }
    const uint32_t second = part.flags & 0x801c00u;
    // Only these three exact combinations of the masked bits switch to secondCode. Flags 0x1801
    // first select the root and then secondCode, whereas 0x1001 stays with the root. A zero
    // secondCode gives the default spec, not the first choice.
    if (second == 0x1800u || second == 0x1c00u || second == 0x800400u)
        code = part.secondCode;
    if (code == 0)
        return mDefaultSpec;
    const auto it = mDeformSpecs.find(code);
    return it == mDeformSpecs.end() || !it->second ? mDefaultSpec : *it->second;
}

// Appends the aggregates of each listed capability at the member's level. The ids must be packed
// from slot 0, because slots after the first empty one are written over.
void PartCapabilities::ExpandCapabilityAggregates(BlockCapabilities& list) const
{
    constexpr int32_t kSlots = BlockCapabilities::kMaxIds;
    // The first empty slot; a full list takes nothing more.
    int32_t j = 0;
    while (j < kSlots && list.ids[j] != 0)
        ++j;
    // The loop also reaches ids it has just appended, so aggregates of aggregates are followed:
    // with b in A and A in Z, the list b becomes b, A, Z. Duplicates are not filtered here, and a
    // cycle ends when the slots are full.
    for (int32_t i = 0; i < kSlots && list.ids[i] != 0 && j < kSlots; ++i)
    {
        const auto it = mAggregates.find(list.ids[i]);
        if (it == mAggregates.end())
            continue;
        for (uint32_t aggregate : it->second)
        {
            if (j >= kSlots)
                break;
            list.ids[j] = aggregate;
            list.levels[j] = list.levels[i];
            ++j;
        }
    }
    list.RecomputeFlags();
}

// Expands the list, merges repeated ids and closes the gaps, leaving each id once in packed slots.
// The original order is not kept.
void PartCapabilities::NormalizeCapabilityList(BlockCapabilities& list) const
{
    constexpr int32_t kSlots = BlockCapabilities::kMaxIds;
    ExpandCapabilityAggregates(list);
    for (int32_t i = 0; i < kSlots; ++i)
    {
        if (list.ids[i] == 0)
            continue;
        for (int32_t k = i + 1; k < kSlots; ++k)
            if (list.ids[k] == list.ids[i])
            {
                // The first occurrence stays and takes the highest level of its duplicates, whose
                // slots become holes.
                list.levels[i] = std::max(list.levels[i], list.levels[k]);
                list.ids[k] = 0;
                list.levels[k] = 0;
            }
    }
    // Fills each hole from the end of the list. Ids a, a, b, c with levels 1, 2, 3, 4 become a:2,
    // hole, b:3, c:4 after merging, and then a:2, c:4, b:3. For an empty list last drops to -1 and
    // the loop stops at once.
    int32_t last = kSlots - 1;
    for (int32_t i = 0; i < kSlots; ++i)
    {
        while (last >= 0 && list.ids[last] == 0)
            --last;
        if (i >= last)
            break;
        if (list.ids[i] == 0)
        {
            list.ids[i] = list.ids[last];
            list.levels[i] = list.levels[last];
            list.ids[last] = 0;
            list.levels[last] = 0;
        }
    }
    // The flags set during expansion are recomputed now that ids have been merged and moved.
    list.RecomputeFlags();
}

// Empties the four tables but leaves mGlobalPriority alone; callers handle the priority
// themselves.
void PartCapabilities::ClearPartCapabilities()
{
    mCapabilities.clear();
    mCapabilityMap.clear();
    mAggregates.clear();
    mDeformSpecs.clear();
}

} // namespace ProceduralAnim::Parts

namespace ProceduralAnim::Parts {

namespace {

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    out.insert(out.end(), b, b + 4);
}

void PutBigEndian(std::vector<uint8_t>& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutBigEndian(out, bits);
}

} // namespace

// Always writes the version 4 layout, with the priority following the version. The maps are walked
// in key order, so equal tables and priority give identical bytes.
std::vector<uint8_t> BuildPartCapsImage(const PartCapabilities& caps, float priority)
{
    std::vector<uint8_t> out;
    PutBigEndian(out, kPartCapsImageMagic);
    // The cast is needed: a plain int would be ambiguous between the uint32_t and float overloads.
    PutBigEndian(out, uint32_t(4));
    PutBigEndian(out, priority);
    PutBigEndian(out, uint32_t(caps.Capabilities().size()));
    for (const CapabilityRecord& record : caps.Capabilities())
    {
        // Cut to the limit the reader applies, with the stored length matching the bytes written.
        // A name "ab" takes 10 bytes: length 2, two characters and the code.
        const size_t length = std::min(record.name.size(), kPartCapsMaxString);
        PutBigEndian(out, uint32_t(length));
        out.insert(out.end(), record.name.begin(), record.name.begin() + std::ptrdiff_t(length));
        PutBigEndian(out, record.code);
    }
    PutBigEndian(out, uint32_t(caps.CapabilityMap().size()));
    for (const auto& [key, ref] : caps.CapabilityMap())
    {
        PutBigEndian(out, key);
        PutBigEndian(out, ref.code);
        PutBigEndian(out, uint32_t(ref.index));
    }
    PutBigEndian(out, uint32_t(caps.Aggregates().size()));
    for (const auto& [member, codes] : caps.Aggregates())
    {
        PutBigEndian(out, member);
        PutBigEndian(out, uint32_t(codes.size()));
        for (uint32_t code : codes)
            PutBigEndian(out, code);
    }
    PutBigEndian(out, uint32_t(caps.DeformSpecs().size()));
    for (const auto& [code, spec] : caps.DeformSpecs())
    {
        PutBigEndian(out, code);
        // A null spec is written with a count of zero, so the number of records still matches the
        // count above.
        PutBigEndian(out, uint32_t(spec ? spec->size() : 0));
        if (!spec)
            continue;
        for (const DeformEntry& entry : *spec)
        {
            PutBigEndian(out, entry.nameHash);
            PutBigEndian(out, entry.param0);
            PutBigEndian(out, entry.param1);
            PutBigEndian(out, entry.flags);
        }
    }
    return out;
}

} // namespace ProceduralAnim::Parts
