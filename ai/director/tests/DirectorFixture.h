#pragma once
// A server-mode simulator whose level director is the real one, with creature classes (nouns
// with a non-player class of a cost, NPC type and captain-affix count) and level
// configurations built in the record arena.

#include "ai/director/AIDirector.h"
#include "ai/director/DirectorClasses.h"
#include "data/descriptors/tables/DirectorRecords.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/rules/tests/AttributeFixture.h"

#include <string>
#include <vector>

class DirectorFixture : public ServerAttributeFixture
{
protected:
    DirectorFixture() { mDirector = &mLevelDirector; }
    void SetUp() override
    {
        ServerAttributeFixture::SetUp();
        Director::SeedProgramRandom(12345);
        mLevel = Record<OV::Level>("Test.Level", &mLevelAsset);
        mLevel->mSecondaryType = 6; // no theme unless a test names one
    }

    // A creature class "<name>.Noun" whose non-player class gives cost, NPC type and captain
    // affixes.
    OV::cAsset* Class(const std::string& name, int32_t cost, int32_t npcType = 1, uint32_t captainAffixes = 0)
    {
        auto* npc = Record<OV::NonPlayerClass>((name + ".NonPlayerClass").c_str());
        npc->mChallengeValue = cost;
        npc->mNpcRank = npcType;
        npc->mEliteAffixCount = captainAffixes;
        npc->mPlayerCountHealthScale = 1.0f;
        OV::cAsset* asset = nullptr;
        auto* noun = Record<OV::Noun>((name + ".Noun").c_str(), &asset);
        noun->mNpcClassData.SetOffset(
            OV::AssetCatalog::SlotOf(OV::AssetCatalog::FindAssetByName((name + ".NonPlayerClass").c_str())));
        noun->mHasCombatantComponent = true;
        return asset;
    }

    struct Entry
    {
        OV::cAsset* mClass;
        int32_t mMin = 0;
        int32_t mMax = 100;
        bool mHorde = true;
    };
    // The entries as a DirectorClass array of the record arena.
    void SetEntries(OV::tArenaPointer<OV::DirectorClass>& list, uint32_t& count, const std::vector<Entry>& entries)
    {
        if (entries.empty()) {
            list.SetOffset(0);
            count = 0;
            return;
        }
        auto* block = reinterpret_cast<OV::DirectorClass*>(ArenaBlock(entries.size() * sizeof(OV::DirectorClass)));
        for (size_t i = 0; i < entries.size(); ++i) {
            block[i] = OV::DirectorClass{};
            block[i].mpNoun.SetOffset(OV::AssetCatalog::SlotOf(entries[i].mClass));
            block[i].mMinDifficulty = entries[i].mMin;
            block[i].mMaxDifficulty = entries[i].mMax;
            block[i].mHordeLegal = entries[i].mHorde;
        }
        list.SetOffset(mArena.back());
        count = uint32_t(entries.size());
    }
    // The level's own configuration (in the arena) and its first-time one.
    OV::LevelConfig& OwnConfig()
    {
        if (!mLevel->mLevelConfig)
            mLevel->mLevelConfig.Set(ArenaRecord<OV::LevelConfig>());
        return *mLevel->mLevelConfig.Get();
    }
    OV::LevelConfig& FirstTimeConfig()
    {
        if (!mLevel->mFirstTimeConfig)
            mLevel->mFirstTimeConfig.Set(ArenaRecord<OV::LevelConfig>());
        return *mLevel->mFirstTimeConfig.Get();
    }
    // The planet configuration the level references.
    OV::LevelConfig& PlanetConfig()
    {
        if (!mPlanet) {
            OV::cAsset* asset = nullptr;
            mPlanet = Record<OV::LevelConfig>("Planet.LevelConfig", &asset);
            mLevel->mPlanetConfig.SetOffset(OV::AssetCatalog::SlotOf(asset));
        }
        return *mPlanet;
    }
    // The theme configuration of the level ("Cyber.LevelConfig", theme 0).
    OV::LevelConfig& ThemeConfig()
    {
        if (!mTheme) {
            mTheme = Record<OV::LevelConfig>("Cyber.LevelConfig");
            mLevel->mSecondaryType = 0;
        }
        return *mTheme;
    }
    void SetBuckets(const std::vector<OV::DirectorBucket>& buckets)
    {
        if (!mSections) {
            mSections = Record<OV::SectionConfig>("SectionConfig.SectionConfig");
            OV::gSectionConfigRef.JoinPending();
        }
        OV::SectionConfig* sections = mSections;
        auto* block = reinterpret_cast<OV::DirectorBucket*>(ArenaBlock(buckets.size() * sizeof(OV::DirectorBucket)));
        for (size_t i = 0; i < buckets.size(); ++i)
            block[i] = buckets[i];
        sections->mBucket.SetOffset(mArena.back());
        sections->mBucketCount = uint32_t(buckets.size());
    }
    // Simulator time in steps of a quarter second.
    void Advance(uint64_t ms)
    {
        for (uint64_t step = 0; step < ms; step += 250)
            Tick(250);
    }

    Director::cAIDirector mLevelDirector;
    OV::Level* mLevel = nullptr;
    OV::cAsset* mLevelAsset = nullptr;
    OV::LevelConfig* mPlanet = nullptr;
    OV::LevelConfig* mTheme = nullptr;
    OV::SectionConfig* mSections = nullptr;
};
