// The save services on the program's resource manager: the key filter, and a save whose old
// records lie in two registered databases.

#include "editor/mode/EditorResourceStore.h"
#include "editor/mode/tests/support/EditorModeTestSupport.h"

#include "editor/model/files/ModelKinds.h"

#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/tests/ResourceTestSupport.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace editormodetest {
namespace {

class cStore final : public cEditorResourceStore
{
public:
    // A 256 by 256 picture for texture 7, none for any other.
    bool ReadTexturePixels(uint32_t texture, uint32_t& width, uint32_t& height, std::vector<uint8_t>& pixels) override
    {
        if (texture != 7)
            return false;
        width = height = 256;
        pixels.resize(256 * 256 * 4);
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            pixels[i] = uint8_t(i / 4 % 256);
            pixels[i + 1] = uint8_t(i / 4 / 256);
            pixels[i + 2] = 128;
            pixels[i + 3] = 255;
        }
        return true;
    }
};

int Shell(const std::string& command, std::string& output)
{
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    return ::pclose(pipe);
}

TEST(EditorResourceStoreTest, TheFilterComparesTheGroupUnderItsMask)
{
    EditorKeyFilter filter;
    filter.mInstance = 0x1234;
    filter.mGroup = 0x40626200;
    filter.mMask = 0xDFFF0000;
    struct Case
    {
        Zo::ResourceKey key;
        bool match;
    };
    const Case cases[] = {
        {{0x1234, 0x1A99B06B, 0x40626200}, true},  {{0x1234, 0x2F7D0004, 0x40626201}, true},
        {{0x1234, 0x2F7D0004, 0x60626200}, true},  // bit 29 is not compared
        {{0x1235, 0x1A99B06B, 0x40626200}, false}, {{0x1234, 0x1A99B06B, 0x40636200}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(cEditorResourceStore::Matches(filter, c.key), c.match) << std::hex << c.key.mGroup;
    filter.mType = 0x2F7D0004;
    EXPECT_FALSE(cEditorResourceStore::Matches(filter, {0x1234, 0x1A99B06B, 0x40626200}));
}

TEST(EditorResourceStoreTest, AThumbnailIsAPngThatPngcheckAccepts)
{
    Zo::Test::ScratchDirectory scratch;
    ResourceManager resources;
    ASSERT_TRUE(resources.Initialize());
    ResourceManager* previous = ResourceManager::Set(&resources);
    auto* folder = new DatabaseDirectoryFiles(Zo::Test::Wide(scratch.Path()).c_str());
    folder->SetTypeName(u"png", 0x2F7D0004u);
    bool written = false;
    if (folder->Init() && folder->Open(3, 4, false) && resources.RegisterDatabase(true, folder, 1))
    {
        cStore store;
        const Zo::ResourceKey key{0x1234u, 0x2F7D0004u, 0x40626201u};
        // The save names the record first.
        store.SetFileName(key, u"Beast_0x40626201!0x00001234.png");
        EXPECT_FALSE(store.WriteThumbnail(8, key, folder)); // no pixels
        EXPECT_FALSE(store.WriteThumbnail(7, key, nullptr));
        written = store.WriteThumbnail(7, key, folder);
        resources.RegisterDatabase(false, folder, 1);
        folder->Close();
    }
    folder->Release();
    ResourceManager::Set(previous);
    resources.Shutdown();
    ASSERT_TRUE(written);

    const std::string file = scratch.Path() + "/Beast_0x40626201!0x00001234.png";
    ASSERT_TRUE(std::filesystem::exists(file));
    std::string report;
    const int status = Shell("pngcheck -v '" + file + "'", report);
    if (report.find("not found") != std::string::npos)
        GTEST_SKIP() << "pngcheck is not installed";
    EXPECT_EQ(status, 0) << report;
    EXPECT_NE(report.find("256 x 256 image, 24-bit RGB"), std::string::npos) << report;
    EXPECT_NE(report.find("No errors detected"), std::string::npos) << report;
}

struct StoreFixture : EditorModeFixture
{
    void SetUp() override
    {
        ASSERT_TRUE(resources.Initialize());
        previous = ResourceManager::Set(&resources);
        EditorModeFixture::SetUp();
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
        mode->SetSaveServices(&store);
        mode->GetModel()->SetName(u"Beast");
    }
    void TearDown() override
    {
        EditorModeFixture::TearDown();
        resources.RegisterDatabase(false, &a, 0);
        resources.RegisterDatabase(false, &b, 0);
        ResourceManager::Set(previous);
        resources.Shutdown();
    }
    ResourceManager resources;
    ResourceManager* previous = nullptr;
    FakeDatabase a{1};
    FakeDatabase b{2};
    cStore store;
};

TEST_F(StoreFixture, OldRecordsInTwoDatabasesStayWhileTheSaveRunsAndTheNamesAreSet)
{
    const Zo::ResourceKey key{0x1234u, ModelKind::kCreature, 0x40626200u};
    a.Add(key);
    a.Add({0x1234u, 0x1A99B06Bu, 0x40626200u});
    a.Add({0x9999u, 0x1A99B06Bu, 0x40626200u}); // another creation
    b.Add({0x1234u, 0x2F7D0004u, 0x40626201u});
    ASSERT_TRUE(resources.RegisterDatabase(true, &a, 10));
    ASSERT_TRUE(resources.RegisterDatabase(true, &b, 5));

    mode->Save(key, 0);
    EXPECT_EQ(mode->GetSaveState(), 1);
    // Nothing stored goes before the new records are written.
    EXPECT_EQ(a.mDeletes, 0);
    EXPECT_EQ(b.mDeletes, 0);
    std::u16string name;
    resources.GetKeyName({0x1234u, 0x2F7D0004u, 0x40626201u}, name);
    EXPECT_EQ(name.rfind(u"Beast_0x40626201!0x00001234.", 0), 0u);
    resources.GetKeyName({0x1234u, 0x030BDEE3u, 0x40626200u}, name);
    EXPECT_EQ(name.rfind(u"Beast_0x40626200!0x00001234.", 0), 0u);
}

} // namespace
} // namespace editormodetest
