/*
 * Checks a reference-counted stream that accepts writes but stays at size zero, and reports full
 * reads without filling the buffer.
 */
#include "Core/AxlKernel/io/NullStream.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Zo::IO;

TEST(NullStreamTest, SwallowsWritesAndPretendsToRead)
{
    auto* s = new NullStream;
    EXPECT_EQ(s->AddRef(), 1);
    char buffer[16];
    // The pattern must survive Read, which claims 16 bytes.
    std::memset(buffer, 0x5A, sizeof(buffer));
    EXPECT_EQ(s->Read(buffer, 16), 16u);
    for (char c : buffer)
        EXPECT_EQ(c, 0x5A);
    EXPECT_TRUE(s->Write("abc", 3));
    EXPECT_EQ(s->GetSize(), 0u);
    EXPECT_EQ(s->GetAvailable(), 0x0FFFFFFFu);
    EXPECT_EQ(s->GetType(), 0x025C9BB3u);
    EXPECT_EQ(s->Release(), 0);
}
