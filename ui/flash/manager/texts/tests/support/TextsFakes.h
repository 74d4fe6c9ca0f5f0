/*
 * Lets the text tests run without the game by putting fakes behind the program-wide pointers the
 * UI texts read. A test fills the public maps and ids, then calls a translator, which reaches the
 * string tables, the objects and the script through those pointers. The fixture installs them in
 * SetUp and removes them in TearDown, so a derived fixture has to call the base versions, SetUp
 * first and TearDown last. Calls to the script are kept in order for the test to check afterwards.
 */
#pragma once
// Fakes of the UI texts' world: objects by handle, a scripted ability script (answers by token
// name), the hero-name ids and the locale; and a fixture that serves string tables and makes
// a detokenizer of its own the program's.

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/StringDetokenizer.h"
#include "lua/ILuaSystem.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "ui/flash/host/tests/support/StringTables.h"
#include "ui/flash/manager/texts/UITextsWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

// Answers nAbility.TranslateToken by the token's name; records every call.
class cScriptedAbilityScript final : public ILuaSystem
{
public:
    struct Call
    {
        std::string mAbility;
        std::string mToken;
        int64_t mRank;
        int64_t mSecond;
    };
    ILuaThread* CreateThread(int32_t) override { return nullptr; }
    ILuaThread* FindThread(uint32_t) override { return nullptr; }
    bool CallTextNumberFunction(const char* table, const char* function, const char* const* texts, int32_t textCount,
                                const int64_t* integers, int32_t integerCount, double& result) override
    {
        // Any other function or argument count is refused without being recorded. The check also
        // guards the fixed indexes used below.
        if (std::strcmp(table, "nAbility") != 0 || std::strcmp(function, "TranslateToken") != 0 || textCount != 2 ||
            integerCount != 2)
            return false;
        // Recorded before the answer is looked up, so a test can also see calls that found none.
        mCalls.push_back({texts[0], texts[1], integers[0], integers[1]});
        const auto found = mAnswers.find(texts[1]);
        if (found == mAnswers.end())
            return false;
        result = found->second;
        return true;
    }
    std::map<std::string, double> mAnswers;
    std::vector<Call> mCalls;
};

class cFakeTextsWorld final : public IUITextsWorld
{
public:
    cGameObject* FindObject(uint32_t handle) override
    {
        // An unknown handle gives null, which is how a destroyed object looks to the code under
        // test.
        const auto found = mObjects.find(handle);
        return found == mObjects.end() ? nullptr : found->second;
    }
    ILuaSystem* GetScripts() override { return &mScript; }
    uint32_t GetEditorCreatureNameId() override { return mEditorNameId; }
    uint32_t GetLocalCreatureNameId() override { return mLocalNameId; }
    uint32_t GetLocalCreatureHandle() override { return mLocalCreature; }
    uint64_t GetTimeMs() override { return mTimeMs; }
    std::u16string GetLocale() override { return mLocale; }

    // The pointers are not owned: a test erases an entry before it frees the object.
    std::map<uint32_t, cGameObject*> mObjects;
    cScriptedAbilityScript mScript;
    uint32_t mEditorNameId = 0;
    uint32_t mLocalNameId = 0;
    uint32_t mLocalCreature = 0;
    uint64_t mTimeMs = 0;
    std::u16string mLocale = u"en-us";
};

class TextsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetResourceManager(&mTables);
        // Kept so that TearDown can put back whichever detokenizer was set before the test.
        mPrevious = cLocalizedAssetString::GetDetokenizer();
        cLocalizedAssetString::SetDetokenizer(&mDetokenizer);
        SetUITextsWorld(&mWorld);
    }
    void TearDown() override
    {
        // The pointers are taken back before the members they point to are destroyed.
        SetUITextsWorld(nullptr);
        cLocalizedAssetString::SetDetokenizer(mPrevious);
        SetResourceManager(nullptr);
        // Abilities live in global data rather than in the fixture; without this they would carry
        // over into the next test.
        OV::TarnGlobalData::Clear();
    }
    // An ability of the game data under its name.
    OV::ability& AddAbility(const char* name, uint32_t id)
    {
        // A second call with the same id returns the same record. The name field is zeroed first
        // and at most size - 1 characters are copied, so the name always ends in a null and an
        // overlong one is cut.
        OV::ability& ability = *OV::TarnGlobalData::GetOrCreateAbility(id);
        std::memset(ability.mNamespace, 0, sizeof ability.mNamespace);
        std::strncpy(ability.mNamespace, name, sizeof ability.mNamespace - 1);
        return ability;
    }

    cTableManager mTables;
    cStringDetokenizer mDetokenizer;
    cStringDetokenizer* mPrevious = nullptr;
    cFakeTextsWorld mWorld;
};
