/*
 * Runs property scripts through a real property manager and checks what they leave behind: names,
 * types and groups, values in the App list, and lists written inline. Script text reaches the
 * manager as the record kPropertiesRecord, as a watched file, or line by line through its parser.
 * The results are read back from the manager, from AppPropertyList and from the stream of
 * FakeConsole, where a bad line is reported while Init still succeeds. The App list is shared by
 * the whole process, so values set there have to be removed after a test.
 */
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IPropertyConsoleHook.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "app/kernel/ResourceCache.h"
#include "app/kernel/TraceOutputStream.h"
#include "app/kernel/ValueText.h"
#include "app/script/linescript/FileSet.h"
#include "app/script/linescript/Parser.h"

#include "PropertyTestDatabase.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace KernelTest;

namespace {

// The record "properties" of type "txt".
const Zo::ResourceKey kPropertiesRecord{0x658B0AB2, 0x024A0E52, 0};
// FNV-1 of "count" (worked out with a script).
constexpr uint32_t kCountHash = 0xAF289042u;

// The console side: an output stream it keeps, and a log of what the manager asked of it.
class FakeConsole : public IPropertyConsoleHook
{
public:
    FakeConsole()
    {
        // Resizable, because the length of the reports is not known beforehand.
        mpOutput->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        // The console's own reference, given back in the destructor. It keeps the stream readable
        // after a parser that held it is gone.
        mpOutput->AddRef();
    }
    ~FakeConsole() { mpOutput->Release(); }
    Zo::IO::IStream* GetConsoleOutput() override { return mpOutput; }
    void RegisterPropertyCommands(cPropertyManager*) override { mCalls.push_back("register"); }
    void RemovePropertyCommands() override { mCalls.push_back("remove"); }
    // Copies the bytes by address and size instead of reading the stream, so a test may call it
    // again and get the same text. A stream without data gives an empty string.
    std::string Output() const
    {
        const auto* data = static_cast<const char*>(mpOutput->GetData());
        return data ? std::string(data, mpOutput->GetSize()) : std::string();
    }

    Zo::IO::MemoryStream* mpOutput = new Zo::IO::MemoryStream;
    std::vector<std::string> mCalls;
};

std::string TextOf(const cPropertyList* list, uint32_t id)
{
    const ZoVariant* value = nullptr;
    if (!list || !list->GetProperty(id, value) || !value)
        return "<none>";
    std::string out;
    ValueToText(*value, out);
    return out;
}

class PropertiesScript : public ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        // The hook has to be in place before a test calls Init, which asks it to register the
        // commands.
        mManager->SetConsoleHook(&mConsole);
        mAppChanges = AppPropertyList().GetChangeCount();
    }
    void TearDown() override
    {
        // The App list outlives the test, so a value left here would be seen by the next one.
        // These are the App ids the scripts use; 0x1234 is removed by the one test that brings it
        // in.
        for (uint32_t id : {0x7A000030u, 0x7A000031u, 0x7A000032u, 0x7A000004u})
            AppPropertyList().RemoveProperty(id);
        ManagerFixture::TearDown();
        // One test installs a command line that lives on its own stack, so the pointer must not
        // stay behind for later tests.
        SetCommandLine(nullptr);
    }
    // Call it before Init, which is when the record is looked up and run.
    void Script(const std::string& text) { mDatabase.Put(kPropertiesRecord, TextBytes(text)); }
    // The list (instance, group), released at once (the cache keeps it).
    cPropertyList* List(uint32_t instance, uint32_t group)
    {
        cPropertyList* list = nullptr;
        if (!mManager->GetPropertyList(instance, group, list))
            return nullptr;
        // GetPropertyList gave the caller a reference. After this Release the pointer is only
        // borrowed and lasts as long as the cache holds the list, so a test that needs a list
        // beyond its replacement must call GetPropertyList itself.
        list->Release();
        return list;
    }

    FakeConsole mConsole;
    uint32_t mAppChanges = 0;
};

TEST_F(PropertiesScript, DeclaresNamesGroupsAppValuesAndInlineLists)
{
    Script("# declarations\n"
           "property modelScale 0xAB float\n"
           "property Speeds (0x10 + 0x10) floats\n"
           "propertyGroup Creature 7 ignored words\n"
           "  property health 1 int\n"
           "  property armor 2 int\n"
           "end\n"
           "appProperties\n"
           "  property volume 0x7A000030 float 0.5\n"
           "  property muted 0x7A000031 bool\n"
           "  property tags 0x7A000032 uints 1 2 3\n"
           "end\n"
           "propertyList 0x00000040!0x00000005\n"
           "  volume 0.75 # a comment\n"
           "  prop int32 count 3\n"
           "  count 4\n"
           "endList\n");
    ASSERT_TRUE(Init());

    uint32_t id = 0;
    EXPECT_TRUE(mManager->GetPropertyID("MODELSCALE", id));
    EXPECT_EQ(id, 0xABu);
    EXPECT_STREQ(mManager->GetPropertyName(0xAB), "modelScale");
    EXPECT_EQ(mManager->GetPropertyType(0xAB), 13u);
    EXPECT_EQ(mManager->GetPropertyID("speeds"), 0x20u) << "ids are expressions";
    // An array type is the element type with the top bit set: float is 13 (0xD), so floats is
    // 0x8000000D. In the same way uints is 0x8000000A further down.
    EXPECT_EQ(mManager->GetPropertyType(0x20), 0x8000000Du);

    uint32_t group = 0;
    EXPECT_TRUE(mManager->GetPropertyGroupID("creature", group));
    EXPECT_EQ(group, 7u);
    EXPECT_STREQ(mManager->GetPropertyGroupName(7), "Creature");
    std::vector<uint32_t> members;
    mManager->GetPropertyGroup(7, members);
    EXPECT_EQ(members, (std::vector<uint32_t>{1, 2}));
    // The vector still holds 1 and 2 here, so the empty result also shows that GetPropertyGroup
    // replaces the contents and does not append.
    mManager->GetPropertyGroup(0, members);
    EXPECT_TRUE(members.empty()) << "properties after the block's end belong to no group";

    EXPECT_EQ(TextOf(&AppPropertyList(), 0x7A000030), "0.5");
    EXPECT_EQ(TextOf(&AppPropertyList(), 0x7A000031), "false") << "no values: the type's default";
    EXPECT_EQ(mManager->GetPropertyType(0x7A000032), 0x8000000Au);
    // An array becomes one indented line for each element, closed by "end", while a single value
    // such as 0.5 is just its own text.
    EXPECT_EQ(TextOf(&AppPropertyList(), 0x7A000032), "\n   1\n   2\n   3\nend");
    EXPECT_GT(AppPropertyList().GetChangeCount(), mAppChanges);
    EXPECT_EQ(TextOf(&AppPropertyList(), 0xAB), "<none>") << "outside appProperties nothing is set";

    // The script writes the key as group!instance, 0x40!0x5, but List and GetPropertyList take the
    // instance first.
    cPropertyList* inline_ = List(5, 0x40);
    ASSERT_NE(inline_, nullptr);
    EXPECT_EQ(inline_->GetResourceKey(), Key(5, 0x40));
    EXPECT_EQ(TextOf(inline_, 0x7A000030), "0.75");
    // "prop int32 count 3" declares the name inside the list and sets 3. The next line, "count 4",
    // finds that name and overwrites the value. The id is the hash of the name.
    EXPECT_EQ(TextOf(inline_, kCountHash), "4") << "a name the list itself declared";
    EXPECT_EQ(mDatabase.mLookups.count(Key(5, 0x40)), 0u) << "no database was asked for it";
    EXPECT_TRUE(mConsole.Output().empty()) << mConsole.Output();
}

TEST_F(PropertiesScript, ABadLineIsReportedAndTheRestRuns)
{
    // The first three lines fail for different reasons: an unknown type, a value outside
    // appProperties (a fourth argument where three are allowed), and an end with no open block.
    // The line for "fine" then shows that the next command still runs.
    Script("property bad 1 nosuchtype\n"
           "property extra 2 int 5\n"
           "end\n"
           "property fine 3 int\n"
           "appProperties\n"
           "  property volume 0x7A000030 float 1 2\n"
           "end\n");
    ASSERT_TRUE(Init());
    const std::string output = mConsole.Output();
    EXPECT_NE(output.find("Unknown enum"), std::string::npos) << output;
    EXPECT_NE(output.find("at most 3"), std::string::npos) << output;
    EXPECT_NE(output.find("Not inside a block"), std::string::npos) << output;
    EXPECT_EQ(mManager->GetPropertyID("bad"), 0u);
    EXPECT_EQ(mManager->GetPropertyID("extra"), 0u) << "values need appProperties";
    EXPECT_EQ(mManager->GetPropertyID("fine"), 3u);
    EXPECT_EQ(TextOf(&AppPropertyList(), 0x7A000030), "0") << "two values do not fit a float: the default";
}

TEST_F(PropertiesScript, ABadListKeySkipsTheListsLines)
{
    // Without a usable key there is no list to fill, yet the lines up to endList must still be
    // swallowed. Run as an ordinary command, the second line would declare id 5.
    Script("propertyList \"\"\n"
           "property hidden 5 int\n"
           "endList\n"
           "property after 6 int\n");
    ASSERT_TRUE(Init());
    EXPECT_NE(mConsole.Output().find("Bad property list key"), std::string::npos) << mConsole.Output();
    EXPECT_EQ(mManager->GetPropertyID("hidden"), 0u) << "the list's lines are not commands";
    EXPECT_EQ(mManager->GetPropertyID("after"), 6u);
}

TEST_F(PropertiesScript, TheOrvelSwitchLoosensTheSyntax)
{
    // The switch is found through the process-wide command line, so it has to be installed before
    // Init runs the script.
    CommandLine commandLine("game.exe -orvel");
    SetCommandLine(&commandLine);
    Script("propertyGroup Loose 9\n"        // no block and no end
           "property level 0x7A000004 int 7\n"       // values outside appProperties are ignored
           "property flag 0x7A000031 bool\n"
           "propertyList 0x00000000!0x00000006\n"
           "  flag\n"                       // a name alone: a bool becomes true
           "  level\n"                      // any other type its default
           "endList\n");
    ASSERT_TRUE(Init());
    EXPECT_TRUE(mConsole.Output().empty()) << mConsole.Output();
    uint32_t group = 0;
    EXPECT_TRUE(mManager->GetPropertyGroupID("loose", group));
    EXPECT_EQ(group, 9u);
    std::vector<uint32_t> members;
    // The propertyGroup line opened no block here, so the property lines after it did not join
    // group 9.
    mManager->GetPropertyGroup(9, members);
    EXPECT_TRUE(members.empty());
    // The declaration of level counts although its value 7 was dropped: the type is known (9 is
    // int), but the App list holds nothing for the id.
    EXPECT_EQ(mManager->GetPropertyType(0x7A000004), 9u);
    EXPECT_EQ(TextOf(&AppPropertyList(), 0x7A000004), "<none>");
    cPropertyList* list = List(6, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(TextOf(list, 0x7A000031), "true");
    EXPECT_EQ(TextOf(list, 0x7A000004), "0");
}

TEST_F(PropertiesScript, WithoutTheSwitchANameAloneSetsNothing)
{
    Script("property flag 0x7A000031 bool\n"
           "propertyList 0x00000000!0x00000006\n"
           "  flag\n"
           "endList\n");
    ASSERT_TRUE(Init());
    cPropertyList* list = List(6, 0);
    // The list is made all the same; only the line with the bare name has no effect.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(TextOf(list, 0x7A000031), "<none>");
}

TEST_F(PropertiesScript, AnInlineListReplacesWhatWasCachedForItsKey)
{
    // A cached list may be held with or without the global resource cache, and the replacement has
    // to work in both set-ups. Both rounds use the same manager.
    for (const bool withResourceCache : {false, true})
    {
        SCOPED_TRACE(withResourceCache ? "with the resource cache" : "without the resource cache");
        if (withResourceCache)
        {
            ASSERT_NE(CreateResourceCache(&mResources), nullptr);
        }
        mDatabase.Put(Key(5, 0x40), Int32List({{0x33, 1}}));
        ASSERT_TRUE(Init());
        cPropertyList* old = nullptr;
        // Kept with its own reference, unlike a list from List(), because it is read again after
        // the cache has moved on to the new one.
        ASSERT_TRUE(mManager->GetPropertyList(5, 0x40, old));
        EXPECT_EQ(TextOf(old, 0x33), "1");

        LineScript::Parser* parser = mManager->GetParser();
        ASSERT_NE(parser, nullptr);
        // The parser keeps its block state from one call to the next, so the list stays open until
        // the endList line arrives.
        for (const char* line : {"propertyList 0x00000040!0x00000005", "prop int32 count 3", "endList"})
            parser->ParseLine(line);
        cPropertyList* now = List(5, 0x40);
        ASSERT_NE(now, nullptr);
        // Comparing addresses is meaningful because the test still holds the old list, so its
        // memory cannot have been used for the new one.
        EXPECT_NE(now, old);
        EXPECT_EQ(TextOf(now, kCountHash), "3");
        EXPECT_EQ(TextOf(now, 0x33), "<none>");
        EXPECT_EQ(TextOf(old, 0x33), "1") << "holders of the old list keep it";
        old->Release();
        // Without Dispose the next round's Init would only renew the console part. It runs while
        // the resource cache still exists.
        mManager->Dispose();
        if (withResourceCache)
            ShutdownResourceCache(&mResources);
    }
}

TEST_F(PropertiesScript, ASecondInitializeOnlyRenewsTheConsolePart)
{
    Script("property once 1 int\n");
    ASSERT_TRUE(Init());
    // How often the record is looked up is left open; it only has to be above zero and stay the
    // same across the second Init.
    const int runs = mDatabase.mLookups[kPropertiesRecord];
    EXPECT_GT(runs, 0);
    EXPECT_EQ(mConsole.mCalls, (std::vector<std::string>{"register"}));
    EXPECT_EQ(mManager->GetParser()->GetOutputStream(), mConsole.GetConsoleOutput());
    EXPECT_EQ(mServer.GetHandlerCount(cPropertyManager::kRecordChangedMessage), 1u);

    ASSERT_TRUE(Init());
    EXPECT_EQ(mDatabase.mLookups[kPropertiesRecord], runs) << "the script does not run again";
    EXPECT_EQ(mConsole.mCalls, (std::vector<std::string>{"register", "register"}));
    // The commands were registered a second time, but the message handler was not added twice, so
    // one record change is still handled once.
    EXPECT_EQ(mServer.GetHandlerCount(cPropertyManager::kRecordChangedMessage), 1u);

    // Dispose takes back what Init set up: the console commands, the message handler, the parser
    // and the declared names. A second call finds nothing to undo and returns false.
    EXPECT_TRUE(mManager->Dispose());
    EXPECT_EQ(mConsole.mCalls, (std::vector<std::string>{"register", "register", "remove"}));
    EXPECT_EQ(mServer.GetHandlerCount(cPropertyManager::kRecordChangedMessage), 0u);
    EXPECT_EQ(mManager->GetParser(), nullptr);
    EXPECT_EQ(mManager->GetPropertyID("once"), 0u);
    EXPECT_FALSE(mManager->Dispose());
}

TEST_F(PropertiesScript, WithoutAConsoleTheOutputGoesToTheTrace)
{
    // Takes away the hook that SetUp installed, before Init can ask it for a stream.
    mManager->SetConsoleHook(nullptr);
    Script("property once 1 int\n");
    ASSERT_TRUE(Init());
    Zo::IO::IStream* output = mManager->GetParser()->GetOutputStream();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->GetType(), cTraceOutputStream::kType);
    EXPECT_TRUE(mConsole.mCalls.empty());
}

// "Properties.txt" as a watched file: Update runs it again once the set was told of a change.
TEST_F(PropertiesScript, AWatchedFileRunsAgainOnUpdate)
{
    Zo::Test::ScratchDirectory scratch;
    scratch.WriteFile("Config/Properties.txt", "property first 1 int\n");
    // The test's server becomes the global one, so that the change message sent to it below
    // reaches the file set. The previous server is put back at the end.
    Zo::Messaging::MessageServer* previous = Zo::Messaging::SetMessageServer(&mServer);
    // A stored list of default App properties. Its int32 is what tells the manager the type of
    // 0x1234, which must survive the second run of the script.
    mDatabase.Put(Key(cPropertyManager::kDefaultAppPropertiesInstance, 0), Int32List({{0x1234, 7}}));
    // Watching and the folder have to be set before Init, which then runs the file in place of the
    // record.
    mManager->SetWatchFiles(true);
    mManager->SetConfigFolder(scratch / "Config");
    ASSERT_TRUE(Init());
    EXPECT_EQ(mManager->GetPropertyID("first"), 1u);
    EXPECT_EQ(mDatabase.mLookups.count(kPropertiesRecord), 0u) << "the record is not used";

    scratch.WriteFile("Config/Properties.txt", "property second 2 float\n");
    // The new text is already on disk, but Update goes by the reported change and does not notice
    // the file by itself.
    mManager->Update(); // nothing reported yet
    EXPECT_EQ(mManager->GetPropertyID("second"), 0u);
    mServer.Send(LineScript::FileSet::kMsgScriptFilesChanged, nullptr);
    mManager->Update();
    EXPECT_EQ(mManager->GetPropertyID("second"), 2u);
    EXPECT_EQ(mManager->GetPropertyID("first"), 0u) << "names are declared anew";
    EXPECT_EQ(mManager->GetPropertyType(0x1234), 9u) << "the default App types stay";
    // Disposed while mServer is still the global server and the scratch folder still exists.
    mManager->Dispose();
    Zo::Messaging::SetMessageServer(previous);
    // The default App properties are shared too, and TearDown does not cover this id.
    AppPropertyList().RemoveProperty(0x1234);
}

} // namespace
