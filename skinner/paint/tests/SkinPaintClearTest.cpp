// The clear: its inline script command through the recording description parser, its stored
// form (expected bytes from Python's struct module, the colour and the spec/exponent/bump group
// little-endian) and what the running component sets on the painter.
#include "skinner/paint/SkinPaintClear.h"

#include "skinner/paint/SkinPainter.h"
#include "skinner/paint/tests/PaintScriptFakes.h"
#include "skinner/paint/tests/PaintSystemFixture.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/script/LineScriptError.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Parser.h"
#include "effects/EffectStream.h"

#include <gtest/gtest.h>

#include <string>

using namespace Skinner;
using namespace Skinner::Testing;

namespace LineScript {
// CreateParser is declared by hand here, so the linker ties this declaration to its definition and
// the two have to agree.
Parser* CreateParser();
}

namespace {

// '>I' 0xE, '>i' -1, '<fff' (1, 0, 0), '<fff' (0.2, 25.5 / 60, 0.5), '>ffff' (0.8, 1, 1, 1).
const char* const kClearHex = "0000000effffffff0000803f0000000000000000cdcc4c3e9a99d93e0000003f3f4ccccd3f8000003f8000003f800000";

// Takes two hex digits per byte, so "0e" becomes 14. The bound i + 1 < size also covers an empty
// string, which gives no bytes, and ignores an odd last digit.
std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Runs the writer twice. The first pass has no stream behind it and serves only to count bytes;
// the second fills a buffer of exactly that size. The stream works on the vector's own storage, so
// the vector must not be resized once the stream exists.
std::vector<uint8_t> Write(const SkinPaintClearDescription& d)
{
    Plexa::cStreamWriter counter(nullptr);
    WriteClearDescription(d, counter);
    std::vector<uint8_t> bytes(size_t(counter.Written()));
    Zo::IO::MemoryStream out(bytes.data(), uint32_t(bytes.size()), true, false);
    Plexa::cStreamWriter writer(&out);
    EXPECT_TRUE(WriteClearDescription(d, writer));
    return bytes;
}

// Takes the bytes by value because the stream wants a mutable buffer, and callers can then pass
// temporaries or altered copies. A refused record comes back as null; otherwise the caller has to
// Release the result.
SkinPaintClearDescription* Read(std::vector<uint8_t> bytes, uint32_t version = 4)
{
    Zo::IO::MemoryStream stream(bytes.data(), uint32_t(bytes.size()), true, false);
    Plexa::cStreamReader in(stream);
    return static_cast<SkinPaintClearDescription*>(ReadClearDescription(in, version));
}

// Parses lines as if they stood inside an effect: the effect block is pushed in SetUp, so a clear
// line goes straight to the component's inline command and its description lands in
// mDescriptions.mInline.
class ClearScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mParser = LineScript::CreateParser();
        mParser->AddRef();
        mParser->RegisterCommands();
        mEffectBlock = new LineScript::CommandBlock();
        mEffectBlock->AddRef();
        // The block gets its parser and the recording description parser before the clear's
        // commands are registered on it, and it is pushed last, once those commands are in place.
        mEffectBlock->SetParser(mParser, &mDescriptions);
        ClearComponentType().registerCommands(*mEffectBlock, *mParser);
        mParser->PushBlock(mEffectBlock);
    }
    void TearDown() override
    {
        // Ends the parse while the pushed block and the parser are still referenced; only then are
        // the references taken in SetUp given back.
        mParser->EndParse(true);
        mEffectBlock->Release();
        mParser->Release();
    }
    // Returns the newest recorded description. The list grows through a test, so back() belongs to
    // the line just parsed while earlier results keep their index.
    SkinPaintClearDescription* Clear(const char* line)
    {
        mParser->ParseLine(line);
        EXPECT_FALSE(mDescriptions.mInline.empty()) << line;
        // EXPECT_FALSE records a failure but goes on, so this check is needed before back(), which
        // is undefined on an empty vector.
        if (mDescriptions.mInline.empty())
            return nullptr;
        EXPECT_EQ(mDescriptions.mInline.back().first, kClearComponentType);
        return static_cast<SkinPaintClearDescription*>(mDescriptions.mInline.back().second);
    }
    // Parser errors arrive as exceptions. This turns them into text, with "no error" standing for
    // a line that parsed, so that a test for a message prefix fails on it.
    std::string Error(const char* line)
    {
        try {
            mParser->ParseLine(line);
        } catch (const Zo::LineScript::cError& error) {
            return error.GetMessage();
        }
        return "no error";
    }
    tFakeDescriptionParser<SkinPaintClearDescription> mDescriptions;
    LineScript::Parser* mParser = nullptr;
    LineScript::CommandBlock* mEffectBlock = nullptr;
};

} // namespace

TEST_F(ClearScriptTest, OptionsSetTheirFlagsAndValues)
{
    struct Case
    {
        const char* line;
        uint32_t flags;
        int32_t colorIndex;
        float spec, exponent, bump, gloss;
    };
    // Both command names fill the same description. color3 becomes the zero-based index 2. The
    // middle -specBump value 0.1 is scaled by 255 to 25.5 and stored over 60. Exponents are held
    // to 1..60 first, so 100 gives 60 / 60 = 1 and 0.5 gives 1 / 60. Spec 1.5 and bump -1 are
    // clamped to 1 and 0. The flags add up: 0x6 for spec and bump, 0x8 for the exponent, 0xE for
    // all three.
    const Case cases[] = {
        {"ovSkinPaintClear -rgb 1,0,0", 0x1, -1, 0, 1, 0.5f, 0.5f},
        {"ovSkinPaintSettings -gloss 0.8", 0x40, -1, 0, 1, 0.5f, 0.8f},
        {"ovSkinPaintClear -diffuse color3", 0x1, 2, 0, 1, 0.5f, 0.5f},
        {"ovSkinPaintClear -specBump 0.2,0.1,0.5", 0xE, -1, 0.2f, 25.5f / 60.0f, 0.5f, 0.5f},
        {"ovSkinPaintClear -spec 1.5 -bump -1", 0x6, -1, 1.0f, 1, 0.0f, 0.5f},
        {"ovSkinPaintClear -specExp 100", 0x8, -1, 0, 1.0f, 0.5f, 0.5f},
        {"ovSkinPaintClear -exponent 0.5", 0x8, -1, 0, 1.0f / 60.0f, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SkinPaintClearDescription* d = Clear(c.line);
        ASSERT_NE(d, nullptr) << c.line;
        EXPECT_EQ(d->mFlags, c.flags) << c.line;
        EXPECT_EQ(d->mColorIndex, c.colorIndex) << c.line;
        EXPECT_FLOAT_EQ(d->mSpec, c.spec) << c.line;
        EXPECT_FLOAT_EQ(d->mExponent, c.exponent) << c.line;
        EXPECT_FLOAT_EQ(d->mBump, c.bump) << c.line;
        EXPECT_FLOAT_EQ(d->mGloss, c.gloss) << c.line;
    }
    // The table has no column for the colour, so the first case's description is looked up again
    // by its index.
    SkinPaintClearDescription* red = static_cast<SkinPaintClearDescription*>(mDescriptions.mInline[0].second);
    EXPECT_FLOAT_EQ(red->mRgb[0], 1.0f);
    EXPECT_FLOAT_EQ(red->mRgb[1], 0.0f);
}

TEST_F(ClearScriptTest, BadLinesRaiseTheirErrors)
{
    // rfind with position 0 can match only at the start, so this is a prefix test and the message
    // may carry further text after it.
    const auto starts = [](const std::string& message, const char* text) { return message.rfind(text, 0) == 0; };
    EXPECT_TRUE(starts(Error("ovSkinPaintClear -spec 0.2"), "must clear bump and spec channels simultaneously"));
    EXPECT_TRUE(starts(Error("ovSkinPaintClear -rgb color4"), "unknown paint color 'color4'"));
    EXPECT_TRUE(starts(Error("ovSkinPaintClear"), "must specify at least one option"));
    // An error has to be raised before the description is handed over; otherwise a refused line
    // would still leave a clear in the effect.
    EXPECT_TRUE(mDescriptions.mInline.empty()) << "nothing added";
}

TEST(ClearStoredForm, AWrittenClearIsThePythonWritersBytesAndOtherVersionsAreRefused)
{
    SkinPaintClearDescription sample;
    sample.AddRef();
    sample.mFlags = 0xE;
    // Red and the colour index keep their defaults, which the expected bytes show as 1.0 and -1.
    sample.mRgb[1] = sample.mRgb[2] = 0.0f;
    sample.mSpec = 0.2f, sample.mExponent = 25.5f / 60.0f, sample.mBump = 0.5f, sample.mGloss = 0.8f;
    const std::vector<uint8_t> bytes = Write(sample);
    EXPECT_EQ(bytes, FromHex(kClearHex));
    SkinPaintClearDescription* back = Read(bytes);
    ASSERT_NE(back, nullptr);
    // Comparing the rewritten bytes covers every stored field without naming each one.
    EXPECT_EQ(Write(*back), bytes);
    back->Release();
    EXPECT_EQ(Read(bytes, 3), nullptr);
    EXPECT_EQ(Read(bytes, 5), nullptr);
    // One byte short of the full 48 must already be refused.
    EXPECT_EQ(Read(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)), nullptr);
    // The two indices just outside -1 (no paint colour) to 2 (color3). The index sits big-endian
    // in bytes 4 to 7, so -2 is written as FF FF FF FE.
    for (int32_t index : {-2, 3}) {
        std::vector<uint8_t> b = bytes;
        b[4] = uint8_t(uint32_t(index) >> 24), b[5] = uint8_t(uint32_t(index) >> 16);
        b[6] = uint8_t(uint32_t(index) >> 8), b[7] = uint8_t(uint32_t(index));
        EXPECT_EQ(Read(b), nullptr) << index;
    }
}

TEST_F(PaintSystemTest, AClearSetsThePaintersConstantsAndStops)
{
    PaintRequest* r = MakeRequest();
    ASSERT_TRUE(mSystem_->StartRequest(r));
    // The component is created from its description alone, so it finds the painter through this
    // global, which has to be set before Start.
    SetPaintSystem(mSystem_);
    auto* d = new SkinPaintClearDescription();
    d->AddRef();
    // Only the flagged values may reach the painter; the other fields of the description hold
    // defaults that must not be applied.
    d->mFlags = kClearGloss | kClearExponent;
    d->mGloss = 0.8f;
    d->mExponent = 25.5f / 60.0f;
    Plexa::IComponent* clear = ClearComponentType().createInstance(d);
    ASSERT_NE(clear, nullptr);
    // A copy, not a reference: the settings are changed in place and the old values are needed for
    // the comparison below.
    const PainterSettings before = mSystem_->GetPainter()->GetSettings();
    clear->Start(0);
    EXPECT_TRUE(clear->IsActive());
    // One update is enough to finish the component, whatever part of its time has passed.
    clear->Update(0.1f, 1.0f, nullptr);
    EXPECT_FALSE(clear->IsActive());
    const PainterSettings& after = mSystem_->GetPainter()->GetSettings();
    EXPECT_FLOAT_EQ(after.mGloss, 0.8f);
    // The stored exponent is a fraction of 60, so 0.425 comes out as 25.5.
    EXPECT_FLOAT_EQ(after.mSpecularExponent, 25.5f);
    EXPECT_FLOAT_EQ(after.mPhong, before.mPhong);
    EXPECT_FLOAT_EQ(after.mPartBumpScale, before.mPartBumpScale);
    clear->Release();
    d->Release();
    mSystem_->CancelRequest(r);
    // Clears the global so that it does not keep pointing at this fixture's system after the test.
    SetPaintSystem(nullptr);
}
