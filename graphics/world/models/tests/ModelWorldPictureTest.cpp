// A model world drawn through Vulkan: the built-in debug box seen by the viewer's camera lands on the
// pixels its projection covers, and the picture saved as PNG reads back the same.

#include "ModelWorldTestSupport.h"

#include "app/kernel/DirectPropertyList.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "compat/d3dx9/d3dx9.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/system/services/DebugModels.h"
#include "graphics/mesh/upload/GameModelMeshBuilder.h"
#include "graphics/mesh/upload/MeshUpload.h"
#include "graphics/world/EngineShaderData.h"
#include "graphics/world/PngSaving.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/tests/FlatColourDraw.h"
#include "graphics/world/tests/HeadlessDevice.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/src/graphics/core/device/target/dx9/ShaderPipeline.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace ModelWorldTest;
namespace g = tz::graphics;
namespace fs = std::filesystem;

// The pixel bounds and the expected PNG text below are worked out for this size; changing it means
// working them out again.
constexpr uint32_t kWidth = 640, kHeight = 480;
// The low three bytes are red 0x20, green 0x30 and blue 0x40, the (32, 48, 64) expected from the
// PNG.
constexpr uint32_t kClear = 0xFF203040u;

// Borrowed from mHeadless; no reference is taken.
IDirect3DDevice9* gDevice = nullptr;
// Global because BoxLoad is passed as a plain function pointer and has no other way to reach the
// model. SetUp takes one reference, TearDown releases it.
cGameModel* gBox = nullptr;

// Answers any ids with a new instance of gBox carrying one reference for the caller. gBox must be
// set before a world creates a model.
bool BoxLoad(uint32_t, uint32_t, cModelInstance*& out, uint32_t)
{
    out = new cModelInstance;
    out->AddRef();
    out->InitFromModel(gBox);
    // The corners at +-1 lie sqrt(3), about 1.73, from the origin, so 1.8 encloses the box.
    out->radius = 1.8f;
    return true;
}

// Runs the command through the shell and returns what it wrote to standard output. A pipe that
// cannot be opened or a nonzero exit gives text starting with "failed", which cannot match the
// expected output.
std::string RunCommand(const std::string& command)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return "failed";
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, p))
        out.append(buffer, n);
    // pclose waits for the command to end and yields its status. The output is kept behind the
    // prefix so that the test's message shows what went wrong.
    return ::pclose(p) == 0 ? out : "failed: " + out;
}

// SetUp builds from the device upwards: shader and material, box, loaders, manager and world,
// viewer. A failed ASSERT there returns early but TearDown still runs, which is why it checks the
// pointers for null.
class ModelWorldPictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartHeadlessDevice(mHeadless, true)) << compat::d3d9::RendererLine();
        // Without this check the picture could come from another renderer and the test would still
        // pass.
        ASSERT_STREQ(compat::d3d9::RendererOf(mHeadless.device), "vulkan");
        gDevice = mHeadless.device;
        AttachBackBuffer(mHeadless);
        RegisterEngineShaderData();

        // Red and blue full, green zero: drawn pixels read back as 0xFF00FF, a colour well apart
        // from kClear.
        ASSERT_TRUE(StartFlatColourDraw(gDevice, "float4(1, 0, 1, 1)"));
        mMaterial.mPasses[0] = {0, 1};
        mMaterial.mStates[0] = FlatColourState();

        // The built-in debug box, corners at +-1 around the model's origin.
        cGameModelMeshBuilder builder{CreateMeshBuilder()};
        DebugModels::Box(builder, {-1, -1, -1}, {1, 1, 1});
        cMeshData* mesh = builder.Builder().GetMesh();
        ASSERT_NE(mesh, nullptr);
        gBox = new cGameModel;
        gBox->AddRef();
        Materials::cMaterial* material = &mMaterial;
        // Whatever material id the mesh asks for, it gets the fixture's one flat-colour material.
        OV::AddMeshToCompiledModel(mesh, *gBox, -1, nullptr, [material](uint32_t) { return material; });

        // Must precede the first CreateModel, which needs BoxLoad in place. The loaders it
        // replaces are kept for TearDown.
        mPrevious = SetModelInstanceLoaders({&BoxLoad, nullptr});
        mManager = new cModelWorldManager;
        mManager->AddRef();
        mWorld = mManager->CreateWorld(1, "picture", false);
        mWorld->SetEnabled(true);
        mDescriptionList = new cPropertyList;
        // The 100 and kModels here are the pair the test passes to CreateModel.
        mDescriptionList->SetResourceKey({100, kPropertyListTypeId, kModels});
        mDescriptionList->SetProperty(kLodKey, KeyValue(10, 0, kModels));
        mProperties.Add(mDescriptionList);

        // At the origin looking along +y with z up; 90 degrees vertically over a 4:3 window.
        ASSERT_TRUE(StartTestViewer(mViewer, kWidth, kHeight));
        mViewers[0] = &mViewer;

        cDirectPropertyList& app = AppPropertyList();
        app.SetBool(5, true);
        app.SetInt32(11, 1);
        app.SetFloat(39, 1.0f);
        app.SetFloat(56, 0.5f);

        mFolder = Zo::Test::ProcessScratchDirectory() / "qm-picture";
        fs::create_directories(mFolder);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
        // Models go first: mWorld belongs to the manager and must not be used once Shutdown has
        // run.
        if (mWorld)
            for (ModelHandle handle : mHandles)
                mWorld->DestroyModel(handle, false);
        if (mManager) {
            mManager->Shutdown();
            mManager->Release();
            // Sits under the manager check because SetUp swaps the loaders right before making the
            // manager; with no manager, mPrevious holds nothing to restore.
            SetModelInstanceLoaders(mPrevious);
        }
        mViewer.Shutdown();
        StopFlatColourDraw();
        if (gBox)
            gBox->Release();
        gBox = nullptr;
        cDirectPropertyList& app = AppPropertyList();
        // Application properties are not part of the fixture, so the four ids set in SetUp go back
        // to 0 here.
        for (uint32_t id : {5u, 11u, 39u, 56u})
            app.SetInt32(id, 0);
        DetachBackBuffer();
        StopHeadlessDevice(mHeadless);
    }

    // The back buffer's pixels (X8R8G8B8 words, top row first).
    std::vector<uint32_t> ReadBackBuffer() { return ReadBackBufferPixels(gDevice, kWidth, kHeight); }

    HeadlessDevice mHeadless;
    KernelTest::FakePropertyManager mProperties;
    cPropertyList* mDescriptionList = nullptr;
    cModelWorldManager* mManager = nullptr;
    cModelWorld* mWorld = nullptr;
    // A test adds each model it creates, and TearDown destroys them.
    std::vector<ModelHandle> mHandles;
    ModelInstanceLoaders mPrevious;
    cViewer mViewer;
    // Only the first slot is filled; the others stay null.
    IViewer* mViewers[4] = {};
    Materials::cMaterial mMaterial;
    fs::path mFolder;
};

TEST_F(ModelWorldPictureTest, TheBoxLandsWhereTheCameraProjectsIt)
{
    // The box centred at (2, 10, 0): x from 1 to 3, y from 9 to 11, z from -1 to 1.
    const ModelHandle handle = mWorld->CreateModel(100, kModels, 0);
    mHandles.push_back(handle);
    ModelRecord* r = mWorld->GetModel(handle);
    const float position[3] = {2, 10, 0};
    r->transform.SetPosition(position);
    r->radius = 1.8f;

    ASSERT_EQ(gDevice->BeginScene(), D3D_OK);
    ASSERT_EQ(gDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0), D3D_OK);
    // Emptied right before Render so that the draw count covers that call alone.
    compat::d3d9::ClearCallLog();
    mWorld->Render(0, mViewers, nullptr);
    EXPECT_EQ(compat::d3d9::CallsNamed("DrawIndexedPrimitive").size(), 1u) << "one box, one draw";
    ASSERT_EQ(gDevice->EndScene(), D3D_OK);
    ASSERT_EQ(gDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);

    // Worked by hand: with the window's half-height tan(45) = 1 and half-width 4/3, a point
    // (x, y, z) lands at column 320 + 240 x / y and row 240 - 240 z / y. The near face (y = 9)
    // spans columns 346.7 to 400 and rows 213.3 to 266.7; the far left edge (x = 1, y = 11)
    // is at column 341.8, the far face's rows 218.2 to 261.8. A 2-pixel margin at every edge.
    auto at = [&](uint32_t x, uint32_t y) { return pixels[size_t(y) * kWidth + x] & 0xFFFFFFu; };
    // Pixels in the margin count for neither total: column 347, next to the edge at 346.7, is past
    // 339 but short of 349. Counting gives one message instead of up to 307200.
    uint32_t wrongInside = 0, wrongOutside = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const bool inside = x >= 349 && x <= 398 && y >= 216 && y <= 264;
            const bool outside = x <= 339 || x >= 403 || y <= 210 || y >= 270;
            if (inside && at(x, y) != 0xFF00FFu)
                ++wrongInside;
            if (outside && at(x, y) != (kClear & 0xFFFFFFu))
                ++wrongOutside;
        }
    EXPECT_EQ(wrongInside, 0u) << std::hex << "centre " << at(373, 240);
    // Column 266 is 639 - 373, the centre's mirror image, so the box colour there points to a
    // picture flipped left to right.
    EXPECT_EQ(wrongOutside, 0u) << std::hex << "left of the box " << at(300, 240) << ", mirrored " << at(266, 240);

    // The picture as PNG through the image library, read back by Debian's PIL.
    const std::string path = (mFolder / "frame.png").string();
    const SurfaceFormat format{22, 32};
    ASSERT_TRUE(SaveSurfaceAsPng(path.c_str(), format, kWidth, kHeight, pixels.data(), false));
    // The script prints mode, size, a pixel in the box, one left of it and the number of
    // box-coloured pixels. Standard error is folded in, so a Python failure appears in the
    // comparison.
    const std::string read =
        RunCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
            "print(im.mode, im.size, im.getpixel((373, 240)), im.getpixel((300, 240)), "
            "sum(1 for p in im.getdata() if p == (255, 0, 255)))\" '" +
            path + "' 2>&1");
    // Counted from the buffer, not by hand, since coverage along the edges is left open above.
    // Equal totals extend the PNG check beyond the two sampled pixels.
    uint32_t covered = 0;
    for (uint32_t p : pixels)
        covered += (p & 0xFFFFFFu) == 0xFF00FFu;
    EXPECT_EQ(read, "RGB (640, 480) (255, 0, 255) (32, 48, 64) " + std::to_string(covered) + "\n");
}

} // namespace
