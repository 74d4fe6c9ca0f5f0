// Registration of the skin paint component types in the effects system's table, and each
// registered description reading back what it wrote through the table's own hooks.
#include "skinner/paint/SkinPaintRegistration.h"

#include "skinner/paint/SkinPaintClear.h"
#include "skinner/paint/SkinPaintDistribute.h"
#include "skinner/paint/SkinPaintFlood.h"
#include "skinner/paint/SkinPaintParticle.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "effects/ComponentRegistry.h"
#include "effects/EffectStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Skinner;

namespace {

// The component table is shared by the whole program, and these tests blank and overwrite entries
// in it. The fixture copies the four entries before each test and puts them back afterwards.
class RegistrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (uint32_t t : kTypes)
            mSaved.push_back(Plexa::ComponentTypes()[t]);
    }
    void TearDown() override
    {
        // Goes by the number of saved entries; mSaved has the order of kTypes, so one index serves
        // both.
        for (size_t i = 0; i < mSaved.size(); ++i)
            Plexa::ComponentTypes()[kTypes[i]] = mSaved[i];
    }
    static constexpr uint32_t kTypes[] = {34, 35, 38, 39};
    std::vector<Plexa::ComponentTypeRegistration> mSaved;
};

// Writes through the table's hook, not a direct call, so a hook registered for the wrong type
// shows up. The null stream gives the size, and the buffer is made to fit before the real write.
std::vector<uint8_t> Written(const Plexa::ComponentTypeRegistration& entry, const Plexa::cDescription& d)
{
    Plexa::cStreamWriter counter(nullptr);
    entry.writeDescription(d, counter);
    std::vector<uint8_t> bytes(size_t(counter.Written()));
    Zo::IO::MemoryStream out(bytes.data(), uint32_t(bytes.size()), true, false);
    Plexa::cStreamWriter writer(&out);
    EXPECT_TRUE(entry.writeDescription(d, writer));
    return bytes;
}

} // namespace

TEST_F(RegistrationTest, TheTypesGetTheirNamesVersionsAndHooks)
{
    // Blanked first, so that entries left from an earlier registration cannot make the checks
    // pass.
    for (uint32_t t : kTypes)
        Plexa::ComponentTypes()[t] = Plexa::ComponentTypeRegistration{};
    RegisterSkinPaintComponents();
    struct Case
    {
        uint32_t type;
        const char* keyword;
        uint32_t minVersion, maxVersion;
    };
    // Version ranges differ: a clear is read in version 4 alone, a distribute in 1 and 2. Keywords
    // are compared with their case, and the flood's starts with capitals.
    for (const Case& c : {Case{34, "ovSkinPaintClear", 4, 4}, Case{35, "ovSkinPaintDistribute", 1, 2},
                          Case{38, "ovSkinPaintParticle", 1, 1}, Case{39, "OVSkinPaintFlood", 1, 1}}) {
        const Plexa::ComponentTypeRegistration& entry = Plexa::ComponentTypes()[c.type];
        ASSERT_NE(entry.keyword, nullptr) << c.type;
        EXPECT_STREQ(entry.keyword, c.keyword);
        EXPECT_EQ(entry.minVersion, c.minVersion) << c.type;
        EXPECT_EQ(entry.maxVersion, c.maxVersion) << c.type;
        EXPECT_NE(entry.registerCommands, nullptr) << c.type;
        EXPECT_NE(entry.createInstance, nullptr) << c.type;
        EXPECT_NE(entry.readDescription, nullptr) << c.type;
        EXPECT_NE(entry.writeDescription, nullptr) << c.type;
    }
}

// Descriptions are handled through their base class, so one loop serves all four types. They are
// filled with values their readers accept; a particle's colour index of 3, for example, would be
// refused.
TEST_F(RegistrationTest, EachDescriptionReadsBackWhatItWrote)
{
    RegisterSkinPaintComponents();
    SkinPaintClearDescription clear;
    clear.mFlags = 0x41;
    clear.mColorIndex = 1;
    SkinPaintParticleDescription particle;
    particle.mBrushIds = {7, 8};
    particle.mColorIndex = 2;
    SkinPaintFloodDescription flood;
    flood.mColorIndex = 0;
    SkinPaintDistributeDescription distribute;
    distribute.mEffectName = "dots";
    distribute.mSelection = {{1, 0.5f}, {2, 1.0f}};
    const std::pair<uint32_t, Plexa::cDescription*> samples[] = {
        {34, &clear}, {35, &distribute}, {38, &particle}, {39, &flood}};
    for (auto [type, d] : samples) {
        d->AddRef();
        const Plexa::ComponentTypeRegistration& entry = Plexa::ComponentTypes()[type];
        std::vector<uint8_t> bytes = Written(entry, *d);
        Zo::IO::MemoryStream in(bytes.data(), uint32_t(bytes.size()), true, false);
        Plexa::cStreamReader reader(in);
        // The version is handed over beside the bytes. The newest one is passed, so the write hook
        // has to produce that form; this matters for type 35, which also reads version 1.
        Plexa::cDescription* back = entry.readDescription(reader, entry.maxVersion);
        ASSERT_NE(back, nullptr) << type;
        // Comparing bytes needs no knowledge of the type's fields, and finds any stored value that
        // was lost or changed on the way.
        EXPECT_EQ(Written(entry, *back), bytes) << type;
        back->Release();
    }
}
