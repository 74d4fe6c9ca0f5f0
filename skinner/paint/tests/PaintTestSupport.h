/*
 * Sets up a complete graphics system before each paint test and takes it down afterwards, turning
 * faults recorded by the device into test failures. A test derives from the fixture, swaps its own
 * compiled state blocks into the manager's materials, draws, and then inspects the device mirror,
 * the call log or pixels read back from a render target. The fixture owns the memory behind those
 * blocks, so teardown puts the saved blocks back before freeing it. The fake framework and paint
 * context answer from public fields that a test sets directly.
 */
#pragma once
// The paint tests' world: a graphics system on the headless device, published in the App
// service table, materials made by the test (each with its own source-blend value so the
// device shows which one drew, and texture entries for the samplers it uses), and a paint
// context the test fills.

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IAppFramework.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/renderer/targets/RenderTargetManager.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/world/VertexFormats.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinPartData.h"
#include "skinner/paint/IPaintContext.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace Skinner::Testing {

// The framework's busy query, set by the test.
class cFakeFramework final : public IAppFramework
{
public:
    void OpenURL(const char*) override {}
    const std::u16string& DataFolder() const override { return mFolder; }
    bool IsBusy() const override { return mBusy; }
    bool mBusy = false;
    std::u16string mFolder;
};

// The pointers handed out here are borrowed: the fake deletes none of them, so whatever a test
// stores must outlive the calls that use it.
class cFakePaintContext final : public IPaintContext
{
public:
    cSkinPainter* GetPainter() override { return mPainter; }
    cSkinMesh* GetSkinMesh() override { return mMesh; }
    // The count is written even when mHasParts is false, so a test can pair a null table with a
    // non-zero count.
    const SkinPartRecord* GetPartRecords(int32_t& count) override
    {
        count = int32_t(mRecords.size());
        return mHasParts ? mRecords.data() : nullptr;
    }
    cPropertyList* GetPartProperties(int32_t part) override
    {
        return part >= 0 && size_t(part) < mProperties.size() ? mProperties[size_t(part)] : nullptr;
    }
    // A part outside the list returns false and leaves the caller's rectangle untouched.
    bool GetPartRectangle(int32_t part, float (&rectangle)[4]) override
    {
        if (part < 0 || size_t(part) >= mRectangles.size())
            return false;
        for (int i = 0; i < 4; ++i)
            rectangle[i] = mRectangles[size_t(part)][size_t(i)];
        return true;
    }
    // The colours are copied out even when the result is false, so code under test has to go by
    // the return value.
    bool GetRequestColours(float (&colours)[3][3]) override
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                colours[i][j] = mColours[i][j];
        return mHasRequest;
    }
    bool HasRequest() override { return mHasRequest; }
    // Keeps the last texture set for an output. A null texture is stored too, so the presence of a
    // key shows that the output was set at all.
    void SetRequestTexture(int32_t output, cTexture* texture) override { mOutputs[output] = texture; }
    tz::graphics::Raster* GetAORaster() override { return mAORaster; }
    bool IsAOEnabled() override { return mAOEnabled; }
    bool IsAOReady() override { return mAOReady; }
    bool IsFloraModel() override { return mFlora; }

    cSkinPainter* mPainter = nullptr;
    cSkinMesh* mMesh = nullptr;
    bool mHasParts = true;
    std::vector<SkinPartRecord> mRecords;
    std::vector<cPropertyList*> mProperties;
    std::vector<std::array<float, 4>> mRectangles;
    // Pure red, green and blue rows make it visible in a result which request colour was used.
    float mColours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    bool mHasRequest = true;
    std::map<int32_t, cTexture*> mOutputs;
    tz::graphics::Raster* mAORaster = nullptr;
    bool mAOEnabled = false, mAOReady = false, mFlora = false;
};

class PaintGraphicsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        compat::d3d9::ResetConfig();
        ASSERT_TRUE(mServer.Init());
        SetMessageManager(&mServer);
        cGraphicsSystem::Settings settings;
        settings.messageServer = &mServer;
        mSystem = new cGraphicsSystem(settings);
        // The fixture holds one reference for the whole test and gives it back with Release in
        // TearDown.
        mSystem->AddRef();
        ASSERT_TRUE(mSystem->CreateRenderer(256, 256, false));
        ASSERT_TRUE(mSystem->Initialize());
        SetGraphicsSystem(mSystem);
        SetAppFramework(&mFramework);
        // The scene stays open for the whole test body, and TearDown ends it.
        ASSERT_TRUE(mSystem->GetRenderer()->BeginScene());
        // Drops the calls made during setup, so that counts taken in a test start from zero.
        compat::d3d9::ClearCallLog();
    }
    void TearDown() override
    {
        mSystem->GetRenderer()->EndScene();
        // Each material's state pointer still leads into memory owned by mMade, so the saved block
        // goes back before the map is cleared and before the system shuts down.
        for (auto& [id, material] : mMade)
            if (Materials::cMaterial* m = Materials()->GetMaterial(id))
                m->mStates[0] = material.mSaved, m->mLoaded = 0;
        mMade.clear();
        SetAppFramework(nullptr);
        SetGraphicsSystem(nullptr);
        ClearVertexDeclarationCache();
        mSystem->Shutdown();
        mSystem->Release();
        SetMessageManager(nullptr);
        mServer.Shutdown();
        // The app property list lives outside the fixture, so a value left set would reach the
        // next test.
        AppPropertyList().SetBool(0x44, false);
        // Runs last so that faults raised by the teardown itself are reported too; ADD_FAILURE
        // does not stop at the first.
        for (const std::string& fault : compat::d3d9::Faults())
            ADD_FAILURE() << "device fault: " << fault;
    }

    Materials::cMaterialManager* Materials() { return mSystem->GetMaterialManager(); }
    cTextureManager* Textures() { return mSystem->GetTextureManager(); }
    IDirect3DDevice9* Device() { return tz::graphics::Driver().device; }
    const compat::d3d9::DeviceMirror& Mirror() { return compat::d3d9::Mirror(Device()); }

    // Material id gets a state of its own: source blend = tag, and a texture entry per
    // sampler below samplers.
    void MakeMaterial(uint32_t id, uint32_t tag, uint32_t samplers = 0)
    {
        // Call this once per id in a test: a second call would record the first call's block as
        // the one to restore.
        Made& made = mMade[id];
        // Dividing by 16 and adding one gives enough 16-byte chunks for any size: 40 bytes take 3
        // chunks, and 32 bytes also take 3, one of them spare.
        made.mDescription.assign(tz::graphics::RenderStateDescription::GetSizeRequirements(0).kinds[0].size / 16 + 1,
                                 {});
        auto* d = tz::graphics::RenderStateDescription::Init(made.mDescription.data(), 0, 0);
        ASSERT_NE(d, nullptr);
        d->SetRenderState(19 /* D3DRS_SRCBLEND */, tag, true);
        // The null entry reserves a place for the sampler in the compiled block; a draw can then
        // put its bound raster there.
        for (uint32_t s = 0; s < samplers; ++s)
            d->SetTexture(s, nullptr);
        // The block's size depends on what the description holds, so it is asked for after the
        // states and textures have been set.
        made.mStorage.assign(tz::graphics::RenderStateBlock::GetSizeRequirements(d).kinds[0].size / 16 + 1, {});
        tz::graphics::RenderStateBlock* block = tz::graphics::RenderStateBlock::Compile(made.mStorage.data(), d);
        ASSERT_NE(block, nullptr);
        Materials::cMaterial* m = Materials()->GetMaterial(id);
        made.mSaved = m->mStates[0];
        m->mStates[0] = block;
        m->mLoaded = 1;
    }
    tz::graphics::RenderStateBlock* BlockOf(uint32_t id) { return Materials()->GetMaterial(id)->mStates[0]; }

    // Level 0 of a render-target texture, read back from the device.
    std::vector<uint32_t> ReadPixels(const RenderTargetHandle& handle)
    {
        // A target may be one rectangle within a larger page, so the whole page is read and the
        // rectangle copied out. With a page 64 wide and a target at x = 8, y = 0, the target's
        // pixel at row 1, column 2 comes from page index 1 * 64 + 10 = 74.
        int32_t x = 0, y = 0, w = 0, h = 0;
        mSystem->GetRenderTargetManager()->GetTargetRectXYWH(handle.mPage, handle.mSlot, x, y, w, h);
        int32_t pw = 0, ph = 0;
        mSystem->GetRenderTargetManager()->GetPageSize(handle.mPage, pw, ph);
        std::vector<uint32_t> page(size_t(pw) * size_t(ph));
        // EXPECT is used because gtest's ASSERT macros need a function returning void. The page
        // starts zero-filled, so the copy below is defined even after a failed read.
        EXPECT_TRUE(mSystem->GetRenderTargetManager()->ReadTargetPixels(handle.mPage, handle.mSlot, page.data()));
        std::vector<uint32_t> out(size_t(w) * size_t(h));
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c)
                out[size_t(r) * size_t(w) + size_t(c)] = page[size_t(r + y) * size_t(pw) + size_t(c + x)];
        return out;
    }

    // Gives the vectors below 16-byte alignment for the descriptions and blocks built in place
    // inside them.
    struct alignas(16) Chunk
    {
        uint8_t mBytes[16];
    };
    // Memory behind one material's block, kept until TearDown. mSaved points at the block that was
    // replaced and is not owned here.
    struct Made
    {
        std::vector<Chunk> mDescription, mStorage;
        tz::graphics::RenderStateBlock* mSaved = nullptr;
    };

    Zo::Messaging::MessageServer mServer;
    cGraphicsSystem* mSystem = nullptr;
    cFakeFramework mFramework;
    std::map<uint32_t, Made> mMade;
};

} // namespace Skinner::Testing
