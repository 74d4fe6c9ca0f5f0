/*
 * Checks the two ways an editor UI message leaves its sender: Post, which queues it for the next
 * dispatch, and Send, which delivers it before returning. Tests take their message from Held and
 * so own one reference, which they must release. The sending tests install a server as the global
 * message manager, add a handler for kMsgEditorUI and remove it again before both go out of scope.
 * Field values are checked through Send alone, while the Post test checks timing and reference
 * counts.
 */
#include "editor/ui/EditorUIMessage.h"

#include "editor/ui/tests/EditorUIFixture.h"

#include <gtest/gtest.h>

using namespace EditorUITest;

namespace {

// The caller owns the one reference added here and ends the message's life with Release.
cEditorUIMessage* Held()
{
    auto* message = new cEditorUIMessage;
    message->AddRef();
    return message;
}

} // namespace

TEST(EditorUIMessage, StartsWithTheDefaults)
{
    cEditorUIMessage* message = Held();
    EXPECT_EQ(message->GetRefCount(), 1);
    EXPECT_EQ(message->mArg, 0u);
    EXPECT_EQ(message->mpPart, nullptr);
    EXPECT_EQ(message->mpModel, nullptr);
    EXPECT_EQ(message->mKind, 0u);
    EXPECT_EQ(message->mFlag, 0);
    EXPECT_EQ(message->mAmount, 0.0f);
    EXPECT_EQ(message->mFlag2, 0);
    // Index and scale are the two defaults that are not zero, so a message that is merely
    // zero-filled fails here.
    EXPECT_EQ(message->mIndex, -1);
    EXPECT_EQ(message->mScale, 1.0f);
    message->Release();
}

TEST(EditorUIMessage, WithoutAServerNothingIsSent)
{
    // The manager is global, so the previous one is saved and put back at the end. ServerInPlace
    // cannot be used because it installs a server.
    Zo::Messaging::MessageServer* previous = GetMessageManager();
    SetMessageManager(nullptr);
    cEditorUIMessage* message = Held();
    EXPECT_FALSE(message->Post(0xDA95BAA5u, nullptr, nullptr, 3, true, 2.5f, true, 4, 0.5f));
    EXPECT_FALSE(message->Send(0xDA95BAA5u, nullptr, nullptr, 3, true, 2.5f, true, 4, 0.5f));
    EXPECT_EQ(message->mKind, 0u); // untouched
    // A failed Post or Send must not keep a reference, or the single Release below would leave the
    // message alive.
    EXPECT_EQ(message->GetRefCount(), 1);
    message->Release();
    SetMessageManager(previous);
}

TEST(EditorUIMessage, APostedMessageArrivesAtTheNextDispatch)
{
    ServerInPlace server;
    RecordingHandler handler;
    server->AddHandler(&handler, kMsgEditorUI);
    cEditorUIMessage* message = Held();
    int model = 0;
    EXPECT_TRUE(message->Post(0x0428E920u, nullptr, &model, 7, true, 1.5f, false, 2, 3.0f));
    EXPECT_TRUE(handler.mReceived.empty());
    EXPECT_EQ(message->GetRefCount(), 2); // the queue holds it
    message->Release();                   // the sender lets go; the queue keeps it alive
    server->ProcessQueue();
    ASSERT_EQ(handler.mReceived.size(), 1u);
    EXPECT_EQ(handler.mReceived[0].mId, kMsgEditorUI);
    // The handler is destroyed before the server, as locals go in reverse order, so it is taken
    // off the server's list first.
    server->RemoveHandler(&handler, kMsgEditorUI, -9999);
}

TEST(EditorUIMessage, SendDeliversAtOnceWithTheFields)
{
    ServerInPlace server;
    struct Reader : Zo::Messaging::IHandler
    {
        bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC* message) override
        {
            // Goes to Fields::operator=, which copies the values out during delivery, so the
            // checks do not read the message itself.
            seen = *static_cast<cEditorUIMessage*>(message);
            ++count;
            return true;
        }
        struct Fields
        {
            uint32_t kind = 0, arg = 0;
            void* model = nullptr;
            uint8_t flag = 0, flag2 = 0;
            float amount = 0, scale = 0;
            int32_t index = 0;
            Fields& operator=(const cEditorUIMessage& m)
            {
                kind = m.mKind, arg = m.mArg, model = m.mpModel, flag = m.mFlag, flag2 = m.mFlag2;
                amount = m.mAmount, scale = m.mScale, index = m.mIndex;
                return *this;
            }
        } seen;
        int count = 0;
    } reader;
    server->AddHandler(&reader, kMsgEditorUI);
    cEditorUIMessage* message = Held();
    int model = 0;
    EXPECT_TRUE(message->Send(0x8E04CE1Au, nullptr, &model, 9, false, 0.25f, true, 5, 2.0f));
    // ProcessQueue is not called, so a count of 1 shows that Send itself ran the handler.
    ASSERT_EQ(reader.count, 1);
    EXPECT_EQ(reader.seen.kind, 0x8E04CE1Au);
    EXPECT_EQ(reader.seen.arg, 9u);
    EXPECT_EQ(reader.seen.model, &model);
    // The two flags are sent with opposite values, so a swap of them would show.
    EXPECT_EQ(reader.seen.flag, 0);
    EXPECT_EQ(reader.seen.flag2, 1);
    EXPECT_EQ(reader.seen.amount, 0.25f);
    EXPECT_EQ(reader.seen.index, 5);
    EXPECT_EQ(reader.seen.scale, 2.0f);
    message->Release();
    server->RemoveHandler(&reader, kMsgEditorUI, -9999);
}
