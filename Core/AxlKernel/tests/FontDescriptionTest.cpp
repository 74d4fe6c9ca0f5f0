/*
 * Pins both the default values and the byte offsets of FontDescription by reading the constructed
 * object as raw memory, so moving a field fails here even if its default stays the same.
 */
#include "Core/AxlKernel/glue/FontDescription.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

TEST(FontDescriptionTest, DefaultsAsTheEngineSeesThem)
{
    // Constructed over dirty memory, as the web view does for each array element.
    alignas(FontDescription) unsigned char storage[sizeof(FontDescription)];
    // The filler exposes a checked field that the constructor leaves unset.
    std::memset(storage, 0xCD, sizeof(storage));
    auto* d = new (storage) FontDescription;
    const unsigned char* bytes = storage;
    // Copying the bytes out avoids reading them through a pointer of another type.
    auto word = [&](size_t offset) { uint32_t v; std::memcpy(&v, bytes + offset, 4); return v; };
    auto real = [&](size_t offset) { float v; std::memcpy(&v, bytes + offset, 4); return v; };
    EXPECT_EQ(d->familyName[0], 0);
    EXPECT_EQ(word(64), 0u);
    EXPECT_EQ(bytes[68], 0);
    EXPECT_EQ(real(72), 400.0f);
    EXPECT_EQ(real(76), 1.0f);
    EXPECT_EQ(word(80), 0u);
    EXPECT_EQ(word(84), 0u);
    EXPECT_EQ(word(88), 0u);
    EXPECT_EQ(word(92), 0u);
    EXPECT_EQ(real(96), 1.0f);
    EXPECT_EQ(real(100), 1.0f);
    EXPECT_EQ(word(104), 0xFFFFFFFFu);
    EXPECT_EQ(word(108), 0xFF000000u);
    EXPECT_EQ(word(112), 0xFFFFFFFFu);
    // Placement new requires an explicit destructor call.
    d->~FontDescription();
}
