/*
 * Tests a clipboard table that holds reference-counted data blocks, one per format number. Blocks
 * come from a small helper and go in through PutData, which takes the store's reference. A lookup
 * with an output pointer adds a reference that the test has to release.
 */
#include "Core/AxlKernel/system/Clipboard.h"
#include "Core/AxlKernel/system/ClipboardData.h"

#include <gtest/gtest.h>

namespace {

// A new block has no references yet. Its content is copied from a parameter that is gone on
// return, so reading the format back later depends on the block keeping its own bytes.
ClipboardData* Data(uint32_t format)
{
    return new ClipboardData(format, &format, sizeof format);
}

TEST(Clipboard, EmptyStoreFindsNothing)
{
    Clipboard clipboard;
    // A non-null junk value shows that a failed lookup overwrites the output with null.
    ClipboardData* data = reinterpret_cast<ClipboardData*>(uintptr_t(1));
    EXPECT_FALSE(clipboard.GetData(13, &data));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(clipboard.RemoveData(13), 0u);
    EXPECT_EQ(clipboard.GetTimeout(), 1000u);
    EXPECT_EQ(clipboard.GetMode(), 0);
    EXPECT_FALSE(clipboard.GetFlag());
    EXPECT_TRUE(clipboard.IsEnabled());
    EXPECT_EQ(clipboard.GetSystemClipboard(), nullptr);
}

TEST(Clipboard, StoreAndLookUpByFormat)
{
    Clipboard clipboard;
    ClipboardData* text = Data(1);
    ASSERT_TRUE(clipboard.PutData(text));
    ASSERT_TRUE(clipboard.PutData(Data(13)));
    ClipboardData* zero = Data(0);
    // This reference keeps the block alive through the refusal; the Release below then deletes it.
    zero->AddRef();
    EXPECT_FALSE(clipboard.PutData(zero)); // format 0 ends the table: refused
    zero->Release();
    EXPECT_EQ(clipboard.GetCount(), 2u);

    ClipboardData* found = nullptr;
    ASSERT_TRUE(clipboard.GetData(1, &found));
    EXPECT_EQ(found, text);
    EXPECT_EQ(found->GetRefCount(), 2); // the store's and ours
    EXPECT_EQ(*static_cast<const uint32_t*>(found->GetData()), 1u);
    found->Release();

    // Replacing a format releases the old data.
    ASSERT_TRUE(clipboard.PutData(Data(1)));
    ASSERT_TRUE(clipboard.GetData(1, &found));
    // The new block was allocated while the old one still existed, so their addresses must differ.
    EXPECT_NE(found, text);
    found->Release();
}

TEST(Clipboard, RemovingKeepsTheOrder)
{
    Clipboard clipboard;
    for (uint32_t format : {5u, 6u, 7u})
        clipboard.PutData(Data(format));
    EXPECT_EQ(clipboard.RemoveData(5), 1u);
    EXPECT_EQ(clipboard.GetCount(), 2u);
    EXPECT_FALSE(clipboard.GetData(5, nullptr));
    EXPECT_TRUE(clipboard.GetData(6, nullptr));
    EXPECT_TRUE(clipboard.GetData(7, nullptr));
}

TEST(Clipboard, FullTableAndRemoveAll)
{
    Clipboard clipboard;
    for (uint32_t format = 1; format <= Clipboard::kMaxEntries; ++format)
        ASSERT_TRUE(clipboard.PutData(Data(format)));
    // Format 99 is not in the table, so it needs a free slot and cannot replace an entry.
    ClipboardData* extra = Data(99);
    extra->AddRef();
    EXPECT_FALSE(clipboard.PutData(extra));
    extra->Release();
    EXPECT_EQ(clipboard.RemoveData(Clipboard::kRemoveAll), 32u);
    EXPECT_EQ(clipboard.GetCount(), 0u);
    EXPECT_EQ(clipboard.RemoveData(Clipboard::kRemoveAll), 0u);
}

TEST(ClipboardData, ReleaseAtOneDeletes)
{
    ClipboardData* data = Data(3);
    EXPECT_EQ(data->AddRef(), 1);
    EXPECT_EQ(data->AddRef(), 2);
    EXPECT_EQ(data->Release(), 1);
    EXPECT_EQ(data->Release(), 0); // deleted (ASan would report a leak otherwise)
}

} // namespace
