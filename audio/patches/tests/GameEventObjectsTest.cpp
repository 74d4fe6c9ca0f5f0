/*
 * Game code posts values and events to named boxes in running patches, and the tests read what the
 * patches print. A post returns at once whether a box of that name and kind exists, but its
 * delivery waits for the next Update, so the tests post, update and then compare lines. Each
 * instance has its own registry and the System has another for the global boxes; a name has one
 * kind within each.
 */
#include "support/SystemFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZoPd {
namespace {

using GameEventObjectsTest = PdTest::SystemFixture;

TEST_F(GameEventObjectsTest, NewerParameterBoxHearsFirstAndEveryPostArrives)
{
    const int32_t id = Instance("mix", Patch("#X obj 0 0 floatparam volume;\n#X obj 0 1 print old;\n"
                                             "#X obj 0 2 fparam VOLUME;\n#X obj 0 3 print new;\n"
                                             "#X connect 0 0 1 0;\n#X connect 2 0 3 0;\n"));
    system->Update(); // loadbang pass
    // The boxes are spelled "volume" and "VOLUME" and the posts "Volume" and "volume", yet they
    // meet: names match regardless of case, and fparam makes the same kind of box as floatparam.
    EXPECT_TRUE(system->PostInstanceFloat(id, Id("Volume"), 0.5f));
    EXPECT_TRUE(system->PostInstanceFloat(id, Id("volume"), 0.75f));
    EXPECT_FALSE(system->PostInstanceSymbol(id, Id("volume"), "loud")); // float boxes only
    EXPECT_TRUE(lines.empty());
    system->Update();
    // The two posts stay separate instead of the later one replacing the earlier. Each goes to the
    // newer box and then to the older, so 0.5 is finished before 0.75 starts.
    EXPECT_EQ(lines, (std::vector<std::string>{"new: 0.5", "old: 0.5", "new: 0.75", "old: 0.75"}));
}

TEST_F(GameEventObjectsTest, OneNameOneKindPerRegistry)
{
    const int32_t id = Instance("hits", Patch("#X obj 0 0 floatparam hit;\n#X obj 0 1 event hit;\n"
                                              "#X obj 0 2 symbolparam surface;\n#X obj 0 3 print s;\n"
                                              "#X connect 2 0 3 0;\n"));
    // The float box comes first in the patch and takes the name, so the event box that follows it
    // is refused.
    EXPECT_FALSE(system->PostInstanceBang(id, Id("hit"))); // the event box was not made
    EXPECT_TRUE(system->PostInstanceFloat(id, Id("hit"), 1.0f));
    EXPECT_TRUE(system->PostInstanceSymbol(id, Id("surface"), "Gravel"));
    system->Update();
    EXPECT_EQ(lines, (std::vector<std::string>{"s: symbol Gravel"}));
    // Another instance, and the System, may use the name with another kind.
    const int32_t other = Instance("other", Patch("#X obj 0 0 event hit;\n#X obj 0 1 gsparam hit;\n"));
    EXPECT_TRUE(system->PostInstanceBang(other, Id("hit")));
    // The gsparam box belongs to the System's registry, so it does not clash with the event box of
    // the same name in the same patch.
    EXPECT_TRUE(system->PostSymbol(Id("hit"), "x"));
}

TEST_F(GameEventObjectsTest, InstanceAndGlobalEventsAreKeptApart)
{
    const int32_t local = Instance("one", Patch("#X obj 0 0 event go;\n#X obj 0 1 print local;\n#X connect 0 0 1 0;\n"));
    const int32_t global =
        Instance("two", Patch("#X obj 0 0 globalevent go;\n#X obj 0 1 print global;\n#X connect 0 0 1 0;\n"));
    system->Update();
    EXPECT_TRUE(system->PostInstanceBang(local, Id("go")));
    // The patch has a box for "go", but it listens to the System, so a post to the instance finds
    // nobody.
    EXPECT_FALSE(system->PostInstanceBang(global, Id("go")));
    system->Update();
    EXPECT_EQ(lines, (std::vector<std::string>{"local: bang"}));
    lines.clear();
    EXPECT_TRUE(system->PostBang(Id("go")));
    system->Update();
    EXPECT_EQ(lines, (std::vector<std::string>{"global: bang"}));
    // Destroying the instance unregisters its global box.
    EXPECT_TRUE(system->DestroyInstance(global));
    EXPECT_FALSE(system->PostBang(Id("go")));
}

TEST_F(GameEventObjectsTest, ThisInstanceSetsTheBusyFlagAndPausedBoxesStillDeliver)
{
    // The doubled backslash leaves \$1 in the patch text, so the message box fills in the value
    // that arrives and not a creation argument. The box is connected to the message before it is
    // connected to print.
    const int32_t id = Instance("busy", Patch("#X obj 0 0 fparam b;\n#X msg 0 1 busy \\$1;\n#X obj 0 2 thisinstance;\n"
                                              "#X obj 0 3 print b;\n#X connect 0 0 1 0;\n#X connect 1 0 2 0;\n"
                                              "#X connect 0 0 3 0;\n"));
    // An instance counts as busy from its creation, before the patch has said anything.
    EXPECT_TRUE(system->IsInstanceBusy(id));
    struct Case
    {
        float value;
        bool busy;
    };
    // Any value other than 0 means busy: 0.5 is not cut down to 0, and -2 counts as well. Zeros
    // stand between them so that each result is a real change.
    for (const Case& c : {Case{0.0f, false}, Case{0.5f, true}, Case{0.0f, false}, Case{-2.0f, true}})
    {
        SCOPED_TRACE(c.value);
        system->PostInstanceFloat(id, Id("b"), c.value);
        system->Update();
        EXPECT_EQ(system->IsInstanceBusy(id), c.busy);
    }
    EXPECT_TRUE(system->PauseInstance(id, 1));
    system->Update();
    // Drops what the loop above printed, so the remaining line can come only from the post made
    // while the instance is paused.
    lines.clear();
    system->PostInstanceFloat(id, Id("b"), 3.0f);
    system->Update();
    EXPECT_EQ(lines, (std::vector<std::string>{"b: 3"}));
}

} // namespace
} // namespace ZoPd
