/*
 * Drives a cMovieStore through FlashValue handles, the way a game talks to its movie container,
 * and checks what it logs, what it records as misuse and how many nodes it holds. The fixture
 * registers Chat.swf, and the tests load it by invoking LoadMovie on the container; the store
 * answers through the sink, whose scripted reaction may keep the load-complete arguments. Kept
 * values hold counted references, so what a test clears before an unload decides which leftovers
 * are reported. Most misuse shows up in Misuses() and not as a failed call, so tests compare that
 * list as well as return values.
 */
#include "compat/flashkit/MovieStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace FlashKit;

namespace {

// Records the movies' calls and runs a scripted reaction to each.
struct cSink : ICallbackSink
{
    std::vector<std::string> mCalls;
    // Copies of call arguments, each holding a reference on its node. A load adds two entries, the
    // clip and then the movie object, so a second load fills indices 2 and 3. Entries still here
    // at an unload count as leftovers.
    std::vector<FlashValue> mKept;
    // Left empty, the call is recorded by name and nothing else happens.
    std::function<void(const char*, const FlashValue*, uint32_t)> mReact;
    void OnMovieCall(const char* name, const FlashValue* arguments, uint32_t count) override
    {
        mCalls.push_back(name);
        if (mReact)
            mReact(name, arguments, count);
    }
};

class MovieStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sink has to be in place before the first load, because a load can complete inside
        // the LoadMovie invoke itself.
        mStore.SetCallbackSink(&mSink);
        cMovieFixture chat;
        chat.mFile = "Chat.swf";
        // chatMC is a display object and gData a plain object, so the tests have a member of each
        // kind to reach. The last number, 340, comes back as mY from GetDisplayInfo.
        chat.mClips = {{"chatMC", kValueDisplayObject, 12.0, 340.0}, {"gData", kValueObject}};
        // Scripted results are handed out in order, and the last one repeats once the list is used
        // up: p1, p2, p2.
        chat.mResults["AddPlayer"] = {cLoggedValue::String("p1"), cLoggedValue::String("p2")};
        mStore.RegisterMovie(chat);
        mContainer = mStore.GetContainer();
    }

    bool Load(const char* file, const char* name)
    {
        FlashValue arguments[3] = {FlashValue(file), FlashValue(name), FlashValue(199.0)};
        return mContainer.Invoke("LoadMovie", nullptr, arguments, 3);
    }
    bool Unload(const char* name)
    {
        FlashValue argument(name);
        return mContainer.Invoke("UnloadMovie", nullptr, &argument, 1);
    }
    // Keeps both load-complete arguments.
    void KeepArguments()
    {
        // The arguments are copied because the array belongs to the caller; the copies are what
        // keep the nodes referenced after the callback returns.
        mSink.mReact = [this](const char*, const FlashValue* arguments, uint32_t count) {
            for (uint32_t i = 0; i < count; ++i)
                mSink.mKept.push_back(arguments[i]);
        };
    }

    // Declared before the sink and the container so that it is destroyed after them: members go in
    // reverse order, and the values held in mContainer and mSink.mKept still release their nodes
    // into the store.
    cMovieStore mStore;
    cSink mSink;
    FlashValue mContainer;
};

// Follows one load from the invoke to its completion and then checks the log text. No Advance is
// needed: the callback has already run when Load returns.
TEST_F(MovieStoreTest, LoadCompletesAtOnceWithClipAndObjectAndLogsInvokesInOneTextForm)
{
    KeepArguments();
    ASSERT_TRUE(Load("Chat.swf", "HarloChat"));
    ASSERT_EQ(mSink.mCalls, std::vector<std::string>{"HarloChat.OnLoadComplete"});
    ASSERT_EQ(mSink.mKept.size(), 2u);
    EXPECT_TRUE(mSink.mKept[0].IsDisplayObject());
    EXPECT_EQ(mSink.mKept[1].GetKind(), kValueObject);
    EXPECT_TRUE(mStore.IsMovieLoaded("HarloChat"));

    FlashValue chatClip;
    ASSERT_TRUE(mSink.mKept[0].GetMember("chatMC", &chatClip));
    cDisplayInfo info;
    ASSERT_TRUE(chatClip.GetDisplayInfo(info));
    EXPECT_EQ(info.mY, 340.0);
    FlashValue arguments[4] = {FlashValue("hi"), FlashValue(8.0), FlashValue("bob"), FlashValue(false)};
    ASSERT_TRUE(chatClip.Invoke("DisplayChatMessage", nullptr, arguments, 4));
    EXPECT_TRUE(mSink.mKept[0].SetMember("_visible", FlashValue(true)));
    // A UTF-16 string is logged with a u prefix and its text as UTF-8, so U+00EB appears as the
    // two bytes C3 AB.
    FlashValue wide(u"Zo\u00eb");
    EXPECT_TRUE(chatClip.Invoke("SetChannelNames", nullptr, &wide, 1));

    // Invokes and member writes are logged, while the GetMember and GetDisplayInfo calls above
    // leave no entry. Whole numbers print without a fraction, so 199.0 becomes 199, and a member's
    // path is joined to its movie's name with a slash.
    const std::vector<std::string> expected = {
        "gContainer.LoadMovie(\"Chat.swf\", \"HarloChat\", 199)",
        "HarloChat/chatMC.DisplayChatMessage(\"hi\", 8, \"bob\", false)",
        "HarloChat._visible = true",
        "HarloChat/chatMC.SetChannelNames(u\"Zo\xc3\xab\")",
    };
    EXPECT_EQ(mStore.LogTexts(), expected);
    EXPECT_TRUE(mStore.Misuses().empty());
}

TEST_F(MovieStoreTest, CompletionWaitsForTheAdvanceOrNeverComes)
{
    cMovieFixture later;
    later.mFile = "Later.swf";
    later.mCompletion = eLoadCompletion::kNextAdvance;
    cMovieFixture never;
    never.mFile = "Never.swf";
    never.mCompletion = eLoadCompletion::kNever;
    mStore.RegisterMovie(later);
    mStore.RegisterMovie(never);
    ASSERT_TRUE(Load("Later.swf", "HarloLater"));
    ASSERT_TRUE(Load("Never.swf", "HarloNever"));
    EXPECT_TRUE(mSink.mCalls.empty());
    // The first advance completes Later.swf. The second shows that the completion is not sent
    // again and that Never.swf stays pending.
    mStore.Advance();
    mStore.Advance();
    EXPECT_EQ(mSink.mCalls, std::vector<std::string>{"HarloLater.OnLoadComplete"});
    EXPECT_FALSE(mStore.IsMovieLoaded("HarloNever"));
    // No movie was registered for this file, so the invoke itself fails.
    EXPECT_FALSE(Load("Missing.swf", "HarloMissing"));
}

// Two loads under one name: the second is a misuse, an unload takes the first loaded and names
// only its references, the next unload the other; a name loads again once both are gone.
TEST_F(MovieStoreTest, AnUnloadTakesTheFirstMovieLoadedUnderItsName)
{
    KeepArguments();
    ASSERT_TRUE(Load("Chat.swf", "HarloChat"));
    ASSERT_TRUE(Load("Chat.swf", "HarloChat"));
    // The container's own name counts as taken, so this first load under it is already a misuse,
    // although it succeeds.
    ASSERT_TRUE(Load("Chat.swf", "gContainer"));
    ASSERT_EQ(mSink.mKept.size(), 6u);
    const std::vector<std::string> loadedTwice = {"the movie HarloChat loaded while loaded",
                                                  "the movie gContainer loaded while loaded"};
    EXPECT_EQ(mStore.Misuses(), loadedTwice);
    const FlashValue firstClip = mSink.mKept[0]; // the first movie's clip held twice
    // Drops both references to the movie loaded as gContainer, so that its unload at the end of
    // the test reports nothing.
    mSink.mKept[4].Clear();
    mSink.mKept[5].Clear();

    ASSERT_TRUE(Unload("HarloChat"));
    std::vector<std::string> expected = loadedTwice;
    // mKept[0] and firstClip both refer to the first clip, which gives 2; its movie object is held
    // by mKept[1] alone, which gives 1. The second movie's references, mKept[2] and mKept[3], are
    // not counted although the name is the same.
    expected.push_back("references to HarloChat left after its unload: HarloChat (2)");
    expected.push_back("references to HarloChat left after its unload: HarloChat#movie (1)");
    EXPECT_EQ(mStore.Misuses(), expected);
    FlashValue member;
    EXPECT_TRUE(mSink.mKept[2].GetMember("chatMC", &member)); // the second is still loaded
    EXPECT_TRUE(mStore.IsMovieLoaded("HarloChat"));

    // Releases the member and the second movie's object, leaving mKept[2] as the one reference the
    // next unload reports.
    member.Clear();
    mSink.mKept[3].Clear();
    ASSERT_TRUE(Unload("HarloChat"));
    expected.push_back("references to HarloChat left after its unload: HarloChat (1)");
    EXPECT_EQ(mStore.Misuses(), expected);
    EXPECT_FALSE(Unload("HarloChat"));
    EXPECT_FALSE(mStore.IsMovieLoaded("HarloChat"));
    EXPECT_TRUE(Unload("gContainer")); // the movie loaded under the container's name
    // With both movies gone the name is free again, so the list of misuses does not grow.
    ASSERT_TRUE(Load("Chat.swf", "HarloChat"));
    EXPECT_EQ(mStore.Misuses(), expected);
}

// A movie's nodes (its clip, its object and the members reached through them) go with its unload:
// a movie loaded and unloaded again and again leaves the container as it was.
TEST_F(MovieStoreTest, AnUnloadedMoviesNodesGoWithIt)
{
    KeepArguments();
    // The baseline is taken after SetUp, so it includes the container and whatever else exists
    // before a load.
    const size_t before = mStore.NodeCount();
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_TRUE(Load("Chat.swf", "HarloChat"));
        ASSERT_EQ(mSink.mKept.size(), 2u);
        FlashValue chatClip, data;
        ASSERT_TRUE(mSink.mKept[0].GetMember("chatMC", &chatClip));
        ASSERT_TRUE(mSink.mKept[0].GetMember("gData", &data));
        // The four nodes are the clip, the movie object and the two members fetched from the clip.
        EXPECT_GE(mStore.NodeCount(), before + 4);
        // Every handle is dropped before the unload; one left over would keep its node alive and
        // be reported as misuse.
        chatClip.Clear();
        data.Clear();
        mSink.mKept.clear();
        ASSERT_TRUE(Unload("HarloChat"));
        EXPECT_EQ(mStore.NodeCount(), before);
    }
    EXPECT_TRUE(mStore.Misuses().empty());
}

// A node the game still holds when its movie unloads is kept (and reported) until its last
// release, which takes it: the container is left as it was.
TEST_F(MovieStoreTest, ANodeHeldPastItsMoviesUnloadGoesWithItsLastRelease)
{
    KeepArguments();
    const size_t before = mStore.NodeCount();
    ASSERT_TRUE(Load("Chat.swf", "HarloChat"));
    ASSERT_EQ(mSink.mKept.size(), 2u);
    FlashValue chatClip;
    ASSERT_TRUE(mSink.mKept[0].GetMember("chatMC", &chatClip));
    FlashValue held = chatClip; // a second reference to the same node
    // Releases the clip and the movie object, so chatMC is the one node still held, by two
    // references.
    mSink.mKept.clear();
    ASSERT_TRUE(Unload("HarloChat"));
    ASSERT_EQ(mStore.Misuses().size(), 1u);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // reported path and count open.
    EXPECT_EQ(mStore.Misuses()[0].rfind("references to HarloChat left after its unload: ", 0), 0u);
    // Two references to one node keep one node, hence one more than before and a single misuse
    // entry.
    EXPECT_EQ(mStore.NodeCount(), before + 1);
    chatClip.Clear();
    EXPECT_EQ(mStore.NodeCount(), before + 1); // one reference is still held
    held.Clear();
    EXPECT_EQ(mStore.NodeCount(), before);
    EXPECT_EQ(mStore.Misuses().size(), 1u);
}

TEST_F(MovieStoreTest, CopiesHoldReferencesAndMisuseIsRecorded)
{
    KeepArguments();
    ASSERT_TRUE(Load("Chat.swf", "HarloChat"));
    EXPECT_EQ(mStore.References("HarloChat"), 1);
    {
        FlashValue copy = mSink.mKept[0];
        // Moving hands the reference over without adding one: mKept[0] and moved make 2, and copy
        // no longer counts.
        FlashValue moved = std::move(copy);
        EXPECT_EQ(mStore.References("HarloChat"), 2);
        moved = FlashValue(3.0); // overwriting releases
        EXPECT_EQ(mStore.References("HarloChat"), 1);
    }
    EXPECT_TRUE(mStore.Misuses().empty());

    // Unloading while the game still holds the clip and the object.
    ASSERT_TRUE(Unload("HarloChat"));
    // One entry for the clip and one for the movie object, each still held once by mKept.
    ASSERT_EQ(mStore.Misuses().size(), 2u);
    EXPECT_EQ(mStore.Misuses()[0], "references to HarloChat left after its unload: HarloChat (1)");
    // A call on a node of the unloaded movie.
    FlashValue none;
    EXPECT_FALSE(mSink.mKept[0].GetMember("chatMC", &none));
    EXPECT_EQ(mStore.Misuses().size(), 3u);
    // The last release of a node the unloaded movie left takes it: a release more finds nothing.
    mStore.Release(mSink.mKept[1].GetNode());
    mStore.Release(mSink.mKept[1].GetNode());
    EXPECT_EQ(mStore.Misuses().back(), "Release on an unknown node");
    mSink.mKept.clear();
    // A release below zero, on a node of a loaded movie.
    ASSERT_TRUE(Load("Chat.swf", "HarloChat"));
    ASSERT_EQ(mSink.mKept.size(), 2u);
    // The count goes from 1 to 0 and the node stays, because its movie is still loaded; the second
    // release is the one that would go below zero.
    mStore.Release(mSink.mKept[1].GetNode());
    mStore.Release(mSink.mKept[1].GetNode());
    EXPECT_EQ(mStore.Misuses().back(), "Release below zero on HarloChat#movie");
    mSink.mKept.clear();
}

TEST_F(MovieStoreTest, AStringArgumentChangedBeforeItsInvokeReturnedIsMisuse)
{
    char name[] = "HarloChat";
    // Runs during LoadMovie, since Chat.swf completes inside the invoke, and so alters the buffer
    // while the argument still refers to it.
    mSink.mReact = [&name](const char*, const FlashValue*, uint32_t) { name[0] = 'X'; };
    FlashValue arguments[3] = {FlashValue("Chat.swf"), FlashValue(static_cast<const char*>(name)), FlashValue(1.0)};
    ASSERT_TRUE(mContainer.Invoke("LoadMovie", nullptr, arguments, 3));
    ASSERT_EQ(mStore.Misuses().size(), 1u);
    // Arguments are counted from 0, so argument 1 is the movie's name. The load still succeeds.
    EXPECT_EQ(mStore.Misuses()[0], "string argument 1 of LoadMovie changed during the call");
}

TEST_F(MovieStoreTest, ArgumentsAreDeepCopiedAndResultsComeInOrder)
{
    KeepArguments();
    ASSERT_TRUE(Load("Chat.swf", "HarloChat"));
    FlashValue array;
    ASSERT_TRUE(mStore.CreateArray(array));
    ASSERT_TRUE(array.SetArraySize(2));
    array.SetElement(0, FlashValue(1.5));
    array.SetElement(1, FlashValue("x"));
    FlashValue result;
    ASSERT_TRUE(mSink.mKept[1].Invoke("AddPlayer", &result, &array, 1));
    array.SetElement(0, FlashValue(9.0)); // changes after the call do not reach the log
    EXPECT_STREQ(result.GetString(), "p1");
    ASSERT_TRUE(mSink.mKept[1].Invoke("AddPlayer", &result, nullptr, 0));
    EXPECT_STREQ(result.GetString(), "p2");
    // A third call finds the script used up and gets the last result again.
    ASSERT_TRUE(mSink.mKept[1].Invoke("AddPlayer", &result, nullptr, 0));
    EXPECT_STREQ(result.GetString(), "p2");
    // A method without a scripted result still succeeds and gives undefined, which also replaces
    // the p2 left in result.
    ASSERT_TRUE(mSink.mKept[1].Invoke("Other", &result, nullptr, 0));
    EXPECT_TRUE(result.IsUndefined());
    EXPECT_EQ(mStore.LogTextsOf("AddPlayer")[0], "HarloChat#movie.AddPlayer([1.5, \"x\"])");
}

TEST_F(MovieStoreTest, CallsFromTheMovieReturnTheGamesResult)
{
    // Answers Game.Echo by building an object from its arguments: the text as it came and the
    // first element of the array. Other names return without setting a result.
    mSink.mReact = [this](const char* name, const FlashValue* arguments, uint32_t count) {
        if (std::strcmp(name, "Game.Echo") != 0 || count != 2)
            return;
        FlashValue object;
        mStore.CreateObject(object);
        object.SetMember("text", arguments[0]);
        FlashValue first;
        arguments[1].GetElement(0, &first);
        object.SetMember("first", first);
        mStore.SetCallbackResult(object);
    };
    const cLoggedValue result = mStore.CallFromMovie(
        "Game.Echo", {cLoggedValue::String("hi"), cLoggedValue::Array({cLoggedValue::Number(7), cLoggedValue::Null()})});
    EXPECT_EQ(result.Text(), "{text: \"hi\", first: 7}");
    // The reaction returns early here, so the result is undefined and the object from the previous
    // call does not linger.
    EXPECT_TRUE(mStore.CallFromMovie("Game.Unknown", {}).mKind == kValueUndefined);
    // A string result is the kit's own copy: the game's text may die with the callback.
    mSink.mReact = [this](const char*, const FlashValue*, uint32_t) {
        std::string text = "short-lived";
        mStore.SetCallbackResult(FlashValue(text.c_str()));
        // Overwrites the characters after the result was set; a result that still pointed at this
        // text would read as a row of x.
        text.assign(text.size(), 'x');
    };
    EXPECT_EQ(mStore.CallFromMovie("Game.Text", {}).Text(), "\"short-lived\"");
    EXPECT_TRUE(mStore.Misuses().empty());
}

// A game creating an object every frame for ten minutes: the log keeps its newest entries.
TEST_F(MovieStoreTest, TheLogOfALongRunStaysBoundedAndKeepsTheNewestEntries)
{
    // Drops what SetUp may have logged, so the bounds below concern the loop's entries alone.
    mStore.ClearLog();
    // 18000 frames are ten minutes at 30 frames a second. The last object gets a name of its own
    // so that the newest entry can be told from the rest.
    for (int frame = 0; frame < 18000; ++frame) {
        FlashValue object;
        ASSERT_TRUE(mStore.CreateObject(object, frame == 17999 ? "Last" : "Frame", nullptr, 0));
    }
    const std::vector<cLogEntry>& log = mStore.Log();
    EXPECT_LE(log.size(), cMovieStore::kLogLimit);
    // The lower bound lets the store drop old entries in blocks, but not more than half of the
    // limit at once.
    EXPECT_GE(log.size(), cMovieStore::kLogLimit / 2);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back().mName, "Last");
    EXPECT_EQ(log[log.size() - 2].mName, "Frame");
}

TEST_F(MovieStoreTest, OperationsFailOnRequest)
{
    // Without a count the failure applies once: this load fails and the same load succeeds right
    // after.
    mStore.FailNext(eFailure::kLoad, "Chat.swf");
    EXPECT_FALSE(Load("Chat.swf", "HarloChat"));
    KeepArguments();
    ASSERT_TRUE(Load("Chat.swf", "HarloChat"));
    mStore.FailNext(eFailure::kGetMember, "chatMC");
    // With a count of 2 the next two Reposition calls fail and the third goes through. The three
    // requests stand side by side, each waiting for its own operation.
    mStore.FailNext(eFailure::kInvoke, "Reposition", 2);
    mStore.FailNext(eFailure::kCreateArray, "");
    FlashValue out;
    EXPECT_FALSE(mSink.mKept[0].GetMember("chatMC", &out));
    EXPECT_TRUE(mSink.mKept[0].GetMember("chatMC", &out));
    EXPECT_FALSE(out.Invoke("Reposition", nullptr, nullptr, 0));
    EXPECT_FALSE(out.Invoke("Reposition", nullptr, nullptr, 0));
    EXPECT_TRUE(out.Invoke("Reposition", nullptr, nullptr, 0));
    FlashValue array;
    EXPECT_FALSE(mStore.CreateArray(array));
    EXPECT_TRUE(mStore.CreateArray(array));
}

TEST_F(MovieStoreTest, ClipsKeepTheirMatrixAndFramesPlayed)
{
    KeepArguments();
    ASSERT_TRUE(Load("Chat.swf", "HarloChat"));
    // Two cells differ from zero; the test reads back the first to show that the clip kept the
    // matrix it was given.
    float matrix[16] = {};
    matrix[0] = 2.0f;
    matrix[15] = 1.0f;
    ASSERT_TRUE(mSink.mKept[0].SetDisplayMatrix3D(matrix));
    ASSERT_TRUE(mSink.mKept[0].GotoAndPlay("open"));
    EXPECT_FALSE(mSink.mKept[1].GotoAndPlay("open")); // the movie object is no clip
    float read[16];
    ASSERT_TRUE(mStore.GetMatrix("HarloChat", read));
    EXPECT_EQ(read[0], 2.0f);
    // One entry: the refused GotoAndPlay on the movie object leaves no trace on the clip.
    EXPECT_EQ(mStore.FramesPlayed("HarloChat"), std::vector<std::string>{"open"});
}

} // namespace
