// Bundles written by tools/make_patch_bundle.py from a patch "kit" (a group "steps" and a
// "groupsize" answering "ask"), a patch "hit", a sample record "hit" and, in form 3, the group
// record "steps" (a b c); form 3 tags the sample record "sns".
#include "support/SystemFixture.h"
#include "testing/paths/TestPaths.h"

#include "audio/patches/Binbuf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ZoPd {
namespace {

std::vector<unsigned char> ReadData(const std::string& name)
{
    const char* folder = std::getenv("QM_TEST_DATA"); // set by CTest; a run by hand uses the paths file
    std::ifstream in((folder ? std::string(folder) : QmTest::TestPath("QM_SOURCE_DIR") + "/audio/patches/tests/data") + "/" +
                         name,
                     std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

using BundleFilesTest = PdTest::SystemFixture;

TEST_F(BundleFilesTest, EveryFormOfTheToolLoads)
{
    struct Case
    {
        const char* file;
        const char* sampleType;
        const char* groupSize; // only form 3 carries the group record
    };
    for (const Case& c : {Case{"kit_form1.bundle", "snr", "none"}, Case{"kit_form2.bundle", "snr", "none"},
                          Case{"kit_form3.bundle", "sns", "size: 3"}})
    {
        SCOPED_TRACE(c.file);
        bundles.push_back(ReadData(c.file));
        ASSERT_FALSE(bundles.back().empty());
        uint32_t hash = 0;
        ASSERT_TRUE(system->LoadBundle(bundles.back().data(), bundles.back().size(), &hash));
        EXPECT_EQ(hash, Id("kit"));
        AssetManager& assets = system->GetAssets();
        const char* data = nullptr;
        uint32_t length = 0;
        ASSERT_TRUE(assets.LookupPatchText(PdTest::Sym("kit"), PdTest::Sym("hit"), PdTest::Sym(c.sampleType), &data,
                                           &length));
        EXPECT_EQ(std::string(data, length), "sample");
        assets.ReleasePatchText(data);

        int32_t id = -1;
        ASSERT_TRUE(system->CreateInstance(hash, &id));
        lines.clear();
        const std::string ask = "ask symbol steps;";
        t_binbuf* b = NewBinbuf();
        ParseText(b, ask.data(), ask.size());
        Evaluate(b, nullptr, 0, nullptr);
        FreeBinbuf(b);
        EXPECT_EQ(lines.empty() ? "none" : lines.back(), c.groupSize);
        EXPECT_TRUE(system->UnloadBundle(bundles.back().data()));
        EXPECT_FALSE(system->IsInstanceBusy(id)); // gone with its bundle
    }
}

} // namespace
} // namespace ZoPd
