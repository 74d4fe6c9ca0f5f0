/*
 * Puts the effects manager on the console as a single command. The constructor builds an option
 * table through which the parser writes values straight into members or global settings and marks
 * the given options in a presence mask. ParseLine then reads that mask and runs the requested
 * actions in the fixed order of its tests, whatever order was typed. Listings and kills work on
 * effect lists fetched anew for each call, while loaded collections stay referenced in mLoaded
 * until they are unloaded or the command is destroyed. With a null manager a line is still parsed,
 * but one message is the only result.
 */
#include "effects/console/EffectsManagerCommand.h"

#include "effects/console/EffectStatistics.h"
#include "effects/console/ScriptLocation.h"

#include "effects/ComponentRegistry.h"
#include "effects/IGraphicsHost.h"
#include "effects/core/CollectionResource.h"
#include "effects/core/EffectCollection.h"
#include "effects/core/VisualEffect.h"
#include "effects/world/EffectsManager.h"
#include "effects/world/EffectsWorld.h"

#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceManager.h"
#include "app/script/linescript/Command.h"
#include "app/script/linescript/CommandArgs.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/script/LineScriptSupport.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace Plexa
{

namespace
{

constexpr uint32_t kCollectionKind = 17;
constexpr uint32_t kEffectKind = 19;

// Read both ways: -state turns a word into its number and StateName a number into its word. The
// number is cast directly to WorldState, so it must equal the enumerator; the order of the rows is
// free.
const LineScript::EnumEntry kWorldStates[] = {{"active", 0}, {"paused", 1},   {"hidden", 3},  {"suspended", 2},
                                              {"manual", 4}, {"shutdown", 5}, {nullptr, 0}};

const char* StateName(WorldState state)
{
    const char* name = LineScript::LookupByValue(int32_t(state), kWorldStates);
    return name ? name : "unknown";
}

// The bit must be 0 to 31. With -listEffects and -where on one line the mask is 0x180, so bits 7
// and 8 both answer true.
bool Has(uint32_t mask, int bit) { return (mask >> bit) & 1u; }

// The loaded collections, in slot order.
std::vector<cEffectCollection*> Collections(const cEffectsManager& manager)
{
    // Empty slots are dropped, so an index into this list is not a slot number. The pointers carry
    // no reference.
    std::vector<cEffectCollection*> out;
    for (int32_t slot = 0; slot < cEffectsManager::kMaxCollections; ++slot)
        if (cEffectCollection* collection = manager.GetCollection(slot))
            out.push_back(collection);
    return out;
}

class cEffectsManagerCommand final : public LineScript::Command
{
public:
    // Define is given addresses once and Parse later writes through them, so this object must stay
    // where it is and the manager's settings must outlive its parsing.
    explicit cEffectsManagerCommand(cEffectsManager* manager) : mManager(manager)
    {
        GlobalEffectSettings* settings = manager ? manager->GetSettings() : nullptr;
        // Without settings the parser still needs somewhere to write: float 0 takes the marker
        // size, 1 to 3 the wind vector and 4 to 6 the sun vector, hence the seven spare floats.
        float* markerSize = settings ? &settings->mDisplay.mMarkerSize : &mSpareFloats[0];
        float* wind = settings ? settings->mDirections.mWind.mBase : &mSpareFloats[1];
        float* sun = settings ? settings->mDirections.mSun.mBase : &mSpareFloats[4];
        // The numbers are presence bits and must match the Has tests in ParseLine. -windDir and
        // -sunDir have none, since parsing them already changes the settings. Bit 13 marks the
        // optional setting of -appFlag, which tells setting from showing.
        mArgs.Define(
            "Used to control the effect manager and global effect settings.",
            {":worldState", kWorldStates,
             "-stats^", 0, "Lists various effect system statistics",
             "-listActive^ [<pattern:cstring>]", 3, &mPattern, "Lists all active worlds and their effects",
             "-list^ [<pattern:cstring>]", 4, &mPattern, "Lists all worlds and their effects",
             "  -internal^", 5, "  in addition, shows internally-spawned effects",
             "  -all^", 6, "  shows all effects: user, internal, and children of either of those",
             "-listEffects^ [<pattern:cstring>]", 7, &mPattern, "Lists all or specified effects",
             "-where^ [<pattern:cstring>]", 8, &mPattern,
             "Lists specified effects and shows where in the script files they come from",
             "-edit^ [<name:cstring>]", 9, &mPattern, "Opens the given effect for editing",
             "-resources^ [<name:cstring>]", 10, &mPattern, "Lists the resources potentially used by the given effect",
             "-kill^ [<pattern:cstring>]", 1, &mPattern,
             "Kill any orphaned effects, or, with pattern, the named effects",
             "-killAllBut^ [<pattern:cstring>]", 2, &mPattern,
             "Kill any orphaned effects, and, all effects except the one specified as pattern",
             "-showBounds^ <on:bool>", 24, &mShowBounds, "Show particle system bounds",
             "-showSurfaces^ <on:bool>", 25, &mShowSurfaces, "Show collision surfaces",
             "-showEffects^ <on:bool> [<size:float>]", 26, &mShowEffects, markerSize, "Show effect locations",
             "-windDir <vector3>", wind, "Set global wind direction",
             "-sunDir <vector3>", sun, "Set global sun direction",
             "-noAlpha^ <on:bool>", 23, &mNoAlpha, "Force no alpha in particles -- makes amount of overdraw clearer",
             "-appFlag^ <flag:int> [<setting:bool>^]", 12, &mAppFlag, &mAppFlagSetting, 13,
             "Show or set the given application flag",
             "-worlds^", 14, "List current worlds",
             "-createWorld^ <id:int> [<debugName:cstring>]", 15, &mWorldId, &mWorldName,
             "Create new effects world with given ID and optional debug name",
             "-removeWorld^ <id:int>", 16, &mWorldId, "Remove effects world with given ID",
             "-memStats^", 17, "Lists various memory statistics",
             "-version^", 18, "Print current effects script version",
             "-v^", 18, "Shorthand for -version",
             "-save^", 19, "Save any resource sections",
             "-load^ <name:cstring>", 20, &mCollectionName, "Load effects from given resource.",
             "-unload^ <name:cstring>", 21, &mCollectionName, "Remove effects from given resource",
             "-collections^", 22, "List currently loaded collections",
             "-state^ <worldState> [<world:cstring>]", 11, &mWorldState, &mWorldName,
             "Set state of default world, or given world if specified"});
    }

    ~cEffectsManagerCommand() override
    {
        // Gives back the reference kept for each collection that this command loaded and did not
        // unload.
        for (IResourceObject* object : mLoaded)
            object->Release();
    }

    void ParseLine(LineScript::Line& line) override
    {
        // An omitted optional argument leaves its target as it was, so these are cleared first;
        // otherwise a bare -kill would reuse the pattern of an earlier line. The switches need no
        // clearing, as they are read only when their own bit is set.
        mPattern = nullptr;
        mCollectionName = nullptr;
        mWorldId = 0;
        mWorldName = nullptr;
        mArgs.Parse(line, mpParser);
        if (!mManager) {
            Print("No effects manager.\n");
            return;
        }
        const uint32_t options = mArgs.GetPresenceMask();
        cEffectsManager& manager = *mManager;
        if (Has(options, 0))
            Print("%s\n", manager.GetStatsText());
        if (Has(options, 3) || Has(options, 4))
            ListWorlds(options);
        if (Has(options, 7) || Has(options, 8))
            ListEffectNames(Has(options, 8));
        if (Has(options, 9))
            Edit();
        if (Has(options, 1))
            Kill(false);
        if (Has(options, 2))
            Kill(true);
        GlobalEffectSettings::Display& display = manager.GetSettings()->mDisplay;
        if (Has(options, 24))
            display.mShowBounds = mShowBounds ? 1 : 0;
        if (Has(options, 25))
            display.mShowSurfaces = mShowSurfaces ? 1 : 0;
        // The optional marker size needs no line here: the parser has already stored it in the
        // settings.
        if (Has(options, 26))
            display.mShowEffects = mShowEffects ? 1 : 0;
        if (Has(options, 23))
            display.mNoAlpha = mNoAlpha ? 1 : 0;
        if (Has(options, 12)) {
            if (Has(options, 13))
                manager.SetAppFlag(mAppFlag, mAppFlagSetting);
            else
                Print(manager.GetAppFlag(mAppFlag) ? "on\n" : "off\n");
        }
        if (Has(options, 14))
            SummariseWorlds();
        // Without a world argument mWorldName is null and the default world is meant; a name that
        // finds no world is passed over silently. A world created on the same line doesn't exist
        // yet at this point.
        if (Has(options, 11))
            if (cEffectsWorld* world = manager.GetWorldByName(mWorldName))
                world->SetState(WorldState(mWorldState));
        if (Has(options, 15))
            manager.CreateWorld(uint32_t(mWorldId), mWorldName ? mWorldName : "CommandLine");
        if (Has(options, 16))
            manager.DestroyWorld(uint32_t(mWorldId));
        if (Has(options, 17))
            MemoryStatistics();
        if (Has(options, 18))
            Print("Manager version: %d,  Script version: %d\n", 1, 1);
        if (Has(options, 19))
            for (cEffectCollection* collection : Collections(manager))
                if (SaveResourceSections(*collection))
                    Print("compiled 0x%08x\n", collection->GetIdentity());
        if (Has(options, 20))
            Load();
        if (Has(options, 21))
            Unload();
        // Stands after loading and unloading, so with "-load sample -collections" the list already
        // contains the new collection.
        if (Has(options, 22))
            for (cEffectCollection* collection : Collections(manager))
                Print("collection 0x%08x\n", collection->GetIdentity());
    }

    const char* GetDescription(int32_t mode) override { return mArgs.GetHelp(kEffectsManagerCommandName, mode); }

    // Collections are read compiled and keep no resource sections to write back.
    static bool SaveResourceSections(cEffectCollection&) { return false; }

private:
    template <class... A>
    void Print(const char* format, A... args)
    {
        LineScript::PrintToConsoleOutput(mpParser, format, args...);
    }

    void ListWorlds(uint32_t options)
    {
        const bool all = Has(options, 4);
        // -all outranks -internal: bits 5 and 6 together give mode 2, bit 5 alone mode 1, neither
        // mode 0.
        const int32_t mode = Has(options, 6) ? 2 : Has(options, 5) ? 1 : 0;
        std::vector<uint32_t> keys;
        mManager->GetWorldKeys(keys);
        for (uint32_t key : keys) {
            cEffectsWorld* world = mManager->GetWorld(key);
            // -listActive passes over worlds in other states and, below, active worlds with no
            // matching effect; -list prints a heading for both.
            if (!world || (world->GetState() != WorldState::kActive && !all))
                continue;
            std::vector<EffectListEntry> effects;
            world->ListEffects(effects, mPattern, mode);
            if (effects.empty() && !all)
                continue;
            Print("world 0x%08x [%s]%s:\n", key, StateName(world->GetState()),
                  world == mManager->GetDefaultWorld() ? " [default]" : "");
            Print(" %-60.60s  %-5s %-5s %-5s %-5s %-5s %-5s %-5s %-5s\n", "effect name", "sim_ms", "effects", "cmpts",
                  "meta", "quad", "model", "decal", "ribbon");
            for (const EffectListEntry& entry : effects) {
                const cVisualEffect* effect = entry.mEffect.Get();
                if (!effect)
                    continue;
                // Made anew for each effect, because CollectEffectStatistics adds to what is
                // already there.
                EffectStatistics counts;
                CollectEffectStatistics(*effect, *mManager, counts);
                const uint32_t flags = effect->mFlags;
                // The world and this listing hold two references, so a count of 2 or less means
                // that nothing else keeps the effect, and it is tagged an orphan. An effect that
                // is both internal and a child shows only [Internal], because that flag is tested
                // first.
                Print("  %-60.60s %1.3f %5d %5d %5d %5d %5d %5d %5d %s%s%s%s%s\n", entry.mName.c_str(), 0.0,
                      counts.mEffects, counts.mComponents, counts.mMetaParticles, counts.mQuadParticles,
                      counts.mModelParticles, counts.mDecals, counts.mRibbons, effect->IsPaused() ? "[Paused]" : "",
                      effect->IsHidden() ? "[Hidden]" : "", (flags & cVisualEffect::kFlagStopping) ? "[Stopping]" : "",
                      effect->RefCount() <= 2 ? "[Orphan]" : "",
                      (flags & cVisualEffect::kFlagInternal) ? "[Internal]"
                      : (flags & cVisualEffect::kFlagChild) ? "[Child]"
                                                             : "");
            }
        }
    }

    void ListEffectNames(bool where)
    {
        std::vector<EffectListEntry> names;
        mManager->ListEffectNames(names, mPattern);
        for (const EffectListEntry& entry : names) {
            Print(" %s\n", entry.mName.c_str());
            if (where && !entry.mLocation.empty())
                Print("    %s\n", entry.mLocation.c_str());
        }
        if (names.size() > 1)
            Print("%d total effects\n", int32_t(names.size()));
        uint64_t id = 0;
        // Tried only when -where listed nothing: the pattern is then taken as a plain name.
        // ResolveName must come before HasEffect, since it fills the id that HasEffect checks.
        if (names.empty() && where && mManager->ResolveName(kEffectKind, mPattern, id) &&
            mManager->HasEffect(uint32_t(id), 0)) {
            std::string exporter = "unknown";
            if (mManager->GetExportName(uint32_t(id), 0, &exporter))
                Print(" export of %s\n", exporter.c_str());
        }
    }

    void Edit()
    {
        EffectListEntry entry;
        // Leaves silently without a name, without a source for it, or when the source has no
        // location.
        if (!mPattern || !mManager->FindEffectSource(&entry, mPattern) || entry.mLocation.empty())
            return;
        // OpenScriptLocation prints the source and answers false, so this message follows it.
        if (!OpenScriptLocation(entry.mLocation, mpParser))
            Print("Couldn't open '%s'\n", entry.mLocation.c_str());
    }

    void Kill(bool allBut)
    {
        // Without a pattern both options do the same: they stop the orphans and nothing else.
        if (!mPattern) {
            mManager->StopOrphansInAllWorlds();
            return;
        }
        std::vector<EffectListEntry> matching;
        mManager->ListEffects(matching, mPattern, 2);
        if (!allBut) {
            // The list holds a reference to each effect, so stopping one can't free an entry still
            // to be visited.
            for (EffectListEntry& entry : matching)
                if (entry.mEffect)
                    entry.mEffect->Stop(1);
            return;
        }
        std::vector<EffectListEntry> every;
        mManager->ListEffects(every, "*", 2);
        for (EffectListEntry& entry : every) {
            // Effects are compared by address, not by name, so each playing copy that matched is
            // spared. If nothing matched, all are stopped.
            const bool spared = std::any_of(matching.begin(), matching.end(), [&](const EffectListEntry& kept) {
                return kept.mEffect.Get() == entry.mEffect.Get();
            });
            if (!spared && entry.mEffect)
                entry.mEffect->Stop(1);
        }
    }

    void SummariseWorlds()
    {
        std::vector<uint32_t> keys;
        mManager->GetWorldKeys(keys);
        // Unlike ListWorlds, this shows worlds in any state, ignores the pattern and counts the
        // world's active effects without listing them.
        for (uint32_t key : keys)
            if (cEffectsWorld* world = mManager->GetWorld(key))
                Print("world 0x%08x, %d effects, %s %s\n", key, int32_t(world->GetActive().size()),
                      StateName(world->GetState()), world == mManager->GetDefaultWorld() ? "[default]" : "");
    }

    void MemoryStatistics()
    {
        for (cEffectCollection* collection : Collections(*mManager)) {
            for (uint32_t type = 0; type < kComponentTypeCount; ++type) {
                // Type 0 stands for the effects themselves, which are counted from their own list;
                // a collection with two effects gives 2 here.
                const uint32_t count =
                    type == 0 ? uint32_t(collection->Effects().size()) : collection->DescriptionCount(type);
                // Type 0 is printed even at zero, so each collection starts with a line of its
                // own; no other heading separates them.
                if (count == 0 && type != 0)
                    continue;
                const ComponentTypeRegistration* registration = FindComponentType(type);
                if (registration && registration->keyword)
                    Print("%-20.20s descriptions = %4d\n", registration->keyword, int32_t(count));
                else
                    Print("cmpt%02d               descriptions = %4d\n", int32_t(type), int32_t(count));
            }
        }
    }

    // The collection resource named, or null with the message printed.
    IResourceObject* FetchCollection(const char* failure)
    {
        uint64_t id = 0;
        ResourceManager* resources = GetResourceManager();
        // Fills id, so it must run before the key is built. FindRecordKey then tells a name
        // without a record from a record that can't be loaded.
        const bool resolved = mManager->ResolveName(kCollectionKind, mCollectionName, id);
        const Zo::ResourceKey named{uint32_t(id), kCollectionType, kCollectionGroup};
        if (!resolved || !resources || !resources->FindRecordKey(named, nullptr, nullptr)) {
            Print("No such collection: %s\n", mCollectionName ? mCollectionName : "");
            return nullptr;
        }
        IResourceObject* object = nullptr;
        // The reference from GetResource must be released when the object is of another class.
        // This cast is what lets Load and Unload use static_cast.
        if (!resources->GetResource(named, &object) || !object || !dynamic_cast<cCollectionResource*>(object)) {
            if (object)
                object->Release();
            Print(failure, mCollectionName);
            return nullptr;
        }
        // The caller owns one reference and must release it or keep it.
        return object;
    }

    void Load()
    {
        IResourceObject* object = FetchCollection("Couldn't load effect collection: %s\n");
        if (!object)
            return;
        cEffectCollection& collection = static_cast<cCollectionResource*>(object)->Collection();
        const bool held = std::any_of(mLoaded.begin(), mLoaded.end(), [&](IResourceObject* loaded) {
            return &static_cast<cCollectionResource*>(loaded)->Collection() == &collection;
        });
        // A collection already held is not offered to the manager again. On both refusals the
        // reference just fetched is surplus and is given back, with nothing printed.
        if (held || !mManager->AddCollection(&collection)) {
            object->Release();
            return;
        }
        mLoaded.push_back(object); // kept while the manager holds the collection
    }

    void Unload()
    {
        IResourceObject* object = FetchCollection("Couldn't unload collection: %s\n");
        if (!object)
            return;
        cEffectCollection& collection = static_cast<cCollectionResource*>(object)->Collection();
        // A collection the manager doesn't hold is reported, but the work goes on so that a kept
        // reference is still dropped.
        if (!mManager->RemoveCollection(&collection))
            Print("Collection not loaded: %s\n", mCollectionName);
        const auto kept = std::find_if(mLoaded.begin(), mLoaded.end(), [&](IResourceObject* loaded) {
            return &static_cast<cCollectionResource*>(loaded)->Collection() == &collection;
        });
        if (kept != mLoaded.end()) {
            (*kept)->Release();
            mLoaded.erase(kept);
        }
        // This call's own reference goes last, since it keeps the collection valid for the search
        // above.
        object->Release();
    }

    cEffectsManager* mManager;
    LineScript::CommandArgs mArgs;
    // One target for the patterns and names of several options, so a line carries one pattern for
    // all of them.
    const char* mPattern = nullptr;
    bool mShowBounds = false, mShowSurfaces = false, mShowEffects = false, mNoAlpha = false;
    int32_t mAppFlag = 0;
    bool mAppFlagSetting = false;
    int32_t mWorldState = 0;
    int32_t mWorldId = 0;
    const char* mWorldName = nullptr;
    const char* mCollectionName = nullptr;
    float mSpareFloats[7] = {};
    std::vector<IResourceObject*> mLoaded; // collections this command added, one reference each
};

} // namespace

cEffectsManager* CreateEffectsManager()
{
    // Answers null instead of throwing when the allocation fails, so callers must test the result.
    return new (std::nothrow) cEffectsManager();
}

LineScript::Command* CreateEffectsManagerCommand(cEffectsManager* manager)
{
    return new cEffectsManagerCommand(manager);
}

} // namespace Plexa
