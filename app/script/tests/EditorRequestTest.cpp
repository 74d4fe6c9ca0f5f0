/*
 * Sends editor requests through a real message server and checks what happens and in which order,
 * then looks up a model's configuration list. The request handler, the completion and the cursor
 * fake each append a line to gLog, so comparing one vector checks both the calls and their
 * sequence. The handler also copies the request's fields to gSeen while the send is running. The
 * log, that copy and the installed managers are global, so the fixture sets them up before its
 * tests and clears the managers afterwards; the plain TEST cases do without it.
 */
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/assets/AssetLookups.h"
#include "app/script/modes/EditorRequest.h"
#include "app/kernel/assets/ICursorManager.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "app/script/modes/AppModeManager.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using KernelTest::FakePropertyManager;
using KernelTest::Held;

// Emptied in the fixture's SetUp only, so a plain TEST that read it could find lines left by an
// earlier test.
std::vector<std::string> gLog;

class FakeModes : public AppModeManager
{
public:
    uint32_t GetCurrentModeId() override { return mId; }
    // Public so that a test can change the current mode between constructing a request and sending
    // it.
    uint32_t mId = 0;
};

class FakeCursors : public ICursorManager
{
public:
    bool SetActiveCursor(uint32_t cursorId) override
    {
        gLog.push_back("cursor " + std::to_string(cursorId));
        return true;
    }
};

// Counts references but never deletes itself, so it can live on the stack and be inspected after
// the request has let go. The count starts at 1 for the test's own reference; 2 means that a
// request holds the object too.
class CountedObject : public IEditorRequestObject
{
public:
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    int32_t mCount = 1;
};

// What the editor saw of the request when it was sent.
struct SeenRequest
{
    int32_t mKindId = 0;
    uint32_t mModeId = 0;
    std::array<uint32_t, 4> mFallbackKey{};
};
SeenRequest gSeen;

bool OnRequest(uint32_t id, Zo::Messaging::IMessageRC* message, void*)
{
    // These two ids are bookkeeping calls, not requests. Returning early keeps them out of the log
    // and keeps the cast below away from them.
    if (id == Zo::Messaging::kHandlerFunctionAddRef || id == Zo::Messaging::kHandlerFunctionRelease)
        return true;
    // The cast is unchecked and relies on SetUp registering this function for kMsgEditorRequest
    // alone.
    auto* request = static_cast<cEditorRequestMessage*>(message);
    gSeen.mKindId = request->mKindId;
    gSeen.mModeId = request->mModeId;
    std::copy(std::begin(request->mFallbackKey), std::end(request->mFallbackKey), gSeen.mFallbackKey.begin());
    gLog.push_back("request " + std::to_string(id));
    return true;
}

bool OnDone(uint32_t id, Zo::Messaging::IMessageRC* message, void* context)
{
    if (id == Zo::Messaging::kHandlerFunctionAddRef || id == Zo::Messaging::kHandlerFunctionRelease)
        return true;
    auto* basic = static_cast<OV::MessageBasicRC*>(message);
    // Logs the id passed to the callback next to the id stored in the message, so a difference
    // between them shows in the comparison. A null message is written as 0.
    gLog.push_back("done " + std::to_string(id) + " " + std::to_string(basic ? basic->GetMessageId() : 0) + " " +
                   static_cast<const char*>(context));
    return true;
}

// Passed as the void* context and read back by OnDone as a C string. Static storage keeps it valid
// for a completion that runs late, from the queue.
char gDoneContext[] = "ctx";

class EditorRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gLog.clear();
        gSeen = SeenRequest();
        mServer.AddHandlerFunction(&OnRequest, nullptr, kMsgEditorRequest, false, 0);
        SetMessageManager(&mServer);
        SetModeManager(&mModes);
        SetCursorManager(static_cast<ICursorManager*>(&mCursors));
        SetEditorRequestCompletion(&OnDone, gDoneContext);
    }
    void TearDown() override
    {
        // The managers were installed as pointers to members of this fixture, so they must be
        // cleared before the fixture is destroyed.
        SetMessageManager(nullptr);
        SetModeManager(nullptr);
        SetCursorManager(nullptr);
        SetEditorRequestCompletion(nullptr, nullptr);
        // Single tests change these three settings; putting them back here spares those tests
        // their own cleanup.
        SetDefaultEditorFallbackKey(kDefaultEditorFallbackKey);
        SetAssetModelTypeQuery(nullptr);
        SetModelTypeIdMapper(nullptr);
    }

    Zo::Messaging::MessageServer mServer;
    FakeModes mModes;
    FakeCursors mCursors;
};

// 4099 and the ids in decimal, as the log writes them.
const std::string kRequestLine = "request 2956706572"; // 0xB03BC30C
const std::string kDoneLine = "done 14750514 14750514 ctx"; // 0x00E11332
const std::string kCursorLine = "cursor 4099";

TEST(EditorRequestMessageTest, DefaultsWithoutModeManager)
{
    // The constructor reads the mode id from the mode manager; with none installed, the id stays
    // 0.
    SetModeManager(nullptr);
    Held<cEditorRequestMessage> request;
    EXPECT_EQ(request->GetRefCount(), 1); // the holder's reference only
    // All bits set marks the kind id as still open, to be worked out at the send. Zero is an
    // ordinary value here.
    EXPECT_EQ(uint32_t(request->mKindId), 0xFFFFFFFFu);
    EXPECT_EQ(request->mAssetKey, Zo::ResourceKey{});
    EXPECT_EQ(request->mModeId, 0u);
    EXPECT_EQ(request->mReserved0, 0u);
    for (uint32_t word : request->mFallbackKey)
        EXPECT_EQ(word, 0u);
    // Options 5, 8, 9 and 11 start as 1, the rest as 0.
    const uint8_t options[12] = {0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 1};
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(request->mOptions[i], options[i]) << "option " << i;
    EXPECT_TRUE(request->mText.empty());
    EXPECT_EQ(request->mOptionsB[0], 0);
    EXPECT_EQ(request->mOptionsB[1], 0);
    EXPECT_EQ(request->mReserved1, 0u);
    EXPECT_EQ(request->mOptionsC[0], 0);
    EXPECT_EQ(request->mOptionsC[1], 1);
    EXPECT_EQ(request->mOptionsC[2], 1);
    EXPECT_EQ(request->GetObject(0), nullptr);
    EXPECT_EQ(request->GetObject(1), nullptr);
    EXPECT_FALSE(request->HasFallbackKey());
}

TEST_F(EditorRequestTest, ConstructorTakesTheCurrentModeId)
{
    mModes.mId = 0x1234ABCD;
    Held<cEditorRequestMessage> request;
    EXPECT_EQ(request->mModeId, 0x1234ABCDu);
}

TEST(EditorRequestMessageTest, HeldObjectsAreReleasedOnReplaceAndDestruction)
{
    CountedObject a, b, c;
    {
        Held<cEditorRequestMessage> request;
        EXPECT_TRUE(request->SetObject(0, &a));
        EXPECT_TRUE(request->SetObject(1, &b));
        // Only slots 0 and 1 exist. A refused call must take no reference, so c stays at 1.
        EXPECT_FALSE(request->SetObject(2, &c));
        EXPECT_EQ(c.mCount, 1);
        EXPECT_EQ(a.mCount, 2);
        EXPECT_TRUE(request->SetObject(0, &c)); // replaces a
        EXPECT_EQ(a.mCount, 1);
        EXPECT_EQ(c.mCount, 2);
        EXPECT_EQ(request->GetObject(0), &c);
        EXPECT_EQ(request->GetObject(2), nullptr);
    }
    // The request is gone by now. It gives back its references on b and c, while a, already
    // released when it was replaced, must not drop to 0.
    EXPECT_EQ(a.mCount, 1);
    EXPECT_EQ(b.mCount, 1);
    EXPECT_EQ(c.mCount, 1);
}

TEST_F(EditorRequestTest, SendsAtOnceThenCompletesThenSetsTheCursor)
{
    // With this option off, the completion runs inside the send, between the request handler and
    // the cursor change.
    mServer.SetOption(Zo::Messaging::MessageServer::kOptionReferenceCounting, false);
    Held<cEditorRequestMessage> request;
    request->mKindId = 7;
    mModes.mId = 0x55; // changed after construction: the send stamps the new one
    EXPECT_TRUE(SendEditorRequest(request.get()));
    EXPECT_EQ(gLog, (std::vector<std::string>{kRequestLine, kDoneLine, kCursorLine}));
    EXPECT_EQ(gSeen.mModeId, 0x55u);
    EXPECT_EQ(gSeen.mKindId, 7);
    // Only the holder's reference is left, so the send gave back whatever it took.
    EXPECT_EQ(request->GetRefCount(), 1);
}

TEST_F(EditorRequestTest, WithReferenceCountingTheCompletionWaitsForTheQueue)
{
    Held<cEditorRequestMessage> request;
    request->mKindId = 7;
    EXPECT_TRUE(SendEditorRequest(request.get()));
    // Reference counting was left on, so the completion is still queued when the send returns and
    // the cursor line comes first.
    EXPECT_EQ(gLog, (std::vector<std::string>{kRequestLine, kCursorLine}));
    EXPECT_EQ(mServer.ProcessQueue(), 1u);
    EXPECT_EQ(gLog, (std::vector<std::string>{kRequestLine, kCursorLine, kDoneLine}));
    // Checked after the queue has run, since a queued completion may hold the request until then.
    EXPECT_EQ(request->GetRefCount(), 1);
}

TEST_F(EditorRequestTest, KindIdIsWorkedOutOnlyWhenOpen)
{
    struct Case
    {
        uint32_t kind;
        uint32_t type;
        uint32_t expected;
    };
    // Only 0xFFFFFFFF asks for a kind id derived from the asset type: a known type gives its
    // paired id, an unknown one gives 0. The last row, 0xFFFFFFFE, is negative as an int32_t too
    // but passes unchanged, so a test for "less than zero" would be wrong.
    const Case cases[] = {
        {0xFFFFFFFFu, 0x2B978C46, 0x465C50BA},
        {0xFFFFFFFFu, 0x476A98C7, 0x96B24187},
        {0xFFFFFFFFu, 0x12345678, 0},
        {0, 0x2B978C46, 0},
        {0x99, 0x2B978C46, 0x99},
        {0xFFFFFFFEu, 0x2B978C46, 0xFFFFFFFEu},
    };
    for (const Case& c : cases)
    {
        Held<cEditorRequestMessage> request;
        request->mKindId = int32_t(c.kind);
        request->mAssetKey = {1, c.type, 2};
        EXPECT_TRUE(SendEditorRequest(request.get()));
        EXPECT_EQ(uint32_t(request->mKindId), c.expected) << std::hex << c.kind << " " << c.type;
        EXPECT_EQ(uint32_t(gSeen.mKindId), c.expected);
    }

    // An asset with a model type answers by the mapped type.
    SetAssetModelTypeQuery([](const Zo::ResourceKey& key, uint32_t& type) {
        type = 0xABC;
        return key.mInstance == 1;
    });
    SetModelTypeIdMapper([](uint32_t type) { return type == 0xABC ? int32_t(0x777) : -1; });
    Held<cEditorRequestMessage> request;
    // The table above pairs this type with 0x465C50BA, so getting 0x777 shows that the mapped
    // model type takes precedence.
    request->mAssetKey = {1, 0x2B978C46, 2};
    EXPECT_TRUE(SendEditorRequest(request.get()));
    EXPECT_EQ(request->mKindId, 0x777);
}

TEST_F(EditorRequestTest, AnAllZeroFallbackKeyTakesTheDefault)
{
    SetDefaultEditorFallbackKey({0x11, 0x22, 0x33, 0x44});
    struct Case
    {
        std::array<uint32_t, 4> key;
        std::array<uint32_t, 4> expected;
    };
    // The key is open only if all four words are zero. One nonzero word, first or last, keeps the
    // whole key, and no words of the default are mixed in.
    const Case cases[] = {
        {{0, 0, 0, 0}, {0x11, 0x22, 0x33, 0x44}},
        {{0, 0, 0, 9}, {0, 0, 0, 9}},
        {{5, 0, 0, 0}, {5, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Held<cEditorRequestMessage> request;
        // Zero is not the open marker, so no kind id is derived and only the fallback key is at
        // stake.
        request->mKindId = 0;
        std::copy(c.key.begin(), c.key.end(), request->mFallbackKey);
        EXPECT_TRUE(SendEditorRequest(request.get()));
        EXPECT_EQ(gSeen.mFallbackKey, c.expected);
    }

    // The built-in default leaves an open key open.
    SetDefaultEditorFallbackKey(kDefaultEditorFallbackKey);
    Held<cEditorRequestMessage> request;
    EXPECT_TRUE(SendEditorRequest(request.get()));
    EXPECT_EQ(gSeen.mFallbackKey, (std::array<uint32_t, 4>{0, 0, 0, 0}));
}

TEST_F(EditorRequestTest, WithoutCursorManagerTheRequestStillGoes)
{
    SetCursorManager(nullptr);
    mServer.SetOption(Zo::Messaging::MessageServer::kOptionReferenceCounting, false);
    Held<cEditorRequestMessage> request;
    EXPECT_TRUE(SendEditorRequest(request.get()));
    EXPECT_EQ(gLog, (std::vector<std::string>{kRequestLine, kDoneLine}));
}

TEST_F(EditorRequestTest, NothingIsSentWithoutMessageManagerOrRequest)
{
    EXPECT_FALSE(SendEditorRequest(nullptr));
    SetMessageManager(nullptr);
    mModes.mId = 0x55;
    Held<cEditorRequestMessage> request;
    // Differs from the manager's 0x55: a send that stamped the mode before noticing the missing
    // message manager would overwrite the 3.
    request->mModeId = 3;
    EXPECT_FALSE(SendEditorRequest(request.get()));
    EXPECT_EQ(request->mModeId, 3u);
    EXPECT_EQ(uint32_t(request->mKindId), 0xFFFFFFFFu);
    EXPECT_TRUE(gLog.empty());
}

TEST_F(EditorRequestTest, AnUnheldRequestIsFreedAfterTheSend)
{
    // A request nobody holds lives through the send and is freed on return (the sanitizer
    // reports a leak or a use after free otherwise).
    EXPECT_TRUE(SendEditorRequest(new cEditorRequestMessage));
    EXPECT_EQ(gLog.front(), kRequestLine);
}

TEST(ResourcePropertyListTest, FindsTheConfigurationListOfTheModelType)
{
    FakePropertyManager properties;
    Held<cPropertyList> list;
    list->SetResourceKey({0x777, 0, 0x40600100});
    properties.Add(list.get());
    Held<cPropertyList> other;
    // Type 0xDEF maps to this list's id, 0x888, but the last key word is not 0x40600100, so the
    // lookup must still refuse it.
    other->SetResourceKey({0x888, 0, 0x12345678});
    properties.Add(other.get());

    cPropertyList* out = nullptr;
    EXPECT_FALSE(GetResourcePropertyList({1, 2, 3}, out)); // no model-type query installed

    // The lookup goes from asset key to model type through this query, from type to list id
    // through the mapper, and from id to list. For {1, 0xABC, 3} that is 0xABC, then 0x777, then
    // the first list.
    SetAssetModelTypeQuery([](const Zo::ResourceKey& key, uint32_t& type) {
        type = key.mType;
        return key.mInstance == 1;
    });
    SetModelTypeIdMapper([](uint32_t type) {
        return type == 0xABC ? int32_t(0x777) : type == 0xDEF ? int32_t(0x888) : -1;
    });
    EXPECT_TRUE(GetResourcePropertyList({1, 0xABC, 3}, out));
    EXPECT_EQ(out, list.get());
    // A successful lookup hands the caller a reference, which is given back here. Resetting the
    // pointer lets the last check show that the failing calls leave it null.
    out->Release();
    out = nullptr;
    EXPECT_FALSE(GetResourcePropertyList({2, 0xABC, 3}, out)); // not loadable
    EXPECT_FALSE(GetResourcePropertyList({1, 0x999, 3}, out)); // type maps to no list
    EXPECT_FALSE(GetResourcePropertyList({1, 0xDEF, 3}, out)); // list outside the model group
    EXPECT_EQ(out, nullptr);
    // There is no fixture to do this; hooks left in place would change the kind ids worked out in
    // later tests.
    SetAssetModelTypeQuery(nullptr);
    SetModelTypeIdMapper(nullptr);
}

} // namespace
