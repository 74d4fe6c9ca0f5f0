// The game world and projectile flight: a radius query over 8,192 indexed objects beside a
// plain loop over the same positions, and one server tick of 1,000 projectiles of mixed
// movement types (straight, ballistic, homing, lobbed, orbiting, ground-following) with their
// hit tests against the sample level's physics, beside a plain integration loop over the same
// positions and velocities.

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "ai/physics/PhysXObjectData.h"
#include "ai/physics/PhysXWorld.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "data/descriptors/RecordArena.h"
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/LocomotionData.h"
#include "data/descriptors/tables/ComponentDefRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/SimClock.h"
#include "gameplay/rules/GameWorld.h"
#include "gameplay/rules/ObjectManager.h"
#include "gameplay/rules/ProjectileFlight.h"
#include "gameplay/rules/Projectiles.h"
#include "gameplay/rules/Spawning.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/tests/support/TestAssets.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Test bed shared by the two benchmarks that need live objects: it sets up the global tables,
// builds a world, an object manager and a simulator, and makes that simulator the current one.
// Whatever is handed out through Noun and Arena is remembered here and freed in the destructor.
struct Simulation
{
    // The physics world is only borrowed. A caller that passes one has to declare it before the
    // Simulation, as the projectile tick does, so that it is destroyed after it.
    explicit Simulation(bool client, IPhysicsWorld* physics = nullptr)
    {
        OV::InitTypeDescriptors();
        Gameplay::ResetGameplayTuning();
        Gameplay::ResetWallTime();
        Gameplay::AdvanceWallTime();
        OV::AssetCatalog::Init({});
        manager = new Gameplay::cObjectManager();
        cSimulatorNeighbours neighbours;
        neighbours.mGameWorld = &world;
        neighbours.mPhysicsWorld = physics;
        sim = cGameSimulator::Create(manager, 0, client, neighbours);
        cGameSimulator::SetCurrent(sim);
    }
    ~Simulation()
    {
        // The simulator is destroyed while it is still the current one, and only then is the
        // current pointer cleared. Assets go before the catalogue is shut down, and the arena
        // records that the nouns refer to by offset go last.
        cGameSimulator::Destroy(sim);
        cGameSimulator::SetCurrent(nullptr);
        for (OV::cAsset* asset : assets)
            SimTest::FreeTestAsset(asset);
        OV::AssetCatalog::Shutdown();
        for (uint32_t offset : arena)
            OV::cRecordArena::Global().Free(offset);
    }
    OV::cAsset* Noun(const char* name, void* record)
    {
        assets.push_back(SimTest::NewTestAsset(name, record));
        return assets.back();
    }
    // Hands out a zeroed record from the global arena. Only the pointer is returned; the offset,
    // which other records need in order to refer to this one, is arena.back() until the next call
    // pushes another.
    template <class T>
    T* Arena()
    {
        const uint32_t offset = OV::cRecordArena::Global().Allocate(sizeof(T));
        arena.push_back(offset);
        auto* record = static_cast<T*>(OV::cRecordArena::Global().Resolve(offset));
        // Zeroing leaves every field that the caller doesn't set at 0.
        std::memset(static_cast<void*>(record), 0, sizeof(T));
        return record;
    }
    cGameObject* At(OV::cAsset* noun, float x, float y, float z)
    {
        const float p[3] = {x, y, z};
        return Gameplay::SpawnGameObject(*manager, noun, 0, nullptr, p, nullptr, nullptr);
    }

    // Declaration order matters here: scope is built from clock, so clock has to be constructed
    // before it and destroyed after it. Both exist before the constructor body resets and advances
    // the wall time.
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scope{clock};
    Gameplay::cGameWorld world;
    Gameplay::cObjectManager* manager = nullptr;
    cGameSimulator* sim = nullptr;
    std::vector<OV::cAsset*> assets;
    std::vector<uint32_t> arena;
};

// Also the capacity of the result buffers, so a query that found every object would still fit.
constexpr uint32_t kIndexed = 8192;
constexpr uint32_t kQueries = 64;

// Scatters points over a square of side 2 * half, all at z = 0. The same count, half and seed give
// the same points, which is how the indexed query and the plain loop get identical objects (seed
// 3) and centres (seed 5).
std::vector<OV::cOVVector3> Spread(uint32_t count, float half, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> across(-half, half);
    std::vector<OV::cOVVector3> out(count);
    for (auto& p : out)
        p = {across(random), across(random), 0.0f};
    return out;
}

void BM_GetObjectsInRadius8192(benchmark::State& state)
{
    Simulation s(true);
    OV::Noun record{};
    // A box 1 wide, 1 deep and 2 high, standing on its position. Its centre is therefore 1 above
    // the position and its half diagonal is sqrt(0.25 + 0.25 + 1) = 1.2247, the two numbers the
    // plain loop uses.
    record.mBbox.mMin = {-0.5f, -0.5f, 0.0f};
    record.mBbox.mMax = {0.5f, 0.5f, 2.0f};
    OV::cAsset* noun = s.Noun("Crate.Noun", &record);
    for (const auto& p : Spread(kIndexed, 200.0f, 3))
        s.At(noun, p.x, p.y, p.z);
    const auto centres = Spread(kQueries, 200.0f, 5);
    std::vector<uint32_t> out(kIndexed);
    size_t found = 0;
    for (auto _ : state)
        for (const auto& c : centres) {
            const float centre[3] = {c.x, c.y, c.z};
            found += s.world.GetObjectsInRadius(centre, 10.0f, out.data(), kIndexed, 0u);
        }
    // The average number of hits, to be held against the plain loop's counter. With 8,192 points
    // on 400 x 400 units there are 0.0512 per square unit, so the plain loop finds about 20 around
    // a centre that is far from the edges.
    state.counters["found per query"] = double(found) / double(state.iterations() * kQueries);
}
BENCHMARK(BM_GetObjectsInRadius8192);

// The same question answered by a loop over every position (sphere radius of the crate added).
void BM_RadiusPlainLoop8192(benchmark::State& state)
{
    const auto positions = Spread(kIndexed, 200.0f, 3);
    const auto centres = Spread(kQueries, 200.0f, 5);
    std::vector<uint32_t> out(kIndexed);
    // Query radius plus the crate's half diagonal: a crate counts when its bounding sphere touches
    // the query sphere.
    const float reach = 10.0f + 1.2247f;
    size_t found = 0;
    for (auto _ : state)
        for (const auto& c : centres) {
            uint32_t n = 0;
            for (uint32_t i = 0; i < kIndexed; ++i) {
                // The 1.0 lifts the stored position to the middle of the 2-high box. Distances are
                // compared squared, which saves a square root per object.
                const float dx = positions[i].x - c.x, dy = positions[i].y - c.y, dz = positions[i].z + 1.0f - c.z;
                if (dx * dx + dy * dy + dz * dz < reach * reach)
                    out[n++] = i;
            }
            found += n;
            benchmark::DoNotOptimize(out.data());
        }
    state.counters["found per query"] = double(found) / double(state.iterations() * kQueries);
}
BENCHMARK(BM_RadiusPlainLoop8192);

constexpr uint32_t kProjectiles = 1000;

// What one shot looked like just after launch. The tick changes these values, so they are put back
// before every iteration.
struct Flight
{
    OV::cOVVector3 position, velocity;
    uint8_t type;
    cLocomotionData locomotion;
};

void BM_ProjectileTick1000(benchmark::State& state)
{
    OV::cPhysXWorld physics;
    Simulation s(false, &physics);
    // The sample level's physics package and the key its level names.
    auto* package = new DatabasePackedFile();
    package->AddRef();
    package->Init();
    const std::string dir = QM_BUILD_DATA_DIR;
    package->SetPath(ConvertToString16FromString8(dir + "Levels/Test.Physics.package").c_str());
    // If the level file can't be opened, the text stays empty, the tag below isn't found and the
    // benchmark is skipped.
    std::ifstream xml(dir + "AssetData/Xml/Test.Level.xml");
    std::stringstream text;
    text << xml.rdbuf();
    const std::string source = text.str();
    // The opening tag is 13 characters long, so the key text starts at from + 13 and has to - from
    // - 13 characters: tags at 100 and 130 give 17 characters from 113.
    const size_t from = source.find("<physicsMesh>"), to = source.find("</physicsMesh>");
    Zo::ResourceKey key{};
    // The order of the tests counts: the key is only cut out once the opening tag is known to be
    // there, because npos + 13 would wrap round to 12.
    if (!package->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false) || from == std::string::npos ||
        !ResourceKeyFromNarrowString(key, source.substr(from + 13, to - from - 13).c_str(), 0, 0)) {
        state.SkipWithError("the sample level's physics is not built");
        package->Release();
        return;
    }
    OV::Level level{};
    level.mPhysicsMeshKey = key;
    physics.LoadLevelPhysics(s.Noun("Test.Level", &level), package);

    OV::Noun shotRecord{};
    shotRecord.mHasLocomotion = true;
    auto* def = s.Arena<OV::ProjectileDef>();
    // Kept now, because the next Arena call changes arena.back(). The noun is linked to this
    // record further down, after two more have been allocated.
    const uint32_t defOffset = s.arena.back();
    auto* creatureVolume = s.Arena<OV::CollisionVolumeDef>();
    creatureVolume->mSphereRadius = 0.3f;
    def->mCreatureCollisionVolume.SetOffset(s.arena.back());
    auto* levelVolume = s.Arena<OV::CollisionVolumeDef>();
    levelVolume->mSphereRadius = 0.2f;
    def->mOtherCollisionVolume.SetOffset(s.arena.back());
    shotRecord.mProjectile.SetOffset(defOffset);
    // All shots share this noun and so this orbit record, though only one movement type in six is
    // set to orbit.
    auto* orbit = s.Arena<OV::OrbitDef>();
    orbit->mOrbitHeight = 1.0f, orbit->mOrbitRadius = 2.0f, orbit->mOrbitSpeed = 3.0f;
    shotRecord.mOrbit.SetOffset(s.arena.back());
    OV::cAsset* shotNoun = s.Noun("Shot.Noun", &shotRecord);
    OV::Noun creatureRecord{};
    creatureRecord.mHasCombatantComponent = true;
    creatureRecord.mBbox.mMin = {-0.5f, -0.5f, 0.0f};
    creatureRecord.mBbox.mMax = {0.5f, 0.5f, 2.0f};
    creatureRecord.mPhysicsType = OV::kPhysicsBox;
    creatureRecord.mDensity = 10.0f;
    OV::cAsset* creatureNoun = s.Noun("Target.Noun", &creatureRecord);
    std::vector<cGameObject*> targets;
    // Eight creatures over the same 30 x 30 square as the shots, so that flights have something to
    // meet.
    for (const auto& p : Spread(8, 15.0f, 11)) {
        cGameObject* target = s.At(creatureNoun, p.x, p.y, 0.0f);
        physics.AddPhysicsData(*target, OV::kPhysicsBox, creatureRecord.mPhysicsKeyKey, 10.0f);
        physics.CreateActorForObject(*target);
        target->mTeam = 2;
        targets.push_back(target);
    }

    // One generator supplies positions, directions and lob targets in turn. One draw more or less
    // in the loop changes every flight after it.
    std::mt19937 random(17);
    std::uniform_real_distribution<float> across(-15.0f, 15.0f), unit(-1.0f, 1.0f);
    std::vector<cGameObject*> shots;
    for (uint32_t i = 0; i < kProjectiles; ++i) {
        cGameObject* shot = s.At(shotNoun, across(random), across(random), 1.0f);
        // A failed spawn only ends the loop here; the count check after it turns the short list
        // into a skipped benchmark.
        if (!shot || !shot->mLocomotionData)
            break;
        OV::ProjectileParams& p = shot->mLocomotionData->mProjectileParams;
        p.mSpeed = 12.0f;
        p.mRange = 30.0f;
        p.mDirection = {unit(random), unit(random), 0.0f};
        // Six is a multiple of three, so this picks cases 0 and 3 of the switch: the straight and
        // the lobbed shots get 0x80, the other four kinds get 0.
        p.mJinkInfo = i % 3 == 0 ? 0x80u : 0u;
        shot->mLinearVelocity = {p.mDirection.x * 12.0f, p.mDirection.y * 12.0f, 3.0f};
        // 1,000 = 6 * 166 + 4, so cases 0 to 3 get 167 shots each and the last two kinds 166.
        switch (i % 6) {
        case 0:
            shot->mMovementType = Gameplay::kMoveStraight;
            Gameplay::PrepareStraightFlight(*shot);
            break;
        case 1:
            shot->mMovementType = Gameplay::kMoveBallistic;
            break;
        // i is even here, so i % 8 only reaches targets 0, 2, 4 and 6. The same holds for the
        // orbiting shots.
        case 2:
            Gameplay::LaunchProjectile(*shot, targets[i % targets.size()]);
            break;
        case 3:
            Gameplay::LaunchLobbed(*shot, {across(random), across(random), 0.0f}, 2.0f, 1.0f, 0.0f, false, 2, 0.5f,
                                   false);
            break;
        case 4:
            shot->mMovementType = Gameplay::kMoveOrbit;
            shot->mOwnerID = targets[i % targets.size()]->mHandle;
            break;
        default:
            shot->mMovementType = Gameplay::kMoveGroundFollowing;
            shot->mPosition.z = 0.0f;
            break;
        }
        shots.push_back(shot);
    }
    if (shots.size() != kProjectiles) {
        state.SkipWithError("the object pool is too small");
        package->Release();
        return;
    }
    // Every iteration starts from the same flights.
    std::vector<Flight> start;
    // Taken after the launch calls, so the copies include what those calls wrote into the shot and
    // its locomotion data.
    for (cGameObject* shot : shots)
        start.push_back({shot->mPosition, shot->mLinearVelocity, shot->mMovementType, *shot->mLocomotionData});
    for (auto _ : state) {
        // Without the reset, later iterations would time shots that have already flown on. It is
        // done with the timer stopped, so only the motion updates are measured.
        state.PauseTiming();
        for (size_t i = 0; i < shots.size(); ++i) {
            shots[i]->mPosition = start[i].position;
            shots[i]->mLinearVelocity = start[i].velocity;
            shots[i]->mMovementType = start[i].type;
            *shots[i]->mLocomotionData = start[i].locomotion;
        }
        state.ResumeTiming();
        for (cGameObject* shot : shots)
            Gameplay::UpdateProjectileMotion(*shot, 0.016f);
    }
    package->Close();
    package->Release();
}
BENCHMARK(BM_ProjectileTick1000);

// The same positions moved by their velocities (gravity for every sixth), with no turning and
// no hit tests.
void BM_ProjectilePlainLoop1000(benchmark::State& state)
{
    auto positions = Spread(kProjectiles, 15.0f, 17);
    // The horizontal speed is sqrt(64 + 81), about 12.04, close to the 12 used for the real
    // projectiles.
    std::vector<OV::cOVVector3> velocities(kProjectiles, {8.0f, 9.0f, 3.0f});
    const auto startPositions = positions;
    const auto startVelocities = velocities;
    for (auto _ : state) {
        state.PauseTiming();
        positions = startPositions;
        velocities = startVelocities;
        state.ResumeTiming();
        for (uint32_t i = 0; i < kProjectiles; ++i) {
            // The same slot as the ballistic shots of the real tick. Gravity is applied before the
            // move, so the first step rises (3 - 0.1568) * 0.016 = 0.0455 instead of 0.048.
            if (i % 6 == 1)
                velocities[i].z += -9.8f * 0.016f;
            positions[i].x += velocities[i].x * 0.016f;
            positions[i].y += velocities[i].y * 0.016f;
            positions[i].z += velocities[i].z * 0.016f;
        }
        benchmark::DoNotOptimize(positions.data());
    }
}
BENCHMARK(BM_ProjectilePlainLoop1000);

} // namespace

BENCHMARK_MAIN();
