/*
 * Captures a skin painter's targets into textures and checks the pixels, levels, keys and saved
 * records that result. The fixture puts a painter into a fake paint context and clears a 16 x 16
 * diffuse target to one known colour, so expected pixels can be written down as bytes. A capture
 * is asynchronous: the job is queued, a frame is drawn, and the posted messages are then
 * delivered, so a test has to keep that order. The save package, the save property and the job
 * manager are shared by the whole process and are put back after use.
 */
#include "skinner/paint/TargetCaptureJob.h"

#include "skinner/paint/SkinPainter.h"
#include "skinner/paint/tests/PaintTestSupport.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/kernel/JobManager.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "graphics/core/renderer/tests/support/TestViewer.h"
#include "graphics/core/textures/DXTCompressor.h"
#include "graphics/core/textures/ImageLevel.h"
#include "graphics/core/textures/MipChain.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

using namespace Skinner;
using namespace Skinner::Testing;
using namespace OV::Graphics;

namespace {

constexpr int32_t kInstance = 0x7000;
constexpr uint32_t kFormatARGB = 21, kFormatDXT5 = 0x35545844;

// mPainter owns the painter and mContext is handed the bare pointer, so both are set before a job
// is made from the context.
class TargetCaptureTest : public PaintGraphicsTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, since Paint creates and clears targets at once and needs a
        // working renderer.
        PaintGraphicsTest::SetUp();
        mPainter = std::make_unique<cSkinPainter>(&mContext);
        mContext.mPainter = mPainter.get();
        Paint(16);
    }
    void TearDown() override
    {
        // Both settings outlive the test object; a test that stops at a failed ASSERT would
        // otherwise leave saving switched on, or a package installed, for the next one.
        AppPropertyList().SetBool(kPropSaveCaptures, false);
        cTargetCaptureJob::SetSavePackage(nullptr);
        // The painter goes while the base class still has its graphics system up.
        mPainter.reset();
        PaintGraphicsTest::TearDown();
    }
    // Targets of the size, the diffuse one cleared to a colour of bytes (ff, 7f, 33, cc).
    void Paint(int32_t size)
    {
        mPainter->CreateTargets(size);
        cPaintTarget* t = mPainter->GetTarget(kTargetDiffuse);
        ASSERT_TRUE(t->Begin());
        // Only 0.5 * 255 = 127.5 has a fraction for the truncation to drop; the other products are
        // 255, 51 and 204.
        t->Clear(1.0f, 0.5f, 0.2f, 0.8f); // bytes as the driver truncates: ff, 7f, 33, cc
        t->End();
    }
    // Queues a capture, draws a frame and delivers the posted messages.
    cTargetCaptureJob* Capture(int32_t target, int32_t group, PaintCaptureSettings settings, bool save = false)
    {
        auto* job = new cTargetCaptureJob(&mContext, target, kInstance, group, save, settings);
        // This reference belongs to the caller, who inspects the finished job and then calls
        // Release.
        job->AddRef();
        job->Queue();
        cRenderer* renderer = mSystem->GetRenderer();
        // A scene is open between calls, so it is closed for the viewer's own frame and opened
        // again after the messages are delivered.
        renderer->EndScene();
        renderer->SetViewer(0, &mViewer);
        renderer->Render(0);
        renderer->SetViewer(0, nullptr);
        mServer.ProcessQueue();
        renderer->BeginScene();
        // EXPECT rather than ASSERT, because a failed ASSERT returns without a value and does not
        // compile in a function that returns a pointer.
        EXPECT_TRUE(job->IsDone());
        return job;
    }
    // GetPixels is given no size, so bytes has to cover the whole level: 16 * 16 * 4 = 1024 for
    // the uncompressed top level.
    std::vector<uint8_t> Level(cTexture* texture, uint32_t level, size_t bytes)
    {
        std::vector<uint8_t> out(bytes);
        texture->GetRaster()->GetPixels(out.data(), level);
        return out;
    }

    cFakePaintContext mContext;
    std::unique_ptr<cSkinPainter> mPainter;
    cTestViewer mViewer;
};

TEST_F(TargetCaptureTest, CodesOutsideTheCompressedRangesGiveAnUncompressedChain)
{
    // -1 and 99 lie below, and 600 above, the codes 350 and 550 that give DXT3 and DXT5 in later
    // tests.
    for (int32_t code : {-1, 99, 600})
    {
        cTargetCaptureJob* job = Capture(kTargetDiffuse, 0x100, {code, 0, 0, 0});
        cTexture* texture = job->GetResult();
        ASSERT_NE(texture, nullptr) << code;
        EXPECT_EQ(texture->GetRaster()->format, kFormatARGB);
        EXPECT_EQ(texture->GetRaster()->levelCount, 5u) << "16, 8, 4, 2, 1";
        const std::vector<uint8_t> top = Level(texture, 0, 16 * 16 * 4);
        // A pixel lies in memory as blue, green, red, alpha, so the cleared red 0xff is the third
        // byte.
        EXPECT_EQ(top[0], 0x33);
        EXPECT_EQ(top[1], 0x7F);
        EXPECT_EQ(top[2], 0xFF);
        EXPECT_EQ(top[3], 0xCC);
        EXPECT_EQ(mContext.mOutputs[0], texture) << "group low byte 0: the request's diffuse texture";
        EXPECT_TRUE(Textures()->TextureExists(kInstance, 0x100));
        job->Release();
    }
}

TEST_F(TargetCaptureTest, DroppingTheTopLevelKeepsALoneLevel)
{
    // The second setting takes one level off the top: 16, 8, 4, 2, 1 becomes 8, 4, 2, 1.
    cTargetCaptureJob* job = Capture(kTargetDiffuse, 0x101, {-1, 1, 0, 0});
    ASSERT_NE(job->GetResult(), nullptr);
    EXPECT_EQ(job->GetResult()->GetRaster()->width, 8u);
    EXPECT_EQ(job->GetResult()->GetRaster()->levelCount, 4u);
    EXPECT_EQ(mContext.mOutputs[1], job->GetResult()) << "group low byte 1: the specular texture";
    job->Release();

    Paint(1);
    // A 1 x 1 target has a single level; dropping it would leave no texture to make, so the level
    // stays although the setting is 1.
    cTargetCaptureJob* lone = Capture(kTargetDiffuse, 0x200, {-1, 1, 0, 0});
    ASSERT_NE(lone->GetResult(), nullptr);
    EXPECT_EQ(lone->GetResult()->GetRaster()->width, 1u);
    EXPECT_EQ(lone->GetResult()->GetRaster()->levelCount, 1u);
    lone->Release();
}

TEST_F(TargetCaptureTest, TheMasksOutputIsMadeButNotStoredInTheRequest)
{
    cTargetCaptureJob* job = Capture(kTargetMasks, 0x102, {-1, 0, 0, 0});
    ASSERT_NE(job->GetResult(), nullptr);
    EXPECT_TRUE(Textures()->TextureExists(kInstance, 0x102));
    EXPECT_TRUE(mContext.mOutputs.empty());
    job->Release();
}

TEST_F(TargetCaptureTest, ADxt5CaptureHoldsTheLevelsTheCompressorMakes)
{
    cTargetCaptureJob* job = Capture(kTargetDiffuse, 0x100, {550, 0, 0, 0});
    cTexture* texture = job->GetResult();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetRaster()->format, kFormatDXT5);
    ASSERT_EQ(texture->GetRaster()->levelCount, 5u);
    // The same chain made and compressed here from the target's pixels.
    cImageLevel* top = Textures()->ReadTextureLevel(mPainter->GetTarget(kTargetDiffuse)->GetTexture());
    ASSERT_NE(top, nullptr);
    cMipChain* chain = nullptr;
    ASSERT_TRUE(BuildMipChain(top, &chain, 0, nullptr));
    for (size_t i = 0; i < chain->mLevels.size(); ++i)
    {
        cImageLevel* expected = nullptr;
        // Code 550 has to give the same bytes as the compressor called with 50, level by level and
        // over the whole level.
        ASSERT_TRUE(CompressImage(chain->mLevels[i], &expected, kImageDXT5, 50, false, 0, nullptr));
        EXPECT_EQ(Level(texture, uint32_t(i), expected->mPixels.size()), expected->mPixels) << i;
        expected->Release();
    }
    // The loop reads the levels through the chain, so the chain is released after it.
    chain->Release();
    top->Release();
    job->Release();
}

TEST_F(TargetCaptureTest, ASavedCaptureIsADdsResourceThatPillowReads)
{
    const Zo::Test::ScratchDirectory folder; // removed with both files however the test ends
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder / "capture.package";
    const std::string dds = folder / "capture.dds";
    auto* package = new DatabasePackedFile();
    package->AddRef();
    package->Init();
    package->SetPath(ConvertToString16FromString8(path).c_str());
    ASSERT_TRUE(package->Open(Zo::IO::kAccessFlagReadWrite, Zo::IO::kDispositionDefault, false));
    cTargetCaptureJob::SetSavePackage(package);

    // The record's key repeats the instance and group the capture is given below.
    const Zo::ResourceKey key{uint32_t(kInstance), kCaptureTextureType, 0x100};
    // This capture asks for saving while the property is still off. It has to come before the
    // saving one, which writes a record under the same key.
    cTargetCaptureJob* unsaved = Capture(kTargetDiffuse, 0x100, {-1, 0, 0, 0}, true);
    EXPECT_FALSE(package->OpenRecord(key, nullptr, Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, true, nullptr))
        << "without App property 0x026CD3C9 nothing is written";
    unsaved->Release();

    AppPropertyList().SetBool(kPropSaveCaptures, true);
    cTargetCaptureJob* job = Capture(kTargetDiffuse, 0x100, {-1, 0, 0, 0}, true);
    EXPECT_FALSE(job->GetResult()->GetState() & cTexture::kStateModified);
    IDatabaseRecord* record = nullptr;
    ASSERT_TRUE(package->OpenRecord(key, &record, Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, true, nullptr));
    std::vector<uint8_t> bytes(record->GetStream()->GetSize());
    record->GetStream()->Read(bytes.data(), uint32_t(bytes.size()));
    record->Close();
    record->Release();
    // The temporary stream closes at the end of this statement, so the file is complete when
    // Python opens it.
    std::ofstream(dds, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               std::streamsize(bytes.size()));
    const std::string command = "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                                "i = Image.open(sys.argv[1]).convert('RGBA'); print('%dx%d' % i.size, "
                                "i.getpixel((0, 0)), i.getpixel((15, 15)))\" '" + dds + "'";
    std::string out;
    // If the command cannot start or fails, out lacks the expected line and the comparison below
    // reports it.
    if (FILE* p = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    // Pillow gives red first: 255, 127, 51, 204 are ff, 7f, 33, cc, read at two opposite corners.
    EXPECT_EQ(out, "16x16 (255, 127, 51, 204) (255, 127, 51, 204)\n");
    job->Release();
    cTargetCaptureJob::SetSavePackage(nullptr);
    package->Close();
    package->Release();
}

TEST_F(TargetCaptureTest, WithAJobManagerTheChainAndEveryLevelReplyByMessage)
{
    // A manager without worker threads: the test runs its jobs where and when it chooses.
    cJobManager jobs;
    ASSERT_TRUE(jobs.Init(0, nullptr));
    cJobThread* runner = jobs.CreateThread(0x80000003u, false, -1);
    ASSERT_NE(runner, nullptr);
    IJobManager* previous = SetJobManager(&jobs);

    // Capture cannot be used here, as it expects the job to be done after one delivery, and this
    // path takes three.
    auto* job = new cTargetCaptureJob(&mContext, kTargetDiffuse, kInstance, 0x100, false, {350, 0, 0, 0});
    job->AddRef();
    job->Queue();
    cRenderer* renderer = mSystem->GetRenderer();
    renderer->EndScene();
    renderer->SetViewer(0, &mViewer);
    renderer->Render(0);
    renderer->SetViewer(0, nullptr);
    renderer->BeginScene();
    mServer.ProcessQueue(); // the read-back: the mip chain is queued
    EXPECT_FALSE(job->IsDone());
    // Runs the queued work on the test's own thread; its reply waits in the message queue until
    // the next ProcessQueue.
    jobs.RunJobs(runner, nullptr, true);
    mServer.ProcessQueue(); // the chain: five compressions queued
    EXPECT_FALSE(job->IsDone());
    jobs.RunJobs(runner, nullptr, true);
    mServer.ProcessQueue(); // five level replies
    ASSERT_TRUE(job->IsDone());
    ASSERT_NE(job->GetResult(), nullptr);
    EXPECT_EQ(job->GetResult()->GetRaster()->format, 0x33545844u) << "DXT3";
    EXPECT_EQ(job->GetResult()->GetRaster()->levelCount, 5u);
    job->Release();
    // The previous manager is back in place before this one shuts down and leaves scope.
    SetJobManager(previous);
    jobs.Shutdown();
}

TEST_F(TargetCaptureTest, WithoutASourceTheJobIsDoneAtOnce)
{
    mPainter->DestroyTargets();
    auto* job = new cTargetCaptureJob(&mContext, kTargetDiffuse, kInstance, 0x100, false, {});
    job->AddRef();
    EXPECT_EQ(job->GetSource(), nullptr);
    // No frame is drawn and no message delivered: Queue itself finishes a job whose source is
    // null.
    job->Queue();
    EXPECT_TRUE(job->IsDone());
    job->Release();
}

} // namespace
