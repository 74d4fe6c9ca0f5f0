// The thumbnail job over the real renderer, material manager and texture manager of a graphics
// system on the headless device: the job runs after the frame's layers, drives the render script
// the material manager holds and copies "editorThumb" into the caller's texture. The game's
// editor mode sends a creature's thumbnails there when its data carries a thumbnail camera, into
// the render textures of the program's save services, whose pixels the save then reads.

#include "editor/mode/game/EditorThumbnailJobRenderer.h"

#include "editor/mode/game/GameEditorSaveServices.h"
#include "editor/mode/game/tests/support/GameEditorModeFixture.h"
#include "editor/model/EditorModel.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/tests/AssetTestSupport.h"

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

// The message id given to the queued jobs. Its arrival is how a test knows that a job has
// finished.
constexpr uint32_t kDone = 0x0E0D0001u;

// A render script that, when it runs, calls the draw and the export functions it was given.
class ScriptPipeline final : public RenderPipeline::IGameRenderPipeline
{
public:
    // Counted but never deleted on zero, since the script is a member of the fixtures.
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    Materials::IRenderPipeline* Merge(Materials::IRenderPipeline* newer) override { return newer; }
    bool Write(Zo::IO::IStream*) override { return false; }
    void Render(uint32_t flags, uint32_t type, IViewer* const* viewers, FrameStatistics* statistics) override
    {
        mLog.push_back("render " + std::to_string(flags) + " " + std::to_string(type));
        // Kept for comparing addresses after the frame, not for use: the viewer belongs to the job
        // that ran.
        mFirstViewer = viewers ? viewers[0] : nullptr;
        // Draws before exporting, the order in which the export has something to copy. A name
        // without a registered function is skipped, so the script can also run with none.
        for (const char* name : {"drawThumbnailModels", "exportThumbnail"})
            if (const auto found = mCustom.find(name); found != mCustom.end())
                found->second.first(found->second.second, 0, 5, viewers, statistics);
    }
    void Activate(cRenderer* renderer, int32_t width, int32_t height) override
    {
        // The "on screen " prefix appears only when a renderer is passed. Its absence from the
        // expected logs shows that the job activates the script without one.
        mLog.push_back("activate " + std::string(renderer ? "on screen " : "") + std::to_string(width) + "x" +
                       std::to_string(height));
    }
    void Deactivate() override { mLog.push_back("deactivate"); }
    void SetCustomLayer(const char*, IRenderLayer*) override {}
    // Function and context are stored together under the name and erased by ClearCustom, so an
    // empty map after a frame proves that the job took back what it registered.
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
        // Keeps the ids in order of arrival, so one comparison covers both how many messages came
        // and which ones.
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
        // The headless device is configured through free functions and not through an object, so
        // settings from another test would otherwise carry over.
        compat::d3d9::ResetConfig();
        ASSERT_TRUE(mServer.Init());
        // The message server comes first because the graphics system is given it in its settings.
        // TearDown goes the other way round and shuts the server down last.
        SetMessageManager(&mServer);
        cGraphicsSystem::Settings settings;
        settings.messageServer = &mServer;
        mSystem = new cGraphicsSystem(settings);
        mSystem->AddRef();
        // The renderer is created before Initialize, and the system is made globally reachable
        // only once both have succeeded.
        ASSERT_TRUE(mSystem->CreateRenderer(256, 256, false));
        ASSERT_TRUE(mSystem->Initialize());
        SetGraphicsSystem(mSystem);
        ASSERT_TRUE(mFrameViewer.Initialize(false));
        mServer.AddHandler(&mDone, kDone);
        // Hashed with lowercasing, so the capital T does not matter. The tests register the script
        // under this id, and the job looks it up by it.
        mScriptId = Zo::StdC::FNV1HashString8("editorThumbnail", Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
    }
    void TearDown() override
    {
        mServer.RemoveHandler(&mDone, kDone, Zo::Messaging::kPriorityAny);
        // The manager would otherwise still point at a member of this fixture. The comparison
        // leaves the slot alone when a test has already emptied it.
        if (mSystem->GetMaterialManager()->GetPipeline(mScriptId) == &mScript)
            mSystem->GetMaterialManager()->SetPipeline(mScriptId, nullptr);
        mFrameViewer.Shutdown();
        SetGraphicsSystem(nullptr);
        mSystem->Shutdown();
        mSystem->Release();
        SetMessageManager(nullptr);
        mServer.Shutdown();
        // Read after the shutdown so that faults raised while releasing resources count as well.
        // ADD_FAILURE does not stop the loop, so each fault is reported.
        for (const std::string& fault : compat::d3d9::Faults())
            ADD_FAILURE() << "device fault: " << fault;
    }
    // One frame of the renderer, then the posted messages.
    void Frame()
    {
        cRenderer* renderer = mSystem->GetRenderer();
        // The frame's viewer is set just for this call and removed afterwards. The tests use its
        // address to tell it from the viewer the job brings along.
        renderer->SetViewer(0, &mFrameViewer);
        renderer->Render(0);
        renderer->SetViewer(0, nullptr);
        // The done message is posted to the queue and not delivered during the render, so without
        // this call the handler would see nothing.
        mServer.ProcessQueue();
    }
    cTexture* Texture(uint32_t instance, uint32_t group, uint32_t width, uint32_t height, uint32_t format,
                      uint32_t fill)
    {
        cTexture* texture =
            mSystem->GetTextureManager()->CreateTexture(instance, group, width, height, 1, 520, format, 8);
        // A texture that has no raster is returned unfilled. The fill uses one 32-bit word per
        // pixel, so the formats passed in must be four bytes a pixel.
        if (texture && texture->GetRaster())
        {
            std::vector<uint32_t> pixels(size_t(width) * height, fill);
            texture->GetRaster()->SetPixels(pixels.data(), 0);
        }
        return texture;
    }
    static uint32_t FirstPixel(cTexture* texture)
    {
        // Sized from the raster, so the texture must have one. A single pixel is enough because
        // the textures are filled with one colour.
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
        // Ones on the diagonal of the 3 by 3 matrix, indices 0, 4 and 8, make the rotation the
        // identity.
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
    // The name is already in lowercase, so hashing it without conversion gives the same id as
    // lowercasing "editorThumb" would.
    const uint32_t thumbId = Zo::StdC::FNV1HashString8("editorthumb", Zo::StdC::kFNV1OffsetBasis, 0);
    // Takes the place of what a real script would have drawn. The copy needs source and target to
    // agree in size and format, so the target below repeats 32, 16 and 21.
    cTexture* thumb = Texture(thumbId, 0x40212A00u, 32, 16, 21, 0xFF336699u);
    cTexture* target = Texture(0xB1, 0x40001234u, 32, 16, 21, 0);
    ASSERT_TRUE(thumb && target);
    QueueEditorThumbnail(mRenderer, nullptr, Camera(), target, kDone);
    EXPECT_TRUE(mDone.mIds.empty()); // queued, not run
    EXPECT_TRUE(mScript.mLog.empty());
    Frame();
    EXPECT_EQ(mDone.mIds, (std::vector<uint32_t>{kDone}));
    // The script is activated at the size of the target. The render type 2147483648 is 0x80000000,
    // the top bit alone.
    EXPECT_EQ(mScript.mLog, (std::vector<std::string>{"activate 32x16", "render 0 2147483648", "deactivate"}));
    EXPECT_NE(mScript.mFirstViewer, &mFrameViewer); // the job's own viewer
    EXPECT_NE(mScript.mFirstViewer, nullptr);
    // The draw and export functions are registered for the run only. Left behind, they would keep
    // a context pointer from a job that is over.
    EXPECT_TRUE(mScript.mCustom.empty());
    EXPECT_EQ(FirstPixel(target), 0xFF336699u);
    // A second frame without a new request must not bring another done message, so the job has
    // left the queue after its first run.
    Frame(); // run once only
    EXPECT_EQ(mDone.mIds.size(), 1u);
}

TEST_F(EditorThumbnailJobRendererTest, ASizeOrFormatMismatchLeavesTheTargetAndAMissingScriptStillSendsDone)
{
    mSystem->GetMaterialManager()->SetPipeline(mScriptId, &mScript);
    const uint32_t thumbId = Zo::StdC::FNV1HashString8("editorthumb", Zo::StdC::kFNV1OffsetBasis, 0);
    cTexture* thumb = Texture(thumbId, 0x40212A00u, 32, 32, 21, 0xFF336699u);
    // This one differs from the thumb in size alone and the next in format alone, so each
    // condition is tested by itself. Their fills differ from the thumb's colour, so an unwanted
    // copy would be seen.
    cTexture* smaller = Texture(0xB2, 0x40001234u, 16, 16, 21, 0x11111111u);
    cTexture* otherFormat = Texture(0xB3, 0x40001234u, 32, 32, 22, 0x22222222u);
    ASSERT_TRUE(thumb && smaller && otherFormat);
    QueueEditorThumbnail(mRenderer, nullptr, Camera(), smaller, kDone);
    QueueEditorThumbnail(mRenderer, nullptr, Camera(), otherFormat, kDone);
    Frame();
    // Both jobs run in the same frame, and each sends its message although nothing was copied. A
    // caller waiting for the message is therefore not left hanging by a mismatch.
    EXPECT_EQ(mDone.mIds, (std::vector<uint32_t>{kDone, kDone}));
    EXPECT_EQ(FirstPixel(smaller), 0x11111111u);
    EXPECT_EQ(FirstPixel(otherFormat), 0x22222222u);

    mSystem->GetMaterialManager()->SetPipeline(mScriptId, nullptr);
    // Drops the entries of the two jobs above, so that an empty log now means the script was not
    // run.
    mScript.mLog.clear();
    QueueEditorThumbnail(mRenderer, nullptr, Camera(), smaller, kDone);
    Frame();
    // The two messages from before plus the one of the job that found no script.
    EXPECT_EQ(mDone.mIds.size(), 3u);
    EXPECT_TRUE(mScript.mLog.empty());
}

// The game's editor mode with its program's save services over the same graphics system.
struct GameEditorThumbnailTest : gameeditortest::GameEditorFixture
{
    void SetUp() override
    {
        // Set just around the base SetUp, which is where the mode is created and takes the
        // services. Clearing it afterwards keeps a static pointer to this fixture's member from
        // reaching later tests.
        cAppModeEditor::SetProgramSaveServices(&mServices);
        GameEditorFixture::SetUp();
        cAppModeEditor::SetProgramSaveServices(nullptr);
        compat::d3d9::ResetConfig();
        cGraphicsSystem::Settings settings;
        // The fixture's own message server, so the done message arrives in the queue that Frame
        // processes.
        settings.messageServer = &server;
        mSystem = new cGraphicsSystem(settings);
        mSystem->AddRef();
        ASSERT_TRUE(mSystem->CreateRenderer(256, 256, false));
        ASSERT_TRUE(mSystem->Initialize());
        SetGraphicsSystem(mSystem);
        ASSERT_TRUE(mFrameViewer.Initialize(false));
        mScriptId = Zo::StdC::FNV1HashString8("editorThumbnail", Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
        mSystem->GetMaterialManager()->SetPipeline(mScriptId, &mScript);
        // The noun's thumbnail camera: 40 degrees, clipped at 1 and 500, from 10 along -z.
        mRoot.WriteXml("Hero.Noun.xml", "<Noun><creatureThumbnailData><fovY>40</fovY><nearPlane>1</nearPlane>"
                                        "<farPlane>500</farPlane><cameraPosition>0 0 -10</cameraPosition>"
                                        "</creatureThumbnailData></Noun>");
        // A noun without thumbnail data, for the case in which no camera can be found.
        mRoot.WriteXml("Plain.Noun.xml", "<Noun><isFixed>true</isFixed></Noun>");
        // The files have to be written before the catalog starts on this folder, as the tests look
        // their nouns up by name afterwards.
        OV::testing::StartCatalog(mRoot, true, true);
    }
    void TearDown() override
    {
        // Leaves the editor mode while the services, the assets and the graphics system it uses
        // still exist.
        if (manager->GetCurrentMode() == static_cast<IAppMode*>(mode))
            manager->SetModeById(kTrundleModeId);
        // The texture was created over this graphics system, so it is released before the system
        // shuts down. This also runs after the test that never created one.
        mServices.ReleaseRenderTexture(kTarget);
        OV::AssetCatalog::Shutdown();
        mSystem->GetMaterialManager()->SetPipeline(mScriptId, nullptr);
        mFrameViewer.Shutdown();
        SetGraphicsSystem(nullptr);
        mSystem->Shutdown();
        mSystem->Release();
        GameEditorFixture::TearDown();
        for (const std::string& fault : compat::d3d9::Faults())
            ADD_FAILURE() << "device fault: " << fault;
    }
    // Enters the editor for the named noun. The info has to reach the mode before the switch,
    // since the mode works from its asset, and the thumbnail camera comes from that asset's data.
    void EnterFor(const char* noun)
    {
        auto* info = new cGameCreatureInfo;
        info->AddRef();
        info->mpCreatureAsset = OV::AssetCatalog::FindAssetByName(noun);
        ASSERT_NE(info->mpCreatureAsset, nullptr);
        mode->SetCreatureInfo(info);
        // Gives up the helper's own reference only after the mode was handed the info.
        info->Release();
        ASSERT_TRUE(manager->SetModeById(kGameEditorModeId));
        // A thumbnail request needs a model. If entering the mode did not produce one, an empty
        // model is enough, because the picture comes from the prepared "editorThumb" texture.
        if (!mode->GetModel())
        {
            auto* model = new cEditorModel;
            model->AddRef();
            mode->SetModel(model);
            model->Release();
        }
        ASSERT_NE(mode->GetModel(), nullptr);
    }
    void Frame()
    {
        cRenderer* renderer = mSystem->GetRenderer();
        renderer->SetViewer(0, &mFrameViewer);
        renderer->Render(0);
        renderer->SetViewer(0, nullptr);
        server.ProcessQueue();
    }

    // The id under which the render texture is created, named in the request and read back. A
    // mismatch between any two of these would leave the save without its picture.
    static constexpr uint32_t kTarget = 0x04694E41u;
    static constexpr uint32_t kTargetGroup = 0x04694E48u;
    cGameEditorSaveServices mServices;
    cGraphicsSystem* mSystem = nullptr;
    cViewer mFrameViewer;
    ScriptPipeline mScript;
    uint32_t mScriptId = 0;
    OV::testing::ScratchRoot mRoot;
};

TEST_F(GameEditorThumbnailTest, ACreaturesThumbnailIsRenderedIntoTheSavesRenderTexture)
{
    EnterFor("Hero.Noun");
    // What the pipeline renders, as the script leaves it in "editorThumb".
    const uint32_t thumbId = Zo::StdC::FNV1HashString8("editorthumb", Zo::StdC::kFNV1OffsetBasis, 0);
    // Has the same 256 by 256 size as the render texture made below, because a copy between
    // different sizes is skipped.
    cTexture* thumb = mSystem->GetTextureManager()->CreateTexture(thumbId, 0x40212A00u, 256, 256, 1, 520, 21, 8);
    ASSERT_TRUE(thumb && thumb->GetRaster());
    std::vector<uint32_t> rendered(256 * 256, 0xFF336699u);
    thumb->GetRaster()->SetPixels(rendered.data(), 0);

    // Has to exist before the request, which names it by id as the target to render into.
    ASSERT_TRUE(mServices.CreateRenderTexture(kTarget, kTargetGroup, 256));
    DoneCounter done;
    server.AddHandler(&done, cAppModeEditorBase::kMsgThumbnail256Done);
    // Success means that the job was queued, not that the picture is ready. The picture and the
    // message come with the next frame.
    ASSERT_TRUE(mode->RequestThumbnail(mode->GetModel(), 256, 0, cAppModeEditorBase::kMsgThumbnail256Done, kTarget));
    EXPECT_TRUE(done.mIds.empty()); // queued for the frame
    Frame();
    // The handler is a local, so it is taken out as soon as the frame is over, ahead of the ASSERT
    // lines below that can leave the test early.
    server.RemoveHandler(&done, cAppModeEditorBase::kMsgThumbnail256Done, Zo::Messaging::kPriorityAny);
    EXPECT_EQ(done.mIds, (std::vector<uint32_t>{cAppModeEditorBase::kMsgThumbnail256Done}));
    // The job's viewer ran the script into a 256 by 256 target.
    ASSERT_FALSE(mScript.mLog.empty());
    EXPECT_EQ(mScript.mLog.front(), "activate 256x256");

    // The save reads 0xFF336699 back as blue 0x99, green 0x66, red 0x33, alpha 0xFF.
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(mServices.ReadTexturePixels(kTarget, width, height, pixels));
    EXPECT_EQ(width, 256u);
    EXPECT_EQ(height, 256u);
    // Four bytes a pixel, 262144 in total. The check comes before the indexing below, which would
    // otherwise read past a short buffer.
    ASSERT_EQ(pixels.size(), 256u * 256u * 4u);
    const uint8_t first[4] = {pixels[0], pixels[1], pixels[2], pixels[3]};
    // The last pixel starts at 262140. Checking it along with the first shows that the copy
    // reached the far corner.
    const size_t end = pixels.size() - 4;
    const uint8_t last[4] = {pixels[end], pixels[end + 1], pixels[end + 2], pixels[end + 3]};
    for (const uint8_t* pixel : {first, last})
    {
        EXPECT_EQ(pixel[0], 0x99);
        EXPECT_EQ(pixel[1], 0x66);
        EXPECT_EQ(pixel[2], 0x33);
        EXPECT_EQ(pixel[3], 0xFF);
    }
}

TEST_F(GameEditorThumbnailTest, ACreatureWithoutAThumbnailCameraGoesTheCommonWay)
{
    EnterFor("Plain.Noun");
    ASSERT_TRUE(mServices.CreateRenderTexture(kTarget, kTargetGroup, 128));
    // The common way asks the save services' thumbnail queue, which these services lack.
    EXPECT_FALSE(mode->RequestThumbnail(mode->GetModel(), 128, 0, cAppModeEditorBase::kMsgThumbnail128Done, kTarget));
    // Renders a frame anyway: an empty script log proves something only after a frame in which a
    // wrongly queued job could have run.
    Frame();
    EXPECT_TRUE(mScript.mLog.empty());
}

TEST_F(GameEditorThumbnailTest, AJobNoRendererTakesIsNotAnsweredAsQueued)
{
    EnterFor("Hero.Noun");
    // Without the graphics system nothing would ever send the done message: the save must not
    // wait for it.
    SetGraphicsSystem(nullptr);
    // The noun has a thumbnail camera, so the missing graphics system is what makes the request
    // fail. The false return tells the save not to wait for a message.
    EXPECT_FALSE(mode->RequestThumbnail(mode->GetModel(), 256, 0, cAppModeEditorBase::kMsgThumbnail256Done, kTarget));
    // Put back so that TearDown releases its resources with the graphics system in place.
    SetGraphicsSystem(mSystem);
}

} // namespace
