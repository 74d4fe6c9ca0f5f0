// The "editor" console command's load, save, validate and zcorp lines, and every refusal of
// "colladaexport".

#include "editor/mode/tests/support/EditorModeTestSupport.h"
#include "editor/mode/tests/support/RecordingSaveServices.h"

#include "editor/model/files/ModelKinds.h"
#include "editor/parts/ModelTypePalettes.h"
#include "editor/parts/ModelValidation.h"
#include "editor/ui/HintManager.h"
#include "editor/ui/HintRecord.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/assets/AssetLookups.h"
#include "app/kernel/LocaleManager.h"

#include <gtest/gtest.h>

#include <map>

namespace editormodetest {
namespace {

constexpr uint32_t kCfgSaveGroup = 0x70104290u;
constexpr uint32_t kCfgEditorModelType = 0x100F322Fu;

// The pointer handed out points into mCode, so it holds until mCode is next assigned. The export
// test changes mCode between runs to move from one language to another.
class cFixedLocale final : public cLocaleManager
{
public:
    const char16_t* GetLocale() const override { return mCode.c_str(); }
    std::u16string mCode = u"en-us";
};

struct CommandFixture : EditorModeFixture
{
    void SetUp() override
    {
        EditorModeFixture::SetUp();
        SetLocaleManager(&locale);
        Enter(ModelKind::kCreature);
    }
    // The locale is a member of the fixture and dies with it, so the global pointer is cleared
    // here, before the fixture goes.
    void TearDown() override
    {
        SetLocaleManager(nullptr);
        EditorModeFixture::TearDown();
    }
    // Enters the editor for models of the kind.
    void Enter(uint32_t kind)
    {
        // Leaving first lets a test call Enter again with another kind, as the export table does
        // for each row. The two config keys are written before the mode is entered, so that the
        // entry finds the new kind.
        manager->ExitCurrentMode();
        SetKey(Config(), kCfgSaveGroup, 0, 0, services.mSaveGroup);
        SetKey(Config(), kCfgEditorModelType, 0, kind, 0);
        // ASSERT_TRUE returns from Enter alone. A caller's test runs on after a failed entry, with
        // the failure recorded.
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
        mode->SetSaveServices(&services);
        // The save test depends on this name: a save line without an argument takes its instance
        // from it. A test that wants another name has to set it after Enter.
        mode->GetModel()->SetName(u"Beast");
    }

    cFixedLocale locale;
    cRecordingSaveServices services;
};

TEST_F(CommandFixture, LoadingABemKeyOfABuildingGroupLoadsItAsABuilding)
{
    // The extension .bem does not say which kind the model is; the group does. 0x40636200 is the
    // group of buildings, so the expected key has the building type.
    const Zo::ResourceKey building{0x42u, ModelKind::kBuilding, 0x40636200u};
    mode->mModelResources.push_back({building, 0});
    const std::string out = Run("editor load 0x40636200!0x00000042.bem");
    // rfind with position 0 matches at the start of the text or not at all, so this is a test for
    // a prefix. The rest of the line goes unchecked.
    EXPECT_EQ(out.rfind("loading model '", 0), 0u) << out;
    ASSERT_EQ(mode->mLoadedKeys.size(), 1u);
    EXPECT_EQ(mode->mLoadedKeys[0], building);

    // Instance 0x43 was not put among the mode's model resources, so the same form of line ends in
    // the failure text.
    EXPECT_EQ(Run("editor load 0x40636200!0x00000043.bem"), "unable to load model resource\n");
}

TEST_F(CommandFixture, SaveTakesTheInstanceFromTheNameOrFromItsArgument)
{
    // FNV-1 of "beast", worked out by hand.
    Run("editor save");
    EXPECT_EQ(mode->GetModel()->mKey, (Zo::ResourceKey{0x02E8BD16u, ModelKind::kCreature, 0x40626200u}));
    // State 1 means that the save has been accepted and waits for its first update. The model has
    // its new key by then, before any record is written.
    EXPECT_EQ(mode->GetSaveState(), 1);
    // Sent while the first save is still at state 1. The hexadecimal argument replaces the
    // instance, giving 0xABCD, while type and group stay the same. A save line that works prints
    // nothing.
    EXPECT_EQ(Run("editor save 0x0000abcd"), "");
    EXPECT_EQ(mode->GetModel()->mKey, (Zo::ResourceKey{0xABCDu, ModelKind::kCreature, 0x40626200u}));
}

TEST_F(CommandFixture, ValidatingAFilterThatMatchesNothingValidatesTheParsedKey)
{
    // The line below names only instance 0x77 and the extension .crt. The type and the group
    // 0x40626200 have to be filled in by the command for the query to equal this key.
    const Zo::ResourceKey creature{0x77u, ModelKind::kCreature, 0x40626200u};
    mode->mModelResources.push_back({creature, 0});
    const std::string out = Run("editor validate 0x00000077.crt");
    ASSERT_EQ(mode->mResourceQueries.size(), 1u);
    EXPECT_EQ(mode->mResourceQueries[0], creature);
    // The two checks pin the start and the end of the report. The file name printed between them
    // is left open.
    EXPECT_NE(out.find("', resource name: <No Name>\n  Model is valid.\n"), std::string::npos) << out;
    EXPECT_EQ(out.rfind("Validating filename: '", 0), 0u) << out;
}

// The fixture's lists, with one hint list listed in the hint group.
class cHintListing final : public IPropertyManager
{
public:
    cHintListing(IPropertyManager& lists, uint32_t hint) : mLists(lists), mHint(hint) {}
    uint32_t GetPropertyType(uint32_t id) override { return mLists.GetPropertyType(id); }
    bool GetPropertyList(uint32_t instance, uint32_t group, cPropertyList*& list) override
    {
        return mLists.GetPropertyList(instance, group, list);
    }
    // Appends the one hint for the hint group. Any other group is answered with success and no
    // instances, so a caller finds nothing there rather than an error.
    bool GetPropertyListIDs(uint32_t group, std::vector<uint32_t>& instances) override
    {
        if (group == kHintGroup)
            instances.push_back(mHint);
        return true;
    }
    // Held by reference and not owned: the wrapped lists must outlive this object.
    IPropertyManager& mLists;
    uint32_t mHint;
};

// Sets up a validation mask with two reasons and a hint manager that knows the text of one, then
// validates a creature failing both. The report must print one bullet, since a reason without a
// loaded hint adds no line.
TEST_F(CommandFixture, AFailedTestListsTheHintTextOfEachReason)
{
    // Reasons 0 and 4 fail the Loadable test; only reason 0's hint is loaded.
    const uint32_t reasonZeroHint = kValidationReasons[0].mTextId;
    cPropertyList& config = properties.List(ValidationProperty::kConfigInstance, 0);
    // Reason numbers, which are also the bit positions in the validation result set further down.
    const int32_t loadable[] = {0, 4};
    ZoVariant mask;
    // The last two arguments are the element size, 4 bytes for an int32_t, and the count, 2.
    mask.Assign(kVariantTypeInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, loadable, 4, 2);
    config.SetProperty(ValidationProperty::kLoadableMask, mask);
    // The mask has to be in the config list before the validation config is built. The reset drops
    // what an earlier test may have built without it.
    ResetValidationConfig();
    InitValidationConfig();
    properties.List(reasonZeroHint, kHintGroup).SetResourceKey({reasonZeroHint, 0, kHintGroup});
    cHintListing listing(properties, reasonZeroHint);
    // Reference counted: the count taken here is given back by Release at the end, after the
    // global hint manager pointer has been cleared.
    auto* hints = new HintManager;
    hints->AddRef();
    // The listing replaces the fixture's lists just while the hints load. It is a local object, so
    // the fixture's lists go back right afterwards.
    SetPropertyManager(&listing);
    hints->LoadHints();
    SetPropertyManager(&properties);
    HintRecord* hint = hints->FindHint(reasonZeroHint);
    // EXPECT and not ASSERT: an early return would skip the lines below that clear the hint
    // manager and reset the validation config.
    EXPECT_NE(hint, nullptr);
    if (hint)
    {
        hint->mText.SetText(u"The creation needs a body.", true);
        hint->mbHasText = true;
    }
    SetHintManager(hints);

    const Zo::ResourceKey creature{0x78u, ModelKind::kCreature, 0x40626200u};
    mode->mModelResources.push_back({creature, 0});
    // Bits 0 and 4 give 0x11, so both reasons in the mask fail.
    mode->mResourceValidation[0] = (1u << 0) | (1u << 4);
    const std::string out = Run("editor validate 0x00000078.crt");
    SetHintManager(nullptr);
    hints->Release();
    // The validation config is shared state. Without this reset, tests that run later would
    // validate against the mask of this one.
    ResetValidationConfig();
    EXPECT_NE(out.find("  Model failed the Loadable test for the following reasons:\n"
                       "   * The creation needs a body.\n"),
              std::string::npos)
        << out;
    // The inner find gives the first bullet and the outer one searches from the character after
    // it, so npos means there is no second. With no bullet at all the inner npos plus 1 wraps to 0
    // and the result is npos too, so the check before it is needed to prove the first bullet.
    EXPECT_EQ(out.find("   * ", out.find("   * ") + 1), std::string::npos) << out; // reason 4 has no hint
}

TEST_F(CommandFixture, LinesThatMatchNoRowPrintNothing)
{
    // The zcorp line takes no argument; with one it matches no row and is passed over in silence,
    // just like an unknown word.
    EXPECT_EQ(Run("editor zcorp 5"), "");
    EXPECT_EQ(Run("editor nothing"), "");
    // The expected number comes from the mode itself, so this fixes the wording of the line and
    // not the score.
    EXPECT_EQ(Run("editor zcorp"), "ZCorp Score: " + std::to_string(mode->GetZCorpScore()) + "\n");
    EXPECT_EQ(Run("editor rename Ogre"), "model renamed to 'Ogre'\n");
    EXPECT_EQ(std::u16string(mode->GetModel()->GetName()), u"Ogre");
}

// Runs one table of export attempts. The rows also fix the order of the tests: flora in sub-mode 0
// gets the line about the editor and not the one about paint mode, and an empty folder fails at
// once where the dialog row would wait for an answer.
TEST_F(CommandFixture, ColladaExportRefusesWithItsOwnLines)
{
    struct Case
    {
        const char* what;
        const char16_t* locale;
        uint32_t kind;
        const char16_t* name;
        // 1 is paint mode. 0 leaves the sub-mode as entering the editor set it.
        int32_t subMode;
        bool liveSet;
        bool baking;
        const char16_t* folder;
        const char* out;
        // These three have defaults, so that most rows stop before them: there is a screen, nobody
        // has agreed yet, and the export works.
        bool screen = true;
        bool agreed = false;
        bool works = true;
    };
    // "en-gb" gets as far as the name test and "EN-US" as far as the baking test, so the language
    // test accepts English of another region and ignores case. In the later rows the name "Be/ast"
    // becomes the file "ast.dae": what stands before the slash is dropped.
    const Case cases[] = {
        {"language", u"fr-fr", ModelKind::kCreature, u"Beast", 1, true, false, u"/user/",
         "This cheat is not supported in the current language.\nLaunch the game with the command line parameter "
         "'-locale:en-us' to use this cheat.\n"},
        {"name", u"en-gb", ModelKind::kCreature, u"", 1, true, false, u"/user/",
         "creation must have a name before running this cheat\n"},
        {"flora", u"en-us", ModelKind::kFlora, u"Beast", 0, true, false, u"/user/",
         "this cheat is unsupported in this editor\n"},
        {"parts", u"en-us", ModelKind::kBuilding, u"Beast", 0, true, false, u"/user/",
         "creation must have at least one part before running this cheat\n"},
        {"paint", u"en-us", ModelKind::kCreature, u"Beast", 0, true, false, u"/user/",
         "switch to paint mode before running this cheat\n"},
        {"baking", u"EN-US", ModelKind::kCreature, u"Beast", 1, true, true, u"/user/",
         "creature must be finished painting before running this cheat\n"},
        {"no set", u"en-us", ModelKind::kCreature, u"Beast", 1, false, false, u"/user/", ""},
        {"no folder", u"en-us", ModelKind::kCell, u"Beast", 1, true, false, u"", "export failed\n"},
        // Not agreed to: the dialog opens and exports later, so nothing says it is exported; with
        // no screen to ask on there is no export.
        {"dialog", u"en-us", ModelKind::kCreature, u"Be/ast", 1, true, false, u"/user/", ""},
        {"no screen", u"en-us", ModelKind::kCreature, u"Be/ast", 1, true, false, u"/user/", "export failed\n", false},
        {"agreed", u"en-us", ModelKind::kCreature, u"Be/ast", 1, true, false, u"/user/", "exported to /user/ast.dae\n",
         true, true},
        {"agreed, failed", u"en-us", ModelKind::kCreature, u"Be/ast", 1, true, false, u"/user/", "export failed\n",
         true, true, false},
    };
    for (const Case& c : cases)
    {
        // Entering anew keeps the sub-mode of one row from reaching the next. Enter also names the
        // model "Beast", so the row's own name must be set after it.
        Enter(c.kind);
        locale.mCode = c.locale;
        mode->GetModel()->SetName(c.name);
        if (c.subMode != 0) {
            ASSERT_TRUE(mode->SetSubMode(c.subMode, true)) << c.what;
        }
        services.mbLiveSet = c.liveSet;
        services.mbPendingBaking = false;
        services.mUserFolder = c.folder;
        services.mbLiveBaking = c.baking;
        services.mbScreen = c.screen;
        services.mbColladaWorks = c.works;
        AppPropertyList().SetBool(0x087C4363u, c.agreed);
        // The log keeps growing over the rows. Its size before the run shows whether this row
        // added a line, as a "dae " entry left by an earlier row would otherwise pass for a new
        // one. The failed export is expected to log its attempt too.
        const size_t logged = services.mLog.size();
        EXPECT_EQ(Run("colladaexport"), c.out) << c.what;
        // Only an agreed export writes the file.
        EXPECT_EQ(services.mLog.size() > logged && services.mLog.back().rfind("dae ", 0) == 0, c.agreed) << c.what;
    }
    // The app's property list outlives the test, so the agreement is taken back here.
    AppPropertyList().SetBool(0x087C4363u, false);
    manager->ExitCurrentMode();
    EXPECT_EQ(Run("colladaexport"), "switch to an editor before running this cheat\n");
}

// The fixture's lists, with the lists registered while it stands kept apart.
class cRegisteringProperties final : public IPropertyManager
{
public:
    // Puts itself in place as the global property manager for as long as it exists. The destructor
    // restores the wrapped one, so a test that returns early through an ASSERT leaves the right
    // manager behind.
    explicit cRegisteringProperties(IPropertyManager& lists) : mLists(lists) { SetPropertyManager(this); }
    ~cRegisteringProperties()
    {
        // The wrapped manager goes back first, so that no lookup can reach this map while its
        // lists are being released.
        SetPropertyManager(&mLists);
        for (auto& entry : mAdded)
            entry.second->Release();
    }
    uint32_t GetPropertyType(uint32_t id) override { return mLists.GetPropertyType(id); }
    // Lists added here win over the wrapped ones. The caller gets a reference of its own and has
    // to release it.
    bool GetPropertyList(uint32_t instance, uint32_t group, cPropertyList*& list) override
    {
        const auto found = mAdded.find({instance, group});
        if (found == mAdded.end())
            return mLists.GetPropertyList(instance, group, list);
        found->second->AddRef();
        list = found->second;
        return true;
    }
    bool AddPropertyList(cPropertyList* list, uint32_t instance, uint32_t group) override
    {
        // The new reference is taken before the old one is dropped, so registering the same list
        // twice under one key cannot free it in between.
        list->AddRef();
        cPropertyList*& slot = mAdded[{instance, group}];
        if (slot)
            slot->Release();
        slot = list;
        return true;
    }
    std::map<std::pair<uint32_t, uint32_t>, cPropertyList*> mAdded;

private:
    IPropertyManager& mLists;
};

TEST_F(CommandFixture, DumpPalettesRegistersThePagesOfTheAnimalsOverride)
{
    cRegisteringProperties registering(properties);
    // The override list without cell parts names parts palette 0x21 and paint palette 0x22;
    // no other type has a configuration list here.
    cPropertyList& override = properties.List(PaletteProperty::kOverrideWithoutCell, kModelConfigurationGroup);
    SetKey(override, PaletteProperty::kPartsPaletteKey, 0x21u, 0, 0);
    SetKey(override, PaletteProperty::kPaintPaletteKey, 0x22u, 0, 0);
    EXPECT_EQ(Run("editor dumpPalettes"), "");
    // Counted before the lookups below, because operator[] on the map would itself add an entry
    // for a page that is missing.
    ASSERT_EQ(registering.mAdded.size(), 2u);
    // The parts page holds the animal's three fixed parts, by instance.
    cPropertyList* page = registering.mAdded[{1u, PaletteProperty::kPageGroupBase + 0x21}];
    // A page that was not registered comes out of operator[] as null, so this stops the test
    // before the pointer is used.
    ASSERT_NE(page, nullptr);
    uint32_t count = 0;
    const Zo::ResourceKey* keys = nullptr;
    ASSERT_TRUE(cPropertyList::GetArrayKey(page, PaletteProperty::kPageEntries, count, keys));
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(keys[0], (Zo::ResourceKey{0x6B2C0771u, 0, 0x40626000u}));
    EXPECT_EQ(keys[1], (Zo::ResourceKey{0xA077208Cu, 0, 0x40626000u}));
    EXPECT_EQ(keys[2], (Zo::ResourceKey{0xD05C53A3u, 0, 0x40626000u}));
    // The paint page: the five fixed paints of a type that does not bake on save.
    page = registering.mAdded[{1u, PaletteProperty::kPageGroupBase + 0x22}];
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(cPropertyList::GetArrayKey(page, PaletteProperty::kPageEntries, count, keys));
    EXPECT_EQ(count, 5u);
}


// Stored part lists by group, each naming its model, the face groups of the models' geometry,
// and the lists written.
class cGeometryStore final : public IEditorSaveServices
{
public:
    // The arguments of one WriteKeyValueList call, copied, so the test can look at them after the
    // command's own vectors are gone.
    struct Written
    {
        Zo::ResourceKey mList;
        uint32_t mKeysProperty;
        std::vector<Zo::ResourceKey> mKeys;
        uint32_t mValuesProperty;
        std::vector<float> mValues;
        IDatabase* mDatabase;
    };
    // The address of an int serves as a database that can be told from null and from others. It is
    // compared and never used as an object here.
    IDatabase* ScoresDatabase() { return reinterpret_cast<IDatabase*>(&mDatabase); }
    IDatabase* DatabaseForGroup(uint32_t group) override { return group == 0x011AC19Eu ? ScoresDatabase() : nullptr; }
    // Answers only a filter that leaves the instance open (0xFFFFFFFF) and names type and group
    // exactly. Matches come in the order of mStored, which the tests rely on when they compare the
    // written keys.
    void FindKeys(const EditorKeyFilter& filter, std::vector<Zo::ResourceKey>& out) override
    {
        for (const Zo::ResourceKey& key : mStored)
            if (filter.mInstance == 0xFFFFFFFFu && filter.mType == key.mType && filter.mGroup == key.mGroup)
                out.push_back(key);
    }
    // Returns false and leaves the output alone for another property or for a list with no model,
    // which is how the part "bare" is set up.
    bool ReadKeyProperty(const Zo::ResourceKey& list, uint32_t property, Zo::ResourceKey& out) override
    {
        const auto found = mModelOf.find(KeyText(list));
        if (property != 0x00F9EFBBu || found == mModelOf.end())
            return false;
        out = found->second;
        return true;
    }
    // False stands for geometry that cannot be read, which is not the same as geometry with no
    // face groups.
    bool ReadGeometryFaceGroups(const Zo::ResourceKey& model,
                                std::vector<std::vector<EditorFaceGroupCounts>>& out) override
    {
        const auto found = mMeshes.find(KeyText(model));
        if (found == mMeshes.end())
            return false;
        out = found->second;
        return true;
    }
    bool WriteKeyValueList(const Zo::ResourceKey& list, uint32_t keysProperty, const std::vector<Zo::ResourceKey>& keys,
                           uint32_t valuesProperty, const std::vector<float>& values, IDatabase* database) override
    {
        mWritten.push_back({list, keysProperty, keys, valuesProperty, values, database});
        return true;
    }

    int mDatabase = 0;
    std::vector<Zo::ResourceKey> mStored;
    std::map<std::string, Zo::ResourceKey> mModelOf;
    // Two levels: each outer entry holds its own face groups. The horn has two entries of one
    // group and the tail one entry of two, so the score has to sum over both levels.
    std::map<std::string, std::vector<std::vector<EditorFaceGroupCounts>>> mMeshes;
    std::vector<Written> mWritten;
};

TEST_F(CommandFixture, DumpGeomInfoSavesTheKeysAndScoresOfEachKindsPartLists)
{
    cGeometryStore store;
    constexpr uint32_t kProp = 0x00B1B104u;
    // Creature parts (kind byte 0x62): two with geometry, one whose list names no model.
    const Zo::ResourceKey horn{0x11u, kProp, 0x40626000u}, tail{0x22u, kProp, 0x40626000u},
        bare{0x33u, kProp, 0x40626000u};
    // A cell part (0x61), and lists of other types and groups that are no part of any pass.
    const Zo::ResourceKey cell{0x44u, kProp, 0x40616000u};
    store.mStored = {horn, tail, bare, cell, {0x55u, 0x2F4E681Bu, 0x40626000u}, {0x66u, kProp, 0x40626200u}};
    const Zo::ResourceKey hornModel{0x11u, 0x2F4E681Bu, 0x40626000u}, tailModel{0x22u, 0x2F4E681Bu, 0x40626000u};
    store.mModelOf[KeyText(horn)] = hornModel;
    store.mModelOf[KeyText(tail)] = tailModel;
    store.mModelOf[KeyText(cell)] = {0x44u, 0x2F4E681Bu, 0x40616000u}; // no geometry stored for it
    // Horn: first counters 3000 + 2000, second 500 + 100: max(0.001 x 600, 0.0002 x 5000) = 1.0.
    store.mMeshes[KeyText(hornModel)] = {{{3000, 500}}, {{2000, 100}}};
    // Tail: first 1000, second 2400 + 100: max(0.001 x 2500, 0.0002 x 1000) = 2.5.
    store.mMeshes[KeyText(tailModel)] = {{{1000, 2400}, {0, 100}}};
    // The store is a local object, so the fixture's services return straight after the run and
    // before any ASSERT that could leave the test early.
    mode->SetSaveServices(&store);
    const std::string out = Run("editor dumpGeomInfo");
    mode->SetSaveServices(&services);
    // The dump prints no result of its own; the text that comes back is the command's usage.
    EXPECT_EQ(out.rfind("editor cheat syntax:\n", 0), 0u) << out;
    EXPECT_NE(out.find("editor dumpGeomInfo           -- dump geometry complexity scores"), std::string::npos);

    // One list a kind byte, 0x61 to 0x66, each into the scores' database.
    ASSERT_EQ(store.mWritten.size(), 6u);
    for (uint32_t i = 0; i < 6; ++i)
    {
        const cGeometryStore::Written& w = store.mWritten[i];
        // The kind byte goes into bits 16 to 23 of the group. For i = 1, 0x62 shifted by 16 is
        // 0x00620000, and with 0x40000100 it makes 0x40620100.
        EXPECT_EQ(w.mList, (Zo::ResourceKey{0x6CC3C0C9u, kProp, ((0x61u + i) << 16) | 0x40000100u})) << i;
        EXPECT_EQ(w.mKeysProperty, 0x066F235Bu);
        EXPECT_EQ(w.mValuesProperty, 0x066F235Cu);
        EXPECT_EQ(w.mDatabase, store.ScoresDatabase());
        EXPECT_EQ(w.mKeys.size(), w.mValues.size());
        // Kinds without any part lists still get their list written, with no keys in it.
        if (i > 1)
        {
            EXPECT_TRUE(w.mKeys.empty()) << i;
        }
    }
    EXPECT_EQ(store.mWritten[0].mKeys, (std::vector<Zo::ResourceKey>{cell}));
    // The cell names a model but no geometry is stored for it, so it stays in the list with a
    // score of 0 and is not left out.
    EXPECT_EQ(store.mWritten[0].mValues, (std::vector<float>{0.0f}));
    EXPECT_EQ(store.mWritten[1].mKeys, (std::vector<Zo::ResourceKey>{horn, tail, bare}));
    ASSERT_EQ(store.mWritten[1].mValues.size(), 3u);
    EXPECT_FLOAT_EQ(store.mWritten[1].mValues[0], 1.0f);
    EXPECT_FLOAT_EQ(store.mWritten[1].mValues[1], 2.5f);
    EXPECT_FLOAT_EQ(store.mWritten[1].mValues[2], 0.0f);
}

// The other side of the test above. There a part without readable geometry scored 0 because other
// parts could be read; here none can, and a file full of zeros must not be written.
TEST_F(CommandFixture, DumpGeomInfoWritesNothingWhenNoPartsGeometryCanBeRead)
{
    cGeometryStore store;
    constexpr uint32_t kProp = 0x00B1B104u;
    // Part lists of two kinds, each naming a model whose geometry the store cannot read.
    const Zo::ResourceKey horn{0x11u, kProp, 0x40626000u}, cell{0x44u, kProp, 0x40616000u};
    store.mStored = {horn, cell};
    store.mModelOf[KeyText(horn)] = {0x11u, 0x2F4E681Bu, 0x40626000u};
    store.mModelOf[KeyText(cell)] = {0x44u, 0x2F4E681Bu, 0x40616000u};
    mode->SetSaveServices(&store);
    AppLogCapture(true);
    const std::string out = Run("editor dumpGeomInfo");
    // Copied while the capture is still on, so that ending it cannot affect the lines checked
    // below.
    const std::vector<std::string> lines = AppLogLines();
    AppLogCapture(false);
    mode->SetSaveServices(&services);
    EXPECT_TRUE(store.mWritten.empty());
    EXPECT_EQ(out.rfind("editor cheat syntax:\n", 0), 0u) << out;
    size_t unavailable = 0, unscored = 0;
    for (const std::string& line : lines)
    {
        // A bool adds 0 or 1, so this counts the lines that hold the text.
        unavailable += line.find("the geometry complexity scores are not available") != std::string::npos;
        unscored += line.find("have no geometry to score") != std::string::npos;
    }
    // Two kinds have parts, yet the message comes once for the whole dump and not once a kind.
    EXPECT_EQ(unavailable, 1u);
    EXPECT_EQ(unscored, 0u);
}

} // namespace
} // namespace editormodetest
