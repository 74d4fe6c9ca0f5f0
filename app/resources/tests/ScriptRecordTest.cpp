/*
 * Runs line scripts held in database records through ExecuteScriptRecord and checks their order,
 * the list of included keys, failures and clean-up. The database hands out a record whose stream
 * holds the script text and which counts its own closing. A "note" command collects the words it
 * is given, so its list shows which lines ran and in what order. The fixture installs the manager
 * and registers the database first, because a script is named by its key alone.
 */
#include "app/resources/ScriptRecord.h"

#include "app/resources/ResourceManager.h"
#include "app/resources/tests/ResourceTestSupport.h"

#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The include lines below name only an instance, so a child record is found only if it takes this
// type and group from its includer.
constexpr uint32_t kType = 0x0A0B0C0Du;
constexpr uint32_t kGroup = 0x00001234u;

Zo::ResourceKey Key(uint32_t instance) { return {instance, kType, kGroup}; }

// A record whose stream holds its script text.
class TextRecord : public FakeRecord
{
public:
    TextRecord(FakeDatabase* database, const Zo::ResourceKey& key, const std::string& text)
        : FakeRecord(database, key)
    {
        // The stream is made resizable before the write so that it can grow, and rewound
        // afterwards, or reading would start at the end of the text.
        mStream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
        mStream.Write(text.data(), uint32_t(text.size()));
        mStream.SetPosition(0);
    }
    Zo::IO::IStream* GetStream() override { return &mStream; }
    // The opener closes the record, then drops its reference (the last one here).
    bool Close() override
    {
        ++*mCloses;
        return true;
    }
    Zo::IO::MemoryStream mStream;
    int* mCloses = nullptr;
};

class ScriptDatabase : public FakeDatabase
{
public:
    ScriptDatabase() : FakeDatabase(1) {}
    void AddScript(const Zo::ResourceKey& key, const std::string& text)
    {
        Add(key);
        mTexts[key.mInstance] = text;
    }
    // A null record pointer makes this a plain existence test: nothing is created and neither
    // counter changes.
    bool OpenRecord(const Zo::ResourceKey& key, IDatabaseRecord** record, int32_t, int32_t, bool,
                    RecordInfo*) override
    {
        if (!mKeys.count(key))
            return false;
        if (record)
        {
            ++mOpened;
            // The new record gets the address of the close counter before it is handed out,
            // because Close increments through that pointer.
            auto* made = new TextRecord(this, key, mTexts[key.mInstance]);
            made->mCloses = &mClosed;
            *record = made;
        }
        return true;
    }
    std::map<uint32_t, std::string> mTexts;
    int mOpened = 0;
    int mClosed = 0;
};

class NoteCommand : public LineScript::Command
{
public:
    void ParseLine(LineScript::Line& line) override { mNotes.push_back(line.GetArguments(1)[0]); }
    std::vector<std::string> mNotes;
};

class ScriptRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mManager.Initialize());
        mPrevious = ResourceManager::Set(&mManager);
        ASSERT_TRUE(mManager.RegisterDatabase(true, &mDatabase, 1));
        mParser = LineScript::CreateParser();
        mParser->AddRef();
        mParser->RegisterCommands();
        mNote = new NoteCommand;
        // The fixture's own reference keeps the collected notes readable until TearDown releases
        // it.
        mNote->AddRef();
        mParser->AddCommand("note", mNote);
    }
    // Undoes SetUp from the inside out: the parser first, then the database registration, and the
    // manager last, once the previous one is current again.
    void TearDown() override
    {
        mParser->Shutdown();
        mParser->Release();
        mNote->Release();
        mManager.RegisterDatabase(false, &mDatabase, 0);
        ResourceManager::Set(mPrevious);
        mManager.Shutdown();
    }
    ResourceManager mManager;
    ResourceManager* mPrevious = nullptr;
    ScriptDatabase mDatabase;
    LineScript::Parser* mParser = nullptr;
    NoteCommand* mNote = nullptr;
};

TEST_F(ScriptRecordTest, IncludesRunInPlaceWithTheIncludersTypeAndGroup)
{
    mDatabase.AddScript(Key(1), "note main1\ninclude 0x00000002\nnote main2\nsinclude 0x00000099\nnote main3\n");
    mDatabase.AddScript(Key(2), "note child\nsinclude 0x00000003\n");
    mDatabase.AddScript(Key(3), "note grandchild\n");
    // The list starts with an unrelated key to show that old content is dropped.
    std::vector<Zo::ResourceKey> included{Key(77)};
    // Record 1 notes main1, then record 2 runs in full, including record 3, before main2. Instance
    // 0x99 does not exist, yet sinclude lets the script go on to main3 and succeed.
    EXPECT_TRUE(ExecuteScriptRecord(mParser, Key(1), &included));
    EXPECT_EQ(mNote->mNotes, (std::vector<std::string>{"main1", "child", "grandchild", "main2", "main3"}));
    // Each key is listed once its record has run.
    EXPECT_EQ(included, (std::vector<Zo::ResourceKey>{Key(3), Key(2)}));
    EXPECT_EQ(mDatabase.mClosed, mDatabase.mOpened);
}

TEST_F(ScriptRecordTest, MissingRecordFails)
{
    std::vector<Zo::ResourceKey> included{Key(77)};
    EXPECT_FALSE(ExecuteScriptRecord(mParser, Key(5), &included));
    EXPECT_TRUE(included.empty());
    EXPECT_FALSE(ExecuteScriptRecord(nullptr, Key(5), nullptr));
}

TEST_F(ScriptRecordTest, SelfIncludeStopsAtTheDepthLimit)
{
    mDatabase.AddScript(Key(4), "note again\ninclude 0x00000004\n");
    EXPECT_FALSE(ExecuteScriptRecord(mParser, Key(4), nullptr));
    // The outermost run is not an include, hence the extra one: a limit of 3 would give 4 notes.
    EXPECT_EQ(mNote->mNotes.size(), size_t(IncludeRecord::kMaxIncludeDepth + 1));
    EXPECT_NE(std::string(mParser->GetLastError()).find("nested"), std::string::npos) << mParser->GetLastError();
    EXPECT_EQ(mDatabase.mClosed, mDatabase.mOpened); // every record closed on the way out
}

TEST_F(ScriptRecordTest, ParserKeepsItsOwnIncludeCommands)
{
    // Pointers are compared, so even an equivalent replacement left behind in the parser would
    // fail the test.
    LineScript::Command* before = mParser->GetCommand("include");
    mDatabase.AddScript(Key(1), "note x\n");
    EXPECT_TRUE(ExecuteScriptRecord(mParser, Key(1), nullptr));
    EXPECT_EQ(mParser->GetCommand("include"), before);
}

} // namespace
