/*
 * Patches with control and group objects are run inside a whole system, driven by text messages
 * and checked through the host's log and the printed lines. Send parses and evaluates a text,
 * whose messages reach the receive objects named at their start. SizeOf relies on the objects that
 * Asker adds to a patch, so it gives "none" unless such a patch is running. Groups come either
 * from creation arguments or from bundle records, and the allocator's block counts show that they
 * go with their instance.
 */
#include "support/SystemFixture.h"

#include "audio/patches/Binbuf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZoPd {
namespace {

class ControlObjectsTest : public PdTest::SystemFixture
{
protected:
    void Send(const std::string& text)
    {
        t_binbuf* b = NewBinbuf();
        ParseText(b, text.data(), text.size());
        // No target is given, so the first word of each message names its receiver, as "c" does in
        // "c volume 0.5;".
        Evaluate(b, nullptr, 0, nullptr);
        FreeBinbuf(b);
    }
    // The size "groupsize" reports for a name in the instance, or "none".
    std::string SizeOf(const char* group)
    {
        // Earlier output is dropped here, so a test must check its own lines before it asks for a
        // size.
        lines.clear();
        Send(std::string("ask symbol ") + group + ";");
        return lines.empty() ? "none" : lines.back();
    }
    // "r ask" -> "groupsize" -> "print size", as objects first, first + 1 and first + 2.
    static std::string Asker(int first)
    {
        // Connections address objects by their position in the patch, so first must equal the
        // number of objects ahead of this text. An object that could not be made still counts: the
        // refused "steps" below keeps number 3, and Asker starts at 7.
        const std::string a = std::to_string(first), b = std::to_string(first + 1), c = std::to_string(first + 2);
        return "#X obj 0 10 r ask;\n#X obj 0 11 groupsize;\n#X obj 0 12 print size;\n#X connect " + a + " 0 " + b +
               " 0;\n#X connect " + b + " 0 " + c + " 0;\n";
    }
};

TEST_F(ControlObjectsTest, ControlNeedsAnAcceptedNameAndExactlyOneValue)
{
    Instance("ctl", Patch("#X obj 0 0 r c;\n#X obj 0 1 control;\n#X connect 0 0 1 0;\n"));
    // No control has been chosen with "use" yet, so the value goes nowhere.
    Send("c volume 0.5;");
    EXPECT_TRUE(host.log.empty());
    Send("c use master; c volume 0.5; c volume 0.5 0.7; c set pitch 2; c mode loud; c volume;");
    // Of the three volume messages only the one with a single value arrives; 0.5 0.7 has one too
    // many and the last has none.
    EXPECT_EQ(host.log, (std::vector<std::string>{"control master", "float #1000 volume 0.5", "float #1000 pitch 2",
                                                  "symbol #1000 mode loud"}));
    host.log.clear();
    host.refuseControls = true;
    Send("c reset; c volume 1;");
    // The two messages lead to one new request for the control. The host refuses it, so the value
    // 1 is not logged.
    EXPECT_EQ(host.log, (std::vector<std::string>{"control master"}));
}

TEST_F(ControlObjectsTest, GroupsFromArguments)
{
    const int32_t first = Instance("g", Patch("#X obj 0 0 r b;\n#X obj 0 1 group steps a b c;\n#X obj 0 2 print n;\n"
                                              "#X connect 0 0 1 0;\n#X connect 1 0 2 0;\n"
                                              "#X obj 0 3 group steps x;\n#X obj 0 4 group hits 1 2;\n"
                                              "#X obj 0 5 r p;\n#X obj 0 6 dplay 2 inorder;\n#X connect 5 0 6 0;\n" +
                                              Asker(7)));
    Send("b bang;");
    EXPECT_EQ(lines, (std::vector<std::string>{"n: 3"})); // the second "steps" was not made
    EXPECT_EQ(SizeOf("hits"), "size: 2");
    EXPECT_EQ(SizeOf("nothing"), "none");
    Send("p use hits; p start; p start;");
    EXPECT_EQ(host.log, (std::vector<std::string>{"start 1 @0 #1", "start 2 @0 #2"}));

    // Another instance may use the name; destroying the first frees its groups only.
    const int32_t other = Instance("h", Patch("#X obj 0 0 group steps z;\n"));
    EXPECT_TRUE(system->DestroyInstance(first));
    EXPECT_EQ(allocator.Blocks("ZoPd/Group"), 2u); // "steps" z: its record and its member
    EXPECT_TRUE(system->DestroyInstance(other));
    EXPECT_EQ(allocator.Blocks("ZoPd/Group"), 0u);
}

TEST_F(ControlObjectsTest, GroupsFromBundleRecords)
{
    using Bytes = std::string;
    struct Case
    {
        const char* what;
        Bytes record;
        const char* size;
    };
    // A record is a four-byte count, low byte first, then names that each end in NUL. The lengths
    // are spelled out because the literals contain NULs: 4 + 2 + 3 + 2 = 11 for three names. A
    // count of 0 is accepted with any fifth byte, while four bytes alone are refused.
    const Case cases[] = {
        {"three names", Bytes("\x03\0\0\0" "a\0" "bb\0" "c\0", 11), "size: 3"},
        {"announces 3, holds 2", Bytes("\x03\0\0\0" "a\0" "bb\0", 9), "none"},
        {"last name without NUL", Bytes("\x03\0\0\0" "a\0" "bb\0" "c", 10), "none"},
        {"no members", Bytes("\0\0\0\0" "x", 5), "size: 0"},
        {"shorter than 5 bytes", Bytes("\0\0\0\0", 4), "none"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bundles.push_back(PdTest::Form3Bundle({{"kit", "pd", Patch("#X obj 0 0 group steps;\n" + Asker(1))},
                                               {"steps", "grp", c.record}}));
        uint32_t hash = 0;
        ASSERT_TRUE(system->LoadBundle(bundles.back().data(), bundles.back().size(), &hash));
        int32_t id = -1;
        ASSERT_TRUE(system->CreateInstance(hash, &id));
        // A refused record leaves no group, so groupsize prints nothing and SizeOf answers "none",
        // which differs from the "size: 0" of an empty group.
        EXPECT_EQ(SizeOf("steps"), c.size);
        EXPECT_TRUE(system->DestroyInstance(id));
        EXPECT_EQ(allocator.Blocks("ZoPd/Group"), 0u);
    }
}

} // namespace
} // namespace ZoPd
