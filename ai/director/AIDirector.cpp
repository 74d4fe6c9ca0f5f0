/*
 * Keeps one level's spawn points, trigger areas and horde waves, and picks the orbs that dying
 * creatures drop. StartLevel has to run first, because it creates the pools that markers and
 * hordes are stored in. Markers are then registered as spawn points or trigger areas, and pruning
 * uses the areas to drop every point of certain owners. Trigger volumes come in through a callback
 * that finds the director through the current simulator. Orb choice weighs the party's missing
 * health against its missing mana, and a stamped resurrect can take the place of a health orb.
 */
#include "ai/director/AIDirector.h"

#include "ai/director/DirectorClasses.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "data/descriptors/tables/TriggerVolumes.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/IObjectManager.h"
#include "gameplay/rules/CombatData.h"
#include "gameplay/rules/GameWorld.h"
#include "gameplay/rules/ObjectGeometry.h"
#include "gameplay/rules/ObjectManager.h"
#include "gameplay/rules/SphereTree.h"
#include "gameplay/rules/Targeting.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/components/NamedHandlers.h"
#include "simulator/components/TriggerVolume.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace Director {

namespace {

// Tuning values by order number.
enum : uint32_t
{
    kHealthOrbBaseWeight = 132,
    kManaOrbBaseWeight = 133,
    kHealthOrbMissingFactor = 134,
    kManaOrbMissingFactor = 135,
    kResurrectDelaySeconds = 136,
    kResurrectKillRequirement = 137,
    kResurrectLimit = 138,
    kHordeFirstSetting = 160, // 160, 161, 162 (integers)
    kHordeRate = 163,
    kHordeFirstFactor = 165, // 165, 166
};

// Every object category of the sphere trees.
constexpr uint32_t kAllCategories = 0x0f1a;
// Caps the hits taken for one trigger area; points beyond this many are not looked at for that
// area.
constexpr uint32_t kPruneQueryMax = 128;

OV::cAsset* AssetAt(uint32_t slot)
{
    return slot ? OV::AssetCatalog::AssetAt(slot) : nullptr;
}

cGameSimulator* Simulator()
{
    return cGameSimulator::GetCurrent();
}

// The radius of a trigger area by its definition's shape.
float TriggerRadius(const OV::TriggerVolumeDef& def)
{
    // A box counts by its full diagonal on the ground, so width 3 and length 4 give 5; its height
    // plays no part. Any shape other than 1 or 2 is read as a sphere.
    switch (def.mShape) {
    case 1:
        return std::sqrt(def.mBoxWidth * def.mBoxWidth + def.mBoxLength * def.mBoxLength);
    case 2:
        return def.mCapsuleRadius;
    default:
        return def.mSphereRadius;
    }
}

// The volume definition a spawn-trigger object made its trigger from: its placing marker's
// spawn trigger, else its noun's.
const OV::TriggerVolumeDef* SpawnTriggerVolumeOf(const cGameObject* owner, const cGameSimulator& simulator)
{
    if (!owner)
        return nullptr;
    // The marker wins over the noun, so a single placement can override the volume its noun
    // defines. Null comes back when neither has a spawn trigger or the trigger has no volume.
    const OV::SpawnTriggerDef* spawn = nullptr;
    if (Gameplay::IObjectManager* objects = simulator.GetOwner())
        if (const auto* marker = static_cast<const OV::cTarnMarker*>(objects->GetSourceMarker(*owner)))
            spawn = marker->mComponentData.mSpawnTrigger.Get();
    if (!spawn) {
        OV::tAssetReader<OV::Noun> noun(owner->mNoun);
        spawn = noun.Get() ? noun.Get()->mComponentData.mSpawnTrigger.Get() : nullptr;
    }
    return spawn ? spawn->mTriggerVolume.Get() : nullptr;
}

// A plain function, so it can be installed as the named handler; it holds no director and looks
// one up on each call. The cast gives null for a director of another type, and the trigger then
// reports false.
bool SurvivorHordeTrigger(cTriggerVolume* volume, cGameObject* object)
{
    cGameSimulator* simulator = Simulator();
    auto* director = simulator ? dynamic_cast<cAIDirector*>(simulator->GetAIDirector()) : nullptr;
    return director && volume &&
           director->SpawnSurvivorHorde(volume->mHandle, object, SpawnTriggerVolumeOf(volume->mOwner, *simulator));
}

// The first word of a record image (0 for none).
template <typename T>
uint32_t FirstWord(const T* record)
{
    // The copy takes the raw bits whatever the field's type is; the assertion keeps it from
    // reading past a record smaller than one word.
    static_assert(sizeof(T) >= sizeof(uint32_t));
    uint32_t word = 0;
    if (record)
        std::memcpy(&word, record, sizeof word);
    return word;
}

} // namespace

int32_t GetMarkerKind(const OV::cTarnMarker& marker)
{
    OV::tAssetReader<OV::Noun> noun(AssetAt(marker.mNounDef.Offset()));
    if (!noun.Get())
        return 0;
    // Compared as unsigned so that values with the top bit set, such as 0xC70911C5, match their
    // labels. Two noun types share kind 1, and no type gives kind 4.
    switch (uint32_t(noun.Get()->mNounType)) {
    case 4u:
    case 0x08911EB7u:
        return 1;
    case 0x0505407Eu:
        return 2;
    case 0x33394477u:
        return 3;
    case 0x45E6B07Bu:
        return 5;
    case 0xC70911C5u:
        return 6;
    case 0xA3E463F5u:
        return 7;
    case 0x0218BCC7u:
        return 8;
    case 0xD12A4EFEu:
        return 9;
    default:
        return 0;
    }
}

// Everything that lasts for one level. Replacing the whole block in StartLevel resets it, so a new
// per-level field needs no reset code of its own.
struct cAIDirector::cPools
{
    struct cSpawnPoint
    {
        bool mUsed = false;
        OV::cAsset* mNoun = nullptr;
        uint32_t mOwner = 0;
        int32_t mKind = 0;
        OV::cOVVector3 mPosition{};
        float mOrientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        int32_t mValue = 0;
        // The point's entry in the sphere tree, kept so that pruning can remove exactly this one.
        Gameplay::SphereTreeNode* mNode = nullptr;
    };
    struct cTriggerArea
    {
        OV::cOVVector3 mPosition;
        float mRadius;
    };

    cPools() : mTree(Gameplay::SphereTree::Create(kSphereTreeNodes)) {}
    // The block owns the tree, which is why copying is deleted: two copies would destroy the same
    // tree twice.
    ~cPools() { Gameplay::SphereTree::Destroy(mTree); }
    cPools(const cPools&) = delete;
    cPools& operator=(const cPools&) = delete;

    std::array<cSpawnPoint, kSpawnPointCapacity> mPoints;
    // The next slot to hand out. It only grows during a level, so pruned slots are not reused and
    // an index keeps meaning the same registration.
    uint32_t mHighWater = 0;
    // How many slots have mUsed set; it must change together with that flag, since the kill share
    // and CountSpawnPoints read it instead of scanning.
    uint32_t mPointsUsed = 0;
    std::vector<cHordeWave> mHordes; // one per trigger id
    uint32_t mKills = 0;                  // the used count of the kill records
    std::vector<cTriggerArea> mAreas;
    Gameplay::SphereTree* mTree;
};

cAIDirector::cAIDirector()
{
    InstallTriggerHandlers();
}

// Defined here rather than in the header because the unique_ptr needs the complete cPools type to
// delete it.
cAIDirector::~cAIDirector() = default;

void cAIDirector::InstallTriggerHandlers()
{
    OV::SetSurvivorHordeTriggerHandler(&SurvivorHordeTrigger);
}

void cAIDirector::StartLevel(OV::cAsset* level, bool buildSpawnSets)
{
    mLevel = level;
    // Also clears the boss and horde flags and the boss id, so nothing from the previous level
    // stays visible to scripts.
    mState = OV::cAIDirector{};
    mCaptainsSpawned = 0;
    mKillCount = 0;
    mResurrectStamp = 0;
    mResurrectKills = 0;
    mResurrectDropped = 0;
    // The previous level's pools go with their block.
    mPools = std::make_unique<cPools>();
    cGameSimulator* simulator = Simulator();
    if (buildSpawnSets && simulator) {
        uint32_t major = 0, minor = 0;
        const int32_t d = int32_t(simulator->GetDifficulty(&major, &minor));
        cSpawnSetInputs inputs;
        inputs.mDifficulty = d;
        inputs.mMajor = int32_t(major);
        uint8_t indices[256];
        const uint32_t count = simulator->ListPlayerIndices(indices, sizeof indices, false);
        // One player whose chain progression is below the difficulty is enough to set the flag:
        // with difficulty 5, progressions 7 and 4 set it, 7 and 5 do not. Both sides are widened
        // to 64 bits so that a signed and an unsigned value compare correctly.
        for (uint32_t i = 0; i < count; ++i)
            if (const cSimPlayer* player = simulator->FindPlayer(indices[i]))
                inputs.mNewPlayer |= int64_t(player->mChainProgression) < int64_t(d);
        OV::tAssetReader<OV::SectionConfig> sections(OV::gSectionConfigRef);
        inputs.mSections = sections.Get();
        OV::tAssetReader<OV::Level> record(level);
        BuildSpawnSets(mSets, record.Get(), inputs);
    }
    mActive = true;
    mLevelStartFrame = simulator ? simulator->GetFrameCount64() : 0;
}

// Returns true for markers of kind 0 and, once the pools exist, for trigger areas; spawn points
// give false whether or not a slot was left for them.
bool cAIDirector::RegisterMarker(const OV::cTarnMarker& marker, uint32_t owner)
{
    const int32_t kind = GetMarkerKind(marker);
    if (kind == 0)
        return true;
    if (!mPools)
        return false;
    OV::cAsset* noun = AssetAt(marker.mNounDef.Offset());
    // Kinds 6 and 9 become areas for PruneSpawnPoints and take no spawn-point slot. One without a
    // volume, or past the area capacity, is dropped but still answers true.
    if (kind == 6 || kind == 9) {
        OV::tAssetReader<OV::Noun> record(noun);
        const OV::TriggerVolumeDef* def = record.Get() ? record.Get()->mTriggerVolume.Get() : nullptr;
        if (def && mPools->mAreas.size() < kTriggerAreaCapacity)
            mPools->mAreas.push_back({marker.mPos, TriggerRadius(*def)});
        return true;
    }
    if (mPools->mHighWater >= kSpawnPointCapacity)
        return false;
    // The slot is both the index into mPoints and the value stored in the tree, which is how a
    // tree query leads back to its point.
    const uint32_t slot = mPools->mHighWater++;
    cPools::cSpawnPoint& point = mPools->mPoints[slot];
    const Gameplay::cSphere sphere = Gameplay::GetMarkerBoundingSphere(marker);
    const float centre[3] = {sphere.mCentre.x, sphere.mCentre.y, sphere.mCentre.z};
    point.mUsed = true;
    point.mNoun = noun;
    point.mOwner = owner;
    point.mKind = kind;
    point.mPosition = sphere.mCentre;
    Gameplay::QuaternionFromDegrees(point.mOrientation, marker.mRotDegrees.x, marker.mRotDegrees.y,
                                    marker.mRotDegrees.z);
    point.mValue = int32_t(FirstWord(marker.mComponentData.mSpawnPointDef.Get()));
    point.mNode = mPools->mTree->Insert(centre, sphere.mRadius, slot, kAllCategories);
    ++mPools->mPointsUsed;
    return false;
}

// Works on what is registered when it is called, so it belongs after the level's markers have been
// offered. An owner is dropped entirely: if one of its kind 8 points is found in a trigger area,
// its points of every kind go, even those far outside.
void cAIDirector::PruneSpawnPoints()
{
    if (!mPools)
        return;
    mPools->mTree->Flush();
    // Owners are gathered first and points removed afterwards, so the tree is not changed while it
    // is being queried, and an owner found in several areas is handled once.
    std::set<uint32_t> owners;
    uint32_t found[kPruneQueryMax];
    for (const cPools::cTriggerArea& area : mPools->mAreas) {
        const float centre[3] = {area.mPosition.x, area.mPosition.y, area.mPosition.z};
        const uint32_t n = mPools->mTree->QuerySphere(centre, area.mRadius, found, kPruneQueryMax, nullptr,
                                                      kAllCategories);
        for (uint32_t i = 0; i < n; ++i) {
            const cPools::cSpawnPoint& point = mPools->mPoints[found[i]];
            if (point.mUsed && point.mKind == 8)
                owners.insert(point.mOwner);
        }
    }
    for (cPools::cSpawnPoint& point : mPools->mPoints) {
        if (!point.mUsed || !owners.count(point.mOwner))
            continue;
        // The tree entry has to go before the slot is reset, because the reset clears the node
        // pointer.
        mPools->mTree->Remove(point.mNode);
        point = cPools::cSpawnPoint{};
        --mPools->mPointsUsed;
    }
}

float cAIDirector::GetKillPercent()
{
    const uint32_t w = mPools ? mPools->mPointsUsed : 0;
    const uint32_t p = mPools ? mPools->mKills : 0;
    if (w + p == 0)
        return 0.0f; // nothing registered: no share is killed (rather than 0 / 0)
    int32_t l = 0;
    uint32_t a = 0;
    if (cGameSimulator* simulator = Simulator()) {
        if (auto* world = dynamic_cast<Gameplay::cGameWorld*>(simulator->GetGameWorld()))
            l = world->GetInactiveLivingCount();
        if (Gameplay::IObjectManager* objects = simulator->GetOwner()) {
            // Counts the living objects the manager holds; those the game world keeps inactive
            // were added separately above.
            int32_t index = objects->FirstIndex();
            while (cGameObject* object = objects->NextObject(index))
                a += Gameplay::AliveFilter(object) != nullptr;
        }
    }
    return 1.0f - (float(w) + float(l) + float(a)) / (float(w) + float(p));
}

// Gives each counted creature equal weight, whoever owns it. An active creature at 50 of 100
// health, a reserve at 100 of 100 and an empty slot average (0.5 + 1.0) / 2 = 0.75.
void cAIDirector::GetPartyAverages(float& health, float& mana) const
{
    health = 0.0f;
    mana = 0.0f;
    cGameSimulator* simulator = Simulator();
    if (!simulator)
        return;
    float healthSum = 0.0f, manaSum = 0.0f;
    uint32_t counted = 0;
    uint8_t indices[256];
    const uint32_t count = simulator->ListPlayerIndices(indices, sizeof indices, false);
    for (uint32_t i = 0; i < count; ++i) {
        const cSimPlayer* player = simulator->FindPlayer(indices[i]);
        if (!player)
            continue;
        for (int32_t deck = 0; deck < cSimPlayer::kDeckCount; ++deck) {
            // The creature in play is read from its live object, and the others from the values
            // the player stores for their deck slots.
            if (deck == player->mCurrentDeckIndex) {
                cGameObject* object = simulator->FindObject(player->mCurrentCreatureId);
                const float hp = object ? Gameplay::GetHitPoints(object) : 0.0f;
                const float maximum = object ? Gameplay::GetMaxHitPoints(object) : 0.0f;
                if (hp <= 0.0f || maximum <= 0.0f)
                    continue; // a dead (or absent) active creature
                healthSum += hp / maximum;
                manaSum += Gameplay::GetManaFraction(object);
                ++counted;
                continue;
            }
            // Unlike the active creature, a reserve at 0 health still counts and pulls the average
            // down; only a slot without maximum health is skipped.
            const float maximum = player->GetDeckCreatureMaxHealth(deck);
            if (maximum <= 0.0f)
                continue; // an empty slot
            healthSum += player->GetDeckCreatureHealth(deck) / maximum;
            const float maxMana = player->GetDeckCreatureMaxMana(deck);
            // A reserve without a mana pool adds nothing to the sum but is still counted, so it
            // lowers the mana average.
            if (maxMana > 0.0f)
                manaSum += player->GetDeckCreatureMana(deck) / maxMana;
            ++counted;
        }
    }
    if (counted) {
        health = healthSum / float(counted);
        mana = manaSum / float(counted);
    }
}

// With an average health of 0.25, a factor of 2 and a base of 1, the health weight is 0.75 x 2 + 1
// = 2.5. A party where no creature counts averages 0 and so gets the full factor on both weights.
void cAIDirector::GetOrbWeights(float& health, float& mana) const
{
    float h = 0.0f, m = 0.0f;
    GetPartyAverages(h, m);
    health = (1.0f - h) * Gameplay::GetTuningFloat(kHealthOrbMissingFactor) + Gameplay::GetTuningFloat(kHealthOrbBaseWeight);
    mana = (1.0f - m) * Gameplay::GetTuningFloat(kManaOrbMissingFactor) + Gameplay::GetTuningFloat(kManaOrbBaseWeight);
}

int32_t cAIDirector::DecideOrbDrop()
{
    float wh = 0.0f, wm = 0.0f;
    GetOrbWeights(wh, wm);
    // Weights of 3 for health and 1 for mana give a threshold of 0.75: a roll of 0.8 drops mana,
    // one of 0.5 goes on to the health side.
    if (ProgramRandomFloat() >= wh / (wh + wm))
        return kManaOrb;
    // Asked only after the roll has chosen health, because a true answer uses up the pending
    // resurrect. A mana result leaves it waiting for a later drop.
    if (ResurrectDue()) {
        ++mResurrectDropped;
        return kResurrectOrb;
    }
    return kHealthOrb;
}

// Stamping again while one is pending restarts both the delay and the kill base.
void cAIDirector::StampResurrect()
{
    cGameSimulator* simulator = Simulator();
    mResurrectStamp = simulator ? simulator->GetTimeMs64() : 0;
    mResurrectKills = uint64_t(int64_t(mKillCount));
}

bool cAIDirector::ResurrectDue()
{
    cGameSimulator* simulator = Simulator();
    // A stamp of 0 means that no resurrect is pending.
    if (mResurrectStamp == 0 || !simulator)
        return false;
    // Negative tuning is raised to 0 before the unsigned conversion, where it would turn into a
    // huge limit; a limit of 0 allows no resurrect orbs.
    if (mResurrectDropped >= uint64_t(std::max(Gameplay::GetTuningInt(kResurrectLimit), 0)))
        return false;
    const uint64_t delay = uint64_t(std::max(int32_t(Gameplay::GetTuningFloat(kResurrectDelaySeconds) * 1000.0f), 0));
    // Strictly later than the delay: with 30 seconds and a stamp at 5000 ms, 35000 is still too
    // early and 35001 passes.
    if (simulator->GetTimeMs64() <= mResurrectStamp + delay)
        return false;
    // More kills than the requirement are needed, so a requirement of 10 takes 11 kills since the
    // stamp.
    if (int64_t(mKillCount) - int64_t(mResurrectKills) <= int64_t(Gameplay::GetTuningInt(kResurrectKillRequirement)))
        return false;
    // Clearing the stamp makes each one good for a single orb; the caller adds it to the dropped
    // count that the limit checks.
    mResurrectStamp = 0;
    return true;
}

bool cAIDirector::SpawnSurvivorHorde(uint32_t triggerId, const cGameObject* object,
                                     const OV::TriggerVolumeDef* definition)
{
    cGameSimulator* simulator = Simulator();
    // Clients never start a horde themselves, and objects that no player controls do not set one
    // off.
    if (!simulator || simulator->IsClientMode() || !object || !object->IsPlayerControlled() || !mPools)
        return false;
    std::vector<cHordeWave>& hordes = mPools->mHordes;
    // Waves stay in the list until the next StartLevel, so a trigger id works once per level, and
    // a full list turns away new ids.
    if (FindHordeWave(triggerId) || hordes.size() >= kHordeWaveCapacity)
        return false;
    cHordeWave wave;
    wave.mTriggerId = triggerId;
    // Copied now, so a wave already started keeps its numbers if the tuning changes later.
    for (uint32_t i = 0; i < 3; ++i)
        wave.mSettings[i] = Gameplay::GetTuningInt(kHordeFirstSetting + i);
    wave.mRate = Gameplay::GetTuningFloat(kHordeRate);
    wave.mFactors[0] = Gameplay::GetTuningFloat(kHordeFirstFactor);
    wave.mFactors[1] = Gameplay::GetTuningFloat(kHordeFirstFactor + 1);
    wave.mTriggerWord = FirstWord(definition);
    hordes.push_back(wave);
    mState.mbBossHorde = true;
    return true;
}

// The result points into the vector, so do not keep it across another SpawnSurvivorHorde or
// StartLevel call.
const cHordeWave* cAIDirector::FindHordeWave(uint32_t triggerId) const
{
    if (!mPools)
        return nullptr;
    for (const cHordeWave& wave : mPools->mHordes)
        if (wave.mTriggerId == triggerId)
            return &wave;
    return nullptr;
}

uint32_t cAIDirector::CountSpawnPoints() const
{
    return mPools ? mPools->mPointsUsed : 0;
}

bool cAIDirector::GetSpawnPoint(uint32_t index, cSpawnPointInfo& info) const
{
    // The bounds test comes before the slot is read; a slot that was pruned or never filled also
    // gives false.
    if (!mPools || index >= kSpawnPointCapacity || !mPools->mPoints[index].mUsed)
        return false;
    const cPools::cSpawnPoint& point = mPools->mPoints[index];
    info = {point.mKind, point.mOwner, point.mValue};
    return true;
}

uint32_t cAIDirector::CountTriggerAreas() const
{
    return mPools ? uint32_t(mPools->mAreas.size()) : 0;
}

uint32_t cAIDirector::CountHordeWaves() const
{
    return mPools ? uint32_t(mPools->mHordes.size()) : 0;
}

// The context borrows the director's own spawn sets and the level record, so use it at once and
// not after another StartLevel. The level pointer outlives its reader here, which relies on asset
// data staying in memory.
cWaveContext cAIDirector::WaveContext() const
{
    cWaveContext context;
    context.mSets = &mSets;
    cGameSimulator* simulator = Simulator();
    OV::tAssetReader<OV::Level> level(mLevel);
    context.mLevel = level.Get();
    context.mDifficulty = simulator ? int32_t(simulator->GetDifficultyLevel()) : 0;
    context.mCaptainsSpawned = mCaptainsSpawned;
    context.mPlayers = int32_t(cGameSimulator::CountCurrentPlayers(true));
    return context;
}

} // namespace Director
