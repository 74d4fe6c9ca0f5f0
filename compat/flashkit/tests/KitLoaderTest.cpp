/*
 * Checks the loader's state table and the kit system's single start through return values and the
 * call logs both keep.
 */
#include "compat/flashkit/KitLoader.h"

#include <gtest/gtest.h>

using namespace FlashKit;

TEST(KitLoaderTest, StatesAttachReplaceAndDetach)
{
    cLoader loader;
    int a = 0, b = 0;
    loader.Attach(eLoaderState::kLog, &a);
    loader.Attach(eLoaderState::kLog, &b);
    EXPECT_EQ(loader.Get(eLoaderState::kLog), &b);
    EXPECT_EQ(loader.AttachedCount(), 1u);
    // Nothing is attached under this state, yet the call is still logged.
    loader.Detach(eLoaderState::kFontMap);
    loader.Detach(eLoaderState::kLog);
    EXPECT_EQ(loader.Get(eLoaderState::kLog), nullptr);
    EXPECT_EQ(loader.Calls(), (std::vector<std::string>{"Attach(Log)", "Attach(Log)", "Detach(FontMap)", "Detach(Log)"}));
}

TEST(KitLoaderTest, TheSystemStartsOnceAndKeepsItsHeapDescription)
{
    cKitSystem system;
    cHeapDescription heap;
    heap.mLimit = 7;
    EXPECT_TRUE(system.Init(heap));
    // The refused second start is logged too and must not overwrite the limit of 7.
    EXPECT_FALSE(system.Init(cHeapDescription{}));
    EXPECT_EQ(system.Heap().mLimit, 7u);
    EXPECT_TRUE(system.Destroy());
    EXPECT_FALSE(system.Destroy());
    EXPECT_EQ(system.Calls(), (std::vector<std::string>{"Init", "Init", "Destroy", "Destroy"}));
}
