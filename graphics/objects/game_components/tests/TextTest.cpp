/*
 * Covers text labels from their script lines and stored bytes to the label that is drawn. Parsed
 * lines fill a description with flags, curves and a life rate. A text component made from it asks
 * a fake drawing context for a label on Start, changes that label on Update and releases it on
 * Stop. The fake keeps its labels after release, so the tests can look at the final state. The
 * description has to be filled before Make, and Start must come before a label can be examined.
 */
#include "GameComponentsFixture.h"

#include "graphics/objects/game_components/TextComponent.h"
#include "graphics/objects/game_components/TextDescription.h"

#include "graphics/core/maths/Transform.h"

#include <cmath>

using namespace GameComponents;
using GameComponentsTest::EffectScript;
using GameComponentsTest::LabelDraw;

namespace
{

TEST_F(EffectScript, TextLinesFillTheDescription)
{
    const cTextDescription* screen = Define<cTextDescription>("text", "screen", {"position -screen (0.1, 0.2)"});
    ASSERT_NE(screen, nullptr);
    // Naming just the screen still sets the left flag, and the alignment code comes out as left
    // and above.
    EXPECT_EQ(screen->mFlags, cTextDescription::kFlagScreen | cTextDescription::kFlagLeft);
    EXPECT_EQ(screen->AlignmentCode(), 2u); // left, above
    EXPECT_EQ(screen->mOffset[0], 0.1f);
    EXPECT_EQ(screen->mOffset[1], 0.2f);

    struct Case
    {
        const char* mLine;
        uint32_t mCode;
    };
    for (const Case& c : {Case{"position -center", 5}, Case{"position -right -below", 8}, Case{"position -middle", 1},
                          Case{"position -left -through -screen 0", 6}}) {
        SCOPED_TRACE(c.mLine);
        // The counter gives each case a new name, "aligned0" to "aligned3". With a repeated name
        // the first description would be kept and the later cases would test the wrong line.
        static int n = 0;
        const std::string name = "aligned" + std::to_string(n++);
        const cTextDescription* d = Define<cTextDescription>("text", name, {c.mLine});
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->AlignmentCode(), c.mCode);
        EXPECT_TRUE(d->mFlags & cTextDescription::kFlagAligned);
    }

    // Later lines win: the size of 14 given with the string yields to 12, and "life 0" yields to
    // "life 4", stored as the rate 1 / 4 = 0.25. A life of 0 is stored as the rate 0, so there is
    // no division by zero.
    const cTextDescription* life = Define<cTextDescription>(
        "text", "life", {"life 0", "string hi -size 14", "pointSize 12 -parentScale", "size 1 2", "life 4 -loop"});
    ASSERT_NE(life, nullptr);
    EXPECT_EQ(life->mText, u"hi");
    EXPECT_EQ(life->mPointSize, 12.0f);
    EXPECT_EQ(life->mLifeRate, 0.25f);
    EXPECT_EQ(life->mFlags, cTextDescription::kFlagParentScale | cTextDescription::kFlagLoop);
    EXPECT_EQ(life->mSizeCurve, (std::vector<float>{1, 2}));
    const cTextDescription* zero = Define<cTextDescription>("text", "zero", {"life 0"});
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->mLifeRate, 0.0f);
}

TEST(TextDescription, StoredFormRoundTrips)
{
    RegisterGameEffectComponents();
    cTextDescription d;
    d.mFlags = 0x1FF;
    d.mText = u"ab\u00e9";
    d.mTextKey = 0x0000000100000002ull;
    d.mPointSize = 10.0f;
    d.mOffset[0] = 3.0f;
    d.mColorCurve = {{1, 0, 0}};
    d.mSizeCurve = {2.0f};
    std::vector<uint8_t> bytes = GameComponentsTest::WriteBytes(47, d);
    // flags 4, count 4 + 3 x 2, key 8, size 4, font 8, offset 8, life 4, colours 4 + 12, alpha 4,
    // sizes 4 + 4.
    ASSERT_EQ(bytes.size(), 74u);
    EXPECT_EQ(bytes[7], 3u);                       // the character count, big-endian
    EXPECT_EQ(bytes[12], 0x00); // the third character
    // Characters take two bytes each and start at byte 8, so the third fills bytes 12 and 13 as
    // 0x00E9, high byte first.
    EXPECT_EQ(bytes[13], 0xE9);
    // All 32 flag bits are set in the bytes, but the reader keeps the low nine, 0x1FF, so unknown
    // bits don't reach the description.
    bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0xFF;
    auto* read = dynamic_cast<cTextDescription*>(GameComponentsTest::ReadBytes(47, bytes, 1));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->mFlags, 0x1FFu);
    EXPECT_EQ(read->mText, d.mText);
    EXPECT_EQ(read->mTextKey, d.mTextKey);
    EXPECT_EQ(read->mOffset[0], 3.0f);
    EXPECT_EQ(read->mColorCurve, d.mColorCurve);
    EXPECT_EQ(read->mSizeCurve, d.mSizeCurve);
    read->Release();
    // A count past the bytes left reads nothing.
    std::vector<uint8_t> huge = {0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(GameComponentsTest::ReadBytes(47, huge, 1), nullptr);
}

class TextRun : public ::testing::Test
{
protected:
    // The fixture's reference keeps the count of this member object from falling to zero, since it
    // isn't on the heap.
    TextRun() { mDescription.AddRef(); }
    ~TextRun() override
    {
        if (mText)
            mText->Release();
    }
    cTextComponent& Make()
    {
        mText = static_cast<cTextComponent*>(CreateTextComponent(&mDescription));
        mText->Attach(nullptr, nullptr, nullptr);
        mText->AttachDrawing(&mDraw, nullptr);
        return *mText;
    }
    cTextDescription mDescription;
    LabelDraw mDraw;
    cTextComponent* mText = nullptr;
};

// Three seconds pass, yet the label shows the first key of each curve: red, alpha 0.5 and scale 2.
// Without a life the fraction stays at 0 and the text runs until it is stopped.
TEST_F(TextRun, ALifeOfZeroKeepsItsFirstLook)
{
    mDescription.mText = u"n";
    mDescription.mColorCurve = {{1, 0, 0}, {0, 0, 1}};
    mDescription.mAlphaCurve = {0.5f, 1.0f};
    mDescription.mSizeCurve = {2.0f, 4.0f};
    cTextComponent& text = Make();
    text.Start(0);
    for (int i = 0; i < 3; ++i)
        text.Update(1.0f, 0.0f, nullptr);
    const LabelDraw::Label& label = mDraw.mLabels.at(0);
    EXPECT_EQ(label.mText, u"n");
    EXPECT_EQ(label.mScale, 2.0f);
    EXPECT_EQ(label.mColor[0], 1.0f);
    EXPECT_EQ(label.mColor[2], 0.0f);
    EXPECT_EQ(label.mColor[3], 0.5f);
    EXPECT_TRUE(text.IsActive());
}

// At a rate of 0.5 the first second brings the fraction to 0.5 and the next to 1.0, the end of the
// life. There a plain text stops and releases its label, a sustained one holds at 1.0, and a
// looping one wraps to 0.
TEST_F(TextRun, StopsWhenItsLifeEndsUnlessItHoldsOrLoops)
{
    struct Case
    {
        uint32_t mFlags;
        bool mRunning;
        float mFraction;
    };
    for (const Case& c : {Case{0, false, 1.0f}, Case{cTextDescription::kFlagSustain, true, 1.0f},
                          Case{cTextDescription::kFlagLoop, true, 0.0f}}) {
        SCOPED_TRACE(c.mFlags);
        mDescription.mFlags = c.mFlags;
        mDescription.mLifeRate = 0.5f;
        cTextComponent& text = Make();
        text.Start(0);
        text.Update(1.0f, 0.0f, nullptr);
        EXPECT_TRUE(text.IsActive());
        text.Update(1.0f, 0.0f, nullptr);
        EXPECT_EQ(text.IsActive(), c.mRunning);
        EXPECT_EQ(text.LifeFraction(), c.mFraction);
        EXPECT_EQ(mDraw.mLabels.back().mReleased, !c.mRunning);
        mText->Release();
        mText = nullptr;
    }
}

TEST_F(TextRun, HiddenLabelsOverridesAndPlacement)
{
    mDescription.mText = u"plain";
    mDescription.mFlags = cTextDescription::kFlagParentScale;
    cTextComponent& text = Make();
    text.SetVisible(false);
    struct Override final : IEffectText
    {
        int32_t AddRef() override { return ++mRefs; }
        int32_t Release() override { return --mRefs; }
        const char16_t* GetText() override { return u"override"; }
        int32_t mRefs = 1;
    } override;
    // The answer is false although the object is taken, as the count going from 1 to 2 shows. The
    // return value can't be used to tell whether the override was stored.
    EXPECT_FALSE(text.SetObjectParam(8, &override));
    EXPECT_EQ(override.mRefs, 2);
    EXPECT_TRUE(mDraw.mLabels.empty()); // stored only
    Transform local, parent;
    const float at[3] = {1, 0, 0}, moved[3] = {0, 0, 5};
    local.SetPosition(at);
    local.SetScale(2.0f);
    parent.SetPosition(moved);
    parent.RotateZ(1.5707963f);
    parent.SetScale(3.0f);
    text.SetTransforms(local, parent);
    text.Start(0);
    ASSERT_EQ(mDraw.mLabels.size(), 1u);
    EXPECT_EQ(mDraw.mLabels[0].mText, u"override");
    // SetVisible was called before there was a label, so Start has to pass the remembered state
    // on.
    EXPECT_FALSE(mDraw.mLabels[0].mVisible);
    EXPECT_EQ(mDraw.mLabels[0].mSpace, 1u);
    text.Update(0.0f, 0.0f, nullptr);
    // With the parent scale flag the two scales multiply, 2 x 3 = 6.
    EXPECT_EQ(mDraw.mLabels[0].mScale, 6.0f);
    // The local x of 1 is scaled to 3 and turned a quarter circle about z, onto the y axis. Adding
    // the absolute values makes the check independent of the direction of the turn; z is the
    // parent's 5.
    EXPECT_NEAR(std::fabs(mDraw.mLabels[0].mPosition[0]) + std::fabs(mDraw.mLabels[0].mPosition[1]), 3.0f, 1e-5f);
    EXPECT_NEAR(mDraw.mLabels[0].mPosition[2], 5.0f, 1e-5f);
    text.SetVisible(true);
    EXPECT_TRUE(mDraw.mLabels[0].mVisible);
    text.Stop(0);
    EXPECT_TRUE(mDraw.mLabels[0].mReleased);
    // The component holds a reference to the local override, so it must go before this function
    // returns. Its release brings the count back to 1.
    mText->Release();
    mText = nullptr;
    EXPECT_EQ(override.mRefs, 1);
}

// A refused label isn't an error: Start leaves the text inactive with the handle -1.
TEST_F(TextRun, ARefusedLabelLeavesItStopped)
{
    mDraw.mRefuse = true;
    cTextComponent& text = Make();
    text.Start(0);
    EXPECT_FALSE(text.IsActive());
    EXPECT_EQ(text.Label(), -1);
}

} // namespace
