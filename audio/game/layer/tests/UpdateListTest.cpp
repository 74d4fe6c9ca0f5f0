/*
 * Runs one pass of the update list by hand and removes objects at and behind its cursor, to show
 * that the pass neither skips nor repeats an object.
 */
#include "audio/game/layer/AudioSystem.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Audio;

namespace
{

// Only counts: the objects live on the stack, so Release must not delete.
class cObject : public IUpdatable
{
public:
    void AddRef() override { ++mCount; }
    void Release() override { --mCount; }
    void Update(float, float) override {}
    int mCount = 0;
};

} // namespace

TEST(UpdateList, RemovingTheObjectAtTheCursorMovesTheCursorOn)
{
    cObject a, b, c;
    AudioSystem system;
    system.AddUpdatable(&a);
    system.AddUpdatable(&b);
    system.AddUpdatable(&c);
    EXPECT_EQ(b.mCount, 1);
    UpdateList& list = system.Updatables();
    EXPECT_TRUE(list.AtStart());
    list.BeginPass();
    EXPECT_EQ(list.Current(), &a);
    list.Advance();
    EXPECT_EQ(list.Current(), &b);
    // The cursor moves to c by itself here; the Advance further down then steps past c and ends
    // the pass.
    system.RemoveUpdatable(&b); // removed by its own update
    EXPECT_EQ(b.mCount, 0);
    EXPECT_EQ(list.Current(), &c);
    system.RemoveUpdatable(&a); // behind the cursor
    EXPECT_EQ(list.Current(), &c);
    system.RemoveUpdatable(nullptr);
    system.RemoveUpdatable(&b); // not listed any more
    EXPECT_EQ(list.Size(), 1u);
    list.Advance();
    EXPECT_EQ(list.Current(), nullptr);
    EXPECT_TRUE(list.AtStart()) << "the pass has ended";
    list.Clear();
    EXPECT_EQ(c.mCount, 0);
    EXPECT_EQ(a.mCount, 0);
}
