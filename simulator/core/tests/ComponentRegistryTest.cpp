/*
 * Checks which pools and object-created hooks a component storage gets in client and in server
 * mode, then alias hashes, pool replacement and record handles. The three type tables give the
 * expected ids by mode, and the tests look them up in a storage or in the registry. For hook
 * order, ScopedCreatedRecorders patches the shared registrations, so creating an object writes
 * names to gCalls; the hooks return when it leaves scope.
 */
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/ComponentRegistration.h"
#include "simulator/core/tests/SimFixture.h"

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The name is compared with the registration's own and labels a failed check.
struct TypeRow
{
    const char* mName;
    uint32_t mTypeId;
};

// The types with a pool, by mode.
const TypeRow kClientOnly[] = {
    {"cCreatureAsyncLoader", 0xc4aa35e0u}, {"cAgentSummary", 0x4d91b464u},   {"cMapCamera", 0xfbfb36d0u},
    {"cGraphicsControl", 0xe9a24895u},     {"cGrassControl", 0xfd3d2ed9u},   {"cSplineCamera", 0x6cb99fffu},
    {"cSplineCameraNode", 0xfd487097u},    {"cCameraComponent", 0xbe1dbd05u},
};
const TypeRow kBoth[] = {
    {"cLootData", 0x64086d23u},          {"cInteractableData", 0x098ce731u}, {"cCombatantData", 0x08b5f14fu},
    {"cAttributeData", 0x0849d1b6u},     {"cAgentBlackboard", 0x08dad9d1u},  {"cLocomotionData", 0x1219015au},
    {"cEventListener", 0xd6e2e023u},     {"cAffixInstanceData", 0x1b5c550bu}, {"cAgentBrain", 0x081671fcu},
    {"cNetworkComponent", 0xbed86506u},  {"cGravityForce", 0x758f9056u},     {"cPhysXObjectData", 0x65f17169u},
};
const TypeRow kServerOnly[] = {
    {"cAttributeSnapshot", 0x0993dbd5u},  {"cAbilityEvent", 0x5b44a12bu},   {"cAbilityDataContainer", 0x850a1302u},
    {"cAbilityInstanceData", 0x3c41d3d8u}, {"cObjectiveInstanceData", 0xb527f334u}, {"cObjectiveEvent", 0xddc37c87u},
    {"cBehaviorTreeData", 0xecea357bu},
};

// Object hooks that record which registration ran, in call order.
std::vector<std::string> gCalls;
std::vector<std::string> gHookNames;

// A hook is a plain function pointer and can't carry data, so its index is built in as a template
// argument and each index gets its own function.
template <size_t I>
void RecordCreated(cGameObject&, const void*)
{
    gCalls.push_back(gHookNames[I]);
}

template <size_t... I>
constexpr auto MakeRecorders(std::index_sequence<I...>)
{
    return std::array<ComponentObjectCreatedFn, sizeof...(I)>{&RecordCreated<I>...};
}
// Sets the upper limit on hooks: with more than 40, the at() call in ScopedCreatedRecorders
// throws.
constexpr auto kRecorders = MakeRecorders(std::make_index_sequence<40>());

// Swaps every object-created hook for a recorder while it lives.
class ScopedCreatedRecorders
{
public:
    ScopedCreatedRecorders()
    {
        // Both lists are global and would otherwise still hold the names of an earlier test.
        gCalls.clear();
        gHookNames.clear();
        for (cComponentRegistration* r = ComponentRegistry::Head(); r; r = r->mNext) {
            // Registrations without a hook stay without one, so only real hooks show up in gCalls.
            if (!r->mObjectCreated)
                continue;
            mSaved.emplace_back(r, r->mObjectCreated);
            // The number of names so far is the index of the next one, so the recorder must be
            // picked before the name is added: the first hook gets recorder 0 and its name lands
            // at 0.
            r->mObjectCreated = kRecorders.at(gHookNames.size());
            gHookNames.push_back(r->mName);
        }
    }
    ~ScopedCreatedRecorders()
    {
        // The registrations are shared by the whole program, so later tests need the real hooks
        // back.
        for (auto& [r, hook] : mSaved)
            r->mObjectCreated = hook;
    }

private:
    std::vector<std::pair<cComponentRegistration*, ComponentObjectCreatedFn>> mSaved;
};

} // namespace

TEST_F(SimFixture, ClientStorageHoldsTheClientAndBothModePoolsOnly)
{
    const cComponentDataStorage& storage = mSim->GetComponentStorage();
    EXPECT_FALSE(storage.IsServerMode());
    for (const TypeRow& row : kClientOnly)
        EXPECT_NE(storage.GetPool(row.mTypeId), nullptr) << row.mName;
    for (const TypeRow& row : kBoth)
        EXPECT_NE(storage.GetPool(row.mTypeId), nullptr) << row.mName;
    for (const TypeRow& row : kServerOnly)
        EXPECT_EQ(storage.GetPool(row.mTypeId), nullptr) << row.mName;
    // The 8 client-only and 12 shared types; an extra pool missing from the tables would show up
    // here.
    EXPECT_EQ(storage.PoolCount(), 20u);
    EXPECT_EQ(storage.GetPool(0), nullptr);
}

TEST_F(SimFixture, RegistrationsCarryTheTableTypeIds)
{
    // The ASSERT leaves only this lambda, so the remaining rows are still checked after a failure.
    auto check = [](const TypeRow& row) {
        const cComponentRegistration* r = ComponentRegistry::FindByTypeId(row.mTypeId);
        ASSERT_NE(r, nullptr) << row.mName;
        EXPECT_STREQ(r->mName, row.mName);
    };
    for (const TypeRow& row : kClientOnly)
        check(row);
    for (const TypeRow& row : kBoth)
        check(row);
    for (const TypeRow& row : kServerOnly)
        check(row);
    // The ids that are the hash of the class name without its leading c.
    EXPECT_EQ(Zo::StdC::FNV1HashString8NoCase("LocomotionData"), 0x1219015Au);
    EXPECT_EQ(Zo::StdC::FNV1HashString8NoCase("GravityForce"), 0x758f9056u);
    EXPECT_EQ(ComponentRegistry::FindByTypeId(0), nullptr);
}

TEST_F(SimFixture, ObjectCreatedHooksRunInReverseConstructionOrder)
{
    // Installed after the fixture's setup and before Create, so only this object's hooks are
    // recorded.
    ScopedCreatedRecorders recorders;
    mOwner->Create();
    // TriggerComponent and TeleporterDef are in none of the type tables: a registration can have a
    // hook without being listed there.
    const std::vector<std::string> expected = {
        "TriggerComponent", "cGravityForce",  "cNetworkComponent", "cCameraComponent", "cEventListener",
        "cSplineCameraNode", "TeleporterDef", "cSplineCamera",      "cGrassControl",    "cGraphicsControl",
        "cMapCamera",        "cInteractableData", "cAgentSummary",
    };
    EXPECT_EQ(gCalls, expected);
}

TEST(ComponentRegistry, ServerStorageTakesTheServerAndBothModeRegistrations)
{
    cComponentDataStorage storage;
    // The mode must be set before CreateAll, which chooses the registrations by it.
    storage.SetServerMode(true);
    ComponentRegistry::CreateAll(storage);
    for (const TypeRow& row : kServerOnly)
        EXPECT_NE(storage.GetPool(row.mTypeId), nullptr) << row.mName;
    for (const TypeRow& row : kBoth)
        EXPECT_NE(storage.GetPool(row.mTypeId), nullptr) << row.mName;
    for (const TypeRow& row : kClientOnly)
        EXPECT_EQ(storage.GetPool(row.mTypeId), nullptr) << row.mName;
    // The 7 server-only and 12 shared types.
    EXPECT_EQ(storage.PoolCount(), 19u);

    {
        // The inner scope puts the real hooks back before DestroyAll runs.
        ScopedCreatedRecorders recorders;
        cGameObject object{};
        ComponentRegistry::OnObjectCreated(storage, object, nullptr);
        // Compared with the client order, the camera, grass, graphics and agent summary hooks are
        // gone and SpawnTriggerDef joins.
        const std::vector<std::string> expected = {"TriggerComponent", "cGravityForce", "cNetworkComponent",
                                                   "cEventListener",   "TeleporterDef", "SpawnTriggerDef",
                                                   "cInteractableData"};
        EXPECT_EQ(gCalls, expected);
    }

    ComponentRegistry::DestroyAll(storage);
    EXPECT_EQ(storage.PoolCount(), 0u);
}

TEST(ComponentRegistry, AliasHashes)
{
    EXPECT_EQ(ComponentRegistry::AliasHash(nullptr), 0u);
    EXPECT_EQ(ComponentRegistry::AliasHash(""), 0x811c9dc5u);
    // FNV-1 over the lower-cased alias.
    EXPECT_EQ(ComponentRegistry::AliasHash("mapCamera"), 0xfbfb36d0u);
    // Upper case gives the same hash as the mixed-case alias above.
    EXPECT_EQ(ComponentRegistry::AliasHash("MAPCAMERA"), 0xfbfb36d0u);
    const cComponentRegistration* r = ComponentRegistry::FindByAliasHash(0xfbfb36d0u);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->mName, "cMapCamera");
    EXPECT_EQ(ComponentRegistry::FindByAliasHash(0x811c9dc5u), nullptr);
}

TEST(ComponentDataStorage, AddOverwritesAndRemoveOfAbsentIsHarmless)
{
    cComponentDataStorage storage;
    int a = 0;
    int b = 0;
    // The ints merely provide two distinct addresses to compare.
    storage.AddPool(7, &a);
    storage.AddPool(7, &b);
    EXPECT_EQ(storage.GetPool(7), &b);
    storage.RemovePool(8);
    // Still one entry: the second AddPool replaced the first under id 7, and removing the absent
    // id 8 changed nothing.
    EXPECT_EQ(storage.PoolCount(), 1u);
    storage.RemovePool(7);
    EXPECT_EQ(storage.GetPool(7), nullptr);
}

TEST(ComponentPool, RecordsCarryTheirHandleAndFreeOnlyTheirOwn)
{
    cComponentPool pool(1, 32, 2, "test/cComponentPool");
    void* first = pool.Alloc();
    void* second = pool.Alloc();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The pool was made for two records, so a third request gives null instead of growing it.
    EXPECT_EQ(pool.Alloc(), nullptr);
    uint32_t handle;
    // A record starts with its own handle in the first four bytes.
    std::memcpy(&handle, first, 4);
    EXPECT_EQ(pool.Find(handle), first);
    // As large as a real record, with a handle that has the same low 16 bits but differs above
    // them. Free must reject it and leave the first record in place.
    uint32_t stale[8] = {handle + 0x10000u};
    pool.Free(stale); // not a record of the pool
    EXPECT_EQ(pool.Find(handle), first);
    pool.Free(first);
    // After the real free the old handle no longer finds a record.
    EXPECT_EQ(pool.Find(handle), nullptr);
}
