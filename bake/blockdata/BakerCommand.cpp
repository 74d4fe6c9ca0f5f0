/*
 * Turns one "baker" console line into bake work. ParseLine resets the per-line arguments, parses
 * the switches into a presence mask and collects the model keys. It then acts on the mask in a
 * fixed order: queue bakes, show the viewer, list targets, flush, export, check bounds, and set
 * queue processing. The edited-model source and the part source are file-wide pointers set through
 * static setters, so command objects share them, and either may be null.
 */
#include "bake/blockdata/BakerCommand.h"

#include "bake/blockdata/BlockDataManager.h"
#include "bake/blockdata/BlockDataWriter.h"

#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/resources/PackageDiscovery.h"
#include "app/resources/ResourceManager.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"
#include "app/script/modes/AppModeManager.h"
#include "graphics/core/renderer/targets/RenderTargetManager.h"

#include <algorithm>
#include <limits>

namespace BlockData {
namespace {

tEditedModelKey gEditedModelKey = nullptr;
IBakerPartSource* gPartSource = nullptr;

// What "-flush" drops from the caches, in this order: mesh lists, then compiled models.
constexpr uint32_t kFlushedTypes[2] = {0x01C135DAu, 0x00E6BCE5u};

// The shift binds tighter than the mask, so the bit is moved down first: for mask 0x41, bit 6
// gives 0x41 >> 6 = 1, true, and bit 1 gives 0x20 & 1 = 0, false.
bool Has(uint32_t mask, int bit)
{
    return (mask >> bit & 1u) != 0;
}

} // namespace

void cBakerCommand::SetEditedModelKeySource(tEditedModelKey source)
{
    gEditedModelKey = source;
}

void cBakerCommand::SetPartSource(IBakerPartSource* source)
{
    gPartSource = source;
}

int32_t CheckPartBounds(IBakerPartSource& parts, IBlockDataManager& blocks)
{
    // Leaves before any part is made, so in this case the source gets no EndCheck either.
    ResourceManager* resources = GetResourceManager();
    if (!resources)
        return 0;
    int32_t measured = 0;
    for (uint32_t group : kPartGroups)
    {
        std::vector<Zo::ResourceKey> keys;
        // The filter takes instance, group, type, while a ResourceKey is laid out instance, type,
        // group. kKeyPartNone in a place matches any value there.
        KeyPatternFilter inGroup(Zo::kKeyPartNone, group, Zo::kKeyPartNone, 0xFFFFFFFFu);
        resources->GetAllKeys(&keys, &inGroup, false);
        for (const Zo::ResourceKey& key : keys)
        {
            void* part = parts.CreatePart(key, kBoundsCheckPartFlags);
            if (!part)
                continue;
            // Declared inside the loop so that each part starts from default records and no handle
            // value carries over from the part before.
            sPartHandleRecord records[kMaxBoundsCheckHandles];
            // Keeps the count inside the two fixed arrays whatever the source answers: 40 becomes
            // 32, and -1 becomes 0.
            const int32_t count = std::clamp(parts.GetHandles(part, records, kMaxBoundsCheckHandles), 0,
                                             kMaxBoundsCheckHandles);
            float values[kMaxBoundsCheckHandles];
            for (int32_t i = 0; i < count; ++i)
                values[i] = records[i].mValue;
            // An empty box has its minimum (first three) at +max and its maximum (last three) at
            // -max, so the first point taken in replaces both.
            constexpr float kFar = std::numeric_limits<float>::max();
            float box[6] = {kFar, kFar, kFar, -kFar, -kFar, -kFar};
            blocks.GetPartBounds(key.mInstance, key.mGroup, values, count, box);
            parts.ReleasePart(part);
            ++measured;
        }
    }
    parts.EndCheck();
    return measured;
}

cBakerCommand::cBakerCommand(cBlockDataManager& manager) : mManager(manager)
{
    // The number after a switch is the bit ParseLine tests with Has, so the two must change
    // together. Switches with arguments also name the members the parser writes to.
    mArgs.Define(
        "Baker system management.",
        {"-bake^ [<keyFilter:cstring>]", 0, &mpKeyFilter,
         "bake given buildings/vehicles/creatures/etc., switch to model viewer unless noSwitch is specified",
         "-toData^", 6, "after baking, promote baked resources to Data, ready for checking in as shipped content",
         "-show^", 11, "show result of baking in the model viewer",
         "-force^", 8, "force the baker to perform a full bake, ignoring existing resources on disk",
         "-hires^", 14, "bake with high lod model present",
         "-flush^", 1, "flush resman after each bake",
         "-rtts^", 2, "show rtt list after each bake",
         "-limit <n:int>", &mLimit, "bake at most n models",
         "-describeBlocks^", 3,
         "dump text descriptions for all rigblocks to basePath or UserData/Debug/BlockDescriptions.",
         "-filter^ <group:int> <instance:int>", 4, &mFilterGroup, &mFilterInstance,
         "filter by manifest list for describeBlocks cheat",
         "-testDescribeBlocks^", 15, "test the bounding box approximations for all rigblocks",
         "-processQueue^ <bool>", 5, &mbProcessQueue, "enable or disable processing of queued items",
         "-dumpProfs^", 7, "dump timing information for bakes completed",
         "-fastDevMode^", 12, "enable 'fast' mode until game restart (extremely low quality)"});
}

const char* cBakerCommand::GetDescription(int32_t mode)
{
    return mArgs.GetHelp(kBakerCommandName, mode);
}

void cBakerCommand::Print(const char* text)
{
    LineScript::PrintToConsoleOutput(mpParser, "%s", text);
}

// Without a filter and without an edited model it still answers true with no keys, so that
// switches which need no model go on working.
bool cBakerCommand::CollectKeys(std::vector<Zo::ResourceKey>& keys)
{
    if (mpKeyFilter)
    {
        Zo::ResourceKey filter{Zo::kKeyPartNone, Zo::kKeyPartNone, Zo::kKeyPartNone};
        const std::u16string text = ConvertToString16(mpKeyFilter);
        ResourceKeyFromString(filter, text.c_str(), Zo::kKeyPartNone, Zo::kKeyPartNone);
        if (ResourceManager* resources = GetResourceManager())
        {
            KeyPatternFilter pattern(filter.mInstance, filter.mGroup, filter.mType, 0xFFFFFFFFu);
            resources->GetAllKeys(&keys, &pattern, false);
        }
        if (keys.empty())
            keys.push_back(filter);
        return true;
    }
    Zo::ResourceKey edited;
    if (!gEditedModelKey || !gEditedModelKey(edited))
        return true;
    // An all-zero key means the edited model has no stored record yet.
    if (edited.mInstance == 0 && edited.mType == 0 && edited.mGroup == 0)
    {
        Print("No key -- you need to save the model first.\n");
        return false;
    }
    keys.push_back(edited);
    return true;
}

void cBakerCommand::ShowInModelViewer()
{
    auto* modes = static_cast<AppModeManager*>(GetModeManager());
    if (!modes || !modes->SetModeById(kModelViewerModeId))
        AppLog("baker: no model viewer mode (0x%08x) to show the bake in", kModelViewerModeId);
}

// The filter and limit are cleared because the members outlive the line; otherwise a later line
// without them would reuse the earlier values.
void cBakerCommand::ParseLine(LineScript::Line& line)
{
    mpKeyFilter = nullptr;
    mLimit = 0;
    if (line.GetArgumentCount() <= 1)
    {
        Print(mArgs.GetHelp(kBakerCommandName, LineScript::kHelpFull));
        return;
    }
    mArgs.Parse(line, mpParser);
    const uint32_t options = mArgs.GetPresenceMask();

    std::vector<Zo::ResourceKey> keys;
    // Keys are collected whether or not "-bake" is given, so a false answer ends the line for the
    // other switches too.
    if (!CollectKeys(keys))
        return;
    if (Has(options, 0) && !keys.empty())
    {
        std::vector<Zo::ResourceKey> set;
        for (Zo::ResourceKey key : keys)
        {
            // The limit counts accepted keys, not keys looked at: with a limit of 2 and the keys X
            // (not bakeable), A, B, C, the set is A and B.
            if (mLimit > 0 && int32_t(set.size()) >= mLimit)
                break;
            key.mType = Bake::ResolveModelType(key);
            if (Bake::IsBakeableType(key.mType))
                set.push_back(key);
        }
        ResourceManager* resources = GetResourceManager();
        for (const Zo::ResourceKey& key : set)
        {
            std::u16string name;
            if (resources)
                resources->GetKeyName(key, name);
            LineScript::PrintToConsoleOutput(mpParser, "queuing %s for bake\n", ConvertToString8FromString16(name).c_str());
            Bake::BakeParams params;
            // The priority is a queue level, and lower levels are served first, so entries there
            // go ahead of console bakes.
            params.mPriority = 4;
            params.mLevel = 0;
            if (Has(options, 6))
                params.mFlags |= Bake::kBakePromote;
            if (Has(options, 8))
                params.mFlags |= Bake::kBakeForce;
            if (Has(options, 14))
                params.mFlags |= Bake::kBakeHighRes;
            if (Bake::KindLetter(key.mGroup) == 'k')
                params.mFlags |= Bake::kBakeKindK;
            mManager.QueueBake(key, params);
        }
        if (Has(options, 11))
            ShowInModelViewer();
    }
    if (Has(options, 2))
        if (auto* targets = static_cast<cRenderTargetManager*>(GetRenderTargetManager()))
            targets->PrintTargetList();
    if (Has(options, 1))
    {
        if (ResourceManager* resources = GetResourceManager())
        {
            for (uint32_t type : kFlushedTypes)
            {
                cResourceTypeFilter ofType(type);
                resources->FlushCaches(nullptr, &ofType);
            }
        }
    }
    if (Has(options, 3))
    {
        // The filter members keep values from earlier lines, so they are passed on only when
        // "-filter" is present in this one.
        const bool filtered = Has(options, 4);
        ExportBlockData(mManager, filtered ? uint32_t(mFilterInstance) : 0u, filtered ? uint32_t(mFilterGroup) : 0u);
    }
    if (Has(options, 15) && gPartSource)
    {
        const int32_t measured = CheckPartBounds(*gPartSource, mManager);
        AppLog("baker: the bounds check measured %d part%s", measured, measured == 1 ? "" : "s");
    }
    // Pauses are counted by the manager: after two lines with false, two with true are needed
    // before the count is back at zero.
    if (Has(options, 5))
        mManager.SetQueueProcessing(mbProcessQueue);
}

} // namespace BlockData
