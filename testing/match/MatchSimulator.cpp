#include "testing/match/MatchSimulator.h"
#include "testing/match/MatchResultsTally.h"
#include "src/online/GameServerMessageIds.h"

#include "src/online/GameStartMessage.h"
#include "src/online/ChainVoteRecord.h"
#include "ui/flash/cashout/CashOutData.h"
#include "ui/flash/screens/LevelResultsRecord.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/time/ProgramRand.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/ObjectPoolSerial.h"
#include "app/kernel/RecordBytes.h"
#include "ai/behavior/AbilityDataContainer.h"
#include "ai/behavior/AbilityEvents.h"
#include "ai/behavior/AbilityInstances.h"
#include "ai/behavior/AgentAggro.h"
#include "ai/behavior/AgentBrain.h"
#include "ai/behavior/BehaviorTree.h"
#include "ai/behavior/BehaviorTreeData.h"
#include "ai/behavior/BuiltInBehaviorTrees.h"
#include "ai/behavior/Healing.h"
#include "ai/behavior/Modifiers.h"
#include "ai/messages/SimulatorMessages.h"
#include "ai/director/DirectorClasses.h"
#include "ai/director/DirectorInstall.h"
#include "ai/director/DirectorSpawning.h"
#include "ai/director/ILevelDirector.h"
#include "ai/navigation/NavObjects.h"
#include "ai/navigation/NavPowerKit.h"
#include "ai/navigation/ObjectNavigation.h"
#include "ai/navigation/SimulatorNavigation.h"
#include "ai/physics/PhysXObjectData.h"
#include "ai/physics/PhysXWorld.h"
#include "ai/replay/ReplayState.h"
#include "data/descriptors/RecordArena.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/level/FixedText.h"
#include "data/descriptors/level/LocomotionData.h"
#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "data/descriptors/tables/LootComponent.h"
#include "data/descriptors/tables/MagicNumbers.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/SimClock.h"
#include "gameplay/rules/AbilityRecords.h"
#include "gameplay/rules/AttributeSnapshot.h"
#include "gameplay/rules/Attributes.h"
#include "gameplay/rules/CombatData.h"
#include "gameplay/rules/GameWorld.h"
#include "gameplay/rules/LootDrops.h"
#include "gameplay/rules/Pickups.h"
#include "gameplay/rules/ObjectManager.h"
#include "gameplay/rules/Projectiles.h"
#include "lua/LuaScriptSystem.h"
#include "lua/LuaScriptValue.h"
#include "lua/LuaSystem.h"
#include "lua/bindings/GameBindings.h"
#include "lua/bindings/ObjectiveBindings.h"
#include "lua/bindings/ThreadControlBindings.h"
#include "simulator/components/ObjectiveInstances.h"
#include "simulator/components/ObjectiveManager.h"
#include "simulator/components/ServerParts.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/components/IGameMessageSender.h"
#include "simulator/components/LootDrops.h"
#include "data/descriptors/tables/CombatEventFlags.h"
#include "data/descriptors/tables/ServerEvents.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/replication/CatalogReplicatedAssets.h"
#include "simulator/replication/ObjectMessages.h"
#include "simulator/replication/TypedDeltaReaders.h"
#include "simulator/core/TarnAStarSystem.h"
#include "simulator/core/TrundleSystems.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "src/Message.h"

#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace Match {

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kMasterHeapBytes = 8u << 20;
constexpr uint32_t kPoolCounter = 119;
constexpr uint32_t kLootDropsProperty = 0x33184138u; // the App's switch for item drops // the program's first pool serial, so handles start as at start-up

// The script system the simulator ticks: the match's own, whose scheduler is followed by the
// update of every agent (the server loop's place for it).
class cAgentStepScripts final : public IScriptSystem
{
public:
    cAgentStepScripts(IScriptSystem& inner, Gameplay::cObjectManager& objects) : mInner(inner), mObjects(objects) {}
    void Init(uint32_t a, uint32_t b, uint32_t c) override { mInner.Init(a, b, c); }
    void InitShared(uint32_t a, uint32_t b, IScriptSystem& master) override { mInner.InitShared(a, b, master); }
    void RegisterSimulatorBindings() override { mInner.RegisterSimulatorBindings(); }
    void Shutdown() override { mInner.Shutdown(); }
    void CollectGarbage() override { mInner.CollectGarbage(); }
    cLuaSystem* FindLuaSystem() override { return mInner.FindLuaSystem(); }
    void RunScheduler() override
    {
        mInner.RunScheduler();
        const float dt = float(kFrameMs) * 0.001f;
        int32_t index = mObjects.FirstIndex();
        while (cGameObject* object = mObjects.NextObject(index))
            if (object->mBehaviorTreeData)
                UpdateAgentBehavior(*object, dt);
    }
    uint32_t ReferenceFunction(const char* path) override { return mInner.ReferenceFunction(path); }
    uint32_t GetFirstThread() const override { return mInner.GetFirstThread(); }
    bool ThreadExists(uint32_t thread) const override { return mInner.ThreadExists(thread); }
    bool CallFunction(uint32_t thread, uint32_t reference, const uint32_t* handles, uint32_t count) override
    {
        return mInner.CallFunction(thread, reference, handles, count);
    }
    void ReleaseReference(uint32_t thread, uint32_t reference) override { mInner.ReleaseReference(thread, reference); }
    bool CallTableFunction(const char* table, const char* function, const cLuaValue* arguments, uint32_t argumentCount,
                           cLuaValue* results, uint32_t resultCount) override
    {
        return mInner.CallTableFunction(table, function, arguments, argumentCount, results, resultCount);
    }

private:
    IScriptSystem& mInner;
    Gameplay::cObjectManager& mObjects;
};

// The objective and affix instances' script calls over the match's Lua system, each event call
// logged first: "<tick> objective <namespace> <kind> <data 0> <data 1> <data 2> <data 3>" (the
// event's words in hexadecimal).
class cLoggedObjectiveScripts final : public OV::IObjectiveScripts
{
public:
    cLoggedObjectiveScripts(std::vector<std::string>& log, const uint32_t& tick) : mLog(log), mTick(tick) {}
    bool ThreadExists(uint32_t thread) override { return mInner.ThreadExists(thread); }
    bool CallTableFunction(uint32_t thread, const char* table, int32_t key, void* instance,
                           const OV::cScriptArgument* arguments, uint32_t argumentCount, OV::cScriptArgument* results,
                           uint32_t resultCount) override
    {
        cGameSimulator* simulator = cGameSimulator::GetCurrent();
        if (key == OV::ObjectiveManager::kEventFunctionKey && argumentCount == 2 && simulator) {
            std::string line = std::to_string(mTick) + " objective " + table + ' ' + std::to_string(arguments[0].mValue);
            if (const OV::cObjectiveEvent* event =
                    OV::cObjectiveEvent::Find(simulator->GetComponentStorage(), arguments[1].mValue)) {
                char word[16];
                for (uint32_t i = 0; i < 4; ++i) {
                    std::snprintf(word, sizeof word, " %x", i < event->mParameterCapacity ? event->mParameters[i] : 0u);
                    line += word;
                }
            }
            mLog.push_back(std::move(line));
        }
        return mInner.CallTableFunction(thread, table, key, instance, arguments, argumentCount, results, resultCount);
    }

private:
    cLuaObjectiveScripts mInner;
    std::vector<std::string>& mLog;
    const uint32_t& mTick;
};

// The players' ability notices as log lines: "<tick> <player> started <ability> <start ms> <release
// ms> <cooldown end ms> <global cooldown end ms> <animation> <next animation>" and "<tick>
// <player> ended <ability>" (ability ids in hexadecimal).
class cLogNotices final : public Gameplay::IAbilityNotices
{
public:
    cLogNotices(std::vector<std::string>& log, const uint32_t& tick) : mLog(log), mTick(tick) {}
    void AbilityStarted(const Gameplay::cAbilityStartedNotice& n) override
    {
        char text[160];
        std::snprintf(text, sizeof text, " %u started %x %llu %llu %llu %llu %d %d", unsigned(n.mPlayerIndex),
                      n.mAbilityId, static_cast<unsigned long long>(n.mStart),
                      static_cast<unsigned long long>(n.mRelease), static_cast<unsigned long long>(n.mCooldownEnd),
                      static_cast<unsigned long long>(n.mGlobalCooldownEnd), n.mAnimation, n.mNextAnimation);
        mLog.push_back(std::to_string(mTick) + text);
    }
    void AbilityEnded(uint8_t player, uint8_t, uint32_t ability) override
    {
        char text[64];
        std::snprintf(text, sizeof text, " %u ended %x", unsigned(player), ability);
        mLog.push_back(std::to_string(mTick) + text);
    }

private:
    std::vector<std::string>& mLog;
    const uint32_t& mTick;
};

class cHookReader final : public OV::IDefinitionScriptSystem
{
public:
    explicit cHookReader(cLuaSystem& lua) : mLua(lua) {}
    void Init(uint32_t, uint32_t, uint32_t) override {}
    void RegisterSimulatorBindings() override {}
    void Shutdown() override {}
    bool HasFunction(const char* table, const char* name) const override { return mLua.HasFunction(table, name); }
    bool HasFunction(const char* table, int32_t key) const override { return mLua.HasFunction(table, key); }
    uint32_t RedefinitionCount() const override { return 0; }

private:
    cLuaSystem& mLua;
};

constexpr uint64_t kFirstOnlineId = 1001;
// The persona names the server knows its two players by.
constexpr const char* kPersonaNames[] = {"Wren", "Tamsin"};
// "team 1": team 0 is the level's own creatures.
constexpr uint8_t kPlayerTeam = 1;

std::string Point(const OV::cOVVector3& at)
{
    char text[64];
    std::snprintf(text, sizeof text, " %.2f %.2f %.2f", double(at.x), double(at.y), double(at.z));
    return text;
}

// Every outgoing message as a log line, each shown to the watcher first.
class cLogTransmitter final : public cGameSimulator::IOutgoingTransmitter
{
public:
    using Watcher = std::function<void(const nOrvelNet::cMessage&)>;
    cLogTransmitter(std::vector<std::string>& log, const uint32_t& tick, Watcher watcher)
        : mLog(log), mTick(tick), mWatcher(std::move(watcher))
    {
    }
    void Transmit(const std::vector<cGameSimulator::cOutgoingEvent>& events) override
    {
        static const char* const kDigits = "0123456789abcdef";
        for (const cGameSimulator::cOutgoingEvent& event : events) {
            if (event.mKind != cGameSimulator::kEventMessage || !event.mMessage)
                continue;
            mWatcher(*event.mMessage);
            std::string line = std::to_string(mTick) + ' ' + std::to_string(event.mByte) + ' ' +
                               std::to_string(event.mMessage->GetMessageId()) + ' ';
            const uint8_t* bytes = event.mMessage->GetStart();
            for (uint32_t i = 0; i < event.mMessage->GetLength(); ++i) {
                line += kDigits[bytes[i] >> 4];
                line += kDigits[bytes[i] & 15];
            }
            mLog.push_back(std::move(line));
        }
    }

private:
    std::vector<std::string>& mLog;
    const uint32_t& mTick;
    Watcher mWatcher;
};

std::string Hex(const uint8_t* bytes, size_t size)
{
    static const char* const kDigits = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// What the rules send past the simulator's queue (server events of drops and pickups, direct
// messages) as log lines too: "<tick> <player> event <asset> <object> <value> <x> <y> <z>",
// "<tick> <player> <message id> <payload hex>", "<tick> 255 gfx <object> <state>",
// "<tick> 255 teleport <object> <x> <y> <z>" (numbers in decimal, coordinates to 0.01).
class cLogSender final : public IGameMessageSender
{
public:
    cLogSender(std::vector<std::string>& log, const uint32_t& tick) : mLog(log), mTick(tick) {}
    void SendObjectGfxState(uint32_t object, uint32_t state, uint64_t) override
    {
        mLog.push_back(std::to_string(mTick) + " 255 gfx " + std::to_string(object) + ' ' + std::to_string(state));
    }
    void SendToPlayer(uint8_t player, uint32_t id, const uint8_t* payload, size_t size) override
    {
        mLog.push_back(std::to_string(mTick) + ' ' + std::to_string(player) + ' ' + std::to_string(id) + ' ' +
                       Hex(payload, size));
    }
    void SendObjectTeleport(uint32_t object, const OV::cOVVector3& at, const OV::cOVQuaternion&) override
    {
        mLog.push_back(std::to_string(mTick) + " 255 teleport " + std::to_string(object) + Point(at));
    }
    void SendServerEvent(const OV::ServerEvent& event, uint8_t player) override
    {
        const OV::cAsset* asset = event.mAsset ? OV::AssetCatalog::AssetAt(event.mAsset.Offset()) : nullptr;
        mLog.push_back(std::to_string(mTick) + ' ' + std::to_string(player) + " event " +
                       (asset ? asset->mName.c_str() : "-") + ' ' + std::to_string(event.mObjectId) + ' ' +
                       std::to_string(event.mTextValue) + Point(event.mPosition));
    }

private:
    std::vector<std::string>& mLog;
    const uint32_t& mTick;
};

// nNamespace.Register*(name, table) into the global definition tables.
template <void (*Register)(const OV::IDefinitionScriptSystem&, const char*, const OV::cScriptValue&)>
int RegisterFromLua(lua_State* L)
{
    auto* hooks = static_cast<const OV::IDefinitionScriptSystem*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (hooks && lua_isstring(L, 1))
        Register(*hooks, lua_tostring(L, 1), ReadScriptValue(L, 2));
    return 0;
}

void BindRegistration(lua_State* L, const char* space, const char* name, lua_CFunction function,
                      const OV::IDefinitionScriptSystem& hooks)
{
    lua_getglobal(L, space);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, space);
    }
    lua_pushlightuserdata(L, const_cast<OV::IDefinitionScriptSystem*>(&hooks));
    lua_pushcclosure(L, function, 1);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return file ? text.str() : std::string();
}

bool RunScript(lua_State* L, const fs::path& path, std::string& error)
{
    const std::string source = ReadFile(path);
    const std::string chunk = path.filename().string();
    if (source.empty()) {
        error = "no script " + path.string();
        return false;
    }
    if (LoadScriptSource(L, source.data(), source.size(), chunk.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        error = "script " + chunk + ": " + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "failed");
        lua_pop(L, 1);
        return false;
    }
    return true;
}

} // namespace

struct cMatchSimulator::cState
{
    Zo::Time::cManualClock mClock;
    std::unique_ptr<Zo::Time::cScopedClock> mScope;
    std::string mRoot;
    bool mKitStarted = false;
    bool mCatalog = false;
    Gameplay::cObjectManager* mManager = nullptr; // owned by the simulator
    std::unique_ptr<OV::cPhysXWorld> mPhysics;
    std::unique_ptr<Gameplay::cGameWorld> mWorld;
    cLuaScriptSystem mMaster;
    cLuaScriptSystem mScripts;
    std::unique_ptr<cAgentStepScripts> mStep;
    std::unique_ptr<cHookReader> mHooks;
    std::unique_ptr<cLogTransmitter> mTransmitter;
    std::unique_ptr<cLogSender> mSender;
    std::unique_ptr<cLoggedObjectiveScripts> mObjectiveScripts;
    std::unique_ptr<cLogNotices> mNotices;
    OV::cObjectiveInstanceData* mObjective = nullptr;
    std::vector<std::unique_ptr<void, void (*)(void*)>> mRecords;
    std::vector<OV::cAsset*> mAssets;
    OV::cAsset* mHeroNoun = nullptr;
    OV::cAsset* mBoltNoun = nullptr;
    OV::cAsset* mLevel = nullptr;
    cDirectPropertyList* mProperties = nullptr; // the App's list before the match
    bool mPropertiesSet = false;
    // What the players were told: of each replicated object by handle, the sent field hashes
    // of its object messages, of its attribute updates and of its combatant updates; and each
    // player's current creature, online id and team.
    struct cSentObject
    {
        OV::ObjectSentHashes mObject;
        OV::ObjectSentHashes mAttributes;
        OV::ObjectSentHashes mCombatant;
    };
    std::map<uint32_t, cSentObject> mReplicated;
    struct cToldPlayer
    {
        uint32_t mCreature;
        uint64_t mOnlineId;
        uint8_t mTeam;
        uint32_t mLevel;
        float mExperience;
        bool operator==(const cToldPlayer&) const = default;
    };
    std::map<uint8_t, cToldPlayer> mToldPlayers;
    // The scripted walks under way: object handle, goal (x, y), speed in units a second.
    struct cWalk
    {
        uint32_t mObject;
        float mGoal[2];
        float mSpeed;
    };
    std::vector<cWalk> mWalks;
    // The players' figures of the level, from the combat events sent, and their DNA when the
    // match made them.
    cResultsTally mTally;
    int32_t mStartDna[cResultsTally::kPlayers] = {};
    int32_t mStartExperience[cResultsTally::kPlayers] = {};
    // The chain's cash-out: each player's loot rolls and whether it voted to cash out.
    struct cLootRoll
    {
        uint32_t mPart;
        int32_t mItemLevel;
        uint32_t mRarity;
        int32_t mRoll;
    };
    std::vector<cLootRoll> mCashOutRolls[cResultsTally::kPlayers];
    bool mCashOutVotes[cResultsTally::kPlayers] = {};
    bool mCashedOut = false;

    template <class T>
    T* Record(const char* name, OV::cAsset** asset = nullptr)
    {
        auto* data = new T;
        std::memset(static_cast<void*>(data), 0, sizeof(T));
        mRecords.emplace_back(data, [](void* p) { delete static_cast<T*>(p); });
        OV::cAsset* entry = OV::AssetCatalog::BindAssetName(name);
        entry->mData = data;
        entry->mDataOwner = OV::kAssetDataNone;
        mAssets.push_back(entry);
        if (asset)
            *asset = entry;
        return data;
    }
};

cMatchSimulator::cMatchSimulator(const cMatchOptions& options) : mState(std::make_unique<cState>())
{
    if (!Build(options) && mError.empty())
        mError = "the match could not be made";
}

bool cMatchSimulator::Build(const cMatchOptions& options)
{
    cState& s = *mState;
    s.mScope = std::make_unique<Zo::Time::cScopedClock>(s.mClock);
    // Every generator from the match's seed; those seeded from the clock read the virtual clock,
    // which starts at the same time in every match.
    Zo::StdC::SeedProgramRand(options.mSeed);
    SetObjectPoolCounter(kPoolCounter);
    SeedBehaviorTreeRandom(options.mSeed);
    Director::SeedProgramRandom(options.mSeed);
    OV::InitTypeDescriptors();
    Gameplay::ResetGameplayTuning();
    Gameplay::ResetWallTime();
    Gameplay::AdvanceWallTime();
    OV::TarnGlobalData::Clear();

    // The catalog over a scratch copy of the build's asset sources (the catalog writes its
    // binaries beside them).
    const fs::path xml = fs::path(options.mDataDir) / "AssetData/Xml";
    if (!fs::exists(xml / "Test.Level.xml")) {
        mError = "no Test.Level.xml under " + xml.string();
        return false;
    }
    std::string pattern = (fs::temp_directory_path() / "qm_match_XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        mError = "no scratch folder";
        return false;
    }
    s.mRoot = pattern + "/";
    std::error_code copyError;
    fs::copy(fs::path(options.mDataDir) / "AssetData", s.mRoot + "AssetData", fs::copy_options::recursive, copyError);
    if (copyError) {
        mError = "cannot copy the asset data: " + copyError.message();
        return false;
    }
    OV::AssetCatalog::Options catalog;
    catalog.mRoot = std::u16string(s.mRoot.begin(), s.mRoot.end());
    catalog.mScanXml = true;
    catalog.mProcessAll = true;
    OV::AssetCatalog::Init(catalog);
    s.mCatalog = true;

    // Navigation: the kit and the path-finding hooks.
    InitNavPower(1);
    s.mKitStarted = true;
    cTarnAStarSystem::SetHooks(&Navigation::GetAStarSystemHooks());

    // Scripts: the master of 8 MiB and the match's system sharing it.
    s.mMaster.Init(1024, 60, kMasterHeapBytes);
    s.mScripts.InitShared(64, 0x3C, s.mMaster);
    lua_State* L = s.mScripts.GetLuaSystem().GetState();
    if (!L) {
        mError = "no script state";
        return false;
    }
    // The definition scripts register into the global tables through the registration
    // functions, bound here as the rules' script bindings bind them.
    s.mHooks = std::make_unique<cHookReader>(s.mScripts.GetLuaSystem());
    if (!RunScript(L, fs::path(options.mScriptDir) / "abilities/nAbility.lua", mError))
        return false;
    BindRegistration(L, "nAbility", "RegisterAbility", &RegisterFromLua<&OV::RegisterAbility>, *s.mHooks);
    BindRegistration(L, "nModifier", "RegisterModifier", &RegisterFromLua<&OV::RegisterModifier>, *s.mHooks);
    BindRegistration(L, "nCondition", "RegisterCondition", &RegisterFromLua<&OV::RegisterCondition>, *s.mHooks);
    for (const char* folder : {"abilities", "modifiers", "behaviors"}) {
        std::vector<fs::path> files;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(fs::path(options.mScriptDir) / folder, ignored))
            if (entry.path().extension() == ".lua" && entry.path().filename() != "nAbility.lua")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
            if (!RunScript(L, file, mError))
                return false;
    }

    // The simulator's script tables, the level script and its log line.
    AddGameBindingNamespaces();
    s.mScripts.GetLuaSystem().RegisterSimulatorTables();
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &cMatchSimulator::LogFromLua, 1);
    lua_setglobal(L, "MatchLog");
    for (const char* script : {"lua/Traceback.lua", "lua/nBehaviorSupport.lua", "lua/TestLevel.lua", "lua/DebuffAndHealObjective.lua", "lua/EnragedAffix.lua"})
        if (!RunScript(L, fs::path(options.mScriptDir) / script, mError))
            return false;

    s.mManager = new Gameplay::cObjectManager();
    s.mStep = std::make_unique<cAgentStepScripts>(s.mScripts, *s.mManager);
    if (options.mPhysics)
        s.mPhysics = std::make_unique<OV::cPhysXWorld>();
    s.mWorld = std::make_unique<Gameplay::cGameWorld>();
    cSimulatorNeighbours neighbours;
    neighbours.mPhysicsWorld = s.mPhysics.get();
    neighbours.mGameWorld = s.mWorld.get();
    neighbours.mScriptSystem = s.mStep.get();
    neighbours.mNavigation = &Navigation::cObjectNavigation::Instance();
    static Navigation::cReplayWriterFactory sReplayWriters;
    neighbours.mReplayWriters = &sReplayWriters;
    // The real level director, made with the simulator, and its objective manager.
    InstallLevelDirectors();
    s.mObjectiveScripts = std::make_unique<cLoggedObjectiveScripts>(mLog, mTick);
    OV::SetServerObjectiveScripts(s.mObjectiveScripts.get());
    mSim = cGameSimulator::Create(s.mManager, 0, false, neighbours);
    cGameSimulator::SetCurrent(mSim);
    mSim->GetRandomGenerator()->Seed(options.mSeed);
    InstallAbilityContainerSteps(*s.mManager);
    InstallBehaviorTreeSteps(*s.mManager);
    InstallBuiltInBehaviorTrees();
    InstallAgentBrainSteps(*s.mManager);
    InstallObjectThreadSteps(*s.mManager);
    Gameplay::InstallAbilityInstanceAccess();
    s.mNotices = std::make_unique<cLogNotices>(mLog, mTick);
    Gameplay::SetAbilityNotices(s.mNotices.get());
    s.mTransmitter = std::make_unique<cLogTransmitter>(mLog, mTick, [this](const nOrvelNet::cMessage& message) {
        if (message.GetMessageId() == nSimMessages::kGmsCombatEvent)
            CountCombatEvent(message.GetStart(), message.GetLength());
    });
    mSim->SetOutgoingTransmitter(s.mTransmitter.get());
    s.mSender = std::make_unique<cLogSender>(mLog, mTick);
    SetGameMessageSender(s.mSender.get());

    // The creatures: the sample grunt of the data, and a hero of the player class the shipped
    // hero noun names, the one a replaying client loads (so both know the same abilities).
    OV::gAttributeDifficultyTuningRef.JoinPending();
    OV::gAttributeMagicNumbersRef.JoinPending();
    for (OV::cAssetRef& reference : OV::gLootRefs)
        reference.JoinPending();
    OV::gCrystalTuningRef.JoinPending();
    // Item drops are on, as on a server.
    s.mProperties = gAppServiceTable.mAppPropertyList;
    gAppServiceTable.mAppPropertyList = &AppPropertyList();
    AppPropertyList().SetBool(kLootDropsProperty, true);
    s.mPropertiesSet = true;
    if (!OV::AssetCatalog::FindAssetByName("DifficultyTuning.DifficultyTuning"))
        s.Record<OV::DifficultyTuning>("DifficultyTuning.DifficultyTuning");
    OV::Noun* hero = s.Record<OV::Noun>("MatchHero.Noun", &s.mHeroNoun);
    hero->mBbox.mMin = {-0.3f, -0.3f, 0.0f};
    hero->mBbox.mMax = {0.3f, 0.3f, 2.0f};
    hero->mHasCombatantComponent = true;
    hero->mPhysicsType = int32_t(OV::kPhysicsCapsule);
    hero->mDensity = 10.0f;
    OV::Noun* bolt = s.Record<OV::Noun>("MatchBolt.Noun", &s.mBoltNoun);
    bolt->mBbox.mMin = {-0.1f, -0.1f, -0.1f};
    bolt->mBbox.mMax = {0.1f, 0.1f, 0.1f};
    bolt->mLifetime = 3.0f;
    OV::cAsset* heroClass = OV::AssetCatalog::FindAssetByName("MatchHero.PlayerClass");
    OV::cAsset* grunt = OV::AssetCatalog::FindAssetByName("SampleGrunt.Noun");
    if (!heroClass || !grunt) {
        mError = "no MatchHero.PlayerClass or SampleGrunt.Noun";
        return false;
    }
    hero->mPlayerClassData.SetOffset(OV::AssetCatalog::SlotOf(heroClass));

    OV::TarnGlobalData::BindAbilityScriptHooks(*s.mHooks);

    // Two players, three creatures in each deck.
    for (uint8_t index = 0; index < 2; ++index) {
        cSimPlayer* player = mSim->AddPlayer(index, 0);
        if (!player) {
            mError = "no player";
            return false;
        }
        // Both players play on the first player team, as a server's match of one party has it;
        // in the arena each plays on a team of its own (teams 1 and 2).
        player->mPlayerOnlineId = kFirstOnlineId + index;
        player->mTeam = options.mGameType == cMatchOptions::kArena ? uint8_t(kPlayerTeam + index) : kPlayerTeam;
        mSim->SetPlayerPersonaName(index, kPersonaNames[index]);
        // A fresh avatar: level 1, no experience.
        player->mAvatarLevel = 1;
        player->mAvatarXP = 0.0f;
        s.mStartDna[index] = player->mDNA;
        s.mStartExperience[index] = player->GetAvatarXP();
        for (int32_t d = 0; d < cSimPlayer::kDeckCount; ++d) {
            OV::tarnCharacter& character = player->mCharacters[d];
            character.mStaticData_nounDef = OV::AssetSlot(OV::AssetCatalog::SlotOf(s.mHeroNoun));
            character.mMaxHealthPoints = 100.0f;
            character.mHealthPoints = 100.0f;
            character.mMaxManaPoints = 60.0f;
            character.mManaPoints = 60.0f;
        }
    }

    OV::cAsset* level = OV::AssetCatalog::FindAssetByName("Test.Level");
    if (level && !level->mData)
        level->LoadData(OV::cAsset::kLoadNormal);
    if (!level || !level->mData) {
        mError = "Test.Level did not load";
        return false;
    }
    mSim->LoadLevel(level, options.mSeed);
    if (ILevelDirector* director = mSim->GetAIDirector())
        director->StartLevel(level, true);
    s.mLevel = level;
    cGameSimulator::SetGameType(mSim, options.mGameType);
    if (options.mReplayPath.empty()) {
        mSim->BeginPlay(nullptr, 0, 0);
        if (options.mGameType != 0)
            QueueGameStart();
    } else {
        mSim->BeginPlay(options.mReplayPath.c_str(), 0, 0);
        if (!mSim->GetReplayState()) {
            mError = "the replay " + options.mReplayPath + " could not be opened";
            return false;
        }
        QueueGameStart();
    }

    // The level's objective and affix, each on a script thread of its own; the objective starts.
    const OV::objective* objective = OV::TarnGlobalData::FindObjective(AbilityId("DebuffAndHeal"));
    const OV::affix* affix = OV::TarnGlobalData::FindAffix(AbilityId("Enraged"));
    OV::ObjectiveManager* objectives = mSim->GetObjectiveManager();
    cLuaSystem& lua = s.mScripts.GetLuaSystem();
    cLuaThread* objectiveThread = lua.CreateThread(false);
    cLuaThread* affixThread = lua.CreateThread(false);
    if (!objective || !affix || !objectives || !objectiveThread || !affixThread) {
        mError = "no DebuffAndHeal objective or Enraged affix";
        return false;
    }
    s.mObjective =
        OV::cObjectiveInstanceData::Create(mSim->GetComponentStorage(), *objective, objectiveThread->GetHandle());
    if (!s.mObjective ||
        !OV::cAffixInstanceData::Create(mSim->GetComponentStorage(), *affix, affixThread->GetHandle())) {
        mError = "no objective or affix instance";
        return false;
    }
    char table[sizeof objective->mNamespace + 1] = {};
    std::memcpy(table, objective->mNamespace, sizeof objective->mNamespace);
    s.mObjectiveScripts->CallTableFunction(s.mObjective->mThread, table, 1, s.mObjective, nullptr, 0, nullptr, 0);
    objectives->SetEnabled(true);
    return true;
}

void cMatchSimulator::LogObjective()
{
    OV::ObjectiveManager* objectives = mSim->GetObjectiveManager();
    const OV::cObjectiveInstanceData* objective = mState->mObjective;
    if (!objectives || !objective)
        return;
    char text[96];
    std::snprintf(text, sizeof text, " match objective %d %d %.2f", objectives->AreRequiredObjectivesComplete() ? 1 : 0,
                  OV::cObjectiveInstanceData::GetIntData(*objective, 0, 0),
                  double(OV::cObjectiveInstanceData::GetFloatData(*objective, 0, 1)));
    mLog.push_back(std::to_string(mTick) + text);
}

void cMatchSimulator::EndLevel()
{
    if (!mSim || !mState->mLevel)
        return;
    // The vote's fields, little-endian, placed from the start of the level record.
    uint8_t vote[1 + cChainVotePayload::kSize] = {};
    const auto put32 = [&vote](size_t offset, uint32_t value) { WriteRecordU32(vote, sizeof vote, 1 + offset, value); };
    // The chain's level is over: every player leaves the level for the vote.
    const uint8_t over[1] = {0};
    QueueToEveryPlayer(kGmsChainGameGMSMsgs, over, sizeof over);

    // The vote start: sub-message 0, the level record of the next level (the sample data has
    // no level after this one, so no asset; planet 1 level 2, tier 0, a 30 s vote, one level
    // of the chain won, nothing to preload), then the chain record with this level's results.
    put32(cChainVotePayload::kPlanetOffset, 1);
    put32(cChainVotePayload::kLevelOffset, 2);
    WriteRecordFloat(vote, sizeof vote, 1 + cChainVotePayload::kVoteSecondsOffset, kVoteSeconds);
    uint8_t* level = vote + 1;
    level[cChainVotePayload::kChainPositionOffset] = 1;
    constexpr size_t kChain = cChainVotePayload::kLevelSize;
    put32(kChain + LevelResultsLayout::kDifficulty, mSim->GetDifficultyLevel());
    // The two players fill the first two slots of this level's and of the planet run's blocks
    // (the run is this one level) with their tallies and the DNA they gained; the slots of no
    // player name none (255).
    for (size_t slot = 0; slot < kLevelResultsSlots; ++slot) {
        const uint8_t index = slot < 2 ? uint8_t(slot) : 255;
        for (const size_t block : {LevelResultsLayout::kLevelPlayers, LevelResultsLayout::kPlanetPlayers}) {
            const size_t at = kChain + block + slot * LevelResultsLayout::kPlayerBytes;
            level[at] = index;
            if (index == 255)
                continue;
            const cPlayerTally& tally = mState->mTally.Player(index);
            put32(at + LevelResultsLayout::kPlayerKills, uint32_t(tally.mKills));
            WriteRecordFloat(vote, sizeof vote, 1 + at + LevelResultsLayout::kPlayerDamageDealt, tally.mDamageDealt);
            WriteRecordFloat(vote, sizeof vote, 1 + at + LevelResultsLayout::kPlayerDamageTaken, tally.mDamageTaken);
            WriteRecordFloat(vote, sizeof vote, 1 + at + LevelResultsLayout::kPlayerHealingDealt, tally.mHealingDealt);
        }
        if (const cSimPlayer* player = index != 255 ? mSim->FindPlayer(index) : nullptr)
            put32(kChain + LevelResultsLayout::kDna + 4 * slot, uint32_t(player->mDNA) - uint32_t(mState->mStartDna[index]));
    }
    // The level took the ticks played so far, in whole seconds.
    put32(kChain + LevelResultsLayout::kSeconds, uint32_t(uint64_t(mTick) * kFrameMs / 1000));
    QueueToEveryPlayer(kGmsChainVoteGMSMsgs, vote, sizeof vote);
}

void cMatchSimulator::AddCashOutRoll(uint8_t player, const char* part, int32_t itemLevel, uint32_t rarity, int32_t roll)
{
    if (player >= cResultsTally::kPlayers || mState->mCashOutRolls[player].size() >= size_t(kCashOutRolls))
        return;
    const OV::cAsset* asset = OV::AssetCatalog::FindAssetByName(part);
    mState->mCashOutRolls[player].push_back({asset ? asset->mId : 0, itemLevel, rarity, roll});
}

void cMatchSimulator::VoteCashOut(uint8_t player)
{
    cState& s = *mState;
    if (!mSim || s.mCashedOut || player >= cResultsTally::kPlayers || !mSim->FindPlayer(player))
        return;
    mLog.push_back(std::to_string(mTick) + " match vote " + std::to_string(player) + " cash out");
    s.mCashOutVotes[player] = true;
    uint8_t players[256];
    const uint32_t count = mSim->ListPlayerIndices(players, sizeof players, false);
    for (uint32_t i = 0; i < count; ++i)
        if (players[i] >= cResultsTally::kPlayers || !s.mCashOutVotes[players[i]])
            return;
    s.mCashedOut = true;
    // Every player voted to cash out: the party leaves the chain together.
    const uint8_t outcome[2] = {2, 1};
    QueueToEveryPlayer(kGmsChainVoteGMSMsgs, outcome, sizeof outcome);

    using namespace CashOutLayout;
    uint8_t cashOut[1 + kCashOutRecordBytes] = {};
    const auto put32 = [&cashOut](size_t offset, int32_t value) {
        WriteRecordU32(cashOut, sizeof cashOut, 1 + offset, uint32_t(value));
    };
    put32(kPlanets, 0);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t p = players[i];
        const cSimPlayer* player = mSim->FindPlayer(p);
        put32(kDna + 4 * p, int32_t(uint32_t(player->mDNA) - uint32_t(s.mStartDna[p])));
        put32(kStartExperience + 4 * p, s.mStartExperience[p]);
        put32(kEndExperience + 4 * p, player->GetAvatarXP());
        put32(kFirstThreshold + 4 * p, kCashOutThresholds[0]);
        put32(kSecondThreshold + 4 * p, kCashOutThresholds[1]);
        for (size_t r = 0; r < s.mCashOutRolls[p].size(); ++r) {
            const cState::cLootRoll& roll = s.mCashOutRolls[p][r];
            const size_t at = Roll(p, int32_t(r));
            put32(at + kRollAsset, int32_t(roll.mPart));
            // The item's three modifiers (none) and its level.
            put32(at + kRollParameters + 12, roll.mItemLevel);
            put32(at + kRollRarity, int32_t(roll.mRarity));
            put32(at + kRollNumber, roll.mRoll);
        }
    }
    QueueToEveryPlayer(kGmsChainCashOutGMSMsgs, cashOut, sizeof cashOut);
}

void cMatchSimulator::CountCombatEvent(const uint8_t* payload, uint32_t size)
{
    OV::CombatEvent event{};
    if (!OV::ReadCombatEventDelta({payload, size}, event, 0, nullptr))
        return;
    // An object's player: the one its player index names, when the match has that player.
    const auto playerOf = [this](uint32_t handle) {
        const cGameObject* object = handle ? mSim->FindObject(handle) : nullptr;
        return object && mSim->FindPlayer(object->mPlayerIdx) ? object->mPlayerIdx : cResultsTally::kNoPlayer;
    };
    mState->mTally.CountCombatEvent(event, playerOf(event.mSourceID), playerOf(event.mTargetID));
}

void cMatchSimulator::QueueGameStart()
{
    // Outside a chain the game server first tells every player the game's state: the server's
    // time, no objective completed (time 0, flag 0), the game type and a game-state value of 0.
    if (mSim->GetGameType() != 0) {
        uint8_t state[kGameStatePayloadSize] = {};
        const uint64_t now = mSim->GetTimeMs64();
        for (size_t i = 0; i < 8; ++i)
            state[i] = uint8_t(now >> (8 * i));
        WriteRecordU32(state, sizeof state, kGameStateTypeOffset, mSim->GetGameType());
        QueueToEveryPlayer(kGmsGameState, state, sizeof state);
    }
    // The game server tells every player that play starts, with the match's difficulty.
    const uint32_t difficulty = mSim->GetDifficultyLevel();
    const uint8_t payload[4] = {uint8_t(difficulty), uint8_t(difficulty >> 8), uint8_t(difficulty >> 16),
                                uint8_t(difficulty >> 24)};
    QueueToEveryPlayer(kGmsGameStart, payload, sizeof payload);
}

void cMatchSimulator::QueueToEveryPlayer(uint32_t id, const uint8_t* payload, size_t size)
{
    auto* message = new nOrvelNet::cMessage(id, payload, uint32_t(size));
    message->AddRef();
    mSim->QueueMessageEvent(message, 255);
    message->Release();
}

cMatchSimulator::~cMatchSimulator()
{
    cState& s = *mState;
    // A recording ends with the match's play: the replay closes before the level is torn down.
    if (mSim && mSim->GetReplayState())
        mSim->EndLevel(true);
    if (mSim) {
        SetAbilityInstanceAccess({});
        OV::SetServerObjectiveScripts(nullptr);
        Gameplay::SetAbilityNotices(nullptr);
        mSim->SetOutgoingTransmitter(nullptr);
        SetGameMessageSender(nullptr);
        cGameSimulator::Destroy(mSim);
        cGameSimulator::SetCurrent(nullptr);
    }
    OV::TarnGlobalData::Clear();
    if (s.mPropertiesSet) {
        AppPropertyList().SetBool(kLootDropsProperty, false);
        gAppServiceTable.mAppPropertyList = s.mProperties;
    }
    s.mScripts.Shutdown();
    s.mMaster.Shutdown();
    cTarnAStarSystem::SetHooks(nullptr);
    if (s.mKitStarted)
        ShutdownNavPower();
    for (OV::cAsset* asset : s.mAssets)
        asset->mData = nullptr;
    if (s.mCatalog)
        OV::AssetCatalog::Shutdown();
    if (!s.mRoot.empty()) {
        std::error_code ignored;
        fs::remove_all(s.mRoot, ignored);
    }
}

cGameObject* cMatchSimulator::Spawn(const char* kind, float x, float y, uint8_t player)
{
    const bool hero = std::strcmp(kind, "Hero") == 0;
    Gameplay::cObjectCreateRequest request;
    request.mNoun = hero                              ? mState->mHeroNoun
                    : std::strcmp(kind, "Grunt") == 0 ? OV::AssetCatalog::FindAssetByName("SampleGrunt.Noun")
                                                      : OV::AssetCatalog::FindAssetByName(kind);
    if (!request.mNoun)
        return nullptr;
    request.mPosition[0] = x;
    request.mPosition[1] = y;
    request.mPosition[2] = 0.0f;
    request.mPlayerControlled = player != 255;
    // A player's creature plays on its player's team; others keep their noun's.
    if (const cSimPlayer* owner = player != 255 ? mSim->FindPlayer(player) : nullptr)
        request.mTeam = owner->mTeam;
    cGameObject* object = mState->mManager->CreateObject(request);
    if (!object)
        return nullptr;
    object->mPlayerIdx = player;
    // The next activation step gives it its actor and its mover.
    object->mbHasCollision = true;
    cLocomotionData::AddToObject(object);
    if (object->mAttributeData)
    {
        // Adds a modifier that takes the attribute's maximum to target: only up to it, or down to
        // it as well when exact.
        const auto bringMaximumTo = [&](uint32_t attribute, float maximum, float target, bool exact) {
            if (maximum < target || (exact && maximum != target))
                Gameplay::AddAttributeModifier(*object->mAttributeData, attribute, Gameplay::kModifierAdd,
                                               target - maximum);
        };
        // A creature has the 100 hit points every client's copy starts with: its class's base health
        // (the heroes' class gives 100), made up to 100 where the class gives less.
        bringMaximumTo(kAttribute_MaxHealth, Gameplay::GetMaxHitPoints(object), 100.0f, false);
        // Every spawned creature's maximum mana is exactly 60 (the heroes' class gives 50); its
        // mana is set to that full 60 below.
        bringMaximumTo(kAttribute_MaxMana, Gameplay::GetMaxManaPoints(object), 60.0f, true);
    }
    if (object->mCombatantData)
        object->mCombatantData->mHitPoints = 100.0f;
    Gameplay::SetManaPoints(object, 60.0f);
    return object;
}

int cMatchSimulator::LogFromLua(lua_State* L)
{
    auto* match = static_cast<cMatchSimulator*>(lua_touserdata(L, lua_upvalueindex(1)));
    const char* text = lua_tostring(L, 1);
    match->mLog.push_back(std::to_string(match->mTick) + " level " + (text ? text : ""));
    return 0;
}

bool cMatchSimulator::StartScript(const char* table, const char* function)
{
    cLuaSystem& lua = mState->mScripts.GetLuaSystem();
    cLuaThread* thread = lua.CreateThread(false);
    if (!thread)
        return false;
    thread->mStartTime = int64_t(mSim->GetTimeMs64());
    if (!thread->StartFunction(table, function, 0, nullptr, 0)) {
        lua.DestroyThread(thread->GetHandle());
        return false;
    }
    lua.ScheduleThread(thread->GetHandle());
    return true;
}

cGameObject* cMatchSimulator::Launch(cGameObject* source, cGameObject* target)
{
    Gameplay::cObjectCreateRequest request;
    request.mNoun = mState->mBoltNoun;
    request.mPosition[0] = source->mPosition.x;
    request.mPosition[1] = source->mPosition.y;
    request.mPosition[2] = 1.0f;
    cGameObject* bolt = mState->mManager->CreateObject(request);
    if (!bolt)
        return nullptr;
    bolt->mPlayerIdx = source->mPlayerIdx;
    cLocomotionData::AddToObject(bolt);
    Gameplay::LaunchProjectile(*bolt, target);
    return bolt;
}

uint32_t cMatchSimulator::AbilityId(const char* name) const
{
    return Zo::StdC::FNV1HashString8NoCase(name);
}

int32_t cMatchSimulator::RequestAbility(const char* name, cGameObject* caster, cGameObject* target)
{
    const float point[3] = {target->mPosition.x, target->mPosition.y, target->mPosition.z};
    return Gameplay::RequestAbility(AbilityId(name), caster->mHandle, target->mHandle, point, 1, caster->mPlayerIdx);
}

uint32_t cMatchSimulator::ApplyModifier(const char* name, cGameObject* target, cGameObject* source)
{
    const uint32_t handle =
        Gameplay::ApplyModifier(AbilityId(name), target->mHandle, source ? source->mHandle : 0, 0, 1, 0);
    // The sample scripts do not wait out their modifiers: the match ends each on the first tick
    // at or after its duration.
    if (const cAbilityInstanceData* instance = cAbilityInstanceData::Find(handle); instance && instance->mDurationMs) {
        const uint32_t ticks = uint32_t((uint64_t(instance->mDurationMs) + kFrameMs - 1) / kFrameMs);
        At(mTick + ticks, [handle](cMatchSimulator&) { Gameplay::EndAbilityInstance(handle); });
    }
    return handle;
}

float cMatchSimulator::Heal(cGameObject* target, float amount)
{
    Gameplay::cHealRequest request;
    request.mMinimum = amount;
    request.mMaximum = amount;
    request.mSkipCritical = true;
    return Gameplay::Heal(*target, nullptr, request).mAmount;
}

float cMatchSimulator::Hit(cGameObject* source, cGameObject* target, float amount)
{
    OV::cCombatantData* combat = target ? target->mCombatantData : nullptr;
    if (!combat || !(combat->mHitPoints > 0.0f) || !(amount > 0.0f))
        return 0.0f;
    const float before = combat->mHitPoints;
    combat->mHitPoints = std::max(0.0f, before - amount);
    OV::CombatEvent event{};
    event.mFlags = OV::kCombatEventHitPointsTaken | (combat->mHitPoints <= 0.0f ? OV::kCombatEventKilled : 0);
    event.mDeltaHealth = before - combat->mHitPoints;
    event.mTargetID = target->mHandle;
    event.mSourceID = source ? source->mHandle : 0;
    event.mIntegerHpChange = int32_t(std::trunc(before)) - int32_t(std::trunc(combat->mHitPoints));
    nSimMessages::SendCombatEvent(event);
    if (event.mFlags & OV::kCombatEventKilled)
        AwardKill(source);
    return event.mDeltaHealth;
}

void cMatchSimulator::AwardKill(const cGameObject* killer)
{
    cSimPlayer* player = killer && mSim ? mSim->FindPlayer(killer->mPlayerIdx) : nullptr;
    if (!player)
        return;
    player->mAvatarXP += kKillExperience;
    // The experience table's level for the new experience; a kill never lowers the level (the
    // table answers 1 past its last entry).
    player->mAvatarLevel =
        std::max(player->mAvatarLevel, Gameplay::GetGameplayTuning().LevelForXp(player->mAvatarXP));
}

bool cMatchSimulator::Move(cGameObject* object, float x, float y)
{
    auto* locomotion = object->mLocomotionData;
    if (!locomotion)
        return false;
    locomotion->mGoalPosition = {x, y, 0.0f};
    locomotion->mGoalFlags = cLocomotionData::kGoalMove;
    locomotion->mArrived = 0;
    return true;
}

cGameObject* cMatchSimulator::DirectorSpawn(cGameObject* marker, bool aggro)
{
    const auto* level = mState->mLevel ? static_cast<const OV::Level*>(mState->mLevel->mData) : nullptr;
    return level ? Director::SpawnAtMarker(marker, level->mLevelConfig.Get(), 0, aggro) : nullptr;
}

void cMatchSimulator::Drop(cGameObject* object, cGameObject* killer, uint32_t flags, bool force)
{
    Gameplay::DropStuff(*object, killer ? killer->mHandle : 0, flags, force);
}

cGameObject* cMatchSimulator::DropDNA(int32_t level, int32_t value, float x, float y)
{
    // The DNA drop chance is a roll: up to 8 rolls.
    cGameObject* dna = nullptr;
    for (int i = 0; i < 8 && !dna; ++i)
        dna = Gameplay::DropDNA(level, value, 2, 0.0f, {x, y, 0.0f});
    return dna;
}

uint32_t cMatchSimulator::DropCrystal(int32_t level, cGameObject* dropper, cGameObject* killer)
{
    // Chance 500: 500 x 0.2 = a 100 % roll.
    return OV::DropCrystalForEachPlayer(level, 500, dropper->mHandle, killer ? killer->mHandle : 0);
}

void cMatchSimulator::Logged(const char* what, const std::function<void()>& action)
{
    std::vector<uint32_t> before;
    int32_t index = mState->mManager->FirstIndex();
    while (const cGameObject* object = mState->mManager->NextObject(index))
        before.push_back(object->mHandle);
    action();
    size_t made = 0;
    index = mState->mManager->FirstIndex();
    while (const cGameObject* object = mState->mManager->NextObject(index)) {
        if (std::find(before.begin(), before.end(), object->mHandle) != before.end())
            continue;
        ++made;
        mLog.push_back(std::to_string(mTick) + " match " + what + ' ' + std::to_string(object->mHandle) + ' ' +
                       (object->mNoun ? object->mNoun->mName.c_str() : "-") + Point(object->mPosition));
    }
    if (made == 0)
        mLog.push_back(std::to_string(mTick) + " match " + what + " none");
}

void cMatchSimulator::LogAggro(const cGameObject* agent, const cGameObject* other)
{
    if (!agent || !other || !agent->mAgentBlackboard)
        return;
    char value[32];
    std::snprintf(value, sizeof value, " %.2f", double(GetAggro(*agent->mAgentBlackboard, other->mHandle)));
    mLog.push_back(std::to_string(mTick) + " match aggro " + std::to_string(agent->mHandle) + ' ' +
                   std::to_string(other->mHandle) + value);
}

int32_t cMatchSimulator::ObjectCount() const
{
    return mState->mManager ? mState->mManager->GetObjectCount() : 0;
}

void cMatchSimulator::At(uint32_t tick, std::function<void(cMatchSimulator&)> action)
{
    mActions.emplace_back(tick, std::move(action));
}

void cMatchSimulator::Tick()
{
    if (!mError.empty())
        return;
    // By index: an action may add others.
    for (size_t i = 0; i < mActions.size(); ++i)
        if (mActions[i].first == mTick) {
            auto action = mActions[i].second;
            action(*this);
        }
    mState->mClock.AdvanceMilliseconds(kFrameMs);
    Gameplay::AdvanceWallTime();
    mSim->Tick(false, 0);
    StepWalks();
    Replicate();
    ++mTick;
}

void cMatchSimulator::Walk(cGameObject* object, float x, float y, float speed)
{
    if (!object)
        return;
    auto& walks = mState->mWalks;
    walks.erase(std::remove_if(walks.begin(), walks.end(),
                               [&](const cState::cWalk& walk) { return walk.mObject == object->mHandle; }),
                walks.end());
    walks.push_back({object->mHandle, {x, y}, speed});
}

void cMatchSimulator::StepWalks()
{
    const float dt = float(kFrameMs) * 0.001f;
    auto& walks = mState->mWalks;
    for (size_t i = 0; i < walks.size();) {
        cGameObject* object = mSim->FindObject(walks[i].mObject);
        if (!object) {
            walks.erase(walks.begin() + std::ptrdiff_t(i));
            continue;
        }
        const float dx = walks[i].mGoal[0] - object->mPosition.x, dy = walks[i].mGoal[1] - object->mPosition.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        const float step = walks[i].mSpeed * dt;
        if (distance <= step) {
            object->mPosition.x = walks[i].mGoal[0];
            object->mPosition.y = walks[i].mGoal[1];
            object->mLinearVelocity = {0.0f, 0.0f, 0.0f};
            walks.erase(walks.begin() + std::ptrdiff_t(i));
            continue;
        }
        const float ux = dx / distance, uy = dy / distance;
        object->mPosition.x += ux * step;
        object->mPosition.y += uy * step;
        object->mLinearVelocity = {ux * walks[i].mSpeed, uy * walks[i].mSpeed, 0.0f};
        // Facing the way it goes: +y turned about z.
        const float half = 0.5f * std::atan2(-ux, uy);
        object->mOrientation = {0.0f, 0.0f, std::sin(half), std::cos(half)};
        ++i;
    }
}

void cMatchSimulator::Replicate()
{
    cState& s = *mState;
    OV::cCatalogReplicatedAssets assets;
    std::vector<uint8_t> payload;
    auto queue = [&](uint32_t id) { QueueToEveryPlayer(id, payload.data(), payload.size()); };
    int32_t index = s.mManager->FirstIndex();
    while (const cGameObject* object = s.mManager->NextObject(index)) {
        if (!object->mbPlayerControlled)
            continue;
        const auto [known, first] = s.mReplicated.try_emplace(object->mHandle);
        cState::cSentObject& sent = known->second;
        if (first) {
            if (OV::WriteObjectCreate(*object, sent.mObject, payload, &assets))
                queue(OV::kGmsObjectCreate);
        } else if (OV::WriteObjectUpdate(*object, sent.mObject, payload, &assets)) {
            queue(OV::kGmsObjectUpdate);
        }
        // Its maxima whenever they change (the client's copy starts at maxima of its own), before
        // the hit points and mana they bound.
        static const uint32_t kAttributeFields[] = {
            Zo::StdC::FNV1HashString8NoCase("mCachedAttributeValues[kAttribute_MaxHealth]"),
            Zo::StdC::FNV1HashString8NoCase("mCachedAttributeValues[kAttribute_MaxMana]")};
        if (OV::WriteAttributeUpdate(*object, sent.mAttributes, kAttributeFields,
                                     std::size(kAttributeFields), payload))
            queue(OV::kGmsAttributeDataUpdate);
        // Its hit points and mana whenever they change (after its create message, so that the
        // client knows the object they belong to); the first update carries both.
        static const uint32_t kCombatantFields[] = {Zo::StdC::FNV1HashString8NoCase("mHitPoints"),
                                                    Zo::StdC::FNV1HashString8NoCase("mManaPoints")};
        if (OV::WriteCombatantUpdate(*object, sent.mCombatant, kCombatantFields,
                                     std::size(kCombatantFields), payload))
            queue(OV::kGmsCombatantDataUpdate);
    }
    uint8_t players[256];
    const uint32_t count = mSim->ListPlayerIndices(players, sizeof players, false);
    for (uint32_t i = 0; i < count; ++i) {
        const cSimPlayer* player = mSim->FindPlayer(players[i]);
        if (!player || !s.mReplicated.count(player->mCurrentCreatureId))
            continue;
        const cState::cToldPlayer now{player->mCurrentCreatureId, player->mPlayerOnlineId, player->mTeam,
                                      player->mAvatarLevel, player->mAvatarXP};
        auto told = s.mToldPlayers.find(players[i]);
        if (told != s.mToldPlayers.end() && told->second == now)
            continue;
        if (OV::WritePlayerRecord(players[i], *player, payload, &assets)) {
            queue(OV::kGmsTarnPlayerUpdate);
            s.mToldPlayers[players[i]] = now;
        }
    }
}

void cMatchSimulator::Run(uint32_t ticks)
{
    for (uint32_t i = 0; i < ticks; ++i)
        Tick();
}

std::string cMatchSimulator::LogText() const
{
    std::string text;
    for (const std::string& line : mLog)
        text += line + '\n';
    return text;
}

std::string RunFirstMatch(const cMatchOptions& options, std::string* error)
{
    constexpr uint32_t kLevelEndTick = 299;
    constexpr uint32_t kDeathTick = 300, kRaiseTick = 319;
    cMatchSimulator match(options);
    if (!match.Error().empty()) {
        if (error)
            *error = match.Error();
        return {};
    }
    cGameObject* heroes[2] = {};
    cGameObject* grunts[2] = {};
    match.At(0, [&](cMatchSimulator& m) {
        heroes[0] = m.Spawn("Hero", 2.0f, 2.0f, 0);
        heroes[1] = m.Spawn("Hero", 4.0f, 2.0f, 1);
        grunts[0] = m.Spawn("Grunt", 2.0f, 6.0f, 255);
        grunts[1] = m.Spawn("Grunt", 4.0f, 6.0f, 255);
    });
    // Basic attacks until the level ends.
    for (uint32_t t = 5; t < kLevelEndTick; t += 40) {
        match.At(t, [&](cMatchSimulator& m) { m.RequestAbility("BasicAttack", heroes[0], grunts[0]); });
        if (t + 20 < kLevelEndTick)
            match.At(t + 20, [&](cMatchSimulator& m) { m.RequestAbility("BasicAttack", heroes[1], grunts[1]); });
    }
    match.At(30, [&](cMatchSimulator& m) { m.ApplyModifier("StunDebuff", grunts[0], heroes[0]); });
    match.At(60, [&](cMatchSimulator& m) { m.ApplyModifier("PoisonDebuff", grunts[1], heroes[1]); });
    match.At(75, [&](cMatchSimulator& m) { m.ApplyModifier("PoisonDebuff", grunts[1], heroes[1]); });
    match.At(100, [&](cMatchSimulator& m) { m.ApplyModifier("HealOverTime", heroes[0], heroes[0]); });
    // The second hero's creature is hurt (to 75 of its 100) before its heal of 25, which brings it
    // back to 100.
    match.At(115, [&](cMatchSimulator&) {
        if (heroes[1]->mCombatantData)
            heroes[1]->mCombatantData->mHitPoints = 75.0f;
    });
    match.At(120, [&](cMatchSimulator& m) { m.Heal(heroes[1], 25.0f); });
    // Late in the level the first grunt strikes the first hero from 100 hit points down to 10,
    // low enough for its player's screen to pulse red; a heal of 49 brings it back up before the
    // level's last moments (after the last basic attack's hit, so that the heal's draw leaves
    // that hit's roll as it was).
    match.At(255, [&](cMatchSimulator& m) { m.Hit(grunts[0], heroes[0], 90.0f); });
    match.At(294, [&](cMatchSimulator& m) { m.Heal(heroes[0], 49.0f); });
    // Once the level has ended, while its results are up, the grunt strikes the first hero again,
    // for 120: more than all the hit points it has left, so the hero falls to 0 and dies (the
    // combat event takes what it had and says killed); its player's screen turns grey. A heal of
    // 50 raises it again before the players vote (a heal, then a revival). The level's tallies,
    // sent at its end, are as they were.
    match.At(kDeathTick, [&](cMatchSimulator& m) { m.Hit(grunts[0], heroes[0], 120.0f); });
    match.At(kRaiseTick, [&](cMatchSimulator& m) { m.Heal(heroes[0], 50.0f); });
    match.At(150, [&](cMatchSimulator& m) { m.Move(heroes[1], 6.0f, 3.0f); });
    // The heroes walk about between their attacks: the first out to the left and back, the
    // second where its move order sends it.
    match.At(40, [&](cMatchSimulator& m) { m.Walk(heroes[0], 0.5f, 3.0f, 1.5f); });
    match.At(110, [&](cMatchSimulator& m) { m.Walk(heroes[0], 2.0f, 2.0f, 1.5f); });
    match.At(150, [&](cMatchSimulator& m) { m.Walk(heroes[1], 6.0f, 3.0f, 1.5f); });
    match.At(195, [&](cMatchSimulator& m) { m.Walk(heroes[1], 4.0f, 2.0f, 1.5f); });
    // The level's script: a guard, a trigger at the second hero, waits, an order, two shots, then
    // heals, a kill and revivals of the guard with its animation states;
    // it starts after the scripted loot so that its objects and draws leave those lines as they were.
    match.At(262, [&](cMatchSimulator& m) { m.StartScript("TestLevel", "Run"); });
    // Loot and the director: a director spawn at the first grunt with spawn aggro, a boss that
    // drops orbs, crystals, DNA and loot, a health orb at a hurt hero's feet, a DNA pickup the
    // hero collects, a sure crystal drop.
    cGameObject* boss = nullptr;
    match.At(1, [&](cMatchSimulator& m) {
        for (uint8_t i = 0; i < 2; ++i)
            if (cSimPlayer* player = m.Simulator()->FindPlayer(i)) {
                // Each player's first deck creature is deployed: its index and its object.
                player->mCurrentDeckIndex = 0;
                player->mCurrentCreatureId = heroes[i]->mHandle;
            }
    });
    match.At(170, [&](cMatchSimulator& m) {
        cGameObject* spawned = nullptr;
        m.Logged("director", [&] { spawned = m.DirectorSpawn(grunts[0], true); });
        m.LogAggro(spawned, heroes[0]);
        m.LogAggro(spawned, heroes[1]);
    });
    match.At(190, [&](cMatchSimulator& m) { m.Logged("spawn", [&] { boss = m.Spawn("SampleBoss.Noun", 3.0f, 8.0f, 255); }); });
    // The boss falls to the first hero: the drop is its killer's, and so is the kill's experience.
    match.At(200, [&](cMatchSimulator& m) {
        m.Logged("drop", [&] {
            m.Drop(boss, heroes[0], Gameplay::kDropOrbs | Gameplay::kDropCrystals | Gameplay::kDropDNA | Gameplay::kDropLoot,
                   false);
        });
        m.AwardKill(heroes[0]);
    });
    match.At(205, [&](cMatchSimulator&) {
        // The first hero's creature is hurt (to 75 of its 100), so the health orb has something
        // to restore: its share, a quarter of the maximum, brings it back to 100.
        if (heroes[0]->mCombatantData)
            heroes[0]->mCombatantData->mHitPoints = 75.0f;
    });
    match.At(220, [&](cMatchSimulator& m) { m.Logged("spawn", [&] { m.Spawn("HealthOrb.Noun", 2.0f, 2.5f, 255); }); });
    // The DNA falls clear of the heroes (its amount is set after it is made); the first hero
    // collects it later, as its trigger's callback does.
    cGameObject* dna = nullptr;
    match.At(240, [&](cMatchSimulator& m) { m.Logged("dna", [&] { dna = m.DropDNA(5, 10, 2.0f, 4.5f); }); });
    match.At(250, [&](cMatchSimulator&) {
        if (dna)
            Gameplay::CollectDNA(dna, heroes[0]);
    });
    match.At(260, [&](cMatchSimulator& m) { m.Logged("crystal", [&] { m.DropCrystal(5, boss, heroes[1]); }); });
    match.At(kLevelEndTick, [&](cMatchSimulator& m) {
        m.LogObjective();
        // The level ends as the server ends a level of a chain.
        m.EndLevel();
    });
    // The loot the server gives each player at the cash-out, then the planet screen's votes: both
    // players cash the chain out.
    match.At(0, [&](cMatchSimulator& m) {
        m.AddCashOutRoll(0, "Cleaver.LootRigblock", 5, 1, 64);
        m.AddCashOutRoll(0, "Strider.LootRigblock", 5, 1, 22);
        m.AddCashOutRoll(1, "Clasp.LootRigblock", 5, 6, 97);
        m.AddCashOutRoll(1, "Cleaver.LootRigblock", 5, 3, 75);
    });
    match.At(320, [&](cMatchSimulator& m) { m.VoteCashOut(0); });
    match.At(340, [&](cMatchSimulator& m) { m.VoteCashOut(1); });
    match.Run(360);
    return match.LogText();
}

std::string RunArenaMatch(const cMatchOptions& options, std::string* error)
{
    constexpr uint32_t kTicks = 360;
    cMatchOptions arena = options;
    arena.mGameType = cMatchOptions::kArena;
    cMatchSimulator match(arena);
    if (!match.Error().empty()) {
        if (error)
            *error = match.Error();
        return {};
    }
    cGameObject* heroes[2] = {};
    match.At(0, [&](cMatchSimulator& m) {
        heroes[0] = m.Spawn("Hero", 2.0f, 2.0f, 0);
        heroes[1] = m.Spawn("Hero", 4.0f, 2.0f, 1);
    });
    match.At(1, [&](cMatchSimulator& m) {
        for (uint8_t i = 0; i < 2; ++i)
            if (cSimPlayer* player = m.Simulator()->FindPlayer(i)) {
                // Each player's first deck creature is deployed: its index and its object.
                player->mCurrentDeckIndex = 0;
                player->mCurrentCreatureId = heroes[i]->mHandle;
            }
    });
    // The heroes trade basic attacks, each at the other.
    for (uint32_t t = 5; t < kTicks - 20; t += 40) {
        match.At(t, [&](cMatchSimulator& m) { m.RequestAbility("BasicAttack", heroes[0], heroes[1]); });
        match.At(t + 20, [&](cMatchSimulator& m) { m.RequestAbility("BasicAttack", heroes[1], heroes[0]); });
    }
    match.At(40, [&](cMatchSimulator& m) { m.Walk(heroes[0], 0.5f, 3.0f, 1.5f); });
    match.At(110, [&](cMatchSimulator& m) { m.Walk(heroes[0], 2.0f, 2.0f, 1.5f); });
    match.At(150, [&](cMatchSimulator& m) { m.Walk(heroes[1], 6.0f, 3.0f, 1.5f); });
    match.At(195, [&](cMatchSimulator& m) { m.Walk(heroes[1], 4.0f, 2.0f, 1.5f); });
    match.Run(kTicks);
    return match.LogText();
}

} // namespace Match
