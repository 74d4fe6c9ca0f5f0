/*
 * Checks how an integer setting and the kind of map choose a texture's compression format and
 * quality, and how a model's key yields the keys of its textures. The compression tests fill a
 * property list and ask ChooseMapCompression; the key test compares whole keys.
 */
#include "bake/stages/textures/BakeMapCompression.h"
#include "bake/stages/textures/BakeMaps.h"

#include "app/kernel/PropertyList.h"

#include <gtest/gtest.h>

#include <optional>

using namespace BakeTextures;

namespace {

struct Settings
{
    cPropertyList* list = new cPropertyList;
    Settings() { list->AddRef(); }
    ~Settings() { list->Release(); }
    void Set(const ZoVariant& value) { EXPECT_TRUE(list->SetProperty(kPropCompression, value)); }
};

ZoVariant Int(int32_t v)
{
    ZoVariant value;
    value.SetInt32(v);
    return value;
}

TEST(BakeMapCompression, TheSettingPicksFormatAndQuality)
{
    // The hundreds pick the format and the remainder is the quality: 399 gives DXT3 at 99, 500
    // gives DXT5 at 0. Values such as 250 or 99 fall outside the three ranges and give no
    // compression.
    const struct
    {
        std::optional<int32_t> value;
        bool compressed;
        int32_t format;
        int32_t quality;
    } cases[] = {
        {150, true, kFormatDXT1, 50}, {100, true, kFormatDXT1, 0},  {199, true, kFormatDXT1, 99},
        {250, false, 0, 0},           {300, true, kFormatDXT3, 0},  {399, true, kFormatDXT3, 99},
        {450, false, 0, 0},           {500, true, kFormatDXT5, 0},  {599, true, kFormatDXT5, 99},
        {600, false, 0, 0},           {99, false, 0, 0},            {-5, false, 0, 0},
        {std::nullopt, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << (c.value ? *c.value : -1));
        Settings settings;
        if (c.value)
            settings.Set(Int(*c.value));
        for (BakeMap map : {kColourMap, kBakeInfoMap}) {
            // Starting from -1, a call that answers true without filling the result fails the
            // checks below.
            MapCompression out{-1, -1};
            EXPECT_EQ(ChooseMapCompression(settings.list, map, out), c.compressed);
            if (c.compressed) {
                EXPECT_EQ(out.mFormat, c.format);
                EXPECT_EQ(out.mQuality, c.quality);
            }
        }
    }
}

TEST(BakeMapCompression, TheNormalMapAndOtherTypesStayUncompressed)
{
    MapCompression out;
    Settings settings;
    settings.Set(Int(150));
    EXPECT_FALSE(ChooseMapCompression(settings.list, kNormalSpecularMap, out));
    EXPECT_FALSE(ChooseMapCompression(nullptr, kColourMap, out));
    // The same 150 as a float is refused, so the stored type matters as well as the number.
    ZoVariant asFloat;
    asFloat.SetFloat(150);
    settings.Set(asFloat);
    EXPECT_FALSE(ChooseMapCompression(settings.list, kColourMap, out));
}

TEST(BakeMaps, TheThreeTextureKeysDifferFromTheModelOnlyInTheTwoLowBytes)
{
    // The instance stays, the type ends in 1C instead of 1B, and the group keeps 0x4063 while its
    // low half becomes 0x2900, 0x2901 or 0x2902.
    const Zo::ResourceKey model{0x12345678u, 0x2F4E681Bu, 0x40637E00u};
    EXPECT_EQ(DerivedTextureKey(model, kColourMap), (Zo::ResourceKey{0x12345678u, 0x2F4E681Cu, 0x40632900u}));
    EXPECT_EQ(DerivedTextureKey(model, kBakeInfoMap), (Zo::ResourceKey{0x12345678u, 0x2F4E681Cu, 0x40632901u}));
    EXPECT_EQ(DerivedTextureKey(model, kNormalSpecularMap),
              (Zo::ResourceKey{0x12345678u, 0x2F4E681Cu, 0x40632902u}));
}

} // namespace
