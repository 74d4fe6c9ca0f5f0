/*
 * Drives a recording subclass through the tool's public mouse entry points, so that a move held
 * back by the drag threshold shows up as a missing entry in the subclass's lists. The event tests
 * post to a recording server and dispatch by hand, which lets them look at reference counts
 * between posting and delivery. The telemetry fixture lends its own recorder to a global slot for
 * the length of each test, and the flush test reads the resulting bytes back through a message
 * handler.
 */
#include "editor/tools/EditorEventMessage.h"
#include "editor/tools/EditorTelemetry.h"
#include "editor/tools/EditorTool.h"

#include "editor/parts/tests/support/PartTestTree.h"
#include "editor/tools/tests/support/RecordingMessageServer.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A tool that records which of its operations were reached.
class RecordingTool : public cEditorTool
{
public:
    // The counter is optional, and it must outlive the tool because the destructor writes to it.
    explicit RecordingTool(int* destroyed = nullptr) : mpDestroyed(destroyed) {}

    bool OnMouseUp(int32_t, float, float, uint32_t) override { return true; }
    // The button is stored as a float so that one vector comparison covers button and position.
    bool OnMouseDown(int32_t button, float x, float y, uint32_t) override
    {
        mDowns.push_back({float(button), x, y});
        return true;
    }
    // Answers false on purpose: a held-back move is answered true, so the return value alone tells
    // whether the move got here.
    bool OnMouseMove(float x, float y, uint32_t) override
    {
        mMoves.push_back({x, y});
        return false;
    }
    void Update(float) override {}
    cEditorRigblock* GetActivePart() override { return nullptr; }
    std::vector<cEditorRigblock*> GetTouchedParts() override { return {}; }
    void End() override {}
    void MarkChanged() { mbChanged = true; }

    struct Point
    {
        float x, y;
    };
    std::vector<std::vector<float>> mDowns;
    std::vector<Point> mMoves;

protected:
    // Protected, so a test cannot delete a tool directly or put one on the stack; it has to go
    // through Release.
    ~RecordingTool() override
    {
        if (mpDestroyed)
            ++*mpDestroyed;
    }

private:
    int* mpDestroyed;
};

// Owns one reference for the length of a test; a raw pointer taken from it is good only while the
// holder lives.
struct ToolHolder
{
    ToolHolder() : tool(new RecordingTool) { tool->AddRef(); }
    ~ToolHolder() { tool->Release(); }
    RecordingTool* tool;
};

TEST(EditorTool, StartsWithTheDefaults)
{
    ToolHolder held;
    EXPECT_FALSE(held.tool->HasChanged());
    EXPECT_FALSE(held.tool->IsDragged());
    EXPECT_EQ(held.tool->GetPressX(), 0.0f);
    EXPECT_EQ(held.tool->GetPressY(), 0.0f);
    held.tool->MarkChanged();
    EXPECT_TRUE(held.tool->HasChanged());
}

TEST(EditorTool, MovesWithinTheThresholdDoNotReachTheTool)
{
    ToolHolder held;
    RecordingTool* tool = held.tool;
    EXPECT_TRUE(tool->MouseDown(kEditorButtonLeft, 100, 50, 0));
    ASSERT_EQ(tool->mDowns.size(), 1u);
    EXPECT_EQ(tool->mDowns[0], (std::vector<float>{1000, 100, 50}));

    // Exactly 2 away in any direction: held back, and answered as handled.
    EXPECT_TRUE(tool->MouseMove(102, 50, 0));
    EXPECT_TRUE(tool->MouseMove(100, 48, 0));
    EXPECT_TRUE(tool->MouseMove(101, 51, 0));
    EXPECT_TRUE(tool->mMoves.empty());
    EXPECT_FALSE(tool->IsDragged());

    // Just beyond: it reaches the tool, whose answer comes back.
    EXPECT_FALSE(tool->MouseMove(102.0001f, 50, 0));
    EXPECT_TRUE(tool->IsDragged());
    // Later moves all arrive, the press point itself too.
    EXPECT_FALSE(tool->MouseMove(100, 50, 0));
    // Only 0.5 from the press point, yet it arrives: once the threshold has been crossed, distance
    // no longer matters until the next press.
    EXPECT_FALSE(tool->MouseMove(100.5f, 50, 0));
    ASSERT_EQ(tool->mMoves.size(), 3u);
    EXPECT_EQ(tool->mMoves[1].x, 100.0f);

    // A new press starts the threshold again.
    tool->MouseDown(kEditorButtonLeft, 0, 0, 0);
    EXPECT_FALSE(tool->IsDragged());
    tool->MouseMove(1, 1, 0);
    // The move by (1, 1) lies within 2 of the new press at (0, 0), so the count stays at 3.
    EXPECT_EQ(tool->mMoves.size(), 3u);
}

TEST(EditorTool, AClearedThresholdPassesEveryMove)
{
    ToolHolder held;
    held.tool->SetDragThresholdEnabled(false);
    held.tool->MouseDown(kEditorButtonLeft, 10, 10, 0);
    // Even a move of zero length arrives, and without a threshold to cross the tool does not count
    // as dragged.
    held.tool->MouseMove(10, 10, 0);
    held.tool->MouseMove(10.5f, 10, 0);
    EXPECT_EQ(held.tool->mMoves.size(), 2u);
    EXPECT_FALSE(held.tool->IsDragged());
}

TEST(EditorTool, CastAnswersTheTwoSharedIds)
{
    ToolHolder held;
    EXPECT_EQ(held.tool->Cast(0xEE3F516Eu), held.tool);
    EXPECT_EQ(held.tool->Cast(0xEFDF6DA5u), held.tool);
    for (uint32_t id : {0u, 0xBB46D99Au, 0x855DE44Du, 0xFFFFFFFFu})
        EXPECT_EQ(held.tool->Cast(id), nullptr) << std::hex << id;
}

TEST(EditorTool, TheLastReleaseDestroysTheTool)
{
    int destroyed = 0;
    auto* tool = new RecordingTool(&destroyed);
    // A new tool starts with no references, so the first AddRef answers 1.
    EXPECT_EQ(tool->AddRef(), 1);
    EXPECT_EQ(tool->AddRef(), 2);
    EXPECT_EQ(tool->Release(), 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(tool->Release(), 0);
    EXPECT_EQ(destroyed, 1);
}

TEST(EditorEvent, PostedWithThePartAndModelHeldUntilDelivered)
{
    RecordingMessageServer server({kMsgEditorEvent});
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    // Taken as a baseline, so the checks do not depend on how many references the tree itself
    // holds.
    const int32_t partRefs = part->GetRefCount();

    PostEditorEvent(kEditorEventPartAttached, part, tree.mModel);
    EXPECT_TRUE(server.mReceived.empty()); // posted, not sent
    EXPECT_EQ(part->GetRefCount(), partRefs + 1);
    server.Dispatch();
    ASSERT_EQ(server.mReceived.size(), 1u);
    EXPECT_EQ(server.mReceived[0].first, 0xD1511790u);
    const auto* message = server.Message<cEditorEventMessage>(0);
    EXPECT_EQ(message->GetKind(), 0x8E04CE1Au);
    EXPECT_EQ(message->GetPart(), part);
    EXPECT_EQ(message->GetModel(), tree.mModel);
    // From here on, the values a message carries when the caller passes only a kind, a part and a
    // model.
    EXPECT_EQ(message->GetValue(), 0u);
    EXPECT_EQ(message->GetValue2(), 0u);
    EXPECT_EQ(message->GetData(), nullptr);
    EXPECT_EQ(message->GetDataSize(), 0u);
    EXPECT_EQ(message->GetIndex(), -1);
    EXPECT_EQ(message->GetWaitTime(), 1.0f);
    EXPECT_EQ(message->GetInstance(), nullptr);
    // The server keeps delivered messages for inspection; dropping them gives back the reference
    // on the part.
    server.Clear();
    EXPECT_EQ(part->GetRefCount(), partRefs);
}

TEST(EditorEvent, WithoutAPartOrAMessageServer)
{
    {
        // The inner scope ends this server's life before the second post, which must find none.
        RecordingMessageServer server({kMsgEditorEvent});
        PostEditorEvent(kEditorEventCreatureMoved, nullptr, nullptr, 7);
        server.Dispatch();
        ASSERT_EQ(server.mReceived.size(), 1u);
        EXPECT_EQ(server.Message<cEditorEventMessage>(0)->GetValue(), 7u);
    }
    PartTestTree tree;
    cEditorRigblock* part = tree.Make();
    const int32_t partRefs = part->GetRefCount();
    PostEditorEvent(kEditorEventPartDetached, part, tree.mModel); // no server: nothing at all
    EXPECT_EQ(part->GetRefCount(), partRefs);
}

class EditorTelemetryTest : public ::testing::Test
{
protected:
    void SetUp() override { TelemetryRecorderSlot() = &mRecorder; }
    // The slot points at a member of the fixture, so it is emptied before the fixture is
    // destroyed.
    void TearDown() override { TelemetryRecorderSlot() = nullptr; }
    cTelemetryRecorder mRecorder{42};
};

TEST_F(EditorTelemetryTest, AnEventCarriesItsStateSessionAndModelType)
{
    cTelemetryRecorder::cRecord* record = BeginTelemetryEvent(3, 0xAABBCCDDu, 0x2B978C46u);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mValue, 3u);
    // The second and third arguments land in the middle two words.
    EXPECT_EQ(record->mExtra, (std::vector<uint32_t>{2, 0xAABBCCDDu, 0x2B978C46u, 0}));
    EXPECT_EQ(mRecorder.GetHeldCount(), 1u);

    RecordTelemetryValue(77, 1, 2);
    EXPECT_EQ(mRecorder.GetHeldCount(), 2u);
}

// Copies the flushed block into the vector passed as context, taking its address from field 0 and
// its byte count from field 1.
bool CaptureFlush(uint32_t, Zo::Messaging::IMessageRC* message, void* context)
{
    const auto* basic = static_cast<const OV::MessageBasicRC*>(message);
    const auto* bytes = static_cast<const uint8_t*>(basic->GetPointer(0));
    static_cast<std::vector<uint8_t>*>(context)->assign(bytes, bytes + basic->GetUInt32(1));
    return false;
}

uint32_t BigEndianAt(const std::vector<uint8_t>& block, size_t at)
{
    // The upper bytes are widened before shifting, since a promoted signed int could overflow at
    // 24 bits. Bytes 0, 0, 0, 77 give 77.
    return uint32_t(block[at]) << 24 | uint32_t(block[at + 1]) << 16 | uint32_t(block[at + 2]) << 8 | block[at + 3];
}

TEST_F(EditorTelemetryTest, ARecordedValueIsAKindZeroEventInStateThree)
{
    std::vector<uint8_t> block;
    Zo::Messaging::MessageServer server;
    server.AddHandlerFunction(&CaptureFlush, &block, kMsgTelemetryRecorderFlushed, false, 0);
    SetMessageManager(&server);
    RecordTelemetryValue(77, 1, 2);
    mRecorder.Flush(-1);
    // Unset before the first assertion, so a failed one cannot return with the manager still
    // pointing at the local server.
    SetMessageManager(nullptr);
    // time (8 bytes), category, value, then the four extra words, all big-endian
    ASSERT_EQ(block.size(), 8u + 4 * 6);
    // The recorded value 77 goes last, after the other two arguments, 1 and 2.
    const uint32_t expected[] = {5, 0, 3, 1, 2, 77};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(BigEndianAt(block, 8 + 4 * i), expected[i]) << i;
}

TEST(EditorTelemetry, WithoutARecorderThereIsNoRecord)
{
    // Cleared here as well, so the test does not rely on which tests ran before it.
    TelemetryRecorderSlot() = nullptr;
    EXPECT_EQ(BeginTelemetryEvent(1, 2, 3), nullptr);
    RecordTelemetryValue(5, 2, 3); // nothing to write to, no crash
}

} // namespace
