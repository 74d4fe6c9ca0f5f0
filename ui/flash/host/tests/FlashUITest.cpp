/*
 * Tests the calls between a Flash movie and the game in both directions, using a movie store that
 * plays the movie's side. Handlers registered by name are called from the movie and write what
 * they received into a small record; loading a movie reports back through such a handler too. The
 * value helpers are tested for number conversion, arrays, 3D placement and display settings.
 * Reference counts are checked along the way, since a value that refers to a clip keeps it
 * referenced until it is cleared.
 */
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace FlashKit;

namespace {

// Passed to the handlers as their untyped pointer. The host pointer is there for the handler that
// unregisters itself.
struct cCalls
{
    std::vector<std::string> mNames;
    cFlashUI* mpUI = nullptr;
};

void Record(void* handler, const char* name, const FlashValue*, uint32_t)
{
    // Stores the name as the movie spelled it, not as it was registered; the prefix tells this
    // handler from the second one.
    static_cast<cCalls*>(handler)->mNames.push_back(std::string("first:") + name);
}
void RecordOther(void* handler, const char* name, const FlashValue*, uint32_t)
{
    static_cast<cCalls*>(handler)->mNames.push_back(std::string("second:") + name);
}
void UnregisterSelf(void* handler, const char* name, const FlashValue*, uint32_t)
{
    auto* calls = static_cast<cCalls*>(handler);
    // The name is copied into the list before the registration it belongs to is removed.
    calls->mNames.push_back(name);
    calls->mpUI->UnregisterCallback(name);
}
void AnswerCount(void*, const char*, const FlashValue* arguments, uint32_t count)
{
    // Gets no handler pointer, so it reaches the host through its static accessor. FlashArgument
    // checks the index against the count, so a call without arguments is handled as well.
    cFlashUI::Get()->SetCallbackResult(FlashValue(double(count) + FlashArgument(arguments, count, 0).GetNumber()));
}

class FlashUITest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cMovieFixture results;
        // Only this file can be loaded in these tests; another name makes LoadMovie fail.
        results.mFile = "PvPResults.swf";
        mKit.RegisterMovie(results);
        ASSERT_TRUE(mUI.Init(mKit));
        mCalls.mpUI = &mUI;
    }
    // Applies to every test of the fixture. The text after the check is evaluated only when the
    // check fails, so the first element is not read from an empty list.
    void TearDown() override { EXPECT_TRUE(mKit.Misuses().empty()) << mKit.Misuses()[0]; }

    cMovieStore mKit;
    // Declared after the store, so it is destroyed first, while the store still exists.
    cFlashUI mUI;
    cCalls mCalls;
};

TEST_F(FlashUITest, CallbacksAreFoundByTheirLowerCasedNameAndASecondRegistrationReplaces)
{
    mUI.RegisterCallback(&mCalls, "Screen.OnThing", &Record);
    mKit.CallFromMovie("screen.onTHING", {});
    mUI.RegisterCallback(&mCalls, "SCREEN.onthing", &RecordOther);
    mKit.CallFromMovie("Screen.OnThing", {});
    // A name without a handler is ignored: it adds nothing to the list.
    mKit.CallFromMovie("Screen.Unknown", {});
    EXPECT_EQ(mCalls.mNames, (std::vector<std::string>{"first:screen.onTHING", "second:Screen.OnThing"}));

    // One unregistration removes the name registered twice.
    EXPECT_EQ(mUI.CallbackCount(), 1u);
    mUI.UnregisterCallback("Screen.OnThing");
    mKit.CallFromMovie("Screen.OnThing", {});
    EXPECT_EQ(mCalls.mNames.size(), 2u);
    EXPECT_EQ(mUI.CallbackCount(), 0u);
    // The id is the FNV-1 hash of the lower-cased name (worked out apart: offset basis
    // 0x811C9DC5, prime 16777619, "a" gives 0x050C5D7E).
    EXPECT_EQ(cFlashUI::CallbackId("A"), 0x050C5D7Eu);
}

TEST_F(FlashUITest, TablesRegisterAsAWholeAndAHandlerMayUnregisterItself)
{
    static const FlashCallbackEntry kTable[] = {{&UnregisterSelf, "T.One"}, {&Record, "T.Two"}};
    mUI.RegisterCallbacks(&mCalls, kTable, 2);
    mKit.CallFromMovie("T.One", {});
    // The handler removed itself during the first call, so this second one finds nothing and the
    // list stays as it is.
    mKit.CallFromMovie("T.One", {});
    mKit.CallFromMovie("T.Two", {});
    EXPECT_EQ(mCalls.mNames, (std::vector<std::string>{"T.One", "first:T.Two"}));
    // T.One is already gone; unregistering the whole table copes with that and still removes
    // T.Two.
    mUI.UnregisterCallbacks(kTable, 2);
    EXPECT_EQ(mUI.CallbackCount(), 0u);
}

TEST_F(FlashUITest, TheMovieReceivesTheCallbacksResult)
{
    mUI.RegisterCallback(nullptr, "Count", &AnswerCount);
    // Two arguments plus the first one's value of 10 make 12. The null counts as an argument.
    EXPECT_EQ(mKit.CallFromMovie("Count", {cLoggedValue::Number(10), cLoggedValue::Null()}).Text(), "12");
}

struct cScreen
{
    std::vector<FlashValue> mValues;
    int32_t mCompletions = 0;
};
void OnLoaded(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* screen = static_cast<cScreen*>(handler);
    ++screen->mCompletions;
    // Copies the arguments, as the movie's own array need not outlast the call. Values from an
    // earlier load are replaced.
    screen->mValues.assign(arguments, arguments + count);
}

TEST_F(FlashUITest, LoadAndUnloadGoThroughTheContainerWithTheLoadCompleteCallback)
{
    cScreen screen;
    ASSERT_TRUE(mUI.LoadMovie("PvPResults.swf", "HarloArenaResults", 62.0, &OnLoaded, &screen));
    EXPECT_TRUE(mUI.IsRegistered("HarloArenaResults.OnLoadComplete"));
    // Already 1 when LoadMovie returns, so with this store the handler runs during the call.
    ASSERT_EQ(screen.mCompletions, 1);
    ASSERT_EQ(screen.mValues.size(), 2u);
    EXPECT_TRUE(screen.mValues[0].IsDisplayObject());
    // The copies hold their references after the callback.
    EXPECT_EQ(mKit.References("HarloArenaResults"), 1);
    // Drops the reference to the clip before the movie is unloaded.
    screen.mValues.clear();
    mUI.UnloadMovie("HarloArenaResults");
    EXPECT_FALSE(mUI.IsRegistered("HarloArenaResults.OnLoadComplete"));
    ASSERT_TRUE(mUI.LoadMovie("PvPResults.swf", "HarloArenaResults", 62.0, &OnLoaded, &screen));
    // Unloading removed the handler, so a second completion shows that the new load registered it
    // again.
    EXPECT_EQ(screen.mCompletions, 2);
    screen.mValues.clear();
    EXPECT_EQ(mKit.LogTexts(), (std::vector<std::string>{
                                   "gContainer.LoadMovie(\"PvPResults.swf\", \"HarloArenaResults\", 62)",
                                   "gContainer.UnloadMovie(\"HarloArenaResults\")",
                                   "gContainer.LoadMovie(\"PvPResults.swf\", \"HarloArenaResults\", 62)",
                               }));
    EXPECT_FALSE(mUI.LoadMovie("Missing.swf", "HarloMissing", 1.0, &OnLoaded, &screen));
}

TEST(FlashValueHelpersTest, NumbersBecomeIntegersWithoutUndefinedConversions)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // Not-a-number becomes 0, and values beyond the range stop at its ends. Nearest takes halves
    // away from zero: 2.5 gives 3 and -2.5 gives -3, where truncating gives 2 and -2.
    const struct
    {
        double mValue;
        int32_t mTruncated;
        int32_t mNearest;
    } kCases[] = {
        {std::nan(""), 0, 0}, {kInf, kMax, kMax},    {-kInf, kMin, kMin}, {1e300, kMax, kMax}, {-1e300, kMin, kMin},
        {2.5, 2, 3},          {-2.5, -2, -3},        {2.9, 2, 3},         {-0.4, 0, 0},        {2147483647.4, kMax, kMax},
    };
    for (const auto& c : kCases)
    {
        EXPECT_EQ(FlashNumberToInt(c.mValue, eFlashRounding::kTruncate), c.mTruncated) << c.mValue;
        EXPECT_EQ(FlashNumberToInt(c.mValue, eFlashRounding::kNearest), c.mNearest) << c.mValue;
    }
    const FlashValue arguments[2] = {FlashValue(7.0), FlashValue("x")};
    // With two arguments, index 2 is the first one past the end; it gives an undefined value and
    // does not read beyond the array.
    EXPECT_TRUE(FlashArgument(arguments, 2, 2).IsUndefined());
    EXPECT_TRUE(FlashArgument(nullptr, 0, 0).IsUndefined());
    EXPECT_EQ(FlashArgumentInt(arguments, 2, 0, eFlashRounding::kTruncate), 7);
    // Text is not converted: "x" read as a number gives 0.
    EXPECT_EQ(FlashArgumentInt(arguments, 2, 1, eFlashRounding::kTruncate), 0);
    EXPECT_EQ(FlashArgumentText(arguments, 2, 1), "x");
    EXPECT_EQ(FlashArgumentText(arguments, 2, 5), "");
}

TEST_F(FlashUITest, ArraysAreFilledAndClipsPlacedIn3D)
{
    FlashValue array;
    ASSERT_TRUE(mUI.CreateArray(array));
    const int32_t ints[3] = {1, -2, 3};
    ASSERT_TRUE(FlashSetIntArray(array, ints, 3));
    FlashValue number;
    ASSERT_TRUE(array.GetElement(1, &number));
    EXPECT_EQ(number.GetNumber(), -2.0);
    // Fills the same array again, so element 1 changes from the number -2 to a text.
    ASSERT_TRUE(FlashSetStringArray(array, {u"a", u"\u00e9"}));
    FlashValue text;
    ASSERT_TRUE(array.GetElement(1, &text));
    // The 16-bit character U+00E9 arrives as its two UTF-8 bytes.
    EXPECT_STREQ(text.GetString(), "\xc3\xa9");
    // A plain number is no array, so the helper refuses it.
    EXPECT_FALSE(FlashSetBoolArray(FlashValue(1.0), nullptr, 0));

    cScreen screen;
    ASSERT_TRUE(mUI.LoadMovie("PvPResults.swf", "HarloArenaResults", 62.0, &OnLoaded, &screen));
    const float position[3] = {1, 2, 3};
    const float rotation[3] = {0, 0, 90};
    FlashSet3DTransform(screen.mValues[0], position, rotation, 2.0f);
    float m[16];
    ASSERT_TRUE(mKit.GetMatrix("HarloArenaResults", m));
    // 90 degrees about z takes x to y: row 0 is (0, 0.1, 0), row 1 (-0.1, 0, 0); the
    // translation row is the position times 20.
    const float expected[16] = {0, 0.1f, 0, 0, -0.1f, 0, 0, 0, 0, 0, 0.1f, 0, 20, 40, 60, 1};
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-6f) << i;
    EXPECT_EQ(mKit.References("HarloArenaResults"), 1); // the value passed was released
    // A null target is accepted and nothing is placed.
    FlashSet3DTransform(FlashValue::Null(), position, rotation, 2.0f);
    screen.mValues.clear();
}

TEST_F(FlashUITest, DisplaySettersChangeOnlyTheirPartAndReleaseTheValue)
{
    cScreen screen;
    ASSERT_TRUE(mUI.LoadMovie("PvPResults.swf", "HarloArenaResults", 62.0, &OnLoaded, &screen));
    // A second copy, taken before the list is cleared, so exactly one reference to the clip
    // remains for the count below.
    const FlashValue clip = screen.mValues[0];
    screen.mValues.clear();
    // Removes the entry written by LoadMovie, so the list starts with the setters.
    mKit.ClearLog();
    // The log shows what each setter keeps: the position is set with the clip still visible, and
    // hiding it leaves 12.5 and -3 unchanged.
    FlashSetPosition(clip, 12.5, -3.0);
    FlashSetVisible(clip, false);
    // 0x80FF4010: alpha 0x80 = 128, red 0xFF = 255, green 0x40 = 64, blue 0x10 = 16.
    FlashSetColorAdd(clip, 0x80FF4010u);
    EXPECT_EQ(mKit.LogTexts(), (std::vector<std::string>{
                                   "HarloArenaResults.SetDisplayInfo(12.5, -3, true)",
                                   "HarloArenaResults.SetDisplayInfo(12.5, -3, false)",
                                   "HarloArenaResults.SetColorTransform(1, 1, 1, 1, 255, 64, 16, 128)",
                               }));
    // Each setter released the copy it was given: only ours is left.
    EXPECT_EQ(mKit.References("HarloArenaResults"), 1);

    // Undefined and null values are only released.
    mKit.ClearLog();
    FlashSetPosition(FlashValue(), 1.0, 1.0);
    FlashSetVisible(FlashValue::Null(), true);
    FlashSetColorAdd(FlashValue::Null(), 0xFFFFFFFFu);
    EXPECT_TRUE(mKit.LogTexts().empty());
}

} // namespace
