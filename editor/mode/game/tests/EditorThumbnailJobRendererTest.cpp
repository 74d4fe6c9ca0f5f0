// The thumbnail job over the real renderer, material manager and texture manager of a graphics
// system on the headless device: the job runs after the frame's layers, drives the render script
// the material manager holds and copies "editorThumb" into the caller's texture.

#include "editor/mode/game/EditorThumbnailJobRenderer.h"

#include "app/kernel/AppServiceTables.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/renderers/pipeline/IGameRenderPipeline.h"
#include "graphics/world/Viewer.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kDone = 0x0E0D0001u;

// A render script that, when it runs, calls the draw and the export functions it was given.
class ScriptPipeline final : public RenderPipeline::IGameRenderPipeline
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    Materials::IRenderPipeline* Merge(Materials::IRenderPipeline* newer) override { return newer; }
    bool Write(Zo::IO::IStream*) override { return false; }
    void Render(uint32_t flags, uint32_t type, IViewer* const* viewers, FrameStatistics* statistics) override
    {
        mLog.push_back("render " + std::to_string(flags) + " " + std::to_string(type));
        mFirstViewer = viewers ? viewers[0] : nullptr;
        for (const char* name : {"drawThumbnailModels", "exportThumbnail"})
            if (const auto found = mCustom.find(name); found != mCustom.end())
                found->second.first(found->second.second, 0, 5, viewers, statistics);
    }
    void Activate(cRenderer* renderer, int32_t width, int32_t height) override
    {
        mLog.push_back("activate " + std::string(renderer ? "on screen " : "") + std::to_string(width) + "x" +
                       std::to_string(height));
    }
    void Deactivate() override { mLog.push_back("deactivate"); }
    void SetCustomLayer(const char*, IRenderLayer*) override {}
    void SetCustomFunction(const char* name, RenderPipeline::tCustomFunction function, void* context) override
    {
        mCustom[name] = {function, context};
    }
    void ClearCustom(const char* name) override { mCustom.erase(name); }
    bool IsActive() override { return false; }
    bool GetOptionFlag(uint32_t) override { return false; }
    bool GetOption(uint32_t) override { return false; }
    void SetOption(uint32_t, bool) override {}
    void ListOptions(std::vector<std::string>&, std::vector<uint32_t>&) override {}
    bool GetAddOn(uint32_t&, uint32_t) override { return false; }
    const char* GetName() override { return "editorThumbnail"; }

    int32_t mRefs = 0;
    std::vector<std::string> mLog;
    std::map<std::string, std::pair<RenderPipeline::tCustomFunction, void*>> mCustom;
    IViewer* mFirstViewer = nullptr;
};

class DoneCounter final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC*) override
    {
        mIds.push_back(id);
        return false;
    }
    std::vector<uint32_t> mIds;
};

class EditorThumbnailJobRendererTest : public ::testing::Test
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
        mSystem->AddRef();
        ASSERT_TRUE(mSystem->CreateRenderer(256, 256, false));
        ASSERT_TRUE(mSystem->Initialize());
        SetGraphicsSystem(mSystem);
        ASSERT_TRUE(mFrameViewer.Initialize(false));
        mServer.AddHandler(&mDone, kDone);
        mScriptId = Zo::StdC::FNV1HashString8("editorThumbnail", Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
    }
    void TearDown() override
    {
        mServer.RemoveHandler(&mDone, kDone, Zo::Messaging::kPriorityAny);
        if (mSystem->GetMaterialManager()->GetPipeline(mScriptId) == &mScript)
            mSystem->GetMaterialManager()->SetPipeline(mScriptId, nullptr);
        mFrameViewer.Shutdown();
        SetGraphicsSystem(nullptr);
        mSystem->Shutdown();
        mSystem->Release();
        SetMessageManager(nullptr);
        mServer.Shutdown();
        for (const std::string& fault : compat::d3d9::Faults())
            ADD_FAILURE() << "device fault: " << fault;
    }
    // One frame of the renderer, then the posted messages.
    void Frame()
    {
        cRenderer* renderer = mSystem->GetRenderer();
        renderer->SetViewer(0, &mFrameViewer);
        renderer->Render(0);
        renderer->SetViewer(0, nullptr);
        mServer.ProcessQueue();
    }
    cTexture* Texture(uint32_t instance, uint32_t group, uint32_t width, uint32_t height, uint32_t format,
                      uint32_t fill)
    {
        cTexture* texture =
            mSystem->GetTextureManager()->CreateTexture(instance, group, width, height, 1, 520, format, 8);
        if (texture && texture->GetRaster())
        {
            std::vector<uint32_t> pixels(size_t(width) * height, fill);
            texture->GetRaster()->SetPixels(pixels.data(), 0);
        }
        return texture;
    }
    static uint32_t FirstPixel(cTexture* texture)
    {
        std::vector<uint32_t> pixels(size_t(texture->GetRaster()->width) * texture->GetRaster()->height);
        texture->GetRaster()->GetPixels(pixels.data(), 0);
        return pixels.empty() ? 0 : pixels[0];
    }
    static sThumbnailCamera Camera()
    {
        sThumbnailCamera camera;
        camera.mFieldOfView = 40;
        camera.mNear = 1;
        camera.mFar = 500;
        camera.mScale = 1;
        camera.mRotation[0] = camera.mRotation[4] = camera.mRotation[8] = 1;
        return camera;
    }

    Zo::Messaging::MessageServer mServer;
    cGraphicsSystem* mSystem = nullptr;
    cViewer mFrameViewer;
    DoneCounter mDone;
    ScriptPipeline mScript;
    uint32_t mScriptId = 0;
    cEditorThumbnailJobRenderer mRenderer;
};

TEST_F(EditorThumbnailJobRendererTest, AQueuedJobRunsAfterTheFrameDrivesTheScriptAndCopiesTheThumb)
{
    mSystem->GetMaterialManager()->SetPipeline(mScriptId, &mScript);
    const uint32_t thumbId = Zo::StdC::FNV1HashString8("editorthumb", Zo::StdC::kFNV1OffsetBasis, 0);
    cTexture* thumb = Texture(thumbId, 0x40212A00u, 32, 16, 21, 0xFF336699u);
    cTexture* target = Texture(0xB1, 0x40001234u, 32, 16, 21, 0);
    ASSERT_TRUE(thumb && target);
    QueueEditorThumbnail(mRenderer, nullptr, Camera(), target, kDone);
    EXPECT_TRUE(mDone.mIds.empty()); // queued, not run
    EXPECT_TRUE(mScript.mLog.empty());
    Frame();
    EXPECT_EQ(mDone.mIds, (std::vector<uint32_t>{kDone}));
    EXPECT_EQ(mScript.mLog, (std::vector<std::string>{"activate 32x16", "render 0 2147483648", "deactivate"}));
    EXPECT_NE(mScript.mFirstViewer, &mFrameViewer); // the job's own viewer
    EXPECT_NE(mScript.mFirstViewer, nullptr);
    EXPECT_TRUE(mScript.mCustom.empty());
    EXPECT_EQ(FirstPixel(target), 0xFF336699u);
    Frame(); // run once only
    EXPECT_EQ(mDone.mIds.size(), 1u);
}

TEST_F(EditorThumbnailJobRendererTest, ASizeOrFormatMismatchLeavesTheTargetAndAMissingScriptStillSendsDone)
{
    mSystem->GetMaterialManager()->SetPipeline(mScriptId, &mScript);
    const uint32_t thumbId = Zo::StdC::FNV1HashString8("editorthumb", Zo::StdC::kFNV1OffsetBasis, 0);
    cTexture* thumb = Texture(thumbId, 0x40212A00u, 32, 32, 21, 0xFF336699u);
    cTexture* smaller = Texture(0xB2, 0x40001234u, 16, 16, 21, 0x11111111u);
    cTexture* otherFormat = Texture(0xB3, 0x40001234u, 32, 32, 22, 0x22222222u);
    ASSERT_TRUE(thumb && smaller && otherFormat);
    QueueEditorThumbnail(mRenderer, nullptr, Camera(), smaller, kDone);
    QueueEditorThumbnail(mRenderer, nullptr, Camera(), otherFormat, kDone);
    Frame();
    EXPECT_EQ(mDone.mIds, (std::vector<uint32_t>{kDone, kDone}));
    EXPECT_EQ(FirstPixel(smaller), 0x11111111u);
    EXPECT_EQ(FirstPixel(otherFormat), 0x22222222u);

    mSystem->GetMaterialManager()->SetPipeline(mScriptId, nullptr);
    mScript.mLog.clear();
    QueueEditorThumbnail(mRenderer, nullptr, Camera(), smaller, kDone);
    Frame();
    EXPECT_EQ(mDone.mIds.size(), 3u);
    EXPECT_TRUE(mScript.mLog.empty());
}

} // namespace
