// The level-object definition records: layouts, defaults and enum tables as registered; each
// type read from XML, written as an image and read back unchanged; the stored orders of
// LevelConfig, CrystalTuning and cPressureSwitchDef; the post-load hooks (handler words
// rewritten after every load, serial numbers of door and switch looks).

#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/InteractableRecordHooks.h"
#include "data/descriptors/tables/ComponentDefRecords.h"
#include "data/descriptors/tables/DirectorRecords.h"
#include "data/descriptors/tables/EliteCrystalRecords.h"
#include "data/descriptors/tables/InteractableRecords.h"
#include "data/descriptors/tables/TriggerVolumes.h"
#include "simulator/assets/AssetBinary.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/ParseTree.h"
#include "simulator/assets/RecordFromTree.h"
#include "simulator/assets/RecordStorage.h"
#include "simulator/assets/XmlReader.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "simulator/assets/tests/TestFields.h"
#include "simulator/components/NamedHandlers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace OV {
namespace {

using testing::Id;

// The handlers are never called here. Their addresses are compared with what TriggerHandler and
// InteractionHandler return for a resolved word.
bool EnterHandler(cTriggerVolume*, cGameObject*) { return true; }
bool ListenerHandler(cGameObject*, cGameObject*, cGameObject*) { return true; }
// These namespace-scope objects register the two names during static initialisation, before a test
// body runs, so the names can already be resolved when the first record is loaded.
const cTriggerHandlerRegistrar kEnter("LevelRecordsTest_Enter", EnterHandler);
const cInteractionHandlerRegistrar kListener("LevelRecordsTest_Listener", ListenerHandler);

// Copies the four bytes instead of casting the pointer, so a word can be read from any position in
// a byte vector without alignment or aliasing trouble.
uint32_t Word(const void* at)
{
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

// Runs a catalog for each test and owns the records the tests make. FromXml and Default put theirs
// in mRecords, Load puts its own in mLoaded, and both lists are released in TearDown, so a test
// may hold plain pointers until it ends but must not free them.
class LevelObjectRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override { testing::StartCatalog(mRoot); }
    // Records are released while the catalog is still running, and Shutdown comes last. The two
    // lists need different calls: a loaded image is freed with its size and type, a record built
    // from a tree or from defaults with FreeRecord alone.
    void TearDown() override
    {
        for (auto& l : mLoaded)
            FreeAssetImage(l.record, l.size, l.type);
        for (auto& r : mRecords)
            FreeRecord(r);
        AssetCatalog::Shutdown();
    }

    // Turns the first top-level block of the text into a record of the given type; further blocks
    // are parsed and freed but not used. Returns null when the text has no block or the record
    // can't be created. The check on ReadXmlText is an EXPECT because an ASSERT can't be used in a
    // function that returns a value.
    void* FromXml(const std::string& xml, const char* type)
    {
        std::vector<cParseTreeNode*> blocks;
        EXPECT_TRUE(ReadXmlText(xml, "test.xml", blocks)) << xml;
        void* record = blocks.empty() ? nullptr : CreateRecordFromTree(blocks[0], Id(type));
        // The trees are freed before the record is used, so the record can't point into them.
        for (cParseTreeNode*& b : blocks)
            FreeParseTree(b);
        if (record)
            mRecords.push_back(record);
        return record;
    }

    // A failed load returns null and is not remembered, which leaves the caller to assert on the
    // result and TearDown with real images only.
    void* Load(const std::vector<uint8_t>& image, const char* type)
    {
        void* loaded = LoadAssetImage(image.data(), image.size(), Id(type));
        if (loaded)
            mLoaded.push_back({loaded, image.size(), Id(type)});
        return loaded;
    }

    // Makes a record without any text. It is released in the same way as one from FromXml, so it
    // shares that list.
    void* Default(const char* type)
    {
        void* record = CreateDefaultRecord(Id(type));
        mRecords.push_back(record);
        return record;
    }

    // The size and type are kept because FreeAssetImage asks for both along with the record.
    struct Loaded
    {
        void* record;
        size_t size;
        uint32_t type;
    };
    // As a member it is destroyed only after TearDown has run, so it outlasts the catalog started
    // on it.
    testing::ScratchRoot mRoot;
    std::vector<Loaded> mLoaded;
    std::vector<void*> mRecords;
};

// Per type: record size, replication kind of its fields, whether they carry "edit", and the
// fields in registration order as name:offset, with /n the element or sub-record size of a
// pointer field and +r a relative word other than the usual one.
struct LayoutCase
{
    const char* type;
    uint32_t size;
    uint32_t kind;
    bool edit;
    const char* fields;
};

// In LevelConfig, "minion:0/16+20" means a pointer at offset 0 to 16-byte elements, with its count
// 20 bytes further on, at 20; "special:4/16+20" has its count at 24. In CrystalTuning,
// "crystal:4/16+4" has its count directly behind the pointer, at 8. A field added to a type needs
// its entry here at the same place in the order.
const LayoutCase kLayouts[] = {
    {"DirectorClass", 16, 2, false, "mpNoun:0 minDifficulty:4 maxDifficulty:8 hordeLegal:12"},
    {"LevelConfig", 40, 2, false, "minion:0/16+20 special:4/16+20 boss:8/16+20 agent:12/16+20 captain:16/16+20"},
    {"DirectorBucket", 16, 2, false, "numMinions:0 numSpecials:4 difficulty:8 chance:12"},
    {"SectionConfig", 8, 2, false, "bucket:0/16+4"},
    {"SpawnPointDef", 8, 2, true, "sectionType:0 activatesSpike:4"},
    {"SpawnTriggerDef", 28, 2, true, "triggerVolume:0/136 deathEvent:16 challengeOverride:20 waveOverride:24"},
    {"DirectorTuning", 16, 2, false, "OrbDifficultyScale:0/4+4 HordeDifficultyWave:8/4+4"},
    {"cAIDirector", 12, 5, false,
     "mbBossSpawned:0 mbBossHorde:1 mbBossComplete:2 mbHordeSpawned:3 mBossId:4 mActiveHordeWaves:8"},
    {"TriggerVolumeEvents", 32, 2, true, "onEnterEvent:12 onExitEvent:28"},
    {"TriggerVolumeDef", 136, 2, true,
     "onEnter:12 onExit:28 onStay:44 events:48/32 useGameObjectDimensions:52 isKinematic:53 shape:56 offset:60 "
     "timeToActivate:72 persistentTimer:76 triggerOnceOnly:77 triggerIfNotBeaten:78 triggerActivationType:80 "
     "luaCallbackOnEnter:84 luaCallbackOnExit:88 luaCallbackOnStay:92 boxWidth:96 boxLength:100 boxHeight:104 "
     "sphereRadius:108 capsuleHeight:112 capsuleRadius:116 serverOnly:120"},
    {"NPCAffix", 44, 2, false, "modifier:12 mpChildAffix:16 mpParentAffix:20 description:24+8"},
    {"cAffixDifficultyTuning", 12, 2, false, "minAffixes:0 maxAffixes:4 chanceToSpawn:8"},
    {"EliteNPCGlobals", 24, 2, false, "perLevelTuning:0/12+4 textColor:8"},
    {"CrystalDef", 24, 2, false, "modifier:12 type:16 rarity:20"},
    {"CrystalDropDef", 16, 2, false, "minLevel:0 maxLevel:4 weight:8 mpNoun:12"},
    {"CrystalLevel", 8, 2, false, "offset:0 probability:4"},
    {"CrystalTuning", 20, 2, false, "threeInARowBonusPercent:0 CrystalLevel:12/8+4 crystal:4/16+4"},
    {"cGameObjectGfxStateData", 56, 2, true, "name:12 model:28 prefab:48 animation:44 animationLoops:52"},
    {"cGameObjectGfxStates", 8, 2, true, "state:0/56+4"},
    {"GameObjectGfxStateTuning", 24, 2, true, "name:12 animationStartTime:16 animationRate:20"},
    {"cVolumeDef", 28, 2, true,
     "shape:0 boxWidth:4 boxLength:8 boxHeight:12 sphereRadius:16 capsuleHeight:20 capsuleRadius:24"},
    {"cPressureSwitchDef", 40, 2, true,
     "graphicsState_unpressed:0/40 graphicsState_pressing:4/40 graphicsState_pressed:8/40 volume:12"},
    {"cSwitchDef", 12, 2, true, "graphicsState_unpressed:0/40 graphicsState_pressing:4/40 graphicsState_pressed:8/40"},
    {"cDoorDef", 24, 2, true,
     "graphicsState_open:0/40 graphicsState_opening:4/40 graphicsState_closed:8/40 graphicsState_closing:12/40 "
     "clickToOpen:16 clickToClose:17 initialState:20"},
    {"cNewGfxState", 40, 2, true, "prefab:0 model:16 animation:32"},
    {"SharedComponentData", 40, 2, true,
     "audioTrigger:0/32 teleporter:4/8 eventListenerDef:8/8 spawnPointDef:16/8 spawnTrigger:12/28 interactable:20/72 "
     "defaultGfxState:24/24 combatant:28/16 triggerComponent:32/4 spaceshipSpawnPoint:36/4"},
    {"EventListenerDef", 8, 2, true, "listener:0/40+4"},
    {"EventListenerData", 40, 2, true, "event:12 callback:28 luaCallback:36"},
    {"AudioTriggerDef", 32, 2, true,
     "type:0 sound:16 is3D:20 retrigger:21 hardStop:22 isVoiceover:23 voiceLifetime:24 triggerVolume:28/136"},
    {"GravityForce", 32, 3, false, "radius:8 force:12 forceForMover:16"},
    {"CollisionVolumeDef", 20, 2, true, "shape:0 boxWidth:4 boxLength:8 boxHeight:12 sphereRadius:16"},
    {"ProjectileDef", 12, 2, true, "creatureCollisionVolume:0/20 otherCollisionVolume:4/20 targetType:8"},
    {"OrbitDef", 12, 2, true, "orbitHeight:0 orbitRadius:4 orbitSpeed:8"},
    {"TriggerVolumeComponentDef", 4, 2, true, "triggerVolume:0/136"},
};

TEST_F(LevelObjectRecordsTest, SizesOffsetsAndFieldOrderAsRegistered)
{
    for (const LayoutCase& c : kLayouts)
    {
        const TypeDescriptor* type = FindTypeDescriptor(Id(c.type));
        ASSERT_NE(type, nullptr) << c.type;
        EXPECT_EQ(type->mSize, c.size) << c.type;
        std::istringstream in(c.fields);
        std::string item;
        uint32_t index = 0;
        // Walks the expected text and the registered fields in step, so a swapped pair of fields
        // fails on the name even when both offsets are right.
        while (in >> item)
        {
            // Stops before reading past the field array when the table lists more fields than are
            // registered. The opposite case, extra registered fields, is caught by the count after
            // the loop.
            ASSERT_LT(index, type->mFieldCount) << c.type << " " << item;
            const FieldDescriptor& f = type->mFields[index++];
            const size_t colon = item.find(':');
            EXPECT_EQ(item.substr(0, colon), f.mName) << c.type;
            uint32_t offset = 0, sub = 0;
            int32_t relative = 0;
            // p moves through the item as each number is read. For "minion:0/16+20" the first call
            // reads 0 and leaves p on the slash, the second reads 16 and leaves it on the plus,
            // and the third reads 20. The slash part therefore has to stand before the plus part.
            const char* p = item.c_str() + colon + 1;
            offset = uint32_t(std::strtoul(p, const_cast<char**>(&p), 10));
            if (*p == '/')
                sub = uint32_t(std::strtoul(p + 1, const_cast<char**>(&p), 10));
            // A Key field has its companion word 12 bytes before it unless the table says
            // otherwise, so a Key at offset 12 has it at offset 0. Other fields without a plus
            // part are expected to have 0.
            if (*p == '+')
                relative = int32_t(std::strtol(p + 1, const_cast<char**>(&p), 10));
            else if (std::strcmp(f.mTypeName, "Key") == 0)
                relative = -12;
            EXPECT_EQ(f.mOffset, offset) << c.type << "." << f.mName;
            // Where the table gives no element size, none is compared.
            if (sub)
            {
                EXPECT_EQ(f.mSubElementSize, sub) << c.type << "." << f.mName;
            }
            EXPECT_EQ(f.mCompanionOffset, relative) << c.type << "." << f.mName;
            EXPECT_EQ(f.mKind, c.kind) << c.type << "." << f.mName;
            // Only the presence of edit information is compared, not its contents.
            EXPECT_EQ(f.mEditInfo != nullptr, c.edit) << c.type << "." << f.mName;
        }
        EXPECT_EQ(type->mFieldCount, index) << c.type;
    }
    // Pins the hash to a fixed number. The lookups above go through Id and so don't state which
    // value it has to give.
    EXPECT_EQ(Id("GravityForce"), 0x758F9056u);
}

TEST_F(LevelObjectRecordsTest, EnumTablesInTheirStoredOrder)
{
    const struct
    {
        const char* type;
        const char* field;
        // Blanks inside a name are written as underscores here, since a blank separates the
        // entries.
        const char* table; // value=name in stored order
    } cases[] = {
        {"SpawnPointDef", "sectionType", "0=A 1=B 2=C 3=Any"},
        {"TriggerVolumeDef", "shape", "0=sphere 1=box 2=capsule"},
        {"TriggerVolumeDef", "triggerActivationType", "0=each_object 1=each_player 2=any_player 3=all_players"},
        {"CrystalDef", "type", "3=red 0=blue 2=gold 4=green 1=wild"},
        {"CrystalDef", "rarity", "0=common 1=rare 2=epic"},
        {"cVolumeDef", "shape", "0=game_object 2=sphere 3=box 4=capsule"},
        {"cDoorDef", "initialState", "0=open 2=closed"},
        {"AudioTriggerDef", "type", "0=OnMyPlayerEnter 1=OnAnyPlayerEnter"},
        {"CollisionVolumeDef", "shape", "0=sphere 1=box"},
        {"ProjectileDef", "targetType", "0=enemies 1=allies 2=any 3=none"},
    };
    for (const auto& c : cases)
    {
        // Both lookups are by hashed name, so the test doesn't depend on where the field stands in
        // its type.
        const FieldDescriptor* f = FindTypeDescriptor(Id(c.type))->FindField(Id(c.field));
        ASSERT_NE(f, nullptr) << c.type << "." << c.field;
        std::string table;
        // The text is built in array order, so a reordered table fails even if each name keeps its
        // value. Crystal types, for example, start with 3=red and then 0=blue.
        for (uint32_t i = 0; i < f->mEnumCount; ++i)
        {
            std::string name = f->mEnumValues[i].mName;
            // Turns a name such as "all players" into "all_players" to match the expected form.
            for (char& ch : name)
                ch = ch == ' ' ? '_' : ch;
            table += (i ? " " : "") + std::to_string(f->mEnumValues[i].mValue) + "=" + name;
        }
        EXPECT_EQ(table, c.table) << c.type << "." << c.field;
    }
    // The volume shapes have no value 1.
    const FieldDescriptor* shape = FindTypeDescriptor(Id("cVolumeDef"))->FindField(Id("shape"));
    // This numbering is not the one of TriggerVolumeDef, where box is 1 and capsule 2; here they
    // are 3 and 4. A shape number can't be carried from one type to the other.
    const char* name = nullptr;
    EXPECT_FALSE(EnumNameOfValue(1, shape->mEnumValues, shape->mEnumCount, &name));
}

TEST_F(LevelObjectRecordsTest, DefaultsOfARecordReadWithoutData)
{
    // An element without children still goes through the whole reading path, so the defaults have
    // to be in place before any child is looked at.
    const auto* spawn = static_cast<SpawnPointDef*>(FromXml("<SpawnPointDef></SpawnPointDef>", "SpawnPointDef"));
    EXPECT_EQ(spawn->mSectionType, 3) << "Any";
    EXPECT_TRUE(spawn->mActivatesSpike);

    const auto* trigger = static_cast<TriggerVolumeDef*>(FromXml("<TriggerVolumeDef></TriggerVolumeDef>", "TriggerVolumeDef"));
    EXPECT_EQ(trigger->mShape, kTriggerShape_Sphere);
    EXPECT_EQ(trigger->mSphereRadius, 1.0f);
    // These sizes belong to the shapes that are not selected. They get their defaults as well,
    // whatever the shape is.
    const float ones[] = {trigger->mBoxWidth, trigger->mBoxLength, trigger->mBoxHeight, trigger->mCapsuleHeight,
                          trigger->mCapsuleRadius};
    for (float v : ones)
        EXPECT_EQ(v, 1.0f);
    EXPECT_TRUE(trigger->mUseGameObjectDimensions);
    EXPECT_FALSE(trigger->mServerOnly);
    EXPECT_EQ(trigger->mOffset.x, 0.0f);
    // A sub-record behind a pointer exists only when its element is in the text; it is not created
    // from defaults.
    EXPECT_EQ(trigger->mEvents.Get(), nullptr);
    // Without a handler name the word is 0, the value for no handler.
    EXPECT_EQ(trigger->mEnterHandler, 0u);

    // One given field doesn't disturb the default of another: the type stays red, which is 3 and
    // not 0, while rarity comes from the text.
    const auto* crystal = static_cast<CrystalDef*>(FromXml("<CrystalDef><rarity>epic</rarity></CrystalDef>", "CrystalDef"));
    EXPECT_EQ(crystal->mType, 3) << "red";
    EXPECT_EQ(crystal->mRarity, 2);

    // From here on the records come mostly from CreateDefaultRecord, with no XML involved.
    const auto* door = static_cast<cDoorDef*>(Default("cDoorDef"));
    EXPECT_EQ(door->mInitialState, 2) << "closed";
    EXPECT_TRUE(door->mClickToOpen);
    EXPECT_TRUE(door->mClickToClose);

    const auto* tuning = static_cast<CrystalTuning*>(Default("CrystalTuning"));
    EXPECT_EQ(tuning->mThreeInARowBonusPercent, 0.5f);
    EXPECT_EQ(tuning->mCrystalCount, 0u);

    const auto* globals = static_cast<EliteNPCGlobals*>(Default("EliteNPCGlobals"));
    // An exact comparison works because the default has to be the same float as the literal.
    EXPECT_EQ(globals->mTextColor.x, 0.9f);
    EXPECT_EQ(globals->mTextColor.y, 0.9f);
    EXPECT_EQ(globals->mTextColor.z, 0.4f);
    EXPECT_EQ(globals->mTextColor.w, 1.0f);

    // The volume is stored inside the switch record and not behind a pointer, so its own defaults
    // have to be applied along with those of the outer record.
    const auto* pressure = static_cast<cPressureSwitchDef*>(Default("cPressureSwitchDef"));
    EXPECT_EQ(pressure->mVolume.mShape, 0) << "game object";
    EXPECT_EQ(pressure->mVolume.mSphereRadius, 1.0f);

    const auto* audio = static_cast<AudioTriggerDef*>(Default("AudioTriggerDef"));
    EXPECT_TRUE(audio->mIs3D);
    EXPECT_TRUE(audio->mRetrigger);
    EXPECT_FALSE(audio->mHardStop);

    const auto* orbit = static_cast<OrbitDef*>(Default("OrbitDef"));
    // Three defaults of 1 add up to exactly 3 in float arithmetic.
    EXPECT_EQ(orbit->mOrbitHeight + orbit->mOrbitRadius + orbit->mOrbitSpeed, 3.0f);
    const auto* klass = static_cast<DirectorClass*>(Default("DirectorClass"));
    EXPECT_TRUE(klass->mHordeLegal);
    const auto* state = static_cast<GameObjectGfxStateTuning*>(Default("GameObjectGfxStateTuning"));
    EXPECT_EQ(state->mAnimationRate, 1.0f);
    const auto* gravity = static_cast<GravityForce*>(Default("GravityForce"));
    EXPECT_EQ(gravity->mRadius, 0.0f);
}

// Each type from XML, to an image, back to a record and to an image again: the two images agree.
TEST_F(LevelObjectRecordsTest, EveryTypeRoundTripsFromXmlThroughItsImage)
{
    // The texts mix given and absent fields, nested records and repeated elements. A repeated
    // element adds an entry to an array, so the two captain elements of LevelConfig make two
    // entries, the second one made of defaults only.
    const struct
    {
        const char* type;
        const char* xml;
    } cases[] = {
        {"DirectorClass", "<DirectorClass><mpNoun>Grunt.Noun</mpNoun><minDifficulty>5</minDifficulty>"
                          "<maxDifficulty>5</maxDifficulty><hordeLegal>false</hordeLegal></DirectorClass>"},
        {"LevelConfig", "<LevelConfig><minion><mpNoun>A.Noun</mpNoun></minion><boss><maxDifficulty>9</maxDifficulty>"
                        "</boss><captain><minDifficulty>2</minDifficulty></captain><captain></captain></LevelConfig>"},
        {"SectionConfig", "<SectionConfig><bucket><numMinions>4</numMinions><difficulty>1</difficulty>"
                          "<chance>0.5</chance></bucket><bucket><numSpecials>2</numSpecials></bucket></SectionConfig>"},
        {"SpawnPointDef", "<SpawnPointDef><sectionType>B</sectionType><activatesSpike>false</activatesSpike></SpawnPointDef>"},
        {"SpawnTriggerDef", "<SpawnTriggerDef><triggerVolume><shape>capsule</shape><onEnter>x</onEnter></triggerVolume>"
                            "<deathEvent>boom</deathEvent><waveOverride>3</waveOverride></SpawnTriggerDef>"},
        {"DirectorTuning", "<DirectorTuning><OrbDifficultyScale>1.5</OrbDifficultyScale><OrbDifficultyScale>2"
                           "</OrbDifficultyScale><HordeDifficultyWave>7</HordeDifficultyWave></DirectorTuning>"},
        {"cAIDirector", "<cAIDirector><mbBossHorde>true</mbBossHorde><mActiveHordeWaves>2</mActiveHordeWaves></cAIDirector>"},
        {"TriggerVolumeDef",
         "<TriggerVolumeDef><onEnter>LevelRecordsTest_Enter</onEnter><onStay>nobody</onStay>"
         "<events><onEnterEvent>in</onEnterEvent><onExitEvent>out</onExitEvent></events><shape>box</shape>"
         "<offset>1 2 3</offset><timeToActivate>0.25</timeToActivate><triggerActivationType>all players"
         "</triggerActivationType><luaCallbackOnEnter>a.b</luaCallbackOnEnter><boxHeight>6</boxHeight>"
         "<serverOnly>true</serverOnly></TriggerVolumeDef>"},
        {"NPCAffix", "<NPCAffix><modifier>elite_mod</modifier><mpChildAffix>Child.NPCAffix</mpChildAffix>"
                     "<description>Tough</description></NPCAffix>"},
        {"EliteNPCGlobals", "<EliteNPCGlobals><perLevelTuning><chanceToSpawn>0.1</chanceToSpawn></perLevelTuning>"
                            "<perLevelTuning><maxAffixes>2</maxAffixes></perLevelTuning><textColor>1 0 0 1"
                            "</textColor></EliteNPCGlobals>"},
        {"CrystalDef", "<CrystalDef><modifier>m</modifier><type>wild</type><rarity>rare</rarity></CrystalDef>"},
        {"CrystalTuning", "<CrystalTuning><threeInARowBonusPercent>0.25</threeInARowBonusPercent><CrystalLevel>"
                          "<offset>1</offset><probability>0.3</probability></CrystalLevel><crystal><minLevel>11"
                          "</minLevel><maxLevel>24</maxLevel><weight>1</weight><mpNoun>Red.Noun</mpNoun></crystal>"
                          "</CrystalTuning>"},
        {"cGameObjectGfxStates", "<cGameObjectGfxStates><state><name>idle</name><model>m</model><prefab>P.Markerset"
                                 "</prefab><animationLoops>true</animationLoops></state></cGameObjectGfxStates>"},
        {"GameObjectGfxStateTuning", "<GameObjectGfxStateTuning><name>on</name><animationStartTime>2</animationStartTime>"
                                     "</GameObjectGfxStateTuning>"},
        {"cSwitchDef", "<cSwitchDef><graphicsState_pressed><model>down</model></graphicsState_pressed></cSwitchDef>"},
        {"SharedComponentData",
         "<SharedComponentData><audioTrigger><sound>s</sound><voiceLifetime>0.5</voiceLifetime><triggerVolume>"
         "<sphereRadius>3</sphereRadius></triggerVolume></audioTrigger><spawnPointDef></spawnPointDef><spawnTrigger><challengeOverride>1"
         "</challengeOverride></spawnTrigger><interactable><numUsesAllowed>2</numUsesAllowed></interactable>"
         "<defaultGfxState><name>x</name></defaultGfxState><combatant><deathEvent>d</deathEvent></combatant>"
         "<triggerComponent><triggerVolume></triggerVolume></triggerComponent></SharedComponentData>"},
        {"GravityForce", "<GravityForce><radius>10</radius><force>-3</force><forceForMover>1</forceForMover></GravityForce>"},
        {"ProjectileDef", "<ProjectileDef><otherCollisionVolume><shape>box</shape><boxWidth>2</boxWidth></otherCollisionVolume>"
                          "<targetType>none</targetType></ProjectileDef>"},
        {"OrbitDef", "<OrbitDef><orbitRadius>2</orbitRadius></OrbitDef>"},
        {"cPressureSwitchDef", "<cPressureSwitchDef><volume><shape>capsule</shape><capsuleHeight>4</capsuleHeight></volume>"
                               "</cPressureSwitchDef>"},
        {"EventListenerDef", "<EventListenerDef><listener><event>e</event><callback>LevelRecordsTest_Listener</callback>"
                             "<luaCallback>x.y</luaCallback></listener><listener><event>f</event></listener>"
                             "</EventListenerDef>"},
        {"TriggerVolumeComponentDef", "<TriggerVolumeComponentDef><triggerVolume><onExit>LevelRecordsTest_Enter</onExit>"
                                      "</triggerVolume></TriggerVolumeComponentDef>"},
    };
    for (const auto& c : cases)
    {
        void* record = FromXml(c.xml, c.type);
        ASSERT_NE(record, nullptr) << c.type;
        // The first image is written from the XML record and the second from what was loaded out
        // of the first. Comparing whole images covers counts, trailing data and words that are not
        // registered fields, without naming each field.
        std::vector<uint8_t> first, second;
        ASSERT_TRUE(BuildAssetImage(record, Id(c.type), first)) << c.type;
        // Loading runs the post-load hooks again. Handler words come out the same because they are
        // resolved from the same names, so they need no special care in the comparison.
        void* loaded = Load(first, c.type);
        ASSERT_NE(loaded, nullptr) << c.type;
        if (std::strcmp(c.type, "cSwitchDef") == 0)
        {
            // A look gets a new serial number whenever it is loaded; all else stays.
            auto* look = static_cast<cSwitchDef*>(loaded)->mGraphicsState_pressed.Get();
            EXPECT_NE(look->mSerial, static_cast<cSwitchDef*>(record)->mGraphicsState_pressed.Get()->mSerial);
            // The serial number is part of the record's bytes, so it is put back before the second
            // image is written; otherwise the images would differ in that one word. The
            // cPressureSwitchDef text creates no look and needs no such step.
            look->mSerial = static_cast<cSwitchDef*>(record)->mGraphicsState_pressed.Get()->mSerial;
        }
        ASSERT_TRUE(BuildAssetImage(loaded, Id(c.type), second)) << c.type;
        EXPECT_EQ(first, second) << c.type;
    }
}

TEST_F(LevelObjectRecordsTest, ValuesReadFromXml)
{
    const auto* trigger = static_cast<TriggerVolumeDef*>(FromXml(
        "<TriggerVolumeDef><shape>capsule</shape><offset>1 2 3</offset><triggerActivationType>any player"
        "</triggerActivationType><luaCallbackOnExit>m.f</luaCallbackOnExit></TriggerVolumeDef>",
        "TriggerVolumeDef"));
    // Here and below, the numbers are those of each field's own enum table: capsule is 2 for a
    // trigger volume, and "any player" is 2 as an activation type.
    EXPECT_EQ(trigger->mShape, 2);
    EXPECT_EQ(trigger->mOffset.z, 3.0f);
    EXPECT_EQ(trigger->mTriggerActivationType, 2);
    EXPECT_STREQ(trigger->mLuaCallbackOnExit.Get(), "m.f");
    // Enum names are matched in any case, so GREEN finds the entry green with value 4.
    const auto* crystal = static_cast<CrystalDef*>(FromXml("<CrystalDef><type>GREEN</type></CrystalDef>", "CrystalDef"));
    EXPECT_EQ(crystal->mType, 4);
    // The same word box gives 3 here but 1 in a TriggerVolumeDef.
    const auto* volume = static_cast<cVolumeDef*>(FromXml("<cVolumeDef><shape>box</shape></cVolumeDef>", "cVolumeDef"));
    EXPECT_EQ(volume->mShape, 3);
    // The default is true, so a false can only have come from the text.
    const auto* klass = static_cast<DirectorClass*>(FromXml("<DirectorClass><hordeLegal>false</hordeLegal></DirectorClass>",
                                                            "DirectorClass"));
    EXPECT_FALSE(klass->mHordeLegal);
}

TEST_F(LevelObjectRecordsTest, ALevelConfigImageHoldsFivePointersThenFiveCounts)
{
    // The agents come after the captains in the text although agent is stored before captain. The
    // image has to follow the layout of the record and not the order of the elements.
    const void* record = FromXml("<LevelConfig><minion></minion><captain></captain><captain></captain><agent></agent><agent></agent><agent></agent></LevelConfig>",
                                 "LevelConfig");
    std::vector<uint8_t> image;
    ASSERT_TRUE(BuildAssetImage(record, Id("LevelConfig"), image));
    // Guards the reads below, the last of which covers bytes 36 to 39.
    ASSERT_GE(image.size(), 40u);
    // Pointers: minion, special, boss, agent, captain; then their counts.
    const bool set[5] = {true, false, false, true, true};
    // The counts add up to the six elements in the size check: 40 bytes of record and 6 * 16 of
    // elements make 136.
    const uint32_t counts[5] = {1, 0, 0, 3, 2};
    for (int i = 0; i < 5; ++i)
    {
        // A pointer word is tested only for being zero or not; the value it has in an image is not
        // fixed here. An empty array has a zero pointer and a zero count.
        EXPECT_EQ(Word(&image[size_t(i) * 4]) != 0, set[i]) << i;
        EXPECT_EQ(Word(&image[20 + size_t(i) * 4]), counts[i]) << i;
    }
    // Six 16-byte classes follow the record.
    EXPECT_EQ(image.size(), 40u + 6 * 16);
}

TEST_F(LevelObjectRecordsTest, ACrystalTuningImageKeepsTheDropTableBeforeTheLevels)
{
    // The levels come first in the text, and CrystalLevel is also registered first, yet its
    // pointer is stored at 12, behind the drop table at 4. Registration order and stored order
    // differ for this type.
    const void* record = FromXml("<CrystalTuning><CrystalLevel><offset>1</offset></CrystalLevel><CrystalLevel></CrystalLevel>"
                                 "<crystal><weight>5</weight></crystal></CrystalTuning>",
                                 "CrystalTuning");
    std::vector<uint8_t> image;
    ASSERT_TRUE(BuildAssetImage(record, Id("CrystalTuning"), image));
    // 20 bytes of record, two levels of 8 and one drop entry of 16 make 52.
    ASSERT_EQ(image.size(), 20u + 2 * 8 + 16);
    // The text doesn't give the bonus, so this word is the default, 0.5 as float bits.
    EXPECT_EQ(Word(&image[0]), 0x3F000000u) << "0.5";
    EXPECT_NE(Word(&image[4]), 0u);
    // The counts differ, one drop and two levels, so swapped pairs of pointer and count can't pass
    // unnoticed.
    EXPECT_EQ(Word(&image[8]), 1u) << "one drop entry";
    EXPECT_NE(Word(&image[12]), 0u);
    EXPECT_EQ(Word(&image[16]), 2u) << "two level offsets";
    const auto* loaded = static_cast<CrystalTuning*>(Load(image, "CrystalTuning"));
    ASSERT_NE(loaded, nullptr);
    // Reading an element through each pointer shows that the load connected each array to its own
    // data: weight 5 is in the drop entry and offset 1 in the first level.
    EXPECT_EQ(loaded->mCrystal.Get()[0].mWeight, 5);
    EXPECT_EQ(loaded->mCrystalLevel.Get()[0].mOffset, 1);
}

TEST_F(LevelObjectRecordsTest, APressureSwitchImageHoldsItsVolumeInline)
{
    const void* record = FromXml("<cPressureSwitchDef><volume><shape>sphere</shape><sphereRadius>2.5</sphereRadius>"
                                 "</volume></cPressureSwitchDef>",
                                 "cPressureSwitchDef");
    std::vector<uint8_t> image;
    ASSERT_TRUE(BuildAssetImage(record, Id("cPressureSwitchDef"), image));
    // The 28-byte volume starts at 12, behind three 4-byte pointers, and so fills the record up to
    // 40.
    EXPECT_EQ(image.size(), 40u) << "nothing trails for the inline volume";
    EXPECT_EQ(Word(&image[12]), 2u) << "shape sphere at 12";
    // A sphere doesn't use the box width, but its default of 1.0 is written all the same.
    EXPECT_EQ(Word(&image[16]), 0x3F800000u) << "boxWidth 1";
    // 12 is where the volume starts and 16 is the offset of sphereRadius within it.
    EXPECT_EQ(Word(&image[12 + 16]), 0x40200000u) << "sphereRadius 2.5";
    // No look is given, so the three pointers are null and add no trailing data either.
    EXPECT_EQ(GetTrailingDataSize(record, Id("cPressureSwitchDef")), 0u);
}

TEST_F(LevelObjectRecordsTest, HandlerWordsAreRewrittenAfterEveryLoad)
{
    // Find takes the hashed name and gives 0 for an unknown one. The assertion that follows keeps
    // the later comparisons from passing as 0 against 0.
    const uint32_t enter = TriggerHandlers().Find(0xc103309eu); // "LevelRecordsTest_Enter"
    ASSERT_NE(enter, 0u);
    // The enter name is in lower case while it was registered in mixed case; it still resolves,
    // because names are hashed without regard to case.
    auto* def = static_cast<TriggerVolumeDef*>(FromXml(
        "<TriggerVolumeDef><onEnter>levelrecordstest_enter</onEnter><onExit>NotRegistered</onExit></TriggerVolumeDef>",
        "TriggerVolumeDef"));
    EXPECT_EQ(def->mEnterHandler, enter);
    EXPECT_EQ(def->mStayHandler, 0u) << "no name";
    EXPECT_EQ(def->mExitHandler, 0u) << "a name no handler has";
    // The word is not the function itself but a value that TriggerHandler turns back into the
    // registered function.
    EXPECT_EQ(TriggerHandler(def->mEnterHandler), &EnterHandler);

    // An image carrying words of its own: each is rewritten from the names.
    def->mEnterHandler = 0xDEADBEEFu;
    // Each word gets a wrong value, also the two that were 0, so the load has to clear as well as
    // set.
    def->mStayHandler = 0x12345678u;
    def->mExitHandler = 7u;
    std::vector<uint8_t> image;
    ASSERT_TRUE(BuildAssetImage(def, Id("TriggerVolumeDef"), image));
    // The handler words start at 124, behind the last registered field, serverOnly at 120. They
    // are written as they stand, since building an image doesn't resolve names.
    EXPECT_EQ(Word(&image[124]), 0xDEADBEEFu) << "the image holds what the record held";
    const auto* loaded = static_cast<TriggerVolumeDef*>(Load(image, "TriggerVolumeDef"));
    ASSERT_NE(loaded, nullptr);
    // The wrong words in the image are gone: a known name gives its handler again, and a missing
    // or unknown name gives 0.
    EXPECT_EQ(loaded->mEnterHandler, enter);
    EXPECT_EQ(loaded->mStayHandler, 0u);
    EXPECT_EQ(loaded->mExitHandler, 0u);

    // A registration made afterwards changes no resolved word.
    RegisterTriggerHandler("NotRegistered", EnterHandler);
    // Names are resolved only during a load, so a handler has to be registered before the records
    // that name it are loaded.
    EXPECT_EQ(loaded->mExitHandler, 0u);
    // Writing the image left the source record as it was, with the wrong word still in it.
    EXPECT_EQ(def->mEnterHandler, 0xDEADBEEFu);
    // A further registration doesn't change the word of an earlier handler, so words already
    // stored in records stay valid.
    EXPECT_EQ(TriggerHandlers().Find(0xc103309eu), enter);
}

TEST_F(LevelObjectRecordsTest, ListenerCallbacksAreRewrittenAfterEveryLoad)
{
    // Listener callbacks are looked up in InteractionHandlers, apart from the trigger handlers,
    // and their functions take different arguments.
    const uint32_t listener = InteractionHandlers().Find(0xd32c9f34u); // "LevelRecordsTest_Listener"
    ASSERT_NE(listener, 0u);
    // The three listeners cover a registered name, an unknown name and no name. The second also
    // has a Lua callback, which must not affect its handler word.
    auto* def = static_cast<EventListenerDef*>(FromXml(
        "<EventListenerDef><listener><event>door</event><callback>LevelRecordsTest_Listener</callback></listener>"
        "<listener><event>x</event><callback>Unknown_Callback</callback><luaCallback>a.b</luaCallback></listener>"
        "<listener><event>y</event></listener></EventListenerDef>",
        "EventListenerDef"));
    ASSERT_EQ(def->mListenerCount, 3u);
    // The listeners lie one after another behind a single pointer, and the hook has to visit each
    // of them, not only the first.
    EventListenerData* entries = def->mListener.Get();
    const uint32_t expected[3] = {listener, 0, 0};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(entries[i].mCallbackHandler, expected[i]) << i;
    EXPECT_EQ(InteractionHandler(entries[0].mCallbackHandler), &ListenerHandler);
    // Each entry gets its own wrong value, so a failure shows which entry's word was kept.
    for (int i = 0; i < 3; ++i)
        entries[i].mCallbackHandler = 0xCAFE0000u + uint32_t(i);
    std::vector<uint8_t> image;
    ASSERT_TRUE(BuildAssetImage(def, Id("EventListenerDef"), image));
    const auto* loaded = static_cast<EventListenerDef*>(Load(image, "EventListenerDef"));
    ASSERT_NE(loaded, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(loaded->mListener.Get()[i].mCallbackHandler, expected[i]) << "a word from the data is never kept";
}

TEST_F(LevelObjectRecordsTest, LooksGetNewSerialNumbersOnEveryLoad)
{
    const char* xml = "<cDoorDef><graphicsState_open><model>o</model></graphicsState_open>"
                      "<graphicsState_closed><model>c</model></graphicsState_closed></cDoorDef>";
    // The counter runs on across tests, so numbers are compared relative to its value at this
    // point and not as fixed values.
    const uint32_t before = LastNewGfxStateSerial();
    const auto* door = static_cast<cDoorDef*>(FromXml(xml, "cDoorDef"));
    // Numbers are given out in field order, open before closed. The absent opening look between
    // them uses none, so closed gets the very next number.
    EXPECT_EQ(door->mGraphicsState_open.Get()->mSerial, before + 1);
    EXPECT_EQ(door->mGraphicsState_closed.Get()->mSerial, before + 2);
    EXPECT_EQ(door->mGraphicsState_opening.Get(), nullptr);
    // Reading the same text again continues the count; equal content doesn't share a serial
    // number.
    const auto* again = static_cast<cDoorDef*>(FromXml(xml, "cDoorDef"));
    EXPECT_EQ(again->mGraphicsState_open.Get()->mSerial, before + 3);
    EXPECT_EQ(again->mGraphicsState_closed.Get()->mSerial, before + 4);
    std::vector<uint8_t> image;
    ASSERT_TRUE(BuildAssetImage(again, Id("cDoorDef"), image));
    const auto* loaded = static_cast<cDoorDef*>(Load(image, "cDoorDef"));
    ASSERT_NE(loaded, nullptr);
    // The looks in the image held +3 and +4, and loading replaces both. The load continues
    // directly at +5, so writing the image used up no number.
    EXPECT_EQ(loaded->mGraphicsState_open.Get()->mSerial, before + 5);
    EXPECT_EQ(loaded->mGraphicsState_closed.Get()->mSerial, before + 6);
    // Three loads with two looks each make six numbers, with none taken in between.
    EXPECT_EQ(LastNewGfxStateSerial(), before + 6);
}

} // namespace
} // namespace OV
