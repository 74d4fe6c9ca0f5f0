/*
 * Runs the "mr" and "lr" commands against real model and light renderers and checks the text that
 * reaches the console. The fixture installs a cheat manager with a collecting listener, and a
 * resource manager that answers every key with the same box model. Most tests call Pair to create
 * the commands and attach the renderers, then pass a line to Run and compare what it returns.
 * Error and help tests call the command objects directly. Setup order matters, because the
 * commands join whichever cheat manager is installed when they are made.
 */
#include "graphics/renderers/effects/console/RendererCheats.h"

#include "Core/AxlKernel/script/LineScriptError.h"
#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceManager.h"
#include "app/script/console/CheatManager.h"
#include "app/script/console/ConsoleListener.h"
#include "app/script/linescript/Line.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/renderers/lights/LightRenderer.h"
#include "graphics/renderers/models/ModelRenderer.h"
#include "graphics/renderers/resources/GameModelAsset.h"
#include "graphics/renderers/resources/GameModelReader.h"
#include "graphics/world/tests/GraphicsWorldFixture.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace RendererCheatOptions;

constexpr uint32_t kBoxNameId = 0x2099B900u; // FNV-1 of "box"

// Gathers console output in one string. It is a member of the fixture, so the reference calls do
// no counting and never delete it.
class Collecting final : public ConsoleListener
{
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void Write(const char* text) override { mText += text; }
    void Clear() override {}
    void SetVisible(bool, int32_t) override {}
    void ToggleVisible(int32_t) override {}
    std::string mText;
};

// The sample game model "Box" (two materials, "Metal" first) under every instance.
class BoxResources : public ResourceManager
{
public:
    bool GetResource(const Zo::ResourceKey&, IResourceObject** object, void*, IDatabase*, IResourceFactory*,
                     const Zo::ResourceKey*) override
    {
        // The caller receives a reference of its own, while the fixture keeps the one it releases
        // in TearDown.
        mBox->AddRef();
        *object = mBox;
        return true;
    }
    cGameModelAsset* mBox = nullptr;
};

// Counts the lines that begin with start; a match in the middle of a line does not count. A last
// line without a newline is included: for "a\nb" the scan visits positions 0 and 2 and then stops.
size_t Lines(const std::string& text, const std::string& start)
{
    size_t count = 0;
    for (size_t at = 0; at < text.size();)
    {
        const size_t end = text.find('\n', at);
        if (text.compare(at, start.size(), start) == 0)
            ++count;
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return count;
}

class RendererCheatsTest : public GraphicsWorldFixture
{
protected:
    void SetUp() override
    {
        GraphicsWorldFixture::SetUp();
        mCheats = new CheatManager;
        ASSERT_TRUE(mCheats->Init());
        mCheats->AddListener(&mConsole);
        // The manager has to be installed before Pair is called, since cRendererCheats registers
        // its commands only if it finds one.
        SetCheatManager(mCheats);
        std::ifstream file(QmTest::TestPath("QM_SOURCE_DIR") + "/graphics/renderers/resources/tests/data/box.bmdl",
                           std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        mResources.mBox = new cGameModelAsset;
        mResources.mBox->AddRef();
        ASSERT_TRUE(GameModelReader::ReadGameModelImage(bytes.data(), bytes.size(), *mResources.mBox, {}));
        // Kept so that TearDown can put back whatever resource manager was there before.
        mPreviousResources = GetResourceManager();
        SetResourceManager(&mResources);
        mModels = new ModelRenderer(nullptr);
        mLights = new LightRenderer(nullptr);
    }
    void TearDown() override
    {
        // The commands go first because they point at the renderers, and the renderers go before
        // the box that their models use. mPairs is still null in a test that never called Pair,
        // and deleting null does nothing.
        delete mPairs;
        delete mModels;
        delete mLights;
        SetResourceManager(mPreviousResources);
        mResources.mBox->Release();
        // The manager is taken out of the global slot before it shuts down, so nothing can look it
        // up halfway through.
        SetCheatManager(nullptr);
        mCheats->Shutdown();
        mCheats->Release();
        GraphicsWorldFixture::TearDown();
    }
    cModel* Model(float x, float y, float z, uint32_t flags = 0)
    {
        const float offset[3] = {x, y, z};
        // Instance 0x77 and group 0x5, which the console shows group first as
        // 0x00000005!0x00000077.
        cModel* model = mModels->CreateModel(0x77, 0x5, offset, nullptr, nullptr, flags, 0, nullptr);
        EXPECT_NE(model, nullptr);
        return model;
    }
    // The pair, with both renderers set.
    cRendererCheats& Pair()
    {
        // Made on first use, so a test can leave it out and register a pair without renderers
        // instead.
        if (!mPairs)
        {
            mPairs = new cRendererCheats;
            mPairs->SetModelRenderer(mModels);
            mPairs->SetLightRenderer(mLights);
        }
        return *mPairs;
    }
    std::string Run(const char* line)
    {
        // Cleared each time, so the result holds the output of this one line only.
        mConsole.mText.clear();
        mCheats->ExecuteLine(line);
        return mConsole.mText;
    }

    CheatManager* mCheats = nullptr;
    Collecting mConsole;
    BoxResources mResources;
    ResourceManager* mPreviousResources = nullptr;
    ModelRenderer* mModels = nullptr;
    LightRenderer* mLights = nullptr;
    cRendererCheats* mPairs = nullptr;
};

TEST_F(RendererCheatsTest, BothCommandsJoinTheConsoleAndLeaveByName)
{
    Pair();
    EXPECT_NE(mCheats->FindCommand("mr"), nullptr);
    EXPECT_NE(mCheats->FindCommand("lr"), nullptr);
    EXPECT_TRUE(mCheats->IsCheat("mr"));
    // Unregister takes the names out of the manager, but the pair keeps its commands until
    // TearDown deletes it.
    mPairs->Unregister();
    EXPECT_EQ(mCheats->FindCommand("mr"), nullptr);
    EXPECT_EQ(mCheats->FindCommand("lr"), nullptr);
}

TEST_F(RendererCheatsTest, ListWritesOneLinePerModel)
{
    Pair();
    Model(1, 2, 3);
    Model(-4, 0.5f, 0);
    const std::string text = Run("mr -list");
    EXPECT_EQ(Lines(text, "model \"Box\" key 0x00000005!0x00000077"), 2u) << text;
    // The word "visible" here comes from the model's flag. The -visible option instead walks the
    // models that were drawn, which is why it finds none of these further down.
    EXPECT_NE(text.find("at (1, 2, 3) visible\n"), std::string::npos) << text;
    EXPECT_NE(text.find("at (-4, 0.5, 0) visible\n"), std::string::npos) << text;
    // Without -list nothing is listed, -visible or not.
    EXPECT_EQ(Run("mr -visible"), "");
    EXPECT_EQ(Run("mr -material"), "");
    // Nothing was drawn, so nothing is visible.
    EXPECT_EQ(Run("mr -list -visible"), "");
    // A name that matches nothing.
    EXPECT_EQ(Run("mr -list -name Crate"), "");
    // A model answers to the name whose FNV-1 (lower case) is its value.
    EXPECT_EQ(Run("mr -list -name box"), "");
    // Both models share this one asset, so a single change makes both answer to the name, although
    // they were created earlier. The lookup uses this value and not the text "Box" that is
    // printed.
    mResources.mBox->mModel->mValue = kBoxNameId;
    EXPECT_EQ(Lines(Run("mr -list -name BOX"), "model \"Box\""), 2u);
}

TEST_F(RendererCheatsTest, MaterialListsEachMaterialsEntry518)
{
    Pair();
    const float payload[3] = {1, 2, 3};
    LevelModelMaterial* materials = mResources.mBox->mModel->mMaterials;
    // Any entry 518 from the file is removed first, so the new block is the only one. It holds
    // three floats of 4 bytes each, hence the 12 bytes expected below.
    materials[0].mInfo.RemoveData(518);
    materials[0].mInfo.AddData(new cMIDataBlock(518, sizeof payload, payload));
    // The second material is left without the entry, to cover the "no entry" form of the line.
    materials[1].mInfo.RemoveData(518);
    Model(0, 0, 0);
    const std::string text = Run("mr -list -material");
    EXPECT_NE(text.find("  material \"Metal\": entry 518 of 12 bytes\n"), std::string::npos) << text;
    EXPECT_EQ(Lines(text, "  material \""), 2u) << text;
    EXPECT_NE(text.find("  material \"NoSuchMaterial\": no entry 518\n"), std::string::npos) << text;
}

TEST_F(RendererCheatsTest, DumpWritesOneLinePerLight)
{
    Pair();
    LightRenderer::Light* lamp = mLights->CreateLight(LightRenderer::kPoint, "Lamp");
    ASSERT_NE(lamp, nullptr);
    // Values that are exact in binary, so %g prints them in the short form expected below.
    lamp->mPosition[0] = 1, lamp->mPosition[1] = 2, lamp->mPosition[2] = 3;
    lamp->mColor[0] = 1, lamp->mColor[1] = 0.5f, lamp->mColor[2] = 0.25f;
    lamp->mRadius = 8;
    lamp->mFlags |= LightRenderer::kFlagEnabled;
    ASSERT_NE(mLights->CreateLight(LightRenderer::kSpot, "other"), nullptr);
    const std::string all = Run("lr -dump");
    EXPECT_EQ(Lines(all, "light \""), 2u) << all;
    EXPECT_NE(all.find("light \"Lamp\" point at (1, 2, 3) colour (1, 0.5, 0.25) radius 8 enabled\n"), std::string::npos)
        << all;
    // Written in capitals to show that case does not matter. Only one of the two lights may
    // appear.
    const std::string one = Run("lr -dump -name LAMP");
    EXPECT_EQ(Lines(one, "light \""), 1u) << one;
    // rfind with position 0 can match only at the start, so this checks that the output begins
    // with the lamp's line.
    EXPECT_EQ(one.rfind("light \"Lamp\"", 0), 0u) << one;
    // -name applies only with -dump.
    EXPECT_EQ(Run("lr -dumpProps -name Lamp"), "");
    EXPECT_EQ(Run("lr -name Lamp"), "");
    EXPECT_EQ(Lines(Run("lr -dumpProps"), "light \""), 2u);
}

TEST_F(RendererCheatsTest, ACommandWithoutItsRendererDoesNothing)
{
    // A local pair that registers itself but is never given renderers. The model and the light
    // made next do exist, so the empty output can only come from the missing renderers.
    cRendererCheats cheats;
    Model(0, 0, 0);
    ASSERT_NE(mLights->CreateLight(LightRenderer::kPoint, "Lamp"), nullptr);
    EXPECT_EQ(Run("mr -list"), "");
    EXPECT_EQ(Run("lr -dump"), "");
    // Not even a bad option is reported.
    LineScript::Line line("mr -bogus");
    // The renderer check comes before parsing, so the unknown option is never looked at.
    EXPECT_NO_THROW(cheats.ModelCommand()->ParseLine(line));
    // Takes the names out of the manager before the local pair is destroyed at the end of the
    // test.
    cheats.Unregister();
}

TEST_F(RendererCheatsTest, AnUnknownOptionRaisesTheParsersError)
{
    Pair();
    // The third line has a known option but lacks the name it needs, which raises the same kind of
    // error.
    for (const char* text : {"mr -bogus", "lr -bogus", "mr -name"})
    {
        LineScript::Line line(text);
        // The casts give both branches a common type; pointers to two unrelated final classes
        // could not meet in one conditional expression.
        LineScript::Command* command = std::string(text).rfind("mr", 0) == 0
                                           ? static_cast<LineScript::Command*>(mPairs->ModelCommand())
                                           : static_cast<LineScript::Command*>(mPairs->LightCommand());
        EXPECT_THROW(command->ParseLine(line), Zo::LineScript::cError) << text;
    }
    // Through the console the same error does not escape: ExecuteLine catches it, and the text
    // shown names the bad option.
    const std::string shown = Run("mr -bogus");
    EXPECT_NE(shown.find("bogus"), std::string::npos) << shown;
}

TEST_F(RendererCheatsTest, HelpNamesEachOption)
{
    Pair();
    // Full help contains the option names and their descriptions as given to Define. The
    // description mode checked at the end returns only Define's first argument.
    const std::string mr = mPairs->ModelCommand()->GetDescription(LineScript::kHelpFull);
    for (const char* text : {"-scriptHelp", "-list", "Lists models to the console",
                             "-visible", "-material", "Specify a model by name"})
        EXPECT_NE(mr.find(text), std::string::npos) << text;
    const std::string lr = mPairs->LightCommand()->GetDescription(LineScript::kHelpFull);
    for (const char* text : {"-dump", "-dumpProps", "Dump the all light properties to the console"})
        EXPECT_NE(lr.find(text), std::string::npos) << text;
    // The one-line descriptions.
    EXPECT_STREQ(mPairs->ModelCommand()->GetDescription(LineScript::kHelpDescription), "Material renderer cheats");
    EXPECT_STREQ(mPairs->LightCommand()->GetDescription(LineScript::kHelpDescription), "Light renderer cheats");
}

} // namespace
