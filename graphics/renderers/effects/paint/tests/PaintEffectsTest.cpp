/*
 * Checks the paint-effects table against property lists parsed from text held in the tests, and
 * finally against the sample data file. The fixture puts its own message server in place before a
 * table is built, because the table's constructor both registers with the current server and loads
 * the list. A test therefore adds its list first and constructs the table second. Later changes
 * reach the table only through a change message, either handed straight to its handler or sent
 * through the server.
 */
#include "graphics/renderers/effects/paint/PaintEffects.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyTextReader.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "app/script/linescript/Parser.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// The tables are locals of the test bodies, so they are destroyed before TearDown puts the former
// server back and before mServer itself goes.
class PaintEffectsTest : public ::testing::Test
{
protected:
    // The former manager must be saved before it is replaced, or TearDown would have nothing to
    // restore.
    void SetUp() override
    {
        mPrevious = GetMessageManager();
        SetMessageManager(&mServer);
    }
    void TearDown() override { SetMessageManager(mPrevious); }
    // The list 0xA27D8F3A read from property text.
    cPropertyList* List(const std::string& text, uint32_t instance = paintEffects::kListInstance)
    {
        auto* list = new cPropertyList;
        // The key carries the instance id the table asks for; with another instance the table
        // would find no list and stay empty.
        list->SetResourceKey({instance, 0, 0});
        mManager.Add(list);
        LineScript::Parser* parser = LineScript::CreateParser();
        // The parser is reference counted: this reference holds it through ReadText, and the
        // Release below gives it up.
        parser->AddRef();
        cPropertyTextReader reader(false, &mManager);
        reader.ReadText(text, *parser, *list);
        parser->Release();
        return list;
    }
    // Calls the handler directly, past the server. Field 1 of the message holds the group and
    // field 2 the instance, which the table compares with its own list.
    static void Changed(paintEffects& table, uint32_t instance, uint32_t group = 0)
    {
        auto* message = new OV::MessageBasicRC(paintEffects::kPropertyListChanged);
        message->AddRef();
        message->SetUInt32(1, group);
        message->SetUInt32(2, instance);
        table.HandleMessage(paintEffects::kPropertyListChanged, message);
        message->Release();
    }

    KernelTest::FakePropertyManager mManager;
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPrevious = nullptr;
};

TEST_F(PaintEffectsTest, EntriesCarryTheirTextsAndLowerCaseIds)
{
    List("prop string8s paintEffectName \"Chrome\" \"Lava\"\n"
         "prop string8s paintEffectMaterial \"matChrome\" \"matLava\"\n"
         "prop string8s paintEffectGroup \"metal\" \"hot\"\n");
    paintEffects table;
    // Constructing a table is enough to make it the one GetPaintEffects returns.
    EXPECT_EQ(GetPaintEffects(), &table);
    ASSERT_EQ(table.Entries().size(), 2u);
    // The reference points into the table's vector, so it holds only while no reload happens; the
    // look-ups below are compared with it by address.
    const paintEffects::Entry& lava = table.Entries()[1];
    EXPECT_EQ(lava.name, "Lava");
    EXPECT_EQ(lava.material, "matLava");
    EXPECT_EQ(lava.group, "hot");
    // FNV-1 of the lower-cased texts, worked out apart from the code.
    EXPECT_EQ(table.Entries()[0].nameId, 0xA87ECDBBu); // "chrome"
    EXPECT_EQ(lava.materialId, 0x7E504EF7u);           // "matlava"
    EXPECT_EQ(lava.groupId, 0x408AE13Au);              // "hot"
    EXPECT_EQ(table.FindByName("LAVA"), &lava);
    EXPECT_EQ(table.FindByName("lava"), &lava);
    EXPECT_EQ(table.FindByMaterialId(0x7E504EF7u), &lava);
    EXPECT_EQ(table.FindByName("ice"), nullptr);
}

TEST_F(PaintEffectsTest, TwoEntriesOfOneNameFindTheFirst)
{
    // Both names lower-case to "same" and so share one id. Both entries stay in the table, but a
    // look-up by name reaches only the first.
    List("prop string8s paintEffectName \"Same\" \"same\"\n"
         "prop string8s paintEffectMaterial \"first\" \"second\"\n"
         "prop string8s paintEffectGroup \"a\" \"b\"\n");
    paintEffects table;
    ASSERT_EQ(table.Entries().size(), 2u);
    ASSERT_NE(table.FindByName("SAME"), nullptr);
    EXPECT_EQ(table.FindByName("SAME")->material, "first");
}

TEST_F(PaintEffectsTest, AnythingButThreeEqualStringArraysLeavesTheTableEmpty)
{
    const std::string cases[] = {
        // different lengths
        std::string("prop string8s paintEffectName \"a\" \"b\"\nprop string8s paintEffectMaterial \"m\"\n") +
            "prop string8s paintEffectGroup \"g\" \"h\"\n",
        // one missing
        "prop string8s paintEffectName \"a\"\nprop string8s paintEffectMaterial \"m\"\n",
        // mistyped
        std::string("prop string8s paintEffectName \"a\"\nprop uint32s paintEffectMaterial 1\n") +
            "prop string8s paintEffectGroup \"g\"\n",
        // not an array
        std::string("prop string8 paintEffectName \"a\"\nprop string8s paintEffectMaterial \"m\"\n") +
            "prop string8s paintEffectGroup \"g\"\n",
    };
    for (const std::string& text : cases)
    {
        // A manager and list of its own for each case keep the texts of one case from reaching the
        // next.
        KernelTest::FakePropertyManager manager;
        auto* list = new cPropertyList;
        list->SetResourceKey({paintEffects::kListInstance, 0, 0});
        manager.Add(list);
        LineScript::Parser* parser = LineScript::CreateParser();
        parser->AddRef();
        cPropertyTextReader reader(false, &manager);
        reader.ReadText(text, *parser, *list);
        parser->Release();
        // Declared after the manager, so it is destroyed first in each round.
        paintEffects table;
        EXPECT_TRUE(table.Entries().empty()) << text;
    }
    // No list at all.
    paintEffects table;
    EXPECT_TRUE(table.Entries().empty());
}

TEST_F(PaintEffectsTest, OnlyAChangeOfItsListReloadsTheTable)
{
    cPropertyList* list = List("prop string8s paintEffectName \"a\"\nprop string8s paintEffectMaterial \"m\"\n"
                               "prop string8s paintEffectGroup \"g\"\n");
    paintEffects table;
    ASSERT_EQ(table.Entries().size(), 1u);
    // The same two strings go into all three arrays, which keeps their lengths equal; unequal
    // lengths would empty the table on reload.
    const std::string more[2] = {"x", "y"};
    for (uint32_t id : {paintEffects::kPropName, paintEffects::kPropMaterial, paintEffects::kPropGroup})
    {
        ZoVariant value;
        // The array is described by its element size and count, here two std::string objects.
        value.Assign(kVariantTypeString8, kVariantFlagArray, more, sizeof(std::string), 2);
        list->SetProperty(id, value);
    }
    // The list already holds two entries here, so a reload wrongly set off by this foreign
    // instance would show as a size of 2.
    Changed(table, 0x12345678u);
    EXPECT_EQ(table.Entries().size(), 1u);
    auto* other = new OV::MessageBasicRC(0x1234);
    other->AddRef();
    EXPECT_FALSE(table.HandleMessage(0x1234, other));
    other->Release();
    EXPECT_EQ(table.Entries().size(), 1u);
    // Through the message server, as the property manager sends it.
    auto* message = new OV::MessageBasicRC(paintEffects::kPropertyListChanged);
    // The test keeps its own reference across Send, so the message is still its to release
    // afterwards.
    message->AddRef();
    message->SetUInt32(1, 0);
    message->SetUInt32(2, paintEffects::kListInstance);
    // Unlike Changed, this reaches the table only if its constructor registered for this message
    // id.
    mServer.Send(paintEffects::kPropertyListChanged, message);
    message->Release();
    ASSERT_EQ(table.Entries().size(), 2u);
    EXPECT_EQ(table.Entries()[1].name, "y");
}

TEST_F(PaintEffectsTest, TheSampleDataHasTheNineCreaturePaints)
{
    std::ifstream in(QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Properties/Rendering/PaintEffects.txt",
                     std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that could not be opened yields an empty text, so this stops the test before the
    // counts below fail for a less obvious reason.
    ASSERT_FALSE(text.str().empty());
    List(text.str());
    paintEffects table;
    ASSERT_EQ(table.Entries().size(), 9u);
    ASSERT_NE(table.FindByName("Plain"), nullptr);
    EXPECT_EQ(table.FindByName("Plain")->material, "TarnCreature");
    EXPECT_EQ(table.FindByName("Plain")->group, "none");
    // Entries keep the order of the arrays in the file, which makes index 3 the fourth paint.
    EXPECT_EQ(table.Entries()[3].material, "TarnCreatureDistortion");
    EXPECT_EQ(table.Entries()[3].group, "translucent");
}

} // namespace
