#pragma once
// A test fixture with a running System on a recording allocator and the recording voice host,
// and "print" boxes that append their lines to `lines`.

#include "../PatchTestSupport.h"
#include "FakeVoiceHost.h"

#include "audio/patches/System.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZoPd::PdTest {

class SystemFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateSingleton(GameConfiguration(&allocator, &host)));
        system = GetSingleton();
        InstallRecordingPrint(&lines);
    }
    void TearDown() override
    {
        EXPECT_TRUE(DestroySingleton());
        EXPECT_EQ(allocator.LiveBlocks(), 0u);
    }
    static std::string Patch(const std::string& body) { return "#N canvas 0 0 100 100 10;\n" + body; }
    // Loads a bundle of the records (the first names it) and makes an instance of its main patch.
    int32_t Instance(const std::vector<std::pair<std::string, std::string>>& records)
    {
        bundles.push_back(Form2Bundle(records));
        uint32_t hash = 0;
        EXPECT_TRUE(system->LoadBundle(bundles.back().data(), bundles.back().size(), &hash));
        int32_t id = -1;
        EXPECT_TRUE(system->CreateInstance(hash, &id));
        return id;
    }
    int32_t Instance(const char* name, const std::string& text) { return Instance({{name, text}}); }
    uint32_t Id(const char* name) { return system->HashName(name); }

    cRecordingAllocator allocator;
    cFakeVoiceHost host;
    System* system = nullptr;
    std::vector<std::string> lines;
    std::vector<std::vector<unsigned char>> bundles;
};

} // namespace ZoPd::PdTest
