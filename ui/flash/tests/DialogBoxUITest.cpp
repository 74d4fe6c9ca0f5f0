/*
 * Drives the dialog box against a simulated movie kit and checks the calls it sends to the movie
 * and the results it hands back. ShowDialog starts a load that stays pending until mKit.Advance,
 * and SetupDialog reaches the movie only then. Answer plays the movie's part by calling the result
 * callback. The result functions are static and write to a static list, so a test runs show,
 * advance, answer, then compares that list.
 */
#include "ui/flash/screens/DialogBoxUI.h"

#include "ui/flash/tests/support/ScreenFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The dialog's movie, completing its load when the test advances the kit.
class DialogBoxUITest : public cScreenFixture
{
protected:
    // The results list is static and outlives each test object, so it is emptied here; otherwise
    // one test's answers would show up in the next.
    void SetUp() override
    {
        cScreenFixture::SetUp();
        FlashKit::cMovieFixture movie;
        movie.mFile = cDialogBoxUI::kMovieFile;
        movie.mCompletion = FlashKit::eLoadCompletion::kNextAdvance;
        mKit.RegisterMovie(movie);
        mDialog = cDialogBoxUI::Create();
        // A failure here leaves SetUp and skips the test body, but TearDown still runs and passes
        // the null to Destroy, which DialogBoxNullTest covers.
        ASSERT_NE(mDialog, nullptr);
        sResults.clear();
        sDialog = mDialog;
    }
    void TearDown() override
    {
        cDialogBoxUI::Destroy(mDialog);
        sDialog = nullptr;
        cScreenFixture::TearDown();
    }
    void Answer(double result)
    {
        mKit.CallFromMovie(cDialogBoxUI::kResultCallback, {FlashKit::cLoggedValue::Number(result)});
    }
    // userData must be a non-null C string, as it becomes the entry's prefix: "quit" with result 1
    // gives "quit 1".
    static void Record(void* userData, int32_t result)
    {
        sResults.push_back(std::string(static_cast<const char*>(userData)) + " " + std::to_string(result));
    }
    // Opens the next dialog from inside the answer of the first.
    static void OpenNext(void* userData, int32_t result)
    {
        // Recording before opening keeps the list in answer order. The ShowDialog call then runs
        // while the first answer is still being handled.
        Record(userData, result);
        sDialog->ShowDialog(u"Second", u"Next", 2, false, false, &Record, const_cast<char*>("second"));
    }

    cDialogBoxUI* mDialog = nullptr;
    static inline std::vector<std::string> sResults;
    static inline cDialogBoxUI* sDialog = nullptr;
};

TEST_F(DialogBoxUITest, SetupDialogGetsTheFiveValuesOnceLoaded)
{
    EXPECT_TRUE(Invokes("LoadMovie").empty());
    mDialog->ShowDialog(u"Quit?", u"Really quit", 1, false, true, &Record, const_cast<char*>("quit"));
    EXPECT_TRUE(IsDialogShown(mDialog));
    EXPECT_TRUE(mUI.IsRegistered(cDialogBoxUI::kResultCallback));
    EXPECT_EQ(Invokes("LoadMovie"),
              (std::vector<std::string>{"gContainer.LoadMovie(\"popupDialogue.swf\", \"HarloDialogBox\", 750)"}));
    // The load is still pending, so the five values have to be kept until Advance completes it.
    EXPECT_TRUE(Invokes("SetupDialog").empty());
    mKit.Advance();
    EXPECT_TRUE(mDialog->IsLoaded());
    EXPECT_EQ(Invokes("SetupDialog"),
              (std::vector<std::string>{"HarloDialogBox#movie.SetupDialog(u\"Quit?\", u\"Really quit\", 1, false, true)"}));
}

TEST_F(DialogBoxUITest, ASecondDialogWhileOneIsOpenIsIgnored)
{
    mDialog->ShowDialog(u"One", u"First", 1, false, false, &Record, const_cast<char*>("first"));
    mDialog->ShowDialog(u"Two", u"Second", 3, false, true, &Record, const_cast<char*>("second"));
    mKit.Advance();
    EXPECT_EQ(Invokes("SetupDialog"),
              (std::vector<std::string>{"HarloDialogBox#movie.SetupDialog(u\"One\", u\"First\", 1, false, false)"}));
    Answer(1.0);
    EXPECT_EQ(sResults, (std::vector<std::string>{"first 1"}));
    EXPECT_FALSE(IsDialogShown(mDialog));
}

TEST_F(DialogBoxUITest, ResultsAreTruncatedTowardZero)
{
    // The negative cases tell truncation from other roundings: floor would turn -0.5 into -1, and
    // rounding to nearest would turn -1.7 into -2.
    const struct
    {
        double mAnswer;
        const char* mExpected;
    } kCases[] = {{1.9, "d 1"}, {-0.5, "d 0"}, {-1.7, "d -1"}, {2.0, "d 2"}};
    for (const auto& c : kCases)
    {
        sResults.clear();
        mDialog->ShowDialog(u"T", u"X", 2, false, false, &Record, const_cast<char*>("d"));
        mKit.Advance();
        Answer(c.mAnswer);
        EXPECT_EQ(sResults, (std::vector<std::string>{c.mExpected})) << c.mAnswer;
        EXPECT_FALSE(IsDialogShown(mDialog));
    }
}

TEST_F(DialogBoxUITest, ADialogWithoutAFunctionStillCloses)
{
    mDialog->ShowDialog(u"Note", u"Done", 0, false, false, nullptr, nullptr);
    mKit.Advance();
    Answer(0.0);
    EXPECT_FALSE(IsDialogShown(mDialog));
    EXPECT_FALSE(mKit.IsMovieLoaded(cDialogBoxUI::kMovieName));
    EXPECT_FALSE(mUI.IsRegistered(cDialogBoxUI::kResultCallback));
}

TEST_F(DialogBoxUITest, CloseWhileLoadingUnloadsTheMovieAndCallsNothing)
{
    mDialog->ShowDialog(u"T", u"X", 1, false, false, &Record, const_cast<char*>("d"));
    CloseDialog(mDialog);
    EXPECT_FALSE(IsDialogShown(mDialog));
    EXPECT_FALSE(mUI.IsRegistered(cDialogBoxUI::kResultCallback));
    // This Advance would have completed the load. Running it after the close shows that the
    // abandoned load neither brings the movie back nor sends a setup.
    mKit.Advance();
    EXPECT_FALSE(mKit.IsMovieLoaded(cDialogBoxUI::kMovieName));
    EXPECT_TRUE(Invokes("SetupDialog").empty());
    EXPECT_TRUE(sResults.empty());
}

TEST_F(DialogBoxUITest, ADialogOpenedFromAResultFunctionStaysOpen)
{
    mDialog->ShowDialog(u"First", u"One", 1, false, false, &OpenNext, const_cast<char*>("first"));
    mKit.Advance();
    // OpenNext shows the second dialog inside this call. If the first dialog's closing came after
    // its function ran, it would take the second one down too.
    Answer(1.0);
    EXPECT_TRUE(IsDialogShown(mDialog));
    mKit.Advance();
    EXPECT_EQ(Invokes("SetupDialog").back(), "HarloDialogBox#movie.SetupDialog(u\"Second\", u\"Next\", 2, false, false)");
    Answer(3.0);
    EXPECT_EQ(sResults, (std::vector<std::string>{"first 1", "second 3"}));
    EXPECT_FALSE(IsDialogShown(mDialog));
}

TEST_F(DialogBoxUITest, AMovieTheContainerRefusesOpensNoDialog)
{
    // The failure is used up by the first ShowDialog, which is refused before any Advance. A
    // dialog still marked as shown after that would ignore the second request.
    mKit.FailNext(FlashKit::eFailure::kLoad, cDialogBoxUI::kMovieFile);
    mDialog->ShowDialog(u"T", u"X", 1, false, false, &Record, const_cast<char*>("lost"));
    EXPECT_FALSE(IsDialogShown(mDialog));
    // The next request is not dropped.
    mDialog->ShowDialog(u"T", u"Y", 1, false, false, &Record, const_cast<char*>("next"));
    EXPECT_TRUE(IsDialogShown(mDialog));
    mKit.Advance();
    Answer(1.0);
    EXPECT_EQ(sResults, (std::vector<std::string>{"next 1"}));
}

// A plain TEST with no fixture, so no kit or dialog exists. The last three calls pass by returning
// without a crash.
TEST(DialogBoxNullTest, TheFreeFormsAcceptNull)
{
    EXPECT_FALSE(IsDialogShown(nullptr));
    ShowDialog(nullptr, u"T", u"X", 1, false, false, nullptr, nullptr);
    CloseDialog(nullptr);
    cDialogBoxUI::Destroy(nullptr);
}

} // namespace
