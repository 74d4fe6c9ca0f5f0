/*
 * Runs MapCapture against real map camera components, a recording pipeline and a scratch user-data
 * folder, and checks what reaches the disk, the stage switch and the log. SetUp makes the
 * component pool, the current systems and the pipeline reachable by lookup, and a test then adds
 * cameras and targets, calls Start and plays the pipeline's part through Frame. Cameras have to
 * exist before Start, since a run over an empty pool ends at once. The outcome is read back
 * through Files, ReadFile, mPipeline.mSet and the capture's own accessors.
 */
#include "graphics/renderers/mapcapture/MapCapture.h"

#include "graphics/renderers/scene/tests/RecordingPipeline.h"
#include "graphics/renderers/scene/tests/SceneFixture.h"

#include "app/kernel/AppDirectories.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/script/modes/AppModeManager.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/tests/support/FakeGameClient.h"
#include "graphics/core/maths/Matrix.h"
#include "simulator/components/LevelComponentSupport.h"
#include "simulator/components/MapCamera.h"
#include "simulator/core/ComponentDataStorage.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/TrundleSystems.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <algorithm>

namespace {

namespace fs = std::filesystem;

// SetUp registers mPipeline under this id, so Start has to be given the same value for its stage
// switches to show up in mPipeline.mSet.
constexpr uint32_t kPipelineId = 0x1234ABCDu;
constexpr uint32_t kMainId = 0xBC76E6BAu;  // FNV-1 of "main"
constexpr uint32_t kDepthId = 0x28979E28u; // and of "depth"

// Returns what the command prints, without its trailing newlines, so a silent command compares
// equal to "". A failed popen also gives "", and the exit status is dropped; a command that must
// report errors has to redirect them with 2>&1.
std::string Shell(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, p))
        out += buffer;
    pclose(p);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Binary mode keeps the bytes exactly as written, so the text can be compared with ProjectionText.
// A file that can't be opened reads as an empty string.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class MapCaptureTest : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        mRoot = Zo::Test::ProcessScratchDirectory() / "qm_mapcapture";
        // Clears what an earlier run may have left. The root is not created again here, which lets
        // a test take its mere existence as proof that something was written.
        fs::remove_all(mRoot);
        // The directory ends in '/', and each char is widened to one UTF-16 unit, which suits
        // ASCII paths.
        const std::string user = (mRoot / "User").string() + "/";
        SetAppDirectory(kAppDirUserData, std::u16string(user.begin(), user.end()).c_str());
        OV::AddComponentPool(mStorage, OV::cMapCamera::kTypeId, sizeof(OV::cMapCamera), OV::cMapCamera::kCapacity,
                             "test");
        mSystems.mComponentStorage = &mStorage;
        mPreviousSystems = cTrundleSystems::GetCurrent();
        cTrundleSystems::SetCurrent(&mSystems);
        mMaterials->SetPipeline(kPipelineId, &mPipeline);
        AppLogCapture(true);
    }
    // Undoes SetUp while the fixture's members still exist: the material system must not keep a
    // pointer to mPipeline, nor the current systems one to mSystems, once they are destroyed.
    void TearDown() override
    {
        AppLogCapture(false);
        mMaterials->SetPipeline(kPipelineId, nullptr);
        cTrundleSystems::SetCurrent(mPreviousSystems);
        OV::RemoveComponentPool(mStorage, OV::cMapCamera::kTypeId, nullptr);
        ClearAppDirectories();
        fs::remove_all(mRoot);
        SceneFixture::TearDown();
    }
    // Allocates straight from the pool, so pool order follows from the calls. strncpy leaves no
    // terminator when the name fills the field; test names must stay shorter than mName. The lens
    // values are distinct so that a swapped argument shows in the camera.place log entry.
    OV::cMapCamera* AddCamera(const char* name, cGameObject* owner = nullptr)
    {
        auto* camera = static_cast<OV::cMapCamera*>(OV::cMapCamera::GetPool()->Alloc());
        EXPECT_NE(camera, nullptr);
        std::strncpy(camera->mData.mName, name, sizeof camera->mData.mName);
        camera->mData.mFov = 60.0f;
        camera->mData.mAspect = 1.5f;
        camera->mData.mNear = 2.0f;
        camera->mData.mFar = 500.0f;
        camera->mOwner = owner;
        return camera;
    }
    // Creates either target alone, which lets a test add the missing one later without creating
    // the other twice. The 8 by 4 size is what the image check reads back as "8x4".
    void MakeTargets(bool main = true, bool depth = true)
    {
        if (main) {
            ASSERT_NE(mTextures.CreateTexture(kMainId, MapCapture::kTargetGroup, 8, 4, 1, 8, 21, 0), nullptr);
        }
        if (depth) {
            ASSERT_NE(mTextures.CreateTexture(kDepthId, MapCapture::kTargetGroup, 8, 4, 1, 8, 21, 0), nullptr);
        }
    }
    // One pipeline frame: the camera is placed first, then the targets are saved. With both
    // targets present, SaveMap also moves on to the next camera, so a level with two usable
    // cameras takes two calls.
    void Frame(MapCapture& capture)
    {
        IViewer* viewers[4] = {&mViewer, nullptr, nullptr, nullptr};
        capture.SetupCamera(0, 0, viewers, nullptr);
        capture.SaveMap(0, 0, viewers, nullptr);
    }
    fs::path Folder(const char* capture) const { return mRoot / "User" / "HeatMaps" / capture; }
    // Every file below the root.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> files;
        // The iterator throws when the root does not exist, so Files is for tests that expect
        // output.
        for (const auto& entry : fs::recursive_directory_iterator(mRoot))
            if (entry.is_regular_file())
                files.push_back(fs::relative(entry.path(), mRoot).string());
        // Directory order is unspecified; sorting makes the lists comparable. '.' sorts before
        // '_', which is why "north.xml" comes ahead of "north_color.tga".
        std::sort(files.begin(), files.end());
        return files;
    }

    fs::path mRoot;
    cComponentDataStorage mStorage;
    cTrundleSystems mSystems;
    cTrundleSystems* mPreviousSystems = nullptr;
    RecordingPipeline mPipeline;
};

TEST_F(MapCaptureTest, ALevelWithoutMapCamerasEndsAtOnce)
{
    MapCapture capture;
    EXPECT_TRUE(capture.IsIdle());
    EXPECT_FALSE(capture.Start("level", kPipelineId));
    EXPECT_TRUE(capture.IsIdle());
    EXPECT_TRUE(mPipeline.mSet.empty());
    MakeTargets();
    // An idle capture must do nothing even though both targets are there.
    Frame(capture);
    EXPECT_FALSE(fs::exists(mRoot));
}

TEST_F(MapCaptureTest, EachCameraWritesItsImagesAndProjectionThenTheStageGoesOff)
{
    AddCamera("north");
    AddCamera("south");
    MakeTargets();
    MapCapture capture;
    ASSERT_TRUE(capture.Start("level", kPipelineId));
    EXPECT_FALSE(capture.IsIdle());
    ASSERT_EQ(mPipeline.mSet.size(), 1u);
    EXPECT_EQ(mPipeline.mSet[0], std::make_pair(MapCapture::kOptionMapCapture, true));
    Frame(capture);
    EXPECT_FALSE(capture.IsIdle());
    // The stage stays on between cameras: after the first of two, no second switch has been
    // recorded.
    EXPECT_EQ(mPipeline.mSet.size(), 1u);
    Frame(capture);
    EXPECT_TRUE(capture.IsIdle());
    ASSERT_EQ(mPipeline.mSet.size(), 2u);
    EXPECT_EQ(mPipeline.mSet[1], std::make_pair(MapCapture::kOptionMapCapture, false));
    EXPECT_EQ(Files(), (std::vector<std::string>{"User/HeatMaps/level/north.xml", "User/HeatMaps/level/north_color.tga",
                                                 "User/HeatMaps/level/north_depth.tga", "User/HeatMaps/level/south.xml",
                                                 "User/HeatMaps/level/south_color.tga",
                                                 "User/HeatMaps/level/south_depth.tga"}));
    // Outside references: the projection is well-formed XML and the images are TGA files of
    // the targets' size.
    if (Shell("command -v xmllint >/dev/null && echo ok") == "ok") {
        EXPECT_EQ(Shell("xmllint --noout '" + (Folder("level") / "north.xml").string() + "' 2>&1"), "");
    }
    // Pillow is optional like xmllint above; without it this block is passed over and the test
    // rests on the file list.
    if (Shell("/usr/bin/python3 -c 'import PIL' 2>/dev/null && echo ok") == "ok") {
        for (const char* image : {"north_color.tga", "south_depth.tga"})
            EXPECT_EQ(Shell("/usr/bin/python3 -c \"import sys; from PIL import Image; i = Image.open(sys.argv[1]); "
                          "print(i.format, '%dx%d' % i.size)\" '" +
                          (Folder("level") / image).string() + "'"),
                      "TGA 8x4")
                << image;
    }
}

TEST_F(MapCaptureTest, MissingTargetsSkipTheFrameWithoutAdvancing)
{
    const OV::cMapCamera* first = AddCamera("one");
    AddCamera("two");
    // Only "main" exists for two frames, so neither may write a file or leave the first camera.
    // Adding "depth" completes the pair, and the very next frame saves "one".
    MakeTargets(true, false);
    MapCapture capture;
    ASSERT_TRUE(capture.Start("level", kPipelineId));
    Frame(capture);
    Frame(capture);
    EXPECT_EQ(capture.CurrentCamera(), first);
    EXPECT_FALSE(fs::exists(Folder("level")));
    MakeTargets(false, true);
    Frame(capture);
    EXPECT_NE(capture.CurrentCamera(), first);
    EXPECT_TRUE(fs::exists(Folder("level") / "one.xml"));
}

TEST_F(MapCaptureTest, TwoCamerasOfOneNameOverwriteEachOther)
{
    AddCamera("same");
    AddCamera("same");
    MakeTargets();
    MapCapture capture;
    ASSERT_TRUE(capture.Start("level", kPipelineId));
    Frame(capture);
    const std::string first = ReadFile(Folder("level") / "same.xml");
    // The second frame's camera stands elsewhere.
    Matrix4 camera{};
    // Changes one matrix element so the second view differs from the first; the viewer takes it up
    // in the update pair below.
    camera.m[12] = 7.0f;
    mViewer.SetCameraMatrix(camera);
    mViewer.BeginUpdate();
    mViewer.EndUpdate();
    Frame(capture);
    EXPECT_TRUE(capture.IsIdle());
    // Two cameras of three files each would make six; three remain because the second set replaced
    // the first.
    EXPECT_EQ(Files().size(), 3u);
    const std::string second = ReadFile(Folder("level") / "same.xml");
    EXPECT_NE(first, second);
    // The matrices outlive the run, so they can still be compared after the capture has gone idle.
    EXPECT_EQ(second, MapCapture::ProjectionText(capture.WorldToCamera(), capture.CameraToClip()));
}

TEST_F(MapCaptureTest, TheProjectionTextHasSixDecimalsOneSpaceApartAndTabbedElements)
{
    float view[16], projection[16];
    for (int i = 0; i < 16; ++i)
    {
        // Each view element equals its index, so a transposed or shifted matrix would change the
        // text. The projection adds a negative and a fractional value.
        view[i] = float(i);
        projection[i] = i == 5 ? -0.5f : (i == 15 ? 1.25f : 0.0f);
    }
    const std::string expected =
        "<Projection>\n"
        "\t<WorldToCamera>0.000000 1.000000 2.000000 3.000000 4.000000 5.000000 6.000000 7.000000 8.000000 "
        "9.000000 10.000000 11.000000 12.000000 13.000000 14.000000 15.000000</WorldToCamera>\n"
        "\t<CameraToClip>0.000000 0.000000 0.000000 0.000000 0.000000 -0.500000 0.000000 0.000000 0.000000 "
        "0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 1.250000</CameraToClip>\n"
        "</Projection>\n";
    EXPECT_EQ(MapCapture::ProjectionText(view, projection), expected);
}

TEST_F(MapCaptureTest, TheFileHoldsTheViewersMatricesInMemoryOrder)
{
    AddCamera("cam");
    MakeTargets();
    Matrix4 view, projection;
    ASSERT_TRUE(mViewer.GetViewAndProjection(view, projection));
    MapCapture capture;
    ASSERT_TRUE(capture.Start("level", kPipelineId));
    Frame(capture);
    float v[16], p[16];
    std::memcpy(v, &view, sizeof v);
    std::memcpy(p, &projection, sizeof p);
    EXPECT_EQ(ReadFile(Folder("level") / "cam.xml"), MapCapture::ProjectionText(v, p));
    EXPECT_EQ(std::memcmp(capture.CameraToClip(), p, sizeof p), 0);
}

TEST_F(MapCaptureTest, NamesThatWouldLeaveTheFolderAreRefused)
{
    // Two dots in a row are refused anywhere, even inside "x..y", while single dots as in "x.y.z"
    // pass.
    for (const char* name : {"", ".", "..", "../up", "a/b", "a\\b", "C:x", "tab\tname", "x..y"})
        EXPECT_FALSE(MapCapture::IsSafeName(name)) << name;
    for (const char* name : {"north", "a.b", "Map Camera 2", "x.y.z"})
        EXPECT_TRUE(MapCapture::IsSafeName(name)) << name;

    MapCapture capture;
    // With a usable camera in the pool, the false from Start can only be due to the capture name.
    AddCamera("fine");
    EXPECT_FALSE(capture.Start("../escape", kPipelineId));
    EXPECT_TRUE(capture.IsIdle());
    EXPECT_TRUE(mPipeline.mSet.empty());
}

TEST_F(MapCaptureTest, ARefusedCameraIsSkippedWithOneLineAndTheRunGoesOn)
{
    AddCamera("../../outside");
    AddCamera("inside");
    AddCamera("sub/dir");
    MakeTargets();
    MapCapture capture;
    ASSERT_TRUE(capture.Start("level", kPipelineId));
    Frame(capture);
    // One frame ends the run: Start has already passed over the first name, and after "inside" is
    // saved the search skips "sub/dir" and reaches the end.
    EXPECT_TRUE(capture.IsIdle());
    EXPECT_EQ(Files(), (std::vector<std::string>{"User/HeatMaps/level/inside.xml", "User/HeatMaps/level/inside_color.tga",
                                                 "User/HeatMaps/level/inside_depth.tga"}));
    int refused = 0;
    for (const std::string& line : AppLogLines())
        refused += line.find("refused") != std::string::npos ? 1 : 0;
    // One line for each of the two bad names, however many frames ran.
    EXPECT_EQ(refused, 2);
}

TEST_F(MapCaptureTest, SetupPlacesTheGameCameraAtTheMapCamera)
{
    cGameObject owner{};
    owner.mPosition = {1.0f, 2.0f, 3.0f};
    owner.mOrientation = {0.0f, 0.0f, 0.0f, 1.0f};
    AddCamera("cam", &owner);
    cCallLog log;
    cFakeCameraController camera(log);
    cFakeGameClient client(log);
    client.mpCamera = &camera;
    // The services are copied whole and put back right after the call, because client and camera
    // are locals of this test.
    const cNeighbourServices saved = gNeighbourServices;
    gNeighbourServices.mGameClient = &client;
    MapCapture capture;
    ASSERT_TRUE(capture.Start("level", kPipelineId));
    IViewer* viewers[4] = {&mViewer, nullptr, nullptr, nullptr};
    capture.SetupCamera(0, 0, viewers, nullptr);
    gNeighbourServices = saved;
    // Looking along the object's +y: the target one unit ahead; fov, near and far.
    EXPECT_EQ(log.Count("camera.place 1 2 3 / 1 3 3 / 60 2 500"), 1u);
    // Activation has to follow placement, so the camera goes live already in its new position.
    EXPECT_GT(log.Index("camera.activate"), log.Index("camera.place 1 2 3 / 1 3 3 / 60 2 500"));
}

} // namespace
