#include "app/kernel/CommandManager.h"
#include "app/kernel/CommandParameterSet.h"
#include "app/kernel/MessageCommandDispatcher.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using Zo::Messaging::IHandler;
using Zo::Messaging::IMessageRC;
using Zo::Messaging::MessageServer;

ZoVariant Text(const char16_t* text)
{
    const std::u16string value(text);
    ZoVariant variant;
    variant.SetString16(&value);
    return variant;
}

std::u16string TextOf(const ZoVariant* value)
{
    return value ? CommandValueText(*value) : u"<absent>";
}

// ---- parameter sets -------------------------------------------------------------------------

TEST(CommandParameterSet, OrderedValues)
{
    cCommandParameterSet set;
    EXPECT_EQ(set.GetFirstId(), kCommandNoParameter);
    set.Append(Text(u"zero"));
    set.Append(Text(u"one"));
    set.Set(10, ZoVariant(int32_t(10)));
    set.Append(Text(u"eleven"));
    EXPECT_EQ(set.GetCount(), 4u);
    EXPECT_EQ(TextOf(set.Find(11)), u"eleven");
    EXPECT_EQ(set.GetFirstId(), 0u);
    EXPECT_EQ(set.GetNextId(1), 10u);
    EXPECT_EQ(set.GetNextId(11), kCommandNoParameter);
    EXPECT_EQ(set.Find(5), nullptr);
    EXPECT_EQ(set.GetOrEmpty(5).GetType(), kVariantTypeUnknown);

    set.Resize(2);
    EXPECT_EQ(set.GetCount(), 2u);
    EXPECT_EQ(set.Find(10), nullptr);
    set.Resize(3);
    ASSERT_NE(set.Find(2), nullptr);
    EXPECT_EQ(set.Find(2)->GetType(), kVariantTypeUnknown);
    set.Remove(2);
    EXPECT_EQ(set.GetCount(), 2u);

    set.SetResult(-3);
    ASSERT_NE(set.Find(kCommandResultParameter), nullptr);
    EXPECT_EQ(*set.Find(kCommandResultParameter)->GetInt32Ptr(), -3);

    EXPECT_TRUE(set.Has(0, 255));
    EXPECT_FALSE(set.Has(0, kVariantTypeString16));
    EXPECT_FALSE(set.Has(7, 255));
    EXPECT_EQ(set.Cast(0x4B8C39E4), &set);
}

TEST(CommandParameterSet, Matches)
{
    cCommandParameterSet set;
    set.Set(0, Text(u"Alpha"));
    set.Set(1, ZoVariant(int32_t(42)));
    EXPECT_TRUE(set.Matches(0, u"Alpha", true));
    EXPECT_FALSE(set.Matches(0, u"alpha", true));
    EXPECT_TRUE(set.Matches(0, u"ALPHA", false));
    EXPECT_TRUE(set.Matches(1, u"42", true)); // converted to text
    EXPECT_FALSE(set.Matches(2, u"42", false));
    EXPECT_TRUE(set.Matches(kCommandAnyParameter, u"42", false));
    EXPECT_FALSE(set.Matches(kCommandAnyParameter, u"beta", false));
}

// ---- the manager, the generator and the dispatcher --------------------------------------------

class RecordingListener : public ICommandListener
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    bool OnCommandRegistered(uint32_t id, const char16_t*, const char16_t*) override
    {
        mLog.push_back(int64_t(id));
        return true;
    }
    bool OnCommandUnregistered(uint32_t id, const char16_t*, const char16_t*) override
    {
        mLog.push_back(-int64_t(id));
        return true;
    }
    int32_t mRefs = 0;
    std::vector<int64_t> mLog;
};

// Runs a function for every command message of one id.
class CommandHandler : public IHandler
{
public:
    using Body = std::function<void(cCommandMessage&)>;
    explicit CommandHandler(Body body) : mBody(std::move(body)) {}
    bool HandleMessage(uint32_t messageId, IMessageRC* message) override
    {
        auto* command = static_cast<cCommandMessage*>(message);
        EXPECT_EQ(command->GetCommandId(), messageId);
        mBody(*command);
        return true;
    }
    Body mBody;
};

class Commands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPreviousServer = Zo::Messaging::SetMessageServer(&mServer);
        mPreviousManager = SetCommandManager(&mManager);
        ASSERT_TRUE(mManager.Initialize());
    }
    void TearDown() override
    {
        mManager.Shutdown();
        SetCommandManager(mPreviousManager);
        Zo::Messaging::SetMessageServer(mPreviousServer);
    }

    MessageServer mServer;
    cCommandManager mManager;
    MessageServer* mPreviousServer = nullptr;
    cCommandManager* mPreviousManager = nullptr;
};

TEST_F(Commands, Registry)
{
    EXPECT_TRUE(mManager.RegisterCommand(0x30, u"Spawn", u"spawns"));
    EXPECT_FALSE(mManager.RegisterCommand(0x30, u"Other", u"other"));
    EXPECT_FALSE(mManager.RegisterCommand(0, u"Zero", nullptr));
    EXPECT_FALSE(mManager.RegisterCommand(0x31, nullptr, nullptr));
    std::u16string name;
    std::u16string help;
    ASSERT_TRUE(mManager.GetCommandInfo(0x30, &name, &help));
    EXPECT_EQ(name, u"Spawn");
    EXPECT_EQ(help, u"spawns");

    mManager.SetDefaultHelp(true);
    EXPECT_TRUE(mManager.RegisterCommand(0x10, u"quit", u""));
    ASSERT_TRUE(mManager.GetCommandInfo(0x10, nullptr, &help));
    EXPECT_EQ(help, u"Format: quit\nOutput: <none>");
    EXPECT_FALSE(mManager.SetCommandHelp(0x99, u"x"));

    EXPECT_EQ(mManager.FindCommandByName(u"SPAWN"), 0x30u);
    EXPECT_EQ(mManager.FindCommandByName(u"spaw"), 0u);
    EXPECT_EQ(mManager.FindCommandByText(u"  spawn  orc", -1), 0x30u);

    const CommandEntry entries[] = {{0x20, u"a", u""}, {0x21, u"", u""}, {0x22, u"c", u""}};
    mManager.RegisterCommands(entries, 3); // stops at the empty name
    std::vector<uint32_t> ids;
    mManager.GetCommandIds(ids);
    EXPECT_EQ(ids, (std::vector<uint32_t>{0x10, 0x20, 0x30}));

    RecordingListener listener;
    EXPECT_TRUE(mManager.AddListener(&listener)); // told of every command at once, by id
    EXPECT_FALSE(mManager.AddListener(&listener));
    EXPECT_EQ(listener.mLog, (std::vector<int64_t>{0x10, 0x20, 0x30}));
    EXPECT_EQ(listener.mRefs, 1);
    EXPECT_TRUE(mManager.UnregisterCommand(0x20));
    EXPECT_FALSE(mManager.UnregisterCommand(0x20));
    EXPECT_EQ(listener.mLog.back(), -0x20);
    EXPECT_TRUE(mManager.RemoveListener(&listener));
    EXPECT_EQ(listener.mRefs, 0);
    EXPECT_EQ(mManager.Cast(0xCB90253A), &mManager);
}

TEST_F(Commands, TextRunsThroughTheMessageServer)
{
    ASSERT_TRUE(mManager.RegisterCommand(0x1234, u"say", u""));
    std::vector<std::u16string> words;
    CommandHandler handler([&](cCommandMessage& message) {
        cCommandParameterSet* input = message.GetInputParameters();
        for (uint32_t id = input->GetFirstId(); id != kCommandNoParameter; id = input->GetNextId(id))
            words.push_back(char16_t(u'0' + id) + std::u16string(u"=") + TextOf(input->Find(id)));
        message.GetOutputParameters()->SetResult(17);
    });
    ASSERT_TRUE(mServer.AddHandler(&handler, 0x1234));

    cCommandParameterSet output;
    output.AddRef();
    EXPECT_EQ(mManager.ExecuteText(u"SAY \"hello world\" plain", &output), 17);
    EXPECT_EQ(words, (std::vector<std::u16string>{u"0=hello world", u"1=plain"}));
    EXPECT_EQ(*output.Find(kCommandResultParameter)->GetInt32Ptr(), 17);

    words.clear();
    EXPECT_EQ(mManager.ExecuteText(u"nothing here", &output), 2);
    EXPECT_EQ(mManager.ExecuteText(u"", &output), 2);
    EXPECT_TRUE(words.empty());

    EXPECT_EQ(mManager.ExecuteFormatted(u"say %d", nullptr, 5), 17);
    EXPECT_EQ(words, (std::vector<std::u16string>{u"0=5"}));
    mServer.RemoveHandler(&handler, 0x1234, Zo::Messaging::kPriorityAny);
    output.ReleaseRefNoDelete();
}

TEST_F(Commands, ResultRules)
{
    ASSERT_TRUE(mManager.RegisterCommand(0x77, u"quiet", u""));
    int32_t mode = 0;
    CommandHandler handler([&](cCommandMessage& message) {
        if (mode == 1)
            message.GetOutputParameters()->Set(kCommandResultParameter, ZoVariant(2.5f));
    });
    ASSERT_TRUE(mServer.AddHandler(&handler, 0x77));

    cCommandParameterSet output;
    output.AddRef();
    EXPECT_EQ(mManager.Dispatch(0x77, nullptr, &output), 0); // no result: 0, and 0 is stored
    ASSERT_NE(output.Find(kCommandResultParameter), nullptr);
    EXPECT_EQ(output.Find(kCommandResultParameter)->GetType(), kVariantTypeInt32);
    EXPECT_EQ(*output.Find(kCommandResultParameter)->GetInt32Ptr(), 0);

    mode = 1;
    output.Clear();
    EXPECT_EQ(mManager.Dispatch(0x77, nullptr, &output), 0); // a float result counts as 0
    mServer.RemoveHandler(&handler, 0x77, Zo::Messaging::kPriorityAny);
    output.ReleaseRefNoDelete();

    Zo::Messaging::SetMessageServer(nullptr);
    EXPECT_EQ(mManager.Dispatch(0x77, nullptr, nullptr), 2);
    Zo::Messaging::SetMessageServer(&mServer);
}

TEST_F(Commands, NestedDispatchKeepsTheOuterMessage)
{
    ASSERT_TRUE(mManager.RegisterCommand(0x100, u"outer", u""));
    ASSERT_TRUE(mManager.RegisterCommand(0x200, u"inner", u""));
    uint32_t seenId = 0;
    std::u16string seenArgument;
    int32_t innerResult = 0;
    CommandHandler outer([&](cCommandMessage& message) {
        innerResult = mManager.ExecuteText(u"inner x", nullptr);
        // After the inner command the outer message still carries the outer command.
        seenId = message.GetCommandId();
        seenArgument = TextOf(message.GetInputParameters()->Find(0));
        message.GetOutputParameters()->SetResult(1);
    });
    CommandHandler inner([&](cCommandMessage& message) { message.GetOutputParameters()->SetResult(2); });
    ASSERT_TRUE(mServer.AddHandler(&outer, 0x100));
    ASSERT_TRUE(mServer.AddHandler(&inner, 0x200));

    EXPECT_EQ(mManager.ExecuteText(u"outer first", nullptr), 1);
    EXPECT_EQ(innerResult, 2);
    EXPECT_EQ(seenId, 0x100u);
    EXPECT_EQ(seenArgument, u"first");
    mServer.RemoveHandler(&outer, 0x100, Zo::Messaging::kPriorityAny);
    mServer.RemoveHandler(&inner, 0x200, Zo::Messaging::kPriorityAny);
}

TEST_F(Commands, BuildsTextThatParsesBack)
{
    ASSERT_TRUE(mManager.RegisterCommand(0x55, u"give", u""));
    cCommandParameterSet* set = nullptr;
    ASSERT_TRUE(mManager.CreateParameterSet(set));
    set->Set(0, Text(u"two words"));
    set->Set(1, Text(u""));
    set->Set(2, ZoVariant(int32_t(3)));
    set->Set(3, Text(u"\x0001raw"));
    std::u16string text;
    ASSERT_TRUE(mManager.BuildCommandText(0x55, set, text));
    EXPECT_EQ(text, u"\"give\" \"two words\" \"\" \"3\" \x0001raw");
    ASSERT_TRUE(mManager.BuildParametersText(set, text));
    EXPECT_EQ(text, u"\"two words\" \"\" \"3\" \x0001raw");
    EXPECT_FALSE(mManager.BuildCommandText(0x56, set, text));
    EXPECT_TRUE(text.empty());

    ASSERT_TRUE(mManager.BuildCommandText(0x55, set, text));
    uint32_t id = 0;
    cCommandParameterSet* parsed = nullptr;
    ASSERT_TRUE(mManager.ParseText(text.c_str(), id, parsed));
    EXPECT_EQ(id, 0x55u);
    EXPECT_EQ(TextOf(parsed->Find(0)), u"two words");
    EXPECT_EQ(TextOf(parsed->Find(2)), u"3");
    parsed->Release();
    set->Release();
}

TEST(CommandManagerLifecycle, WithoutParts)
{
    cCommandManager manager; // not initialised: no generator, no dispatcher
    EXPECT_EQ(manager.ExecuteText(u"anything", nullptr), 2);
    EXPECT_EQ(manager.Dispatch(1, nullptr, nullptr), 2);
    std::u16string text;
    EXPECT_FALSE(manager.BuildParametersText(nullptr, text));
    EXPECT_EQ(manager.AddRef(), 1);
    EXPECT_EQ(manager.Release(), 1);
    EXPECT_EQ(GetCommandManager(), nullptr);
    EXPECT_EQ(SetCommandManager(&manager), nullptr);
    EXPECT_EQ(SetCommandManager(nullptr), &manager);
}

} // namespace
