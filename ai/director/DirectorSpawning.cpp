/*
 * Places director creatures in the world and decides whether each one is a captain, a lieutenant,
 * an elite or plain. A marker spawn picks a random class from a configuration, then goes through
 * the same creature routine as any other spawn, which searches for a free spot, rolls for the rank
 * and creates the object. Spot searches use the program-wide generator and the rank rolls use the
 * simulator's. The director supplies the wave context for lieutenants and gets captains counted
 * back into it.
 */
#include "ai/director/DirectorSpawning.h"

#include "ai/behavior/AgentAggro.h"
#include "ai/director/AIDirector.h"
#include "ai/director/DirectorClasses.h"
#include "ai/director/WavePicker.h"
#include "ai/navigation/IObjectNavigation.h"
#include "ai/physics/IPhysicsWorld.h"
#include "data/descriptors/tables/EliteCrystalRecords.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/rules/ObjectGeometry.h"
#include "gameplay/rules/ObjectManager.h"
#include "gameplay/rules/Spawning.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/components/NpcAffixHelpers.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/core/TrundleSystems.h"

namespace Director {

namespace {

// Positions in the gameplay tuning: the first two are read as whole difficulties, the last as a
// chance.
enum : uint32_t
{
    kEliteDifficulty = 61,
    kLieutenantDifficulty = 62,
    kLieutenantChance = 108,
};

constexpr int32_t kSpawnTries = 8;
constexpr float kSpawnRadius = 10.0f;
constexpr int32_t kLieutenantBudget = 10;
constexpr float kSpawnAggro = 5.0f;
constexpr uint32_t kSpawnAggroFlags = 2;

cGameObject* Spawn(OV::cAsset* noun, const OV::cOVVector3& position, const OV::cOVQuaternion& orientation)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    // The static cast relies on the simulator's owner being a cObjectManager; another kind of
    // owner would not be noticed here.
    auto* manager = simulator ? static_cast<Gameplay::cObjectManager*>(simulator->GetOwner()) : nullptr;
    if (!manager || !noun)
        return nullptr;
    const float at[3] = {position.x, position.y, position.z};
    const float rotation[4] = {orientation.x, orientation.y, orientation.z, orientation.w};
    return Gameplay::SpawnGameObject(*manager, noun, 0, nullptr, at, rotation, nullptr);
}

// chanceToSpawn of the difficulty's entry of "Tuning.EliteNPCGlobals"; 0 without it.
float EliteChance(int32_t difficulty)
{
    OV::cAssetLock lock;
    const OV::EliteNPCGlobals* globals = LockEliteNPCGlobals(lock);
    float chance = 0.0f;
    // The entry array is indexed by the difficulty itself, so the range test has to come before
    // the read. A result of 0 makes the later elite roll fail.
    if (globals && difficulty >= 0 && uint32_t(difficulty) < globals->mPerLevelTuningCount)
        if (const OV::cAffixDifficultyTuning* entries = globals->mPerLevelTuning.Get())
            chance = entries[difficulty].mChanceToSpawn;
    lock.Release();
    return chance;
}

} // namespace

// Tries a fixed number of random candidates and takes the first that is on navigable ground,
// reachable from the centre and not blocked. The result says whether one was found.
bool FindSpawnSpot(const OV::cOVVector3& centre, const OV::cOVQuaternion& orientation, float radius,
                   OV::cAsset* classNoun, OV::cOVVector3& out)
{
    // Set before anything can fail, so a caller that ignores the result still has the centre to
    // spawn at.
    out = centre;
    {
        OV::tAssetReader<OV::Noun> noun(classNoun);
        if (!noun.Get())
            return false;
    }
    const Gameplay::cBox box = Gameplay::GetAssetLocalBox(classNoun);
    const OV::cOVVector3 size{box.mMax.x - box.mMin.x, box.mMax.y - box.mMin.y, box.mMax.z - box.mMin.z};
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    IObjectNavigation* navigation = simulator ? simulator->GetNavigation() : nullptr;
    cTrundleSystems* systems = cTrundleSystems::GetCurrent();
    const IPhysicsWorld* physics = systems ? systems->mPhysXWorld : nullptr;
    // Half extents at 0.4 of the size test a box of 80 percent: a 2 by 2 by 3 creature is checked
    // as 1.6 by 1.6 by 2.4, so slight contact at its edges is tolerated.
    const float half[3] = {0.4f * size.x, 0.4f * size.y, 0.4f * size.z};
    const float rotation[4] = {orientation.x, orientation.y, orientation.z, orientation.w};
    for (int32_t attempt = 0; attempt < kSpawnTries; ++attempt) {
        const float u = ProgramRandomFloat(), v = ProgramRandomFloat();
        const OV::cOVVector3 candidate{centre.x + u * radius, centre.y + v * radius, centre.z};
        OV::cOVVector3 position = candidate;
        // Moves the candidate to a position this class can stand on. Without navigation every
        // attempt fails here.
        if (!navigation || !navigation->FindClosestNavPositionForAsset(classNoun, candidate, position, 0.0f))
            continue;
        if (!navigation->IsPointReachableForAsset(classNoun, centre, position))
            continue;
        // The position is at the creature's feet, so the box is raised by half its height: z = 5
        // and height 2 put its centre at 6. Without a physics world the overlap test is skipped.
        const float boxCentre[3] = {position.x, position.y, position.z + size.z * 0.5f};
        if (physics && physics->CheckBoxOverlap(boxCentre, half, rotation))
            continue;
        out = position;
        return true;
    }
    return false;
}

cGameObject* SpawnDirectorCreature(cAIDirector& director, const OV::cOVVector3& position,
                                   const OV::cOVQuaternion& orientation, OV::cAsset* classNoun, int32_t row)
{
    if (!classNoun)
        return nullptr;
    OV::cOVVector3 at = position;
    // The result can be ignored because a failed search leaves the requested position in place.
    FindSpawnSpot(position, orientation, kSpawnRadius, classNoun, at);
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    const int32_t d = simulator ? int32_t(simulator->GetDifficultyLevel()) : 0;
    const float eliteChance = EliteChance(d);
    const cClassData data = ReadClassData(classNoun);
    cGameObject* object = nullptr;
    // The order of the branches matters: captain affixes win outright, then comes the lieutenant
    // roll, then the elite roll. A type 1 creature that fails the lieutenant roll still gets the
    // elite one. Each roll stands last in its condition, so the simulator's generator is drawn
    // from only when the other tests pass; reordering them would change the random sequence.
    if (data.mCaptainAffixes > 0) {
        object = Spawn(classNoun, at, orientation);
        if (object)
            ApplyCaptainCreateAffix(object);
    } else if (d >= Gameplay::GetTuningInt(kLieutenantDifficulty) && data.mNpcType == 1 &&
               cGameSimulator::RandomFloat() < Gameplay::GetTuningFloat(kLieutenantChance)) {
        cWave wave;
        // A local budget, so what the pick spends does not come out of any wider wave budget.
        int32_t budget = kLieutenantBudget;
        OV::cAsset* picked = PickWave(director.WaveContext(), kWaveOneCreature, budget, wave, row) > 0
                                 ? wave.mClasses[0]
                                 : nullptr;
        // A pick that gives no class spawns the requested one plainly.
        object = Spawn(picked ? picked : classNoun, at, orientation);
        // Only a class that the pick supplied gets the affix here; the fallback stays plain.
        if (object && picked)
            ApplyEliteCreateAffix(object);
    } else if (d >= Gameplay::GetTuningInt(kEliteDifficulty) && data.mNpcType != 2 && data.mNpcType != 5 &&
               cGameSimulator::RandomFloat() < eliteChance) {
        object = Spawn(classNoun, at, orientation);
        if (object)
            ApplyEliteCreateAffix(object);
    } else {
        object = Spawn(classNoun, at, orientation);
    }
    // The type is that of the requested class. It still fits the object, since only type 1
    // requests can be swapped for another class. The count goes up only after a successful spawn
    // and is seen by later wave picks.
    if (object && data.mNpcType == 5) {
        object->mCaptain = true;
        director.CountCaptain();
    }
    return object;
}

cGameObject* SpawnAtMarker(const cGameObject* marker, const OV::LevelConfig* config, int32_t kind, bool aggro)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    auto* director = simulator ? dynamic_cast<cAIDirector*>(simulator->GetAIDirector()) : nullptr;
    if (!director || !marker)
        return nullptr;
    std::vector<OV::cAsset*> classes;
    ListConfigClasses(kind, int32_t(simulator->GetDifficultyLevel()), classes, config);
    if (classes.empty())
        return nullptr;
    // Every listed class is equally likely, and a class listed twice has twice the chance. The
    // empty list was turned away above, so index 0 exists.
    OV::cAsset* chosen = classes[SimRandomIndex(uint32_t(classes.size()))];
    cGameObject* object =
        SpawnDirectorCreature(*director, marker->mPosition, marker->mOrientation, chosen, 3);
    // An object without a blackboard is still returned; it only goes without the starting aggro.
    if (!object || !aggro || !object->mAgentBlackboard)
        return object;
    uint8_t indices[256];
    const uint32_t count = simulator->ListPlayerIndices(indices, sizeof indices, false);
    // Puts the same starting aggro on each player's current creature, so no player is favoured;
    // players without one in the world are passed over.
    for (uint32_t i = 0; i < count; ++i) {
        const cSimPlayer* player = simulator->FindPlayer(indices[i]);
        const cGameObject* controlled = player ? simulator->FindObject(player->mCurrentCreatureId) : nullptr;
        if (controlled)
            AddAggro(*object->mAgentBlackboard, controlled->mHandle, kSpawnAggro, kSpawnAggroFlags);
    }
    return object;
}

} // namespace Director
