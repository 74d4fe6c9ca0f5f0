/*
 * Bundles are built byte by byte in memory and given to an AssetManager, which is then asked for
 * record texts and for the state of the buffers. The helpers write the numeric record forms, while
 * the padded form is spelled out by hand. The fixture starts an engine and a manager for each
 * test, and its Lookup releases what it finds, so tests that need a held text call LookupPatchText
 * themselves. Buffers belong to the tests and have to outlive their use by the manager, which is
 * why IsBufferReleased is checked so often.
 */
#include "PatchTestSupport.h"

#include "audio/patches/AssetManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ZoPd {
namespace {

using PdTest::Sym;
using Bytes = std::vector<unsigned char>;

// Least significant byte first whatever the host's order: 2 becomes 02 00 00 00.
void PutU32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void PutText(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

// Header with a numeric record form.
Bytes Header(uint32_t form, uint32_t first, uint32_t second, uint32_t version = 2)
{
    // 24 bytes: the magic, then five words. The word after the version is filler that loading must
    // not depend on; the last two are the record counts of the two sections.
    Bytes b;
    PutText(b, "ZoPD");
    PutU32(b, form);
    PutU32(b, version);
    PutU32(b, 0xDEADBEEF);
    PutU32(b, first);
    PutU32(b, second);
    return b;
}
// A name ended by NUL, a 32-bit length, then the data without a terminator. There is no type tag
// in this form.
void Form2Record(Bytes& b, const std::string& name, const std::string& data)
{
    PutText(b, name);
    b.push_back(0);
    PutU32(b, static_cast<uint32_t>(data.size()));
    PutText(b, data);
}

class AssetManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.ready);
        // True lets a bundle replace a loaded one of the same name; ReplacementAndShutdown also
        // tries false.
        ASSERT_TRUE(assets.InitAssetManager(true));
    }
    std::string Lookup(const char* bundle, const char* record, const char* type)
    {
        const char* data = nullptr;
        uint32_t length = 0;
        if (!assets.LookupPatchText(Sym(bundle), Sym(record), Sym(type), &data, &length))
            return "<none>";
        std::string text(data, length);
        EXPECT_TRUE(assets.ReleasePatchText(data));
        return text;
    }

    // Declared before the manager so that it is destroyed after it.
    PdTest::cEngine engine;
    AssetManager assets;
};

TEST_F(AssetManagerTest, Form2BundleIsNamedAfterItsFirstRecord)
{
    Bytes b = Header(2, 3, 0);
    Form2Record(b, "main", "M");
    Form2Record(b, "voice", "V");
    Form2Record(b, "tail", "T");
    t_symbol name{};
    ASSERT_TRUE(assets.LoadBundle(b.data(), b.size(), &name));
    EXPECT_STREQ(name.text, "main");
    EXPECT_TRUE(assets.IsBundleLoaded(Sym("main")));
    EXPECT_EQ(Lookup("main", "voice", "pd"), "V");
    EXPECT_EQ(Lookup("main", "tail", "pd"), "T");
    EXPECT_EQ(Lookup("main", "voice", "snr"), "<none>");
    EXPECT_EQ(Lookup("", "voice", "pd"), "<none>");
    EXPECT_EQ(Lookup("", "main", "pd"), "M"); // the empty name means the record's own bundle

    Bytes other = Header(2, 1, 0);
    Form2Record(other, "voice", "own");
    ASSERT_TRUE(assets.LoadBundle(other.data(), other.size(), &name));
    EXPECT_EQ(Lookup("", "voice", "pd"), "own");
    EXPECT_EQ(Lookup("main", "voice", "pd"), "V");
}

TEST_F(AssetManagerTest, RecordsOfOneNameAndDifferentTypesAreKeptApart)
{
    // Form 3: counted names, type tags.
    Bytes b = Header(3, 2, 1);
    // The name count includes the NUL, so "kit" is written with 4. The tag takes exactly four
    // bytes, which "pd\0" fills together with its literal's own terminator.
    auto record = [&](const std::string& name, const char tag[4], const std::string& data) {
        PutU32(b, static_cast<uint32_t>(name.size() + 1));
        PutText(b, name);
        b.push_back(0);
        b.insert(b.end(), tag, tag + 4);
        PutU32(b, static_cast<uint32_t>(data.size()));
        PutText(b, data);
    };
    record("kit", "pd\0", "patch");
    record("hits", "grp", "group");
    // The third record falls into the second section and is still expected as "pd", so in this
    // form the tag decides the type.
    record("hits", "pd\0", "other patch");
    t_symbol name{};
    ASSERT_TRUE(assets.LoadBundle(b.data(), b.size(), &name));
    EXPECT_STREQ(name.text, "kit");
    EXPECT_EQ(Lookup("kit", "hits", "grp"), "group");
    EXPECT_EQ(Lookup("kit", "hits", "pd"), "other patch");
    EXPECT_EQ(Lookup("kit", "hits", "snr"), "<none>");
}

TEST_F(AssetManagerTest, PaddedFormFromHandWrittenBytes)
{
    // "ZoPD 1.0", version 2, unused word, 1 + 1 records; names padded with spaces to 25 bytes.
    std::string fixture = std::string("ZoPD 1.0") + std::string("\x02\0\0\0" "\0\0\0\0" "\x01\0\0\0" "\x01\0\0\0", 16) +
                          "drum                     " + std::string("\x03\0\0\0", 4) + "abc" +
                          "rim shot                 " + std::string("\x01\0\0\0", 4) + "z";
    // Guards the hand-counted padding and the explicit lengths, which are needed because the
    // literals contain NUL bytes. The sum is 86.
    ASSERT_EQ(fixture.size(), 24u + 25 + 4 + 3 + 25 + 4 + 1);
    t_symbol name{};
    ASSERT_TRUE(assets.LoadBundle(fixture.data(), fixture.size(), &name));
    EXPECT_STREQ(name.text, "drum");
    EXPECT_EQ(Lookup("drum", "drum", "pd"), "abc");
    EXPECT_EQ(Lookup("drum", "rim", "snr"), "z"); // the name ends at the first space
}

TEST_F(AssetManagerTest, MalformedBundlesAreRefusedAndLeaveNothingLoaded)
{
    // A well-formed bundle when the version is 2, so a case made from it fails for the one thing
    // it changes.
    auto form2 = [](uint32_t version) {
        Bytes b = Header(2, 2, 0, version);
        Form2Record(b, "main", "M");
        Form2Record(b, "next", "NN");
        return b;
    };
    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"version 1", form2(1)});
    Bytes pastEnd = form2(2);
    // The bundle ends in the length 02 00 00 00 and "NN", so six bytes from the end is the low
    // byte of that length.
    pastEnd[pastEnd.size() - 6] = 3; // "next" announces 3 data bytes where 2 are left
    cases.push_back({"data one byte past the end", pastEnd});
    Bytes noNul = Header(2, 2, 0);
    Form2Record(noNul, "main", "M");
    PutText(noNul, "next");
    cases.push_back({"second name without NUL", noNul});
    // The counts promise one record in each section, but the bytes end after the first.
    Bytes missing = Header(2, 1, 1);
    Form2Record(missing, "main", "M");
    cases.push_back({"second section short of a record", missing});
    // The bundle takes its name from the first record, and here the first section has none.
    cases.push_back({"first count 0", Header(2, 0, 0)});
    Bytes magic = form2(2);
    magic[0] = 'z';
    cases.push_back({"magic", magic});
    cases.push_back({"form 4", Header(4, 1, 0)});
    std::string noSpace = std::string("ZoPD 1.0") + std::string("\x02\0\0\0\0\0\0\0\x01\0\0\0\0\0\0\0", 16) +
                          std::string(25, 'x') + std::string("\0\0\0\0", 4);
    cases.push_back({"padded name without space", Bytes(noSpace.begin(), noSpace.end())});
    Bytes tagged = Header(3, 1, 0);
    PutU32(tagged, 100); // the name field reaches past the buffer
    PutText(tagged, "main");
    tagged.push_back(0);
    cases.push_back({"form 3 name count past the end", tagged});

    // The cases share one manager, so the zero bundle count also shows that nothing piles up from
    // one refusal to the next.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        t_symbol name{};
        EXPECT_FALSE(assets.LoadBundle(c.bytes.data(), c.bytes.size(), &name));
        EXPECT_EQ(assets.GetBundleCount(), 0u);
        // A refused buffer has to count as released, so that its owner may free it.
        EXPECT_TRUE(assets.IsBufferReleased(c.bytes.data()));
        EXPECT_FALSE(assets.IsBundleLoaded(Sym("main")));
    }
    // Refused loads must also give back whatever they allocated under these tags.
    EXPECT_EQ(engine.allocator.Blocks("ZoPd/ReleaseMap"), 0u);
    EXPECT_EQ(engine.allocator.Blocks("ZoPd/map"), 0u);
    EXPECT_EQ(engine.allocator.Blocks("ZoPd/AssetManager"), 0u);
}

// Unloading removes the name at once, but the buffer stays in use while a looked-up text points
// into it. The release ends that, and a second release or unload of the same thing reports false.
TEST_F(AssetManagerTest, LookupKeepsAnUnloadedBufferUntilReleased)
{
    Bytes b = Header(2, 1, 0);
    Form2Record(b, "main", "text");
    t_symbol name{};
    ASSERT_TRUE(assets.LoadBundle(b.data(), b.size(), &name));
    const char* data = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(assets.LookupPatchText(Sym("main"), Sym("main"), Sym("pd"), &data, &length));
    // The bundle is identified by its buffer's address, and its name comes back through the last
    // argument.
    ASSERT_TRUE(assets.UnloadBundle(b.data(), &name));
    EXPECT_STREQ(name.text, "main");
    EXPECT_FALSE(assets.IsBundleLoaded(Sym("main")));
    EXPECT_FALSE(assets.IsBufferReleased(b.data()));
    EXPECT_TRUE(assets.ReleasePatchText(data));
    EXPECT_TRUE(assets.IsBufferReleased(b.data()));
    EXPECT_FALSE(assets.ReleasePatchText(data));
    EXPECT_FALSE(assets.UnloadBundle(b.data(), &name));
}

TEST_F(AssetManagerTest, ReplacementAndShutdown)
{
    Bytes first = Header(2, 1, 0), second = Header(2, 1, 0);
    Form2Record(first, "main", "old");
    Form2Record(second, "main", "new");
    t_symbol name{};
    ASSERT_TRUE(assets.LoadBundle(first.data(), first.size(), &name));
    const char* held = nullptr;
    uint32_t length = 0;
    // Held on purpose across the replacement, so the old buffer cannot be released when the new
    // bundle takes over the name.
    ASSERT_TRUE(assets.LookupPatchText(Sym("main"), Sym("main"), Sym("pd"), &held, &length));
    ASSERT_TRUE(assets.LoadBundle(second.data(), second.size(), &name));
    EXPECT_EQ(Lookup("main", "main", "pd"), "new");
    EXPECT_FALSE(assets.IsBufferReleased(first.data())); // the held lookup keeps it
    // False reports the text still held, yet both buffers are released, so held must not be read
    // from here on.
    EXPECT_FALSE(assets.UnloadAllBundles());          // it was still held
    EXPECT_TRUE(assets.IsBufferReleased(first.data()));
    EXPECT_TRUE(assets.IsBufferReleased(second.data()));

    // With replacement off, the second "main" is refused. Its name is still reported and its
    // buffer counts as released at once, while the first bundle stays loaded.
    AssetManager strict;
    strict.InitAssetManager(false);
    ASSERT_TRUE(strict.LoadBundle(first.data(), first.size(), &name));
    EXPECT_FALSE(strict.LoadBundle(second.data(), second.size(), &name));
    EXPECT_STREQ(name.text, "main");
    EXPECT_TRUE(strict.IsBufferReleased(second.data()));
    EXPECT_TRUE(strict.UnloadAllBundles());
}

// RecordSns has no context argument, so it collects into a global that the test clears before
// loading.
std::vector<std::string> gSnsRecords;
void RecordSns(const char* name, const void* data, uint32_t length)
{
    // Built from pointer and length because the data in a bundle has no terminator.
    gSnsRecords.push_back(std::string(name) + "=" + std::string(static_cast<const char*>(data), length));
}

TEST_F(AssetManagerTest, SnsRecordsReachTheRecordCallback)
{
    Bytes b = Header(3, 1, 2);
    auto record = [&](const std::string& name, const char tag[4], const std::string& data) {
        PutU32(b, static_cast<uint32_t>(name.size() + 1));
        PutText(b, name);
        b.push_back(0);
        b.insert(b.end(), tag, tag + 4);
        PutU32(b, static_cast<uint32_t>(data.size()));
        PutText(b, data);
    };
    // One record of each of three types; the single expected entry "a=1" shows that neither "pd"
    // nor "snr" reaches the callback.
    record("main", "pd\0", "p");
    record("a", "sns", "1");
    record("b", "snr", "2");
    gSnsRecords.clear();
    assets.SetBundleRecordCallback(RecordSns);
    t_symbol name{};
    ASSERT_TRUE(assets.LoadBundle(b.data(), b.size(), &name));
    EXPECT_EQ(gSnsRecords, std::vector<std::string>{"a=1"});
    EXPECT_TRUE(assets.UnloadAllBundles());
}

} // namespace
} // namespace ZoPd
