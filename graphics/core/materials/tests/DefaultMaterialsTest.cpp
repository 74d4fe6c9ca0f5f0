// The default material set written into a package loads through the material manager and
// the arena container source without an alert: every named material is loaded with its
// state, InvalidMaterial's state is the invalid state, and shader 256 supplies the
// fallback shaders.
#include "graphics/core/materials/DefaultMaterials.h"

#include "graphics/core/materials/ArenaContainerSource.h"
#include "graphics/core/materials/CompiledShader.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/materials/ShaderLibrary.h"
#include "graphics/core/materials/tests/MemoryPackage.h"

#include "Core/AxlKernel/trace/AssertDialog.h"
#include "app/kernel/DirectPropertyList.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderDataTable.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/tests/GraphicsDeviceFixture.h"

#include <string>
#include <vector>

using namespace Materials;

namespace {

// The ids of the names, FNV-1 of the lower-case names worked out in Python.
struct cNamedId
{
    const char* mName;
    uint32_t mId;
};
constexpr cNamedId kIds[] = {
    {"InvalidMaterial", 0xAFB5C529u},
    {"generic2D", 0x4FCC7432u},
    {"WebView", 0x4318FDEEu},
    {"WebView3D", 0xAD1F77BFu},
    {"ui_web_browser_transparent", 0xB73DE786u},
    {"ui_web_browser_opaque", 0x8E8D51C1u},
};

std::vector<std::string> gAlerts;
Zo::Trace::AlertAnswer RecordAlert(const char*, const char* text, void*)
{
    gAlerts.emplace_back(text);
    return Zo::Trace::AlertAnswer::kIgnore;
}

class DefaultMaterialsTest : public GraphicsDeviceFixture
{
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        tz::graphics::InitPipelineRegistry();
        tz::graphics::InitShaderData();
        AppPropertyList().RemoveProperty(kPropMaterialSet);
        AppPropertyList().RemoveProperty(kPropMaterialSetOverride);
        gAlerts.clear();
        Zo::Trace::SetAlertHandler(RecordAlert, nullptr);
        mSource.mPackage = &mPackage;
        mManager = new cMaterialManager();
        mManager->mContainers = &mSource;
        mManager->mPackage = &mPackage;
        ASSERT_TRUE(mManager->Initialize());
    }
    void TearDown() override
    {
        mManager->Shutdown();
        mManager->Release();
        Zo::Trace::SetAlertHandler(nullptr, nullptr);
        GraphicsDeviceFixture::TearDown();
    }

    MaterialTest::cMemoryPackage mPackage;
    cArenaContainerSource mSource;
    cMaterialManager* mManager = nullptr;
};

TEST_F(DefaultMaterialsTest, TheSetLoadsWithoutAnAlert)
{
    ASSERT_TRUE(WriteDefaultMaterials(&mPackage));
    ASSERT_TRUE(mManager->Load());
    EXPECT_TRUE(gAlerts.empty());

    ASSERT_EQ(DefaultMaterialNames().size(), std::size(kIds));
    for (size_t i = 0; i < std::size(kIds); ++i)
    {
        EXPECT_STREQ(DefaultMaterialNames()[i], kIds[i].mName);
        EXPECT_TRUE(mManager->IsMaterialLoaded(kIds[i].mId)) << kIds[i].mName;
        EXPECT_NE(mManager->GetMaterial(kIds[i].mId)->mStates[0], nullptr) << kIds[i].mName;
    }
    EXPECT_EQ(mManager->GetInvalidState(), mManager->GetMaterial(kIds[0].mId)->mStates[0]);

    // generic2D draws blended (source alpha over inverse source alpha) without depth.
    mManager->GetMaterial(kIds[1].mId)->mStates[0]->Apply();
    EXPECT_EQ(Mirror().renderStates[D3DRS_ZENABLE], 0u);
    EXPECT_EQ(Mirror().renderStates[D3DRS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(Mirror().renderStates[D3DRS_SRCBLEND], 5u);
    EXPECT_EQ(Mirror().renderStates[D3DRS_DESTBLEND], 6u);
    EXPECT_EQ(Mirror().renderStates[D3DRS_CULLMODE], 1u);

    // Shader 256's pass 0 came from the two compiles, as device shaders.
    const cCompiledShader* fallback = mManager->GetShaderLibrary().FindCompiled(kFallbackShaderId);
    ASSERT_NE(fallback, nullptr);
    EXPECT_NE(fallback->mPasses[0].mVertexShader, nullptr);
    EXPECT_NE(fallback->mPasses[0].mPixelShader, nullptr);
    ASSERT_EQ(fallback->mPasses[0].mVertexBindings.size(), 1u);
    EXPECT_EQ(fallback->mPasses[0].mVertexBindings[0].mShaderDataId, kShaderDataFallbackVertex);
    EXPECT_TRUE(fallback->mPasses[1].mVertexCode.empty());
}

TEST_F(DefaultMaterialsTest, WithoutTheStateArenaTheLoadFailsWithTheAlert)
{
    ASSERT_TRUE(WriteDefaultMaterials(&mPackage));
    mPackage.mRecords.erase(Zo::ResourceKey{0, kContainerType, kGroupStateArena});
    EXPECT_FALSE(mManager->Load());
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_NE(gAlerts[0].find("[1004]"), std::string::npos) << gAlerts[0];
}

} // namespace
