#include "PatchTestSupport.h"

#include "audio/patches/PdAlloc.h"
#include "audio/patches/PdClass.h"
#include "audio/patches/PooledHashMap.h"
#include "audio/patches/SymbolTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Hash values were worked out with a few lines of python3 following the FNV-1 rule (multiply
// by 16777619, then exclusive-or the lower-cased byte, from 0x811c9dc5).

namespace ZoPd {
namespace {

using PdTest::cEngine;
using PdTest::Sym;

TEST(SymbolTableTest, BuiltinsAndCaseFolding)
{
    cEngine engine;
    ASSERT_TRUE(engine.ready);
    EXPECT_EQ(SymbolHash(""), 0x811c9dc5u);
    EXPECT_EQ(SymbolHash("bang"), 0x67f9e013u);
    EXPECT_EQ(SymbolHash("BaNg"), 0x67f9e013u);
    EXPECT_EQ(gSymFloat.hash, 0x4edcd7a9u);
    EXPECT_EQ(gSymHashX.hash, 0x2e76c50cu);

    const t_symbol f = Sym("Float");
    EXPECT_TRUE(SameSymbol(f, gSymFloat));
    EXPECT_STREQ(f.text, "float");
    EXPECT_EQ(f.text, gSymFloat.text); // the first spelling is the one kept

    const t_symbol empty = Sym("");
    EXPECT_EQ(empty.hash, 0x811c9dc5u);
    EXPECT_TRUE(SameSymbol(empty, gSymEmpty));

    // A new name keeps its first spelling for every later one.
    const t_symbol mixed = Sym("MixedCase");
    EXPECT_EQ(Sym("mixedcase").text, mixed.text);
    t_symbol found{};
    ASSERT_TRUE(FindSymbolByHash(SymbolHash("MIXEDCASE"), &found));
    EXPECT_STREQ(found.text, "MixedCase");
    EXPECT_FALSE(FindSymbolByHash(SymbolHash("never interned"), &found));
}

// Every text hashes as usual except "collide", which takes the hash of "victim".
uint32_t CollidingHash(const char* text)
{
    return std::strcmp(text, "collide") == 0 ? SymbolHash("victim") : SymbolHash(text);
}

TEST(SymbolTableTest, CollisionInternsAsTheEmptySymbolAndStoresNothing)
{
    cEngine engine(CollidingHash);
    ASSERT_TRUE(engine.ready);
    const t_symbol victim = Sym("victim");
    const uint32_t symbols = engine.table.GetSymbolCount();
    const size_t text = engine.table.GetTextBytes();

    const t_symbol clash = Sym("collide");
    EXPECT_TRUE(SameSymbol(clash, gSymEmpty));
    EXPECT_EQ(engine.table.GetSymbolCount(), symbols);
    EXPECT_EQ(engine.table.GetTextBytes(), text);
    EXPECT_STREQ(Sym("VICTIM").text, victim.text);
}

TEST(SymbolTableTest, PoolAndBufferOverflowToTheOverflowAllocator)
{
    cEngine engine;
    ASSERT_TRUE(engine.ready);
    auto& a = engine.allocator;
    // Set-up allocates one pool block and one bucket array per map, and the text buffer.
    EXPECT_EQ(a.Blocks("ZoPd/Symbols"), 2u);
    EXPECT_EQ(a.Blocks("ZoPd/SymbolBuffer"), 1u);
    EXPECT_EQ(a.Bytes("ZoPd/SymbolBuffer"), 8192u);

    std::vector<std::string> names;
    while (engine.table.GetSymbolCount() < 256)
    {
        names.push_back("name" + std::to_string(names.size()));
        Sym(names.back().c_str());
    }
    EXPECT_EQ(a.Blocks("ZoPd/Symbols"), 2u); // all 256 entries from the pool
    const t_symbol extra = Sym("the 257th");
    EXPECT_STREQ(extra.text, "the 257th");
    EXPECT_EQ(engine.table.GetSymbolCount(), 257u);
    EXPECT_EQ(a.Blocks("ZoPd/Symbols"), 3u); // its entry is an overflow block
    EXPECT_STREQ(Sym("NAME17").text, "name17");

    // A text larger than what is left of the buffer.
    const std::string big(9000, 'x');
    const t_symbol large = Sym(big.c_str());
    ASSERT_NE(large.text, nullptr);
    EXPECT_EQ(std::string(large.text), big);
    EXPECT_EQ(a.Blocks("ZoPd/SymbolBuffer"), 2u);
    EXPECT_EQ(a.Bytes("ZoPd/SymbolBuffer"), 8192u + 9001u);

    // Clearing frees the overflow text; release gives back everything.
    engine.table.Clear();
    EXPECT_EQ(engine.table.GetSymbolCount(), 0u);
    EXPECT_EQ(a.Blocks("ZoPd/SymbolBuffer"), 1u);
    EXPECT_FALSE(FindSymbolByHash(SymbolHash("name17"), nullptr));
}

TEST(SymbolTableTest, TextThatCannotBeStoredInternsAsTheEmptySymbol)
{
    cEngine engine(nullptr, 256, 256);
    ASSERT_TRUE(engine.ready);
    engine.allocator.FailTag("ZoPd/SymbolBuffer"); // the overflow allocator fails texts
    const uint32_t symbols = engine.table.GetSymbolCount();
    EXPECT_TRUE(SameSymbol(Sym(std::string(300, 'z').c_str()), gSymEmpty));
    EXPECT_EQ(engine.table.GetSymbolCount(), symbols);
    EXPECT_STREQ(Sym("short").text, "short"); // still fits into the buffer
}

TEST(SymbolTableTest, BucketCountIsThePrimeAtOrBelowFourThirdsOfCapacity)
{
    PdTest::cRecordingAllocator allocator;
    // floor(capacity x 1.3333334), then the largest prime not above it (2 at most 2).
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 3}, {10, 13}, {256, 337}};
    for (auto [capacity, buckets] : cases)
    {
        PooledHashMap map;
        ASSERT_TRUE(map.Init(capacity, "t", &allocator, nullptr));
        EXPECT_EQ(map.GetBucketCount(), buckets) << capacity;
    }
}

TEST(SymbolTableTest, FailedSetupIsReported)
{
    PdTest::cRecordingAllocator allocator;
    allocator.FailTag("ZoPd/Bindings");
    SymbolTable table;
    EXPECT_FALSE(SetupSymbols(table, 256, 256, 8192, &allocator, &allocator, nullptr));
    SetSymbolTable(nullptr);
}

// ---- bindings --------------------------------------------------------------------------------

struct tProbe : t_receiver
{
    int id;
};

std::vector<int>* gLog = nullptr;
// What the probe with a given id does on a bang (after logging it).
void (*gOnBang)(tProbe* self) = nullptr;

void ProbeBang(t_receiver* r)
{
    auto* self = static_cast<tProbe*>(r);
    gLog->push_back(self->id);
    if (gOnBang)
        gOnBang(self);
}

class BindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.ready);
        gLog = &log;
        gOnBang = nullptr;
        cls = NewClass(Sym("probe"), nullptr, nullptr, sizeof(tProbe), kClassPlain);
        SetBangMethod(cls, ProbeBang);
        for (int i = 0; i < 4; ++i)
        {
            probes[i] = static_cast<tProbe*>(PdAlloc(sizeof(tProbe), "probe"));
            probes[i]->cls = cls;
            probes[i]->id = i + 1;
        }
    }
    void TearDown() override
    {
        for (tProbe* p : probes)
            PdFree(p, sizeof(tProbe));
        gLog = nullptr;
        gOnBang = nullptr;
    }

    cEngine engine;
    std::vector<int> log;
    t_class* cls = nullptr;
    tProbe* probes[4] = {};
};

TEST_F(BindingTest, LaterBindingsFollowTheFirst)
{
    const t_symbol name = Sym("target");
    for (int i = 0; i < 3; ++i)
        BindReceiver(probes[i], name);
    SendBangToName(name);
    EXPECT_EQ(log, (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(FindReceiver(Sym("TARGET")), probes[0]);
    SendBangToName(Sym("nobody")); // nothing bound: nothing happens
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(BindingTest, TwoBindingsTwoCopies)
{
    const t_symbol name = Sym("twice");
    BindReceiver(probes[0], name);
    BindReceiver(probes[0], name);
    SendBangToName(name);
    EXPECT_EQ(log, (std::vector<int>{1, 1}));
    UnbindReceiver(probes[0], name);
    log.clear();
    SendBangToName(name);
    EXPECT_EQ(log, (std::vector<int>{1}));
    UnbindReceiver(probes[1], name); // not bound: nothing happens
    UnbindReceiver(probes[0], name);
    EXPECT_EQ(FindReceiver(name), nullptr);
}

TEST_F(BindingTest, ChangesDuringDeliveryAreSafe)
{
    static t_symbol name;
    static tProbe** all;
    name = Sym("busy");
    all = probes;
    for (int i = 0; i < 3; ++i)
        BindReceiver(probes[i], name); // delivery order 1, 3, 2
    // Probe 1 unbinds itself and probe 3 (next in line) and binds probe 4.
    gOnBang = [](tProbe* self) {
        if (self->id != 1)
            return;
        UnbindReceiver(self, name);
        UnbindReceiver(all[2], name);
        BindReceiver(all[3], name);
    };
    SendBangToName(name);
    EXPECT_EQ(log, (std::vector<int>{1, 2})); // 3 was unbound, 4 came after the start
    log.clear();
    SendBangToName(name);
    EXPECT_EQ(log, (std::vector<int>{2, 4}));
}

TEST_F(BindingTest, ManyReceiversAndFindByClass)
{
    const t_symbol name = Sym("crowd");
    t_class* other = NewClass(Sym("other"), nullptr, nullptr, sizeof(tProbe), kClassPlain);
    SetBangMethod(other, ProbeBang);
    std::vector<tProbe> crowd(40);
    for (size_t i = 0; i < crowd.size(); ++i)
    {
        crowd[i].cls = i == 5 || i == 30 ? other : cls;
        crowd[i].id = int(i);
        BindReceiver(&crowd[i], name);
    }
    SendBangToName(name);
    // First binding first, then the later ones newest first.
    std::vector<int> expected{0};
    for (int i = 39; i >= 1; --i)
        expected.push_back(i);
    EXPECT_EQ(log, expected);
    // The last of its class in delivery order.
    EXPECT_EQ(FindReceiverOfClass(name, other), &crowd[5]);
    EXPECT_EQ(FindReceiverOfClass(Sym("crowd"), nullptr), nullptr);
    for (tProbe& p : crowd)
        UnbindReceiver(&p, name);
}

} // namespace
} // namespace ZoPd
