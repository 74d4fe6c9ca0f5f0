/*
 * Checks a Lua system from the libraries it opens to the text it adds to a crash report. Most
 * tests put scripts into the in-memory database, call Init, then run something and read back
 * globals or the collected debugger output. The crash tests register a C function under the name
 * Crash, so that the section is written while a script is on the call stack. Such a function
 * receives only the Lua state, so its results go to globals of this file, which each test sets or
 * clears before use.
 */
#include "lua/LuaCrashSection.h"
#include "lua/tests/LuaTestSupport.h"

#include "web/ICrashReporter.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/memory/GeneralAllocator.h"

extern "C" {
#include <lauxlib.h>
}

#include <cstring>
#include <vector>

using namespace LuaTest;

namespace {

constexpr uint32_t kStandardMask = 60;

} // namespace

// Even 'type' is absent with no mask bit set, while require is there, so require does not depend
// on the mask. Global still works because it names types through the C API and calls no Lua
// function.
TEST_F(LuaFixture, MaskZeroOpensNothing)
{
    ASSERT_TRUE(mLua.Init(1, 0, 0));
    EXPECT_EQ(Global("type"), "nil");
    EXPECT_EQ(Global("string"), "nil");
    EXPECT_EQ(Global("require"), "function");
}

TEST_F(LuaFixture, StandardMaskOpensFourLibrariesAndTakesTheUnsafeGlobalsAway)
{
    ASSERT_TRUE(mLua.Init(1, kStandardMask, 0));
    // The expected answer depends on the entry: type, print and require are functions, the four
    // libraries are tables. Comparing with std::string compares the text and not the pointers.
    for (const char* present : {"type", "table", "string", "math", "coroutine", "print", "require"})
        EXPECT_EQ(Global(("type(" + std::string(present) + ")").c_str()), present == std::string("type") ||
                                                                                  present == std::string("print") ||
                                                                                  present == std::string("require")
                                                                              ? "function"
                                                                              : "table")
            << present;
    // Entries are expressions, so "string.dump" checks one field of a library that is itself still
    // present.
    for (const char* gone :
         {"debug", "loadstring", "dofile", "loadfile", "loadlib", "package", "module", "load", "string.dump", "io", "os",
          "newproxy"})
        EXPECT_EQ(Global(gone), "nil") << gone;
    // print must return no values, and select('#', ...) counts them.
    EXPECT_EQ(Global("select('#', print(1, 2))"), "0");
}

TEST_F(LuaFixture, EveryMaskBitLeavesIoOsAndPackageClosed)
{
    // With all 32 bits set, the libraries named below must still stay closed, so no mask can open
    // them.
    ASSERT_TRUE(mLua.Init(1, 0xFFFFFFFFu, 0));
    for (const char* gone : {"io", "os", "package", "debug", "require and nil"})
        EXPECT_EQ(Global(gone), "nil") << gone;
}

TEST_F(LuaFixture, RequireNeedsAnArgumentAndABase)
{
    ASSERT_TRUE(mLua.Init(1, kStandardMask, 0));
    // pcall returns false and the message; select(2, ...) keeps the message.
    EXPECT_EQ(Global("select(2, pcall(require))"), "No cLuaThreadBase associated with this Lua context!\n");
    // A coroutine the script made has no base.
    EXPECT_EQ(Global("select(2, coroutine.resume(coroutine.create(function() return require('1!2.3') end)))"),
              "No cLuaThreadBase associated with this Lua context!\n");
    // Text that is no resource name answers false and raises nothing. tostring is needed because
    // Global shows a bare boolean only as the word "boolean".
    EXPECT_EQ(Global("tostring(require('not a key!'))"), "false");
}

TEST_F(LuaFixture, RequireRunsTheScriptOfAResourceName)
{
    // The name below reads group, instance, type: group 1, instance 5 and the type id of Lua
    // scripts. The counter would show 2 if one require ran the script twice.
    Put(ScriptKey(5, 1), "required = (required or 0) + 1");
    ASSERT_TRUE(mLua.Init(1, kStandardMask, 0));
    EXPECT_EQ(Global("tostring(require('0x00000001!0x00000005.0x3681d755'))"), "true");
    EXPECT_EQ(Global("required"), "1");
    EXPECT_EQ(Global("tostring(require('0x00000001!0x00000006.0x3681d755'))"), "false"); // no such script
}

TEST_F(LuaFixture, ArenaBelow1024UsesTheGlobalAllocator)
{
    // 1023 and 1024 are the two sides of the limit. The second Init also shows that a system can
    // be opened again after Shutdown.
    ASSERT_TRUE(mLua.Init(1, kStandardMask, 1023));
    EXPECT_EQ(mLua.GetHeap(), nullptr);
    mLua.Shutdown();
    ASSERT_TRUE(mLua.Init(1, kStandardMask, 1024));
    ASSERT_NE(mLua.GetHeap(), nullptr);
    EXPECT_STREQ(mLua.GetHeap()->Name(), "Trundle/Lua");
}

TEST_F(LuaFixture, HeapGrowsToFourTimesItsArenaThenReportsOutOfMemory)
{
    constexpr uint32_t kArena = 1024 * 1024;
    ASSERT_TRUE(mLua.Init(1, kStandardMask, kArena));
    // 2.4 MiB fit in four arenas.
    EXPECT_TRUE(Run("big = {} for i = 1, 24 do big[i] = string.rep(string.char(64 + i), 100 * 1024) end"));
    EXPECT_GT(mLua.GetBytesInUse(), kArena);
    // The table has to be unreachable and collected first, or its strings would still count
    // against the limit in the next part.
    Run("big = nil");
    mLua.CollectGarbage();
    lua_State* L = mLua.GetState();
    // 50 x 100 KiB is about 4.9 MiB and cannot fit in 4 MiB. The chunk is called directly because
    // Run would reduce the LUA_ERRMEM code to false.
    const char* text = "huge = {} for i = 1, 50 do huge[i] = string.rep(string.char(64 + i), 100 * 1024) end";
    ASSERT_EQ(LoadScriptSource(L, text, std::strlen(text), "oom"), 0);
    EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRMEM);
    lua_settop(L, 0);
    EXPECT_LE(mLua.GetBytesInUse(), size_t(kArena) * 4);
    // The strings stored before the failure hang on this global and would keep the heap nearly
    // full.
    Run("huge = nil");
    // The state stays usable.
    EXPECT_TRUE(Run("small = 1 + 1"));
    EXPECT_EQ(Global("small"), "2");
}

TEST(ScriptStreamReader, ReadsInPiecesOf512Bytes)
{
    struct Case
    {
        uint32_t size;
        std::vector<size_t> pieces;
    };
    for (const Case& c : {Case{512, {512}}, Case{513, {512, 1}}, Case{0, {}}, Case{1100, {512, 512, 76}}})
    {
        std::vector<char> bytes(c.size, 'a');
        Zo::IO::MemoryStream stream(bytes.data(), c.size, true, false);
        cScriptStreamReader reader;
        reader.mStream = &stream;
        reader.mSize = c.size;
        std::vector<size_t> pieces;
        size_t size = 0;
        // Read answers null once the size is used up, which ends the loop. A size of 512 must not
        // give an empty second piece, and 1100 splits into 512, 512 and 76.
        while (cScriptStreamReader::Read(nullptr, &reader, &size))
            pieces.push_back(size);
        EXPECT_EQ(pieces, c.pieces) << c.size;
    }
}

TEST(ScriptChunkName, IsTypeGroupInstanceSigned)
{
    // Three signed 32-bit numbers take at most 11 characters each; with two hyphens and the
    // terminator that is 36, so 40 is enough.
    char name[40];
    ScriptChunkName({5, 0x3681D755u, 1}, name);
    EXPECT_STREQ(name, "914478933-1-5");
    // Ids above 0x7FFFFFFF print as negative numbers: 0xDA09176B gives -636938389, and 0xFFFFFFFF
    // gives -1, which puts two hyphens in a row.
    ScriptChunkName({0xFFFFFFFFu, 0xDA09176Bu, 7}, name);
    EXPECT_STREQ(name, "-636938389-7--1");
}

TEST_F(LuaFixture, RunScriptReportsErrorsWithTheChunkName)
{
    Put(ScriptKey(1), "x = 1\nerror('broken')");
    Put(ScriptKey(2), "x = ");
    ASSERT_TRUE(mLua.Init(1, kStandardMask, 0));
    lua_State* L = mLua.GetState();
    const int top = lua_gettop(L);
    EXPECT_FALSE(mLua.RunScript(ScriptKey(1)));
    EXPECT_EQ(lua_gettop(L), top);
    // Without "_TRACEBACK" the error handler itself fails.
    EXPECT_NE(mOutput.find("Lua: "), std::string::npos);
    mOutput.clear();
    ASSERT_TRUE(Run("function _TRACEBACK(message) return 'traced: ' .. message end"));
    EXPECT_FALSE(mLua.RunScript(ScriptKey(1)));
    // The message has passed through _TRACEBACK, and the newline is the one the fixture adds to
    // each output.
    EXPECT_EQ(mOutput, "Lua: traced: [string \"914478933-914478933-1\"]:2: broken\n");
    mOutput.clear();
    EXPECT_FALSE(mLua.RunScript(ScriptKey(2)));
    // Only the start is compared, as the rest is Lua's own wording. There is no 'traced: ' because
    // a compile error does not pass through the handler.
    EXPECT_EQ(mOutput.rfind("Lua: [string \"914478933-914478933-2\"]", 0), 0u) << mOutput;
    EXPECT_FALSE(mLua.RunScript(ScriptKey(3))); // missing
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(LuaFixture, NothingIsWrittenWhileAlertsAreOff)
{
    Put(ScriptKey(1), "error('quiet')");
    ASSERT_TRUE(mLua.Init(1, kStandardMask, 0));
    Zo::Trace::SetAssertDialogEnabled(false);
    // The script still fails and the stack is still cleaned; only the output is missing.
    EXPECT_FALSE(mLua.RunScript(ScriptKey(1)));
    EXPECT_EQ(mOutput, "");
    EXPECT_EQ(lua_gettop(mLua.GetState()), 0);
}

TEST_F(LuaFixture, BytecodeChunksAreRefused)
{
    ASSERT_TRUE(mLua.Init(1, kStandardMask, 0));
    // Compile a chunk with the library's own dumper (string.dump is gone from scripts).
    lua_State* L = mLua.GetState();
    // Loaded with the library function, since this state serves here only to produce the compiled
    // bytes.
    ASSERT_EQ(luaL_loadstring(L, "compiled = true"), 0);
    std::string bytes;
    lua_dump(
        L,
        [](lua_State*, const void* p, size_t size, void* out) {
            // lua_dump hands over the chunk in pieces, so they are appended; returning 0 asks for
            // the next.
            static_cast<std::string*>(out)->append(static_cast<const char*>(p), size);
            return 0;
        },
        &bytes);
    lua_settop(L, 0);
    ASSERT_EQ(bytes.substr(0, 4), "\033Lua");
    Put(ScriptKey(9), bytes);
    EXPECT_FALSE(mLua.RunScript(ScriptKey(9)));
    EXPECT_EQ(Global("compiled"), "nil");
    EXPECT_NE(mOutput.find("scripts load from source"), std::string::npos);
    // The refusal holds for text in memory as well as for resources, and it looks like a syntax
    // error to the caller.
    EXPECT_EQ(LoadScriptSource(L, bytes.data(), bytes.size(), "mem"), LUA_ERRSYNTAX);
    lua_settop(L, 0);
}

// Groups follow a fixed order and not their numeric one, which would give 'lam'. The failing
// script in the lua group must not keep the later groups from running.
TEST_F(LuaFixture, SimulatorScriptsRunByGroupOrder)
{
    // Abilities (0x7153bbb1) come after lua (0x3681d755) and modifiers (0xfc0ff8f5).
    Put(ScriptKey(1, 0x7153BBB1u), "order = (order or '') .. 'a'");
    Put(ScriptKey(2, 0xFC0FF8F5u), "order = (order or '') .. 'm'");
    Put(ScriptKey(3, 0x3681D755u), "order = (order or '') .. 'l'");
    Put(ScriptKey(4, 0x12345678u), "order = (order or '') .. 'x'");      // not a start group
    Put({5, 0x12345678u, 0x3681D755u}, "order = (order or '') .. 'y'"); // not a script
    Put(ScriptKey(6, 0x3681D755u), "error('one bad script')");
    ASSERT_TRUE(mLua.Init(1, kStandardMask, 0));
    mLua.RunSimulatorScripts();
    EXPECT_EQ(Global("order"), "lma");
}

namespace {

std::vector<std::string> gLines;

// Has the signature of a Lua C function so a script can call it, but ignores the state, which is
// why the test may also call it with null.
int WriteSection(lua_State*)
{
    WriteLuaCallstackSection([](const char* line, void*) { gLines.emplace_back(line); }, nullptr);
    return 0;
}

} // namespace

TEST_F(LuaFixture, CrashSectionListsTheRunningCallStack)
{
    gLines.clear();
    WriteSection(nullptr);
    EXPECT_EQ(gLines, (std::vector<std::string>{"Current Lua callstack", "All Lua threads yielded"}));

    Put(ScriptKey(7), "local function inner()\n  Crash()\nend\ninner()\n");
    ASSERT_TRUE(mLua.Init(1, kStandardMask, 0));
    lua_register(mLua.GetState(), "Crash", &WriteSection);
    gLines.clear();
    EXPECT_TRUE(mLua.RunScript(ScriptKey(7)));
    // Guards the three reads below, and the list may be longer. The frame of Crash itself is not
    // listed, and the main chunk has no name, hence 'unknown'.
    ASSERT_GE(gLines.size(), 3u);
    EXPECT_EQ(gLines[0], "Current Lua callstack");
    EXPECT_EQ(gLines[1], "914478933-914478933-7(2) : inner");
    EXPECT_EQ(gLines[2], "914478933-914478933-7(4) : unknown");
}

namespace {

std::string gSectionText;
size_t gSectionCapacity = 0;

int FormatSection(lua_State*)
{
    std::vector<char> buffer(gSectionCapacity);
    // The text is taken by the returned length, not up to a terminator.
    gSectionText.assign(buffer.data(), FormatLuaCrashSection(buffer.data(), buffer.size()));
    return 0;
}

// Keeps the sections it is given.
class cRecordingReporter final : public ICrashReporter
{
public:
    const char* GetApplicationName() const override { return "Tarn"; }
    const char* GetReportFolder() const override { return "/tmp/"; }
    void SetSettings(int32_t, int32_t) override {}
    void SetWriteReports(bool) override {}
    bool AddSection(ICrashListener* section) override
    {
        mSections.push_back(section);
        return true;
    }
    void RemoveSection(ICrashListener*) override {}
    std::vector<ICrashListener*> mSections;
};

} // namespace

TEST_F(LuaFixture, CrashSectionTextForTheReport)
{
    Put(ScriptKey(7), "local function inner()\n  Crash()\nend\ninner()\n");
    ASSERT_TRUE(mLua.Init(1, kStandardMask, 0));
    lua_register(mLua.GetState(), "Crash", &FormatSection);
    struct Case { size_t capacity; std::string text; };
    // Only whole lines are written. The heading takes 23 characters with its line end and the
    // first frame 34, together 57, so 40 holds the heading alone and 10 holds nothing.
    const Case cases[] = {
        {4096, "Current Lua callstack\r\n914478933-914478933-7(2) : inner\r\n914478933-914478933-7(4) : unknown\r\n"},
        {40, "Current Lua callstack\r\n"}, // the frame lines do not fit
        {10, ""},
    };
    for (const Case& c : cases) {
        gSectionCapacity = c.capacity;
        EXPECT_TRUE(mLua.RunScript(ScriptKey(7)));
        // With a large buffer more lines may follow, so only the start is compared; the small
        // buffers are compared in full.
        EXPECT_EQ(gSectionText.substr(0, c.text.size()), c.text) << c.capacity;
        if (c.capacity < 100) {
            EXPECT_EQ(gSectionText, c.text);
        }
    }
    cRecordingReporter reporter;
    AttachCrashReporter(&reporter);
    ASSERT_EQ(reporter.mSections.size(), 1u);
    AttachCrashReporter(nullptr); // nothing to add to
    EXPECT_EQ(reporter.mSections.size(), 1u);
    // The section writes its text into the report through the interface alone (no script runs
    // now: the heading and that every thread waits).
    struct cRecordingWriter final : ICrashSectionWriter
    {
        void WriteRaw(const char* data, size_t length) override { mText.append(data, length); }
        std::string mText;
    } writer;
    reporter.mSections[0]->WriteCrashSection(writer);
    EXPECT_EQ(writer.mText, "Current Lua callstack\r\nAll Lua threads yielded\r\n");
}
