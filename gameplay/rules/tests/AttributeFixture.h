/*
 * Builds a small set of zeroed records in memory, binds them to asset names and links them by
 * catalog slot, so that creatures can be spawned without data files for them. SetUp goes from the
 * attribute record to the classes and then to the nouns, because each link needs the slot of an
 * asset that is already bound. Tests change the records through the member pointers, and both
 * classes share mStats, so a change there reaches the hero and the grunt alike.
 */
#pragma once
// The rules fixture with records bound to asset names (class records, the attribute tuning
// records) and creature nouns: a player creature of the class "Hero" and a non-player one of
// the class "Grunt", both naming the attribute record "Stats".

#include "data/descriptors/tables/ClassRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/MagicNumbers.h"
#include "gameplay/rules/tests/RulesFixture.h"

#include <cstring>

class AttributeFixture : public RulesFixture
{
protected:
    void SetUp() override
    {
        RulesFixture::SetUp();
        OV::gAttributeDifficultyTuningRef.JoinPending();
        OV::gAttributeMagicNumbersRef.JoinPending();
        mStats = Record<OV::ClassAttributes>("Stats.ClassAttributes", &mStatsAsset);
        mHero = Record<OV::PlayerClass>("Hero.PlayerClass");
        mHero->mpClassAttributes.SetOffset(OV::AssetCatalog::SlotOf(mStatsAsset));
        mGrunt = Record<OV::NonPlayerClass>("Grunt.NonPlayerClass");
        mGrunt->mpClassAttributes.SetOffset(OV::AssetCatalog::SlotOf(mStatsAsset));
        // The record starts zeroed, and a scale of 0 would not be neutral; 1 is.
        mGrunt->mPlayerCountHealthScale = 1.0f;
        mMagic = Record<OV::MagicNumbers>("MagicNumbers.MagicNumbers");
        mDifficulty = Record<OV::DifficultyTuning>("DifficultyTuning.DifficultyTuning");
        OV::Noun* noun = nullptr;
        mHeroNoun = MakeNoun("HeroCreature.Noun", &noun);
        noun->mPlayerClassData.SetOffset(OV::AssetCatalog::SlotOf(OV::AssetCatalog::FindAssetByName("Hero.PlayerClass")));
        noun->mHasCombatantComponent = true;
        mGruntNoun = MakeNoun("GruntCreature.Noun", &noun);
        noun->mNpcClassData.SetOffset(OV::AssetCatalog::SlotOf(OV::AssetCatalog::FindAssetByName("Grunt.NonPlayerClass")));
        noun->mHasCombatantComponent = true;
    }
    // A zeroed record bound to the asset of that name.
    template <class T>
    T* Record(const char* name, OV::cAsset** asset = nullptr)
    {
        auto* data = new T;
        // Also wipes whatever defaults the constructor of T set, so a test must set each non-zero
        // field it relies on.
        std::memset(static_cast<void*>(data), 0, sizeof(T));
        // The list holds untyped pointers, so each one carries a deleter that knows its type.
        mRecords.emplace_back(data, [](void* p) { delete static_cast<T*>(p); });
        OV::cAsset* entry = OV::AssetCatalog::BindAssetName(name);
        entry->mData = data;
        entry->mDataOwner = OV::kAssetDataNone;
        mAssets.push_back(entry);
        if (asset)
            *asset = entry;
        return data;
    }
    // A list of floats in the record arena for a list field.
    void SetList(OV::tArenaPointer<float>& list, uint32_t& count, std::initializer_list<float> values)
    {
        float* block = static_cast<float*>(static_cast<void*>(ArenaBlock(values.size() * sizeof(float))));
        std::memcpy(block, values.begin(), values.size() * sizeof(float));
        // ArenaBlock has just added its offset at the back of mArena, so no other block may be
        // allocated between the two. Three values take 12 bytes and set the count to 3.
        list.SetOffset(mArena.back());
        count = uint32_t(values.size());
    }
    uint8_t* ArenaBlock(size_t size)
    {
        const uint32_t offset = OV::cRecordArena::Global().Allocate(uint32_t(size));
        mArena.push_back(offset);
        return static_cast<uint8_t*>(OV::cRecordArena::Global().Resolve(offset));
    }
    // The ability tests add player 0 to the simulator before calling this.
    cGameObject* SpawnHero()
    {
        Gameplay::cObjectCreateRequest request;
        request.mNoun = mHeroNoun;
        request.mPlayerControlled = true;
        return mManager->CreateObject(request);
    }
    cGameObject* SpawnGrunt() { return Spawn(mGruntNoun); }

    OV::ClassAttributes* mStats = nullptr;
    OV::cAsset* mStatsAsset = nullptr;
    OV::PlayerClass* mHero = nullptr;
    OV::NonPlayerClass* mGrunt = nullptr;
    OV::MagicNumbers* mMagic = nullptr;
    OV::DifficultyTuning* mDifficulty = nullptr;
    OV::cAsset* mHeroNoun = nullptr;
    OV::cAsset* mGruntNoun = nullptr;
};

// The same on a server-mode simulator.
class ServerAttributeFixture : public AttributeFixture
{
protected:
    // Set in the constructor because the test framework runs SetUp only after construction, so the
    // mode is already chosen when the base SetUp starts.
    ServerAttributeFixture() { mClientMode = false; }
};
