// The XML dialect of asset data: tokens, blocks, errors, the node pool, asset blocks of
// source files and library files.

#include "simulator/assets/XmlReader.h"

#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetDataFile.h"
#include "simulator/assets/ParseTree.h"
#include "simulator/assets/XmlLexer.h"
#include "simulator/assets/tests/AssetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV {
namespace {

// Owns the trees of one read, including those left by a failed read. Pass it by reference: a copy
// would hold the same node pointers and free them a second time.
struct Parsed
{
    bool ok = false;
    std::vector<cParseTreeNode*> blocks;
    std::string error;

    ~Parsed()
    {
        // Taken by reference because FreeParseTree also sets the pointer it is given to null.
        for (cParseTreeNode*& b : blocks)
            FreeParseTree(b);
    }
};

void Parse(const std::string& text, Parsed& out)
{
    out.ok = ReadXmlText(text, "test.xml", out.blocks);
    out.error = GetXmlReadError();
}

// Name and value of every node, depth first: "A=1(B=2,C=)".
std::string Shape(const cParseTreeNode* node)
{
    std::string s = std::string(node->mName.c_str()) + "=" + node->mValue.c_str();
    if (node->FirstChild())
    {
        s += "(";
        for (const cParseTreeNode* c = node->FirstChild(); c; c = c->NextSibling())
            s += (c == node->FirstChild() ? "" : ",") + Shape(c);
        s += ")";
    }
    return s;
}

std::string Shapes(const std::vector<cParseTreeNode*>& blocks)
{
    std::string s;
    for (const cParseTreeNode* b : blocks)
        s += (s.empty() ? "" : " ") + Shape(b);
    return s;
}

TEST(XmlReaderTest, FilesOfTheDialect)
{
    // The closing name may differ in case or be a shorter beginning of the opening name ("Abil"
    // for "Ability"), but it may not be longer or empty. Blanks around names and values are
    // dropped, entities stay as written, and declarations and comments are read as ordinary blocks
    // that then fail for want of a closing tag.
    struct Case
    {
        const char* text;
        bool ok;
        // Compared for failed reads too: blocks started before the error stay in the list, as in
        // "A=(B=1)" for an unclosed A. It is empty where the file already fails to open.
        const char* shape;
        const char* error;
    } cases[] = {
        {"<Ability>1</Ability>", true, "Ability=1", ""},
        {"<Ability>1</ability>", true, "Ability=1", ""},
        {"<Ability>1</Abil>", true, "Ability=1", ""},
        {"<Ability>1</Abilities>", false, "Ability=1", "couldn't read xml file test.xml"},
        {"<Ability>1</>", false, "Ability=1", "couldn't read xml file test.xml"},
        {"<A>  </A>", true, "A=", ""},
        {"<A>x & y > z \"q\" = r</A>", true, "A=x & y > z \"q\" = r", ""},
        {"<A&amp;b>1</A&amp;b>", true, "A&amp;b=1", ""},
        {"<A&b>1</A>", false, "", "couldn't open test.xml for xml read"},
        {"  \r\n< Rec >\n  <foo> 3 </foo>\r\n  <bar>7</bar >\n</Rec>\n", true, "Rec=(foo=3,bar=7)", ""},
        {"<Rec>name<foo>3</foo></Rec>", true, "Rec=name(foo=3)", ""},
        {"<LootPrefix>A</LootPrefix><LootPrefix>B</LootPrefix>", true, "LootPrefix=A LootPrefix=B", ""},
        {"<A\r\n>1</A>", true, "A=1", ""},
        {"<?xml version=\"1.0\"?><A>1</A>", false, "?xml=", "couldn't read xml file test.xml"},
        {"<!-- note --><A>1</A>", false, "!--=", "couldn't read xml file test.xml"},
        {"<A>1<!-- note --></A>", false, "A=1(!--=)", "couldn't read xml file test.xml"},
        {"<A><B>1</B>", false, "A=(B=1)", "couldn't read xml file test.xml"},
        {"<A>1</A> tail", false, "A=1", "couldn't read xml file test.xml"},
        {"lead<A>1</A>", false, "", "couldn't open test.xml for xml read"},
        {"", true, "", ""},
    };
    for (const Case& c : cases)
    {
        Parsed p;
        Parse(c.text, p);
        EXPECT_EQ(p.ok, c.ok) << c.text;
        EXPECT_EQ(Shapes(p.blocks), c.shape) << c.text;
        // The message is checked for failures alone, so the empty error texts of the good cases
        // claim nothing.
        if (!c.ok)
        {
            EXPECT_EQ(p.error, c.error) << c.text;
        }
    }
}

// The message of a failed block, before the file's own message replaces it.
std::string BlockError(const char* text)
{
    cXmlLexer lexer;
    // Returns before a node is allocated, so there is nothing to free on this path.
    if (!lexer.OpenText(text, "t.xml"))
        return "unopened";
    cParseTreeNode* node = AllocParseTreeNode();
    const bool ok = ReadXmlBlock(node, lexer);
    // The node is freed on success and failure alike, which is why the result was kept in ok
    // first.
    FreeParseTree(node);
    return ok ? "ok" : GetXmlReadError();
}

TEST(XmlReaderTest, BlockMessages)
{
    // The outermost failing block names the error. A bad child gives "failed to read block" when
    // its parent has no text before it, and "failed to read children of" when text such as "v"
    // comes first.
    EXPECT_EQ(BlockError("<Thing x=1>2</Thing>"), "bad block 'Thing'");
    EXPECT_EQ(BlockError("<Outer><Thing x=1>2</Thing></Outer>"), "failed to read block 'Outer'");
    EXPECT_EQ(BlockError("<Outer>v<Thing x=1>2</Thing></Outer>"), "failed to read children of 'Outer'");
    EXPECT_EQ(BlockError("<A>1</Ax>"), "failed to read value 'A'");
    EXPECT_EQ(BlockError("<A>1</A>"), "ok");
}

TEST(XmlReaderTest, AnEmbeddedZeroMakesTheFileUnreadable)
{
    Parsed p;
    // The explicit length, 8 + 1 + 8 = 17, carries the zero and the second block into the string.
    // Without it the text would end after the first block and read without error.
    Parse(std::string("<A>1</A>\0<B>2</B>", 17), p);
    EXPECT_FALSE(p.ok);
    EXPECT_TRUE(p.blocks.empty());
    EXPECT_EQ(p.error, "couldn't open test.xml for xml read");
}

// Nested(2) gives "<B><B>x</B></B>".
std::string Nested(uint32_t depth)
{
    std::string text;
    for (uint32_t i = 0; i < depth; ++i)
        text += "<B>";
    text += "x";
    for (uint32_t i = 0; i < depth; ++i)
        text += "</B>";
    return text;
}

TEST(XmlReaderTest, NestingIsBoundedAt256Blocks)
{
    Parsed inside, beyond;
    Parse(Nested(256), inside);
    EXPECT_TRUE(inside.ok);
    Parse(Nested(257), beyond);
    EXPECT_FALSE(beyond.ok);
    EXPECT_EQ(beyond.error, "couldn't read xml file test.xml");
    Parsed deep;
    Parse(Nested(200000), deep); // would otherwise recurse 200000 deep
    EXPECT_FALSE(deep.ok);
}

TEST(XmlReaderTest, TheNodePoolDoublesItsBlocks)
{
    // Starts from a fresh pool, since earlier tests may already have taken blocks and the counts
    // below are absolute.
    DestroyParseTreeGlobals();
    CreateParseTreeGlobals();
    std::vector<cParseTreeNode*> nodes;
    for (int i = 0; i < 16384; ++i)
        nodes.push_back(AllocParseTreeNode());
    // 16384 nodes fill the first block exactly. The next block is already sized at twice that,
    // 32768, but not yet allocated.
    EXPECT_EQ(GetParseTreePoolStats().mBlocks, 1u);
    EXPECT_EQ(GetParseTreePoolStats().mNextBlockCount, 32768u);
    nodes.push_back(AllocParseTreeNode()); // the 16385th
    EXPECT_EQ(GetParseTreePoolStats().mBlocks, 2u);
    EXPECT_EQ(GetParseTreePoolStats().mNextBlockCount, 65536u);
    // Freed nodes come back first.
    cParseTreeNode* freed = nodes.back();
    // Freeing through the vector's slot sets that slot to null, so the address has to be saved
    // beforehand for the comparison.
    FreeParseTree(nodes.back());
    EXPECT_EQ(AllocParseTreeNode(), freed);
    // Puts the reused node back into the list, or the loop below would miss it and the live count
    // would end at 1.
    nodes.back() = freed;
    for (cParseTreeNode*& n : nodes)
        FreeParseTree(n);
    EXPECT_EQ(GetParseTreePoolStats().mLiveNodes, 0u);
    DestroyParseTreeGlobals();
}

TEST(XmlReaderTest, FreeingATreeUnlinksItFromItsParentAndFindsChildrenByExactName)
{
    Parsed p;
    Parse("<R><a>1</a><Key>2</Key><key>3</key></R>", p);
    ASSERT_TRUE(p.ok);
    // "Key" comes earlier among the children, so reaching the value 3 shows that case matters in
    // the search.
    cParseTreeNode* key = FindChildNode(p.blocks[0], "key");
    ASSERT_NE(key, nullptr);
    EXPECT_STREQ(key->mValue.c_str(), "3");
    EXPECT_EQ(FindChildNode(p.blocks[0], "KEY"), nullptr);
    // The parent must drop its link here, because the destructor of p later frees the whole tree
    // and would otherwise reach this node again.
    FreeParseTree(key);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(Shape(p.blocks[0]), "R=(a=1,Key=2)");
}

// The catalog is shut down in TearDown, while mRoot, a member, is destroyed after it; the scratch
// files therefore outlive the catalog that reads them.
class AssetDataFileTest : public ::testing::Test
{
protected:
    void TearDown() override { AssetCatalog::Shutdown(); }

    // The names of the assets the file attaches.
    std::vector<std::string> Load(const std::string& fileName, const std::string& text)
    {
        // The file on disk carries ".xml", but the catalog is asked for it by the name without
        // that ending.
        mRoot.WriteXml(fileName + ".xml", text);
        cAssetDataFile* file = GetAssetDataFile(fileName.c_str());
        LoadAssetDataFile(file);
        std::vector<std::string> names;
        // An asset without a parse node got no block from the file, so it is left out of the
        // names.
        for (cAsset* a : file->mAssets)
            if (a->mParseNode)
                names.push_back(a->mName.c_str());
        return names;
    }

    testing::ScratchRoot mRoot;
};

TEST_F(AssetDataFileTest, AssetBlocksOfPlainAndLibraryFiles)
{
    testing::StartCatalog(mRoot);
    using V = std::vector<std::string>;
    // The asset's name is the block's own text, a dot and the block's type: "A" in LootPrefix
    // becomes "A.LootPrefix".
    EXPECT_EQ(Load("Affixes", "<LootPrefix>A</LootPrefix><LootPrefix>B</LootPrefix>"),
              (V{"A.LootPrefix", "B.LootPrefix"}));
    // This block has no text of its own, and the asset goes by the file's name.
    EXPECT_EQ(Load("Numbers.TestAsset", "<TestAsset><foo>1</foo></TestAsset>"), (V{"Numbers.TestAsset"}));
    // In a library file the children of the one Library block become the assets. Two such blocks,
    // or a root of another name, attach nothing.
    EXPECT_EQ(Load("Loot.Library", "<Library><LootPrefix>C</LootPrefix><LootPrefix>D</LootPrefix></Library>"),
              (V{"C.LootPrefix", "D.LootPrefix"}));
    EXPECT_EQ(Load("Two.Library", "<Library><LootPrefix>E</LootPrefix></Library><Library></Library>"), V{});
    EXPECT_EQ(Load("Other.Library", "<Stuff><LootPrefix>F</LootPrefix></Stuff>"), V{});
    // An unknown type costs just its own block; the blocks after it still attach.
    EXPECT_EQ(Load("Unknown", "<NoSuchType>G</NoSuchType><LootPrefix>H</LootPrefix>"), V{"H.LootPrefix"});
    // The rejected library must not leave an asset behind in the catalog either.
    EXPECT_EQ(AssetCatalog::FindAssetByName("E.LootPrefix"), nullptr);
    cAsset* c = AssetCatalog::FindAssetByName("C.LootPrefix");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mCreator, kAssetCreatorSourceFile);
    EXPECT_EQ(c->mSource, kAssetSourceFound);
    EXPECT_EQ(c->mLoadState, kAssetLoadWanted);
    EXPECT_STREQ(c->mFile->mName.c_str(), "Loot.Library");
    EXPECT_NE(GetAssetDataFileTime(c->mFile), 0);
}

TEST_F(AssetDataFileTest, AMissingFileAttachesNothingAndRecordsTimeZero)
{
    testing::StartCatalog(mRoot);
    // A file record is handed out although no such file was written; its absence shows up when it
    // is loaded.
    cAssetDataFile* file = GetAssetDataFile("Nowhere.TestAsset");
    EXPECT_FALSE(LoadAssetDataFile(file));
    EXPECT_EQ(file->mXmlTime, 0);
    EXPECT_TRUE(file->mAssets.empty());
}

} // namespace
} // namespace OV
