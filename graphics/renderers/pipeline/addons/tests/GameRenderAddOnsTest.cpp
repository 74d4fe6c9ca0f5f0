/*
 * Exercises the four render-pipeline add-ons through a live pipeline, with recording objects in
 * place of the UI and effects neighbours. The base fixture installs the services, registers the
 * add-ons and activates a pipeline; tests then call the create and destroy functions directly or
 * let a pipeline script do so. Results are read back from the pipeline's Lua "Custom" table, the
 * locked texture and the shared shader data. The toon tests add configs with known values, and the
 * last fixture loads the sample property files through the text reader.
 */
#include "PipelineFixture.h"

#include "graphics/renderers/pipeline/addons/GameRenderAddOns.h"
#include "graphics/renderers/pipeline/addons/ToonShadingAddOn.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/PropertyTextReader.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "app/script/linescript/Parser.h"
#include "graphics/core/renderer/RenderLayer.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/objects/IEffectsRenderer.h"
#include "graphics/objects/IGameRenderNeighbours.h"
#include "graphics/renderers/lights/LightRenderer.h"
#include "graphics/renderers/pipeline/IGameRenderPipeline.h"
#include "graphics/renderers/shaderdata/GameShaderData.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "testing/paths/TestPaths.h"

#include <lauxlib.h>
#include <lua.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace GameRenderAddOns;

namespace {

uint32_t Id(const char* text)
{
    return Zo::StdC::FNV1HashString8NoCase(text);
}

// Recording stand-ins for the hub, the UI layer manager's draw object and the effects hook.
class RecordingLayer : public IRenderLayer
{
public:
    // Counts references but never deletes, since the object is a member of the fixture; the count
    // starts at 1 for that owner.
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    void Render(uint32_t flags, uint32_t order, IViewer* const*, FrameStatistics*) override
    {
        mCalls.push_back({flags, order});
    }
    int32_t mCount = 1;
    std::vector<std::pair<uint32_t, uint32_t>> mCalls;
};

// Keeps the two numbers of each draw in call order, so a test can compare a whole sequence at
// once. Like the layer above, it is owned by the fixture and Release frees nothing.
class RecordingHook : public Plexa::IEffectsStageHook
{
public:
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    void Draw(uint32_t bits, uint32_t value, cViewer*) override { mCalls.push_back({bits, value}); }
    int32_t mCount = 1;
    std::vector<std::pair<uint32_t, uint32_t>> mCalls;
};

class FakeNeighbours : public IGameRenderNeighbours
{
public:
    // Each getter returns null until a test sets the field, which is how the tests stage a
    // neighbour that is not there yet.
    LightRenderer* GetLightRenderer() override { return mLights; }
    IRenderLayer* GetUILayerDraw() override { return mUI; }
    Plexa::IEffectsStageHook* GetEffectsDrawHook() override { return mHook; }
    LightRenderer* mLights = nullptr;
    IRenderLayer* mUI = nullptr;
    Plexa::IEffectsStageHook* mHook = nullptr;
};

// A property manager that counts the lists asked for.
class CountingManager : public KernelTest::FakePropertyManager
{
public:
    bool GetPropertyList(uint32_t instance, uint32_t group, cPropertyList*& list) override
    {
        // Counted before the lookup, so requests for lists that do not exist count as well.
        ++mAsked;
        return FakePropertyManager::GetPropertyList(instance, group, list);
    }
    int mAsked = 0;
};

// Gives each test registered add-ons and an active pipeline in mHandle. The neighbours start out
// empty, and a test fills in the ones its add-on needs before creating it.
class RenderAddOnsTest : public PipelineFixture
{
protected:
    void SetUp() override
    {
        PipelineFixture::SetUp();
        GameShaderData::RegisterGameShaderData();
        LightRenderer::SetServices(mMaterials, &mTextures);
        // Published before any add-on is created, because creates look their neighbours up through
        // this pointer.
        SetGameRenderNeighbours(&mNeighbours);
        ASSERT_EQ(RegisterGameRenderAddOns(), 4u);
        RegisterPass("{}", "");
        mHandle = Handle();
        ASSERT_NE(mHandle, nullptr);
        mHandle->Activate(&mRenderer, 0, 0);
    }
    void TearDown() override
    {
        // The pipeline is switched off while neighbours and services are still in place, so
        // add-ons that are still on can use them as they go. Shader data 682 is then put back to
        // null, because it lives outside the fixture and would carry a toon column into the next
        // test.
        mHandle->Deactivate();
        SetGameRenderNeighbours(nullptr);
        LightRenderer::SetServices(nullptr, nullptr);
        SetShaderData(682, nullptr, true);
        PipelineFixture::TearDown();
    }
    // Looks the name up in the table that the pipeline record keeps in the Lua registry. A record
    // without a table simply has no entry.
    bool HasCustom(const char* name, const char* pipeline = "test")
    {
        RenderPipeline::cLuaRenderPipeline* p = Record(pipeline);
        if (!p || p->mCustomRef == LUA_NOREF)
            return false;
        lua_rawgeti(L, LUA_REGISTRYINDEX, p->mCustomRef);
        lua_getfield(L, -1, name);
        const bool present = !lua_isnil(L, -1);
        // Takes off both the field and the table, so repeated checks leave the Lua stack as they
        // found it.
        lua_pop(L, 2);
        return present;
    }
    // Takes the create function as a parameter so that all add-ons are called alike. The arguments
    // are passed as pointer and count, and an empty vector gives count 0.
    bool Create(bool (*create)(uint32_t*, Materials::IRenderPipeline*, const std::string*, uint32_t),
                std::vector<std::string> arguments, uint32_t& instance)
    {
        return create(&instance, mHandle, arguments.data(), uint32_t(arguments.size()));
    }
    // Type and group stay 0, so a list is found by its instance alone; the configs and change
    // messages in the tests use group 0 to match.
    cPropertyList* List(uint32_t instance)
    {
        auto* list = new cPropertyList;
        list->SetResourceKey({instance, 0, 0});
        mManager.Add(list);
        return list;
    }

    // Declared first: the pipelines' "Custom" entries let them go when the Lua state closes.
    RecordingLayer mUI;
    RecordingHook mHook;
    FakeNeighbours mNeighbours;
    CountingManager mManager;
    RenderPipeline::IGameRenderPipeline* mHandle = nullptr;
};

TEST_F(RenderAddOnsTest, TheFourAddOnsAreRegisteredUnderTheirIds)
{
    // The ids are written out as numbers here, so that a changed constant in the header shows up
    // as a failure.
    for (uint32_t id : {0x109919DEu, 0xB7B7055Au, 0x77B7AF3Cu, 0x13DCA2E1u}) {
        EXPECT_NE(mAddOns.FindCreate(id), nullptr) << std::hex << id;
        EXPECT_NE(mAddOns.FindDestroy(id), nullptr) << std::hex << id;
    }
    // Ties the constants to the names a script uses: each must equal the caseless FNV hash of its
    // text.
    EXPECT_EQ(Id("LightRenderer"), kLightRendererId);
    EXPECT_EQ(Id("ToonShading"), kToonShadingId);
    EXPECT_EQ(Id("default"), kDefaultConfigInstance);
}

TEST_F(RenderAddOnsTest, TheLightAddOnWantsExactlyOneArgument)
{
    // The count at the start is the yardstick, so the check holds whatever other add-ons are
    // alive. A refused create must leave both this count and the Custom table as they were.
    const uint32_t live = LiveAddOnCount();
    uint32_t instance = 0;
    EXPECT_FALSE(Create(&CreateLightAddOn, {}, instance));
    EXPECT_FALSE(Create(&CreateLightAddOn, {"a", "b"}, instance));
    EXPECT_FALSE(Create(&CreateLightAddOn, {""}, instance));
    EXPECT_EQ(LiveAddOnCount(), live);
    EXPECT_FALSE(HasCustom("renderLocalLights"));
}

TEST_F(RenderAddOnsTest, TheDefaultKeySharesTheHubsRendererAndReadsNoList)
{
    uint32_t instance = 0;
    // No hub renderer yet: the create fails as a missing install does.
    EXPECT_FALSE(Create(&CreateLightAddOn, {"default"}, instance));
    LightRenderer hub(nullptr);
    // Nothing but the hub's renderer changes between the two creates, so its absence alone
    // explains the first refusal.
    mNeighbours.mLights = &hub;
    ASSERT_TRUE(Create(&CreateLightAddOn, {"default"}, instance));
    EXPECT_EQ(LightAddOnRenderer(instance), &hub);
    // The default key is settled without asking the property manager for a list; a key of its own
    // would have raised this count.
    EXPECT_EQ(mManager.mAsked, 0);
    EXPECT_TRUE(HasCustom("renderLocalLights"));
    EXPECT_TRUE(HasCustom("renderGlobalLights"));
    // Removal names differ in case from the names set; both go, and the hub's renderer stays.
    DestroyLightAddOn(instance, mHandle);
    EXPECT_FALSE(HasCustom("renderLocalLights"));
    EXPECT_FALSE(HasCustom("renderGlobalLights"));
    // The hub's renderer is still usable after the add-on is gone. The depth-bounds bit is masked
    // out, so it may be set or clear; every other option must be off.
    EXPECT_EQ(hub.GetOptions() & ~LightRenderer::kOptionDepthBounds, 0u);
}

// Builds four light lists and a config that names them, plus one key that leads nowhere. The
// add-on must skip the missing one and still make the other four.
TEST_F(RenderAddOnsTest, AKeyOfItsOwnMakesTheLightsItsListNames)
{
    const char* types[] = {"Point", "Spot", "Line", "Parallel"};
    std::vector<Zo::ResourceKey> keys;
    for (uint32_t i = 0; i < 4; ++i) {
        cPropertyList* light = List(0x500 + i);
        // The light type is stored as the hash of its name, not as the small number that the made
        // light carries in mType.
        light->SetProperty(LightRenderer::kPropType, ZoVariant(Id(types[i])));
        keys.push_back({0x500 + i, 0, 0});
    }
    keys.push_back({0x5FF, 0, 0}); // no such list: no light
    cPropertyList* config = List(0x600);
    cPropertyList::SetArrayKey(config, LightsArrayId(), uint32_t(keys.size()), keys.data());
    uint32_t instance = 0;
    ASSERT_TRUE(Create(&CreateLightAddOn, {"0x00000600"}, instance));
    LightRenderer* own = LightAddOnRenderer(instance);
    ASSERT_NE(own, nullptr);
    std::vector<int32_t> made;
    for (LightRenderer::Light* l = own->GetFirstLight(); l; l = l->mNext)
        made.push_back(l->mType);
    // The keys run Point, Spot, Line, Parallel and each new light goes to the front, so the walk
    // meets Parallel (0), Line (3), Spot (2) and Point (1).
    EXPECT_EQ(made, (std::vector<int32_t>{0, 3, 2, 1})); // newest first
    DestroyLightAddOn(instance, mHandle);
    // The instance word finds nothing after the destroy, so own must not be used from here on.
    EXPECT_EQ(LightAddOnRenderer(instance), nullptr);

    // A key naming no list: an empty renderer of its own.
    ASSERT_TRUE(Create(&CreateLightAddOn, {"0x00000777"}, instance));
    // A missing list is not an error: the create succeeds and the renderer has no lights.
    EXPECT_EQ(LightAddOnRenderer(instance)->GetFirstLight(), nullptr);
    DestroyLightAddOn(instance, mHandle);
}

TEST_F(RenderAddOnsTest, ThePipelineScriptSwitchesTheLightAddOnOnAndOff)
{
    LightRenderer hub(nullptr);
    mNeighbours.mLights = &hub;
    // The second Render.AddOn gives no key, which the light add-on refuses. It must neither remove
    // nor double the add-on that the first call switched on.
    Run("local P P = { onRegisterOrChange = function() Render.AddOn('LightRenderer', 'default') "
        "Render.AddOn('LightRenderer') return {} end, render = {} } Render.Register('lit', P)");
    RenderPipeline::IGameRenderPipeline* lit = Handle("lit");
    ASSERT_NE(lit, nullptr);
    lit->Activate(&mRenderer, 0, 0);
    uint32_t instance = 0;
    EXPECT_TRUE(lit->GetAddOn(instance, kLightRendererId));
    // One record for two calls: only the call with the key counts.
    EXPECT_EQ(Record("lit")->mAddOns.size(), 1u);
    // No destroy is called here; deactivating the pipeline has to switch the add-on off by itself.
    lit->Deactivate();
    EXPECT_FALSE(lit->GetAddOn(instance, kLightRendererId));
}

TEST_F(RenderAddOnsTest, UIAndEffectsRefuseArgumentsAndClearTheirEntries)
{
    uint32_t instance = 0;
    // These two calls have the right argument count, so the missing neighbours are the reason they
    // fail. Once the neighbours are set below, the extra argument is the only reason left.
    EXPECT_FALSE(Create(&CreateUIAddOn, {}, instance)); // no draw object yet
    EXPECT_FALSE(Create(&CreateEffectsAddOn, {}, instance));
    mNeighbours.mUI = &mUI;
    mNeighbours.mHook = &mHook;
    EXPECT_FALSE(Create(&CreateUIAddOn, {"x"}, instance));
    EXPECT_FALSE(Create(&CreateEffectsAddOn, {"x"}, instance));
    uint32_t uiInstance = 0, effects = 0;
    ASSERT_TRUE(Create(&CreateUIAddOn, {}, uiInstance));
    ASSERT_TRUE(Create(&CreateEffectsAddOn, {}, effects));
    for (const char* name : {"drawUI", "renderEffects", "renderEffectsMain", "renderEffectsBackground",
                             "renderEffectsForeground", "renderEffectsFramebuffer"})
        EXPECT_TRUE(HasCustom(name)) << name;
    // Each destroy has to clear all the names its create added, since an entry left behind would
    // still lead to the removed add-on's drawing.
    DestroyUIAddOn(uiInstance, mHandle);
    DestroyEffectsAddOn(effects, mHandle);
    for (const char* name : {"drawUI", "renderEffects", "renderEffectsMain", "renderEffectsBackground",
                             "renderEffectsForeground", "renderEffectsFramebuffer"})
        EXPECT_FALSE(HasCustom(name)) << name;
}

// Runs the functions from a pass of a pipeline named "fx", which needs its own create because
// Custom entries belong to one pipeline.
TEST_F(RenderAddOnsTest, TheEffectsPassesCallTheHookWithTheirCodes)
{
    mNeighbours.mHook = &mHook;
    RegisterPass("{}", "Render.beginR(t.backbuffer) Custom.renderEffectsMain(1, 5) Custom.renderEffectsBackground(1, 5) "
                       "Custom.renderEffectsForeground(1, 5) Custom.renderEffectsFramebuffer(1, 5) Custom.renderEffects(7, 9) "
                       "Render.endR()",
                 "fx");
    RenderPipeline::IGameRenderPipeline* fx = Handle("fx");
    fx->Activate(&mRenderer, 0, 0);
    uint32_t instance = 0;
    // A null argument pointer is accepted together with a count of 0.
    ASSERT_TRUE(CreateEffectsAddOn(&instance, fx, nullptr, 0));
    DrawMain("fx");
    // The three pass functions replace the script's first number with their own code and hand on
    // the second, so (1, 5) arrives as (0xF986, 5). The layer entry passes both through, as (7,
    // 9). The framebuffer function adds no draw to the hook.
    EXPECT_EQ(mHook.mCalls, (std::vector<std::pair<uint32_t, uint32_t>>{{0xF986, 5}, {0x28, 5}, {0x50, 5}, {7, 9}}));
    DestroyEffectsAddOn(instance, fx);
    fx->Deactivate();
}

TEST_F(RenderAddOnsTest, TheShippedDefaultPipelineSwitchesOnItsAddOns)
{
    // The UI and effects neighbours must be there before the script's pipeline is activated, or
    // those two add-ons would refuse to be created.
    mNeighbours.mUI = &mUI;
    mNeighbours.mHook = &mHook;
    std::ifstream file(QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Scripts/luaclient/RenderPipelines.lua",
                       std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    // A file that cannot be opened reads as empty text, so this stops the test before an empty
    // script is run.
    ASSERT_FALSE(text.str().empty());
    LightRenderer hub(nullptr);
    mNeighbours.mLights = &hub;
    Run(text.str());
    RenderPipeline::IGameRenderPipeline* shipped = Handle("default");
    ASSERT_NE(shipped, nullptr);
    shipped->Activate(&mRenderer, 0, 0);
    uint32_t light = 0, toon = 0;
    EXPECT_TRUE(shipped->GetAddOn(light, kLightRendererId));
    EXPECT_TRUE(shipped->GetAddOn(toon, kToonShadingId));
    uint32_t ui = 0, effects = 0;
    EXPECT_TRUE(shipped->GetAddOn(ui, kDrawUIId));
    EXPECT_TRUE(shipped->GetAddOn(effects, kRenderEffectsId));
    for (const char* name : {"drawUI", "renderEffects", "renderEffectsMain"})
        EXPECT_TRUE(HasCustom(name, "default")) << name;
    // The shipped script asks for the default lights, so the add-on must share the hub's renderer
    // and not build its own.
    EXPECT_EQ(LightAddOnRenderer(light), &hub);
    ASSERT_NE(ToonAddOn(toon), nullptr);
    EXPECT_NE(ToonAddOn(toon)->mTexture, nullptr);
    // Deactivated inside the test because hub is a local: the light add-on has to be gone before
    // that renderer is.
    shipped->Deactivate();
    EXPECT_EQ(LightAddOnRenderer(light), nullptr);
}

// ---- Toon shading -------------------------------------------------------------------------

class ToonShadingTest : public RenderAddOnsTest
{
protected:
    // A rendering config of n toon types: type i has id 1000 + i, sensitivity 500, cleanup
    // 0.25, internal colour (1, 0.5, 0) width 10, external colour (0, 0, 1) width 1.
    cPropertyList* Config(uint32_t n, uint32_t instance)
    {
        // The seven arrays all get n elements, because ReadConfig rejects a config whose arrays
        // differ in length.
        cPropertyList* list = List(instance);
        std::vector<Zo::ResourceKey> types;
        std::vector<float> widths(n, 10.0f), outer(n, 1.0f), sens(n, 500.0f), clean(n, 0.25f);
        std::vector<float> inner, outerColour;
        for (uint32_t i = 0; i < n; ++i) {
            types.push_back({1000 + i, 0, 0});
            inner.insert(inner.end(), {1.0f, 0.5f, 0.0f});
            outerColour.insert(outerColour.end(), {0.0f, 0.0f, 1.0f});
        }
        cPropertyList::SetArrayKey(list, Id("ToonType"), n, types.data());
        cPropertyList::SetArrayFloat(list, Id("ToonInternalWidth"), n, widths.data());
        cPropertyList::SetArrayFloat(list, Id("ToonExternalWidth"), n, outer.data());
        cPropertyList::SetArrayFloat(list, Id("ToonSensitivity"), n, sens.data());
        cPropertyList::SetArrayFloat(list, Id("ToonCleanup"), n, clean.data());
        for (const auto& [name, data] : {std::pair{"ToonInternalColor", &inner}, std::pair{"ToonExternalColor", &outerColour}}) {
            ZoVariant colours;
            // The colours are assigned as one flat float array with an element size of 12 bytes,
            // the size that ReadConfig demands of a colour.
            colours.Assign(kVariantTypeColorRGB, kVariantFlagArray, data->data(), 3 * sizeof(float), n);
            list->SetProperty(Id(name), colours);
        }
        return list;
    }
    // Reads one texel back through a read lock, stepping by the raster's row pitch as the writer
    // does. A failed lock returns a marker that matches none of the texels expected here.
    uint32_t Texel(cToonShadingAddOn* toon, uint32_t row, uint32_t column)
    {
        tz::graphics::Raster* raster = toon->mTexture->GetRaster();
        tz::graphics::RasterLock lock{};
        if (!raster->Lock(tz::graphics::kLockRead, 0, &lock) || !lock.pixels)
            return 0xDEADBEEF;
        uint32_t v;
        std::memcpy(&v, lock.pixels + row * lock.rowPitch + 4 * column, 4);
        raster->Unlock(&lock);
        return v;
    }
    float ToonShaderData()
    {
        const auto* v = static_cast<const float*>(GetShaderData(682));
        // Real column coordinates run from 0.5 / 256 to 255.5 / 256, so -1 can only mean that no
        // data is set.
        return v ? v[0] : -1.0f;
    }
};

TEST_F(ToonShadingTest, ThreeHundredToonTypesFillTheTwoHundredAndFiftySixColumns)
{
    // The config is added before the create, which reads it at once; no change message is needed.
    Config(300, Id("DefaultRenderingConfig"));
    uint32_t instance = 0;
    ASSERT_TRUE(Create(&CreateToonShadingAddOn, {}, instance));
    cToonShadingAddOn* toon = ToonAddOn(instance);
    ASSERT_NE(toon, nullptr);
    ASSERT_NE(toon->mTexture, nullptr);
    EXPECT_EQ(toon->mTexture->GetRaster()->width, 256u);
    EXPECT_EQ(toon->mTexture->GetRaster()->height, 4u);
    EXPECT_EQ(toon->mColumns.size(), 256u);
    // Ids start at 1000, so the last column, 255, belongs to type 1255 and type 1256 is the first
    // one dropped.
    EXPECT_EQ(toon->mColumns.count(1255), 1u);
    EXPECT_EQ(toon->mColumns.count(1256), 0u);
    // 500 x 0.001 = 0.5 gives red 127; cleanup 0.25 gives 63; width 10 x 0.2 = 2 saturates.
    EXPECT_EQ(Texel(toon, 0, 255), 0x007F3F00u);
    // Internal colour (1, 0.5, 0) gives the bytes FF, 7F, 00, and the saturated width puts FF in
    // alpha.
    EXPECT_EQ(Texel(toon, 1, 0), 0xFFFF7F00u);
    // External width 1 x 0.2 = 0.2 gives alpha 51, or 0x33, above pure blue.
    EXPECT_EQ(Texel(toon, 2, 7), 0x330000FFu);
    EXPECT_EQ(Texel(toon, 3, 100), 0xFF000000u);
    EXPECT_TRUE(HasCustom("setToonType"));
    // Type 1003 is the fourth entry, column 3, so its coordinate is the centre of that texel.
    toon->SetToonType(1003);
    EXPECT_FLOAT_EQ(ToonShaderData(), 3.5f / 256);
    toon->SetToonType(77); // not in the map: column 0
    EXPECT_FLOAT_EQ(ToonShaderData(), 0.5f / 256);
    DestroyToonShadingAddOn(instance, mHandle);
    EXPECT_FALSE(HasCustom("setToonType"));
    // Drop has deleted the object, so toon may not be touched past the destroy.
    EXPECT_EQ(ToonAddOn(instance), nullptr);
}

TEST_F(ToonShadingTest, AMissingConfigLeavesTheDefaultsAndAMatchingChangeRefillsThem)
{
    uint32_t instance = 0;
    ASSERT_FALSE(Create(&CreateToonShadingAddOn, {"a", "b", "c"}, instance));
    // The first argument is the palette key and the second the config key; the two checks below
    // would catch a swap.
    ASSERT_TRUE(Create(&CreateToonShadingAddOn, {"0x00000042", "0x00000043"}, instance));
    cToonShadingAddOn* toon = ToonAddOn(instance);
    ASSERT_NE(toon, nullptr);
    EXPECT_EQ(toon->mConfig.mInstance, 0x43u);
    EXPECT_EQ(toon->mPalette.mInstance, 0x42u);
    EXPECT_TRUE(toon->mColumns.empty());
    // The defaults in hex: 76 is 0x4C and 51 is 0x33, so row 0 reads 0x004C4C00 and row 1, black
    // with a width in alpha, 0x33000000.
    EXPECT_EQ(Texel(toon, 0, 3), 0x004C4C00u);
    EXPECT_EQ(Texel(toon, 1, 3), 0x33000000u);
    EXPECT_EQ(Texel(toon, 2, 3), 0x3300FF00u);

    // Adding the list tells the add-on nothing; its texture stays at the defaults until a change
    // message names this list.
    Config(2, 0x43);
    // A change of another list does nothing; one of the config refills the texture.
    auto* other = new OV::MessageBasicRC(cToonShadingAddOn::kPropertyListChanged);
    other->AddRef();
    other->SetUInt32(1, 0);
    other->SetUInt32(2, 0x44);
    // The handler is called directly, so the outcome does not depend on a message server
    // delivering it. The group matches and only the instance, 0x44 against 0x43, differs.
    toon->HandleMessage(cToonShadingAddOn::kPropertyListChanged, other);
    other->Release();
    EXPECT_TRUE(toon->mColumns.empty());
    auto* mine = new OV::MessageBasicRC(cToonShadingAddOn::kPropertyListChanged);
    mine->AddRef();
    mine->SetUInt32(1, 0);
    mine->SetUInt32(2, 0x43);
    toon->HandleMessage(cToonShadingAddOn::kPropertyListChanged, mine);
    mine->Release();
    EXPECT_EQ(toon->mColumns.size(), 2u);
    EXPECT_EQ(Texel(toon, 0, 1), 0x007F3F00u);
    // Two types fill columns 0 and 1, and column 2 keeps its default because a refill writes the
    // defaults to every column first.
    EXPECT_EQ(Texel(toon, 0, 2), 0x004C4C00u);
    DestroyToonShadingAddOn(instance, mHandle);
}

TEST_F(ToonShadingTest, ArraysOfDifferentLengthsLeaveEveryColumnAtTheDefaults)
{
    cPropertyList* list = Config(4, Id("DefaultRenderingConfig"));
    const float one = 1.0f;
    // Replaces one array of four with an array of one. The config is then refused as a whole: not
    // even column 0, for which all seven values exist, is taken from it.
    cPropertyList::SetArrayFloat(list, Id("ToonCleanup"), 1, &one);
    uint32_t instance = 0;
    // Bad config data does not fail the create; the add-on runs on the defaults.
    ASSERT_TRUE(Create(&CreateToonShadingAddOn, {}, instance));
    cToonShadingAddOn* toon = ToonAddOn(instance);
    EXPECT_TRUE(toon->mColumns.empty());
    EXPECT_EQ(Texel(toon, 0, 0), 0x004C4C00u);
    DestroyToonShadingAddOn(instance, mHandle);
}

} // namespace

namespace {

// The sample lists of the default data folder, read as the data build reads them.
class SampleRenderingDataTest : public ToonShadingTest
{
protected:
    // Reads one property file into a new list registered under the given instance. The ASSERT
    // leaves only this helper, so the calling test goes on after a missing file and fails in its
    // later checks too.
    void Load(const char* file, uint32_t instance)
    {
        std::ifstream in(QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Properties/Rendering/" + file,
                         std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        ASSERT_FALSE(text.str().empty()) << file;
        LineScript::Parser* parser = LineScript::CreateParser();
        parser->AddRef();
        cPropertyTextReader reader(false, &mManager);
        reader.ReadText(text.str(), *parser, *List(instance));
        parser->Release();
    }
};

TEST_F(SampleRenderingDataTest, TheSampleLightsAndRenderingConfigRead)
{
    // All lists are in the manager before the create, which follows the keys in SampleLights to
    // the four light lists. Each instance is the hash of the file's name.
    Load("SampleLights.txt", Id("SampleLights"));
    for (const char* name : {"SampleLightPoint", "SampleLightSpot", "SampleLightLine", "SampleLightParallel"})
        Load((std::string(name) + ".txt").c_str(), Id(name));
    Load("DefaultRenderingConfig.txt", Id("DefaultRenderingConfig"));
    uint32_t lights = 0, toon = 0;
    // The argument is a name and not a hex number, and has to resolve to the same instance that Id
    // gives.
    ASSERT_TRUE(Create(&CreateLightAddOn, {"SampleLights"}, lights));
    std::vector<std::string> names;
    for (LightRenderer::Light* l = LightAddOnRenderer(lights)->GetFirstLight(); l; l = l->mNext) {
        names.push_back(l->mName);
        EXPECT_TRUE(LightRenderer::IsLightEnabled(l)) << l->mName;
    }
    // New lights go to the front, so the names come out in the reverse of the order in which the
    // list gives its keys.
    EXPECT_EQ(names, (std::vector<std::string>{"sampleSun", "sampleLine", "sampleSpot", "samplePoint"}));
    const LightRenderer::Light* spot = LightAddOnRenderer(lights)->FindLightByName("sampleSpot");
    ASSERT_NE(spot, nullptr);
    EXPECT_NE(spot->mFlags & LightRenderer::kFlagCastsShadows, 0u);
    EXPECT_EQ(spot->mDistance, 8.0f);
    ASSERT_TRUE(Create(&CreateToonShadingAddOn, {}, toon));
    EXPECT_EQ(ToonAddOn(toon)->mColumns.size(), 3u);
    // Columns follow the order of the config's type array, so column 2 means that "toonLevel" is
    // its third entry.
    EXPECT_EQ(ToonAddOn(toon)->mColumns.at(Id("toonLevel")), 2u);
    DestroyToonShadingAddOn(toon, mHandle);
    DestroyLightAddOn(lights, mHandle);
}

} // namespace
