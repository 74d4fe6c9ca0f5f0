/*
 * Drives file drop targets through registration, drag events and injected drops, and checks what
 * reaches the window and the message server. The fixture puts its own server in place as the
 * message manager and registers Note for kMsgFilesDropped, so each message sent ends up as one
 * list of paths in mDrops. RecordingWindow keeps the points the target passes on to its window.
 */
#include "app/kernel/FileDropTarget.h"

#include "app/kernel/AppServiceTables.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

namespace {

class RecordingWindow : public IFileDropWindow
{
public:
    void FocusAndSelectAt(int32_t x, int32_t y) override { mPoints.emplace_back(x, y); }
    std::vector<std::pair<int32_t, int32_t>> mPoints;
};

class FileDropTargetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mMessages.AddHandlerFunction(&FileDropTargetTest::Note, this, kMsgFilesDropped, false, 0);
        SetMessageManager(&mMessages);
    }
    // The manager pointer is global, so it must be cleared before mMessages goes away with the
    // fixture.
    void TearDown() override { SetMessageManager(nullptr); }
    static bool Note(uint32_t, Zo::Messaging::IMessageRC* message, void* self)
    {
        // The cast holds because Note is registered for kMsgFilesDropped alone.
        static_cast<FileDropTargetTest*>(self)->mDrops.push_back(
            static_cast<FilesDroppedMessage*>(message)->GetPaths());
        return true;
    }

    Zo::Messaging::MessageServer mMessages;
    RecordingWindow mWindow;
    std::vector<std::vector<std::u16string>> mDrops;
};

TEST_F(FileDropTargetTest, DropOfThreeFilesSendsOneMessageInOrder)
{
    FileDropTarget* target = nullptr;
    ASSERT_TRUE(RegisterFileDropTarget(&mWindow, target));
    FileDropTarget* second = nullptr;
    EXPECT_FALSE(RegisterFileDropTarget(&mWindow, second)); // one target per window
    const std::vector<std::u16string> paths = {u"/home/me/c.png", u"/home/me/a.png", u"/home/me/b.png"};
    EXPECT_TRUE(InjectFileDrop(&mWindow, paths, 12, 34));
    ASSERT_EQ(mDrops.size(), 1u);
    EXPECT_EQ(mDrops[0], paths);
    EXPECT_FALSE(target->IsAccepting());
    EXPECT_TRUE(target->GetFetchedData().mPaths.empty()); // released after the send
    ASSERT_FALSE(mWindow.mPoints.empty());
    // Only the last point is compared, so the window may be given more than one point during a
    // single drop.
    EXPECT_EQ(mWindow.mPoints.back(), std::make_pair(12, 34));
    RevokeFileDropTarget(&mWindow, target);
    EXPECT_FALSE(InjectFileDrop(&mWindow, paths));
    EXPECT_EQ(mDrops.size(), 1u);
}

TEST_F(FileDropTargetTest, DragOfTextShowsNoEffectAndSendsNothing)
{
    FileDropTarget* target = nullptr;
    ASSERT_TRUE(RegisterFileDropTarget(&mWindow, target));
    DropData text; // offers no files
    // 99 is not an effect the test expects, so reading kDropEffectNone afterwards proves that
    // DragEnter wrote the value.
    uint32_t effect = 99;
    target->DragEnter(&text, 0, 1, 1, effect);
    EXPECT_EQ(effect, kDropEffectNone);
    target->DragOver(0, 2, 2, effect);
    EXPECT_EQ(effect, kDropEffectNone);
    target->Drop(&text, 0, 3, 3, effect);
    EXPECT_EQ(effect, kDropEffectNone);
    EXPECT_TRUE(mDrops.empty());
    RevokeFileDropTarget(&mWindow, target);
}

TEST_F(FileDropTargetTest, EnterAndLeaveReleasesTheData)
{
    FileDropTarget* target = nullptr;
    ASSERT_TRUE(RegisterFileDropTarget(&mWindow, target));
    DropData files{true, {u"/tmp/one"}};
    uint32_t effect = 0;
    target->DragEnter(&files, 0, 5, 6, effect);
    EXPECT_EQ(effect, kDropEffectCopy);
    EXPECT_TRUE(target->IsAccepting());
    EXPECT_EQ(target->GetFetchedData().mPaths.size(), 1u);
    target->DragOver(0, 7, 8, effect);
    EXPECT_EQ(effect, kDropEffectCopy);
    EXPECT_EQ(mWindow.mPoints.back(), std::make_pair(7, 8));
    // Leaving without a drop must end the accepting state and let go of the fetched paths, and no
    // message may be sent.
    target->DragLeave();
    EXPECT_FALSE(target->IsAccepting());
    EXPECT_TRUE(target->GetFetchedData().mPaths.empty());
    EXPECT_TRUE(mDrops.empty());
    RevokeFileDropTarget(&mWindow, target);
}

TEST_F(FileDropTargetTest, LongPathsArriveCutToTheBuffer)
{
    // A buffer of 260 characters holds 259 and the terminator.
    ASSERT_TRUE(SendFilesDroppedMessage(
        {std::u16string(600, u'p'), std::u16string(260, u'q'), std::u16string(259, u'r'), u"/short"}));
    ASSERT_EQ(mDrops.size(), 1u);
    // The lengths sit on both sides of the limit: 259 is the longest path that arrives whole, and
    // 260 is the first to lose a character. A long path is shortened rather than dropped, so the
    // list keeps its four entries in order.
    EXPECT_EQ(mDrops[0], (std::vector<std::u16string>{std::u16string(259, u'p'), std::u16string(259, u'q'),
                                                      std::u16string(259, u'r'), u"/short"}));
    // Without a message manager there is nobody to send to, and the call reports that by returning
    // false.
    SetMessageManager(nullptr);
    EXPECT_FALSE(SendFilesDroppedMessage({u"/x"}));
}

} // namespace
