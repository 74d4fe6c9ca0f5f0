/*
 * Writes small arenas to byte images, loads the images into fresh blocks and checks the exact
 * words, the resolved links and the refusal of damaged data. The type callbacks talk to the tests
 * through file-level variables: NodeUnfix takes link targets from gLinks, NodeFixup records
 * results in gResolved, and NodeRelease logs tags in gReleasedTags. SetUp clears these, so no test
 * sees another's entries. The fixture builds and writes an arena, while Loaded drives one load and
 * owns its blocks.
 */
#include "CoreFixture.h"

#include "platform/src/core/Allocator.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/core/ArenaLoader.h"
#include "platform/src/core/ArenaWriter.h"
#include "platform/src/core/TypeRegistry.h"

#include <cstring>
#include <map>
#include <vector>

using namespace tz::core;

namespace {

constexpr uint32_t kNodeType = 0x20003;

// A test object: a tag and a link that is a reference while written and loaded.
struct Node
{
    uint32_t tag;
    uint32_t link;
    uint32_t pad[2];
};

std::map<const void*, const void*> gLinks;    // live object -> what its link points at
std::map<uint32_t, const void*> gResolved;    // tag -> resolved link after loading
std::vector<uint32_t> gReleasedTags;
// The tag whose fixup reports failure; -1 matches none of the tags used here.
int gFailTag = -1;

// Turns the live pointer kept in gLinks into a reference while writing. The lookup goes by object
// address, so gLinks must be keyed on the objects of the arena being written. A node without an
// entry yields null from operator[], and so refers to the null object.
ArenaContext* NodeUnfix(void* object, ArenaContext* context)
{
    auto* node = static_cast<Node*>(object);
    uint32_t reference = kNoReference;
    context->arena->MakeReference(gLinks[object], &reference);
    node->link = reference;
    return context;
}
// Returning 0 makes the whole load fail. The check comes before the recording, so a failing node
// leaves nothing in gResolved.
int NodeFixup(void* object, ArenaContext* context)
{
    auto* node = static_cast<Node*>(object);
    if (int(node->tag) == gFailTag)
        return 0;
    gResolved[node->tag] = context->arena->Resolve(node->link);
    return 1;
}
void NodeRelease(void* object) { gReleasedTags.push_back(static_cast<Node*>(object)->tag); }

uint32_t Word(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
// The offset need not be a multiple of 4, hence memcpy: the magic case below writes at 1, over
// bytes 1 to 4.
void SetWord(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

class ArenaImageTest : public CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        TypeRecord* r = TypeRegistry::FindOrAdd(kNodeType);
        r->Unfix = NodeUnfix;
        r->Fixup = NodeFixup;
        r->Release = NodeRelease;
        gLinks.clear();
        gResolved.clear();
        gReleasedTags.clear();
        gFailTag = -1;
    }
    void TearDown() override
    {
        // Destruction calls NodeRelease on the nodes, so it runs before the base class takes its
        // own state down.
        Arena::Destroy(mArena);
        CoreFixture::TearDown();
    }

    // Objects added to the arena live in the fixture: the arena releases them in TearDown,
    // after the test body's locals are gone.
    Node mNodes[4] = {};

    // Places an arena in mStorage, with kNodeType as the one type beyond the built-in ones. Call
    // it once per test: assign zeroes the storage in which an earlier arena would still live. A
    // failed ASSERT leaves only this helper, not the test that called it.
    void MakeArena(uint32_t entries)
    {
        const uint32_t types[] = {kNodeType};
        mStorage.assign(1024, 0);
        uint8_t* manifest = reinterpret_cast<uint8_t*>(mStorage.data()) + kArenaHeaderSize;
        // The manifest is built before Create, which takes a pointer to it, and sits directly
        // behind the space for the header.
        ASSERT_TRUE(Arena::BuildManifest(manifest, 1, types, 0, nullptr));
        MemoryBlocks b;
        b.blocks[0] = mStorage.data();
        mArena = Arena::Create(b, entries, false, 0x1234, manifest, MemoryRequirement{}, &mTable);
        ASSERT_NE(mArena, nullptr);
    }

    // Writes mArena to a byte vector. The phases have a fixed order: Begin, layout steps until one
    // reports no more work, the sink, then write steps until they end as well. The failure flag is
    // read before Finish closes the context.
    std::vector<uint8_t> Write(uint32_t start = 0)
    {
        std::vector<uint8_t> out;
        ArenaContext c;
        ArenaContext::Init(&c);
        EXPECT_TRUE(ArenaWriter::Begin(&c, mArena, start));
        while (ArenaWriter::LayoutStep(&c))
            ;
        EXPECT_EQ(ArenaWriter::SetSinkWithUserData(&c, Sink, &out), 1);
        while (ArenaWriter::WriteStep(&c))
            ;
        EXPECT_FALSE(c.failed);
        ArenaContext::Finish(&c);
        return out;
    }

    std::vector<uint32_t> mStorage;
    Arena* mArena = nullptr;
};

// Loads an image copied to fresh blocks; returns the load's result.
struct Loaded
{
    // Runs a load as far as it gets. An early return leaves result at 0 and arena null, which is
    // what the tests of refused images look for, and the destructor still cleans up because the
    // constructor itself has completed.
    explicit Loaded(const std::vector<uint8_t>& image)
    {
        ArenaContext::Init(&context);
        if (!ArenaLoader::Prepare(image.data(), image.size(), GetAllocator(), &blocks))
            return;
        MemoryRequirement r;
        ArenaLoader::ReadRequirement(image.data(), image.size(), &r);
        // The address of result is handed over here and the value is read only after the fixup
        // steps, so it has to stay valid until they end.
        if (!ArenaLoader::Begin(&context, blocks, r.kinds[0].size, &result))
            return;
        while (ArenaLoader::FixupStep(&context))
            ;
        // After a failure the release steps undo the fixups already made. The arena member stays
        // null, so the destructor does not destroy a partly loaded arena.
        if (result == 0)
            while (ArenaLoader::ReleaseStep(&context))
                ;
        else
            arena = context.arena;
    }
    ~Loaded()
    {
        // The loaded arena lies in blocks, so it is destroyed before they are freed.
        ArenaContext::Finish(&context);
        Arena::Destroy(arena);
        GetAllocator()->Free(&blocks);
    }
    ArenaContext context;
    MemoryBlocks blocks;
    int result = 0;
    Arena* arena = nullptr;
};

} // namespace

TEST_F(ArenaImageTest, EmptyArenaImageHasTheHeaderManifestAndEmptyDictionary)
{
    MakeArena(4);
    const std::vector<uint8_t> image = Write();
    // The header takes 152 bytes and the manifest 140: a section table of 28, then 36 for types,
    // 36 for arenas, 28 for sub-references and 12 for names.
    ASSERT_GE(image.size(), 152u + 140u);
    const uint8_t magic[28] = {0x89, 'T', 'Z', '4', 'w', '3', '2', 0, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0x20,
                               0x04, 0,    '4', '5', '4', 0,   '0', '0', '0', 0, 0,    0,    0,    0};
    EXPECT_EQ(std::memcmp(image.data(), magic, 28), 0);
    EXPECT_EQ(Word(image, 28), 0x1234u);
    EXPECT_EQ(Word(image, 32), 0u); // capacity = entries
    EXPECT_EQ(Word(image, 36), 0u);
    EXPECT_EQ(Word(image, 44), 0u);
    EXPECT_EQ(Word(image, 52), 152u);
    EXPECT_EQ(Word(image, 56), 0u);
    for (size_t at = 132; at < 152; at += 4)
        EXPECT_EQ(Word(image, at), 0u) << at;
    // Manifest: type, 4 sections, table at 12, sections right after it.
    EXPECT_EQ(Word(image, 152), 0x10004u);
    EXPECT_EQ(Word(image, 156), 4u);
    EXPECT_EQ(Word(image, 160), 12u);
    EXPECT_EQ(Word(image, 164), 28u);
    const size_t types = 152 + 28;
    EXPECT_EQ(Word(image, types), 0x10005u);
    EXPECT_EQ(Word(image, types + 4), 6u);
    // The five built-in ids come first, so the arena's own type gets index 5.
    const uint32_t ids[] = {0, 0x10030, 0x10031, 0x10032, 0x10010, kNodeType};
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(Word(image, types + 12 + 4 * i), ids[i]);
    const size_t arenas = types + 12 + 24;
    EXPECT_EQ(Word(image, arenas), 0x10006u);
    EXPECT_EQ(Word(image, arenas + 4), 3u);
    // The arena lists its own id first and the global arena second.
    EXPECT_EQ(Word(image, arenas + 12), 0x1234u);
    EXPECT_EQ(Word(image, arenas + 16), kGlobalArenaId);
    const size_t sub = arenas + 12 + 24;
    EXPECT_EQ(Word(image, sub), 0x10007u);
    // 152 + 140 = 292, the end of the manifest; the dictionary offset checked below is the same
    // number.
    EXPECT_EQ(Word(image, sub + 4), 152u + 92u + 24u + 24u);
    EXPECT_EQ(Word(image, sub + 24), 0u);
    EXPECT_EQ(Word(image, sub + 28), 0x10008u);
    // Dictionary right after the manifest; no disposable data.
    EXPECT_EQ(Word(image, 48), 152u + 92u + 24u + 24u);
    // Word 68 is the size of the main data and word 76 that of the disposable data, so here the
    // main data is the whole image.
    EXPECT_EQ(image.size(), Word(image, 68));
    EXPECT_EQ(Word(image, 76), 0u);

    Loaded loaded(image);
    ASSERT_EQ(loaded.result, 1);
    ASSERT_NE(loaded.arena, nullptr);
    EXPECT_NE(static_cast<void*>(loaded.arena), static_cast<void*>(mArena));
    EXPECT_EQ(loaded.arena->Id(), 0x1234u);
    EXPECT_EQ(loaded.arena->EntryCount(), 0u);
    // 0x400000 is the reference of the global arena's null object, so it needs no entry in this
    // arena.
    EXPECT_EQ(loaded.arena->Resolve(0x400000), nullptr);
}

TEST_F(ArenaImageTest, PopulatedArenaRoundTripsAtAnotherAddress)
{
    MakeArena(8);
    Node &a = mNodes[0], &b = mNodes[1], &c = mNodes[2];
    a = {1, 0, {0, 0}};
    b = {2, 0, {0, 0}};
    c = {3, 0, {0, 0}};
    alignas(16) uint8_t disposable[20] = "disposable bytes";
    MemoryRequirement r;
    r.kinds[0] = {sizeof(Node), 8};
    MemoryBlocks blocks;
    blocks.blocks[0] = &a;
    mArena->AddObject(blocks, r, kNodeType);
    blocks.blocks[0] = &b;
    blocks.blocks[1] = disposable;
    r.kinds[1] = {20, 16};
    // The disposable block takes an entry of its own ahead of its object, so it gets index 1 and b
    // gets index 2.
    mArena->AddObject(blocks, r, kNodeType);
    blocks.blocks[0] = &c;
    blocks.blocks[1] = nullptr;
    // The requirement still describes 20 bytes of kind 1, but with a null block only the object is
    // entered, at index 3. That makes four entries in all.
    mArena->AddObject(blocks, r, kNodeType);
    gLinks[&a] = &b;                                    // an object of the arena
    gLinks[&b] = reinterpret_cast<uint8_t*>(&a) + 8;   // inside one: a sub-reference
    gLinks[&c] = nullptr;                               // the global null object

    const std::vector<uint8_t> image = Write();
    EXPECT_EQ(Word(image, 36), 4u);
    EXPECT_EQ(Word(image, 40), 8u); // main alignment: the largest object alignment
    EXPECT_EQ(image.size(), uint64_t(Word(image, 68)) + Word(image, 76));
    // The 20 disposable bytes are counted apart from the main size, and the two sizes add up to
    // the image.
    EXPECT_EQ(Word(image, 76), 20u);

    Loaded loaded(image);
    ASSERT_EQ(loaded.result, 1);
    Arena* l = loaded.arena;
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->EntryCount(), 4u);
    auto* la = static_cast<Node*>(l->EntryObject(0));
    auto* lb = static_cast<Node*>(l->EntryObject(2));
    ASSERT_NE(la, nullptr);
    EXPECT_EQ(la->tag, 1u);
    EXPECT_EQ(lb->tag, 2u);
    EXPECT_EQ(gResolved[1], lb);
    EXPECT_EQ(gResolved[2], reinterpret_cast<uint8_t*>(la) + 8);
    // Counted first, because operator[] below would itself insert a null for a missing tag and
    // hide a fixup that did not run.
    EXPECT_EQ(gResolved.count(3), 1u);
    EXPECT_EQ(gResolved[3], nullptr);
    EntryInfo info;
    ASSERT_EQ(Arena::GetEntryInfo(l, 2, &info), 1);
    ASSERT_NE(info.blocks.blocks[1], nullptr);
    EXPECT_STREQ(static_cast<const char*>(info.blocks.blocks[1]), "disposable bytes");
    // The writer left the live arena's objects as they were, and the loaded arena's
    // image can be written again identically.
    EXPECT_EQ(mArena->EntryObject(0), &a);
    // NodeUnfix looks links up by address, so the loaded nodes need their own entries before they
    // can be written.
    gLinks[la] = lb;
    gLinks[lb] = reinterpret_cast<uint8_t*>(la) + 8;
    gLinks[l->EntryObject(3)] = nullptr;
    // Write works on mArena, so the loaded arena is swapped in for one call. The original must go
    // back: otherwise TearDown and the destructor of Loaded would both destroy the loaded arena,
    // and the first would never be released.
    Arena* original = mArena;
    mArena = l;
    const std::vector<uint8_t> again = Write();
    mArena = original;
    ASSERT_EQ(again.size(), image.size());
    for (size_t i = 0; i < image.size(); ++i)
        EXPECT_EQ(again[i], image[i]) << "byte " << i;
}

TEST_F(ArenaImageTest, MisalignedStartFailsAndMeasuringPassWritesNothing)
{
    MakeArena(2);
    Node& a = mNodes[0];
    a = {1, 0, {0, 0}};
    MemoryRequirement r;
    r.kinds[0] = {sizeof(Node), 8};
    MemoryBlocks blocks;
    blocks.blocks[0] = &a;
    mArena->AddObject(blocks, r, kNodeType);
    for (bool withSink : {true, false}) {
        ArenaContext c;
        ArenaContext::Init(&c);
        ASSERT_TRUE(ArenaWriter::Begin(&c, mArena, 4));
        while (ArenaWriter::LayoutStep(&c))
            ;
        std::vector<uint8_t> out;
        // Begin and the layout accept a start of 4; it is setting a real sink that gets refused.
        // With a null sink the write steps run through, and out stays empty.
        const int ok = withSink ? ArenaWriter::SetSinkWithUserData(&c, Sink, &out) : ArenaWriter::SetSink(&c, nullptr);
        EXPECT_EQ(ok, withSink ? 0 : 1);
        if (ok)
            while (ArenaWriter::WriteStep(&c))
                ;
        EXPECT_TRUE(out.empty());
        ArenaContext::Finish(&c);
    }
}

TEST_F(ArenaImageTest, FailedFixupReleasesEarlierObjectsInReverse)
{
    MakeArena(4);
    Node* nodes = mNodes;
    nodes[0] = {1, 0, {0, 0}};
    nodes[1] = {2, 0, {0, 0}};
    nodes[2] = {3, 0, {0, 0}};
    MemoryRequirement r;
    r.kinds[0] = {sizeof(Node), 4};
    for (int i = 0; i < 3; ++i) {
        Node& n = nodes[i];
        MemoryBlocks blocks;
        blocks.blocks[0] = &n;
        mArena->AddObject(blocks, r, kNodeType);
    }
    const std::vector<uint8_t> image = Write();
    // Fixup reaches the nodes in order, so tags 1 and 2 have succeeded when 3 fails. Only those
    // two are released, the later one first.
    gFailTag = 3;
    Loaded loaded(image);
    EXPECT_EQ(loaded.result, 0);
    // mArena is still alive here, so the logged tags come from the failed load alone.
    EXPECT_EQ(gReleasedTags, (std::vector<uint32_t>{2, 1}));
}

TEST_F(ArenaImageTest, CorruptImagesAreRefused)
{
    MakeArena(4);
    Node &a = mNodes[0], &b = mNodes[1];
    a = {1, 0, {0, 0}};
    b = {2, 0, {0, 0}};
    MemoryRequirement r;
    r.kinds[0] = {sizeof(Node), 4};
    MemoryBlocks blocks;
    blocks.blocks[0] = &a;
    mArena->AddObject(blocks, r, kNodeType);
    blocks.blocks[0] = &b;
    mArena->AddObject(blocks, r, kNodeType);
    // Pointing 4 bytes into the first node creates a sub-reference pair, which the pair cases need
    // as something to damage.
    gLinks[&b] = reinterpret_cast<uint8_t*>(&a) + 4;
    const std::vector<uint8_t> good = Write();
    {
        // The undamaged image has to load, or the refusals below would prove nothing.
        Loaded check(good);
        ASSERT_EQ(check.result, 1);
    }
    const uint32_t dictionary = Word(good, 48);
    // 152 + 28 + 36 + 36 = 252: the sub-reference section follows the header, section table, types
    // and arenas.
    const uint32_t sub = 152 + 28 + 12 + 24 + 12 + 24;
    const uint32_t pairs = Word(good, sub + 20);
    const uint32_t mainSize = Word(good, 68);
    // A dictionary entry is 24 bytes long, with its position at 0, size at 8, alignment at 12,
    // type index at 16 and type id at 20.
    const uint32_t secondEntry = dictionary + 24;
    const uint32_t firstObject = Word(good, dictionary);
    struct Case
    {
        const char* what;
        size_t at;
        uint32_t value;
        size_t at2 = 0; // a second word to change when not 0
        uint32_t value2 = 0;
    };
    // A second word is changed where one alone could be refused for another reason: the entry
    // moved to firstObject + 2 also gets alignment 1, which permits that position, leaving the
    // 4-byte rule to refuse it. In the overlap case a node is 16 bytes, so firstObject + 8 lies in
    // its middle.
    const Case cases[] = {
        {"magic", 1, 0x12345678},
        {"entry count above capacity", 36, 9},
        {"compact flag", 44, 0x80000},
        {"dictionary past the end", 48, 0xFFFFFF00},
        {"manifest offset", 52, 0x7FFFFFF0},
        {"main size beyond the data", 68, 0x100000},
        {"alignment not a power of two", 72, 3},
        {"section type", 152 + 28, 0x10009},
        {"types count", 152 + 28 + 4, 0x40000000},
        {"entry offset past the end", dictionary, 0x7FFFFFF0},
        {"entry size past the end", dictionary + 8, 0x10000},
        {"type index beyond the types", dictionary + 16, 40},
        {"unknown type", dictionary + 20, 0x9999},
        {"sub-reference count", sub + 24, 0x300000},
        {"pair into the sub-reference dictionary", pairs, 0x800000},
        {"pair offset beyond its object", pairs + 4, 64},
        {"names reference to a plain object", sub + 28 + 8, 1},
        {"entry of size 0", secondEntry + 8, 0},
        {"entry of size 0 at the end of the main block", secondEntry, mainSize, secondEntry + 8, 0},
        {"entry over the manifest", dictionary, 152},
        {"entry over the dictionary", secondEntry, dictionary},
        {"entries that overlap", secondEntry, firstObject + 8},
        {"entry off a 4-byte boundary", dictionary, firstObject + 2, dictionary + 12, 1},
        {"unstored block larger than its entries", 68 + 16, 0xFFFFFF00},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        // Keeps SetWord inside the vector, whose size depends on the image written above.
        ASSERT_LE(c.at + 4, bad.size()) << c.what;
        SetWord(bad, c.at, c.value);
        if (c.at2)
            SetWord(bad, c.at2, c.value2);
        Loaded loaded(bad);
        EXPECT_EQ(loaded.result, 0) << c.what;
        EXPECT_EQ(loaded.arena, nullptr) << c.what;
    }
    // Truncated data.
    std::vector<uint8_t> cut(good.begin(), good.begin() + 200);
    // 200 bytes keep the whole header but only the first 48 bytes of the manifest.
    Loaded loaded(cut);
    EXPECT_EQ(loaded.result, 0);
}
