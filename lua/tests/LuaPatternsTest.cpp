// The bounded pattern functions of the restricted states: every ordinary call answers what the
// Lua 5.1 string library answers (run side by side in a plain state of the same library), and
// patterns that nest too deep or take too long raise an error the state survives.

#include "lua/LuaPatterns.h"
#include "lua/LuaThread.h"
#include "lua/tests/LuaTestSupport.h"

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

#include <string>

using namespace LuaTest;

namespace {

// The results of `return <expression>` as "type:value" joined by "|", or "error:<message>".
std::string Results(lua_State* L, const std::string& expression)
{
    // The old top is kept because everything above it belongs to this call: one value, several,
    // none or an error message. The settop at the end removes whatever was left, so calls can
    // follow each other on one state.
    const int top = lua_gettop(L);
    const std::string text = "return " + expression;
    std::string out;
    // A failed load and a failed run share one branch because both leave their message on top of
    // the stack. LUA_MULTRET keeps all results instead of cutting them to a fixed count. The "="
    // in the chunk name makes Lua print the rest as it stands, which gives messages the prefix
    // "expr:1:".
    if (luaL_loadbuffer(L, text.data(), text.size(), "=expr") != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
        out = std::string("error:") + (lua_isstring(L, -1) ? lua_tostring(L, -1) : "?");
    } else {
        for (int i = top + 1; i <= lua_gettop(L); ++i) {
            if (i > top + 1)
                out += "|";
            // The type goes before the value so that the number 1 and the string "1" differ:
            // "number:1" against "string:1".
            out += luaL_typename(L, i);
            out += ":";
            // The state's own tostring works on a pushed copy. lua_tostring on the slot itself
            // would give null for nil and booleans. A table or function would print its address,
            // which differs between two states, so expressions to be compared should return plain
            // values.
            lua_getglobal(L, "tostring");
            lua_pushvalue(L, i);
            lua_call(L, 1, 1);
            out += lua_tostring(L, -1);
            lua_pop(L, 1);
        }
    }
    lua_settop(L, top);
    return out;
}

// Keeps two states side by side: the fixture's restricted one and a plain one with the standard
// libraries open. Results turns the answers of both into text that can be compared.
class LuaPatterns_ : public LuaFixture
{
protected:
    void SetUp() override
    {
        LuaFixture::SetUp();
        ASSERT_TRUE(mLua.Init(4, 60, 0));
        mReference = luaL_newstate();
        luaL_openlibs(mReference);
    }
    void TearDown() override
    {
        // The reference state belongs to this fixture and is closed here. The step limit is not
        // tied to a state, so a low limit set by one test would reach the next; 0 brings the
        // default back.
        lua_close(mReference);
        LuaPatterns::SetStepLimit(0);
        LuaFixture::TearDown();
    }
    std::string Ours(const std::string& expression) { return Results(mLua.GetState(), expression); }

    lua_State* mReference = nullptr;
};

// No expected answers are written down: the plain state supplies them. For 'o w' in 'hello world'
// both must give "number:5|number:7". The number of results, their types and the wording of errors
// all count, since the whole text is compared.
TEST_F(LuaPatterns_, OrdinaryCallsAnswerAsTheStockLibrary)
{
    // Backslashes are doubled so that Lua reads the escape and not C++. '\\0' reaches Lua as a
    // backslash and a zero and becomes a zero byte there; a real zero byte in the C++ literal
    // would end the expression early.
    const char* expressions[] = {
        // find: plain, specials, anchors, positions, captures
        "string.find('hello world', 'o w')",
        "string.find('hello world', 'o', 6)",
        "string.find('hello world', 'l', -3)",
        "string.find('hello', '', 10)",
        "string.find('hello', 'l+')",
        "string.find('a.b', '.', 1, true)",
        "string.find('a+b', '+', 1, true)",
        "string.find('hello', '^h(.)')",
        "string.find('hello', '^e')",
        "string.find('hello', 'o$')",
        "string.find('he$llo', '$l')",
        "string.find('abc', '()b()')",
        "string.find('', '')",
        "string.find('abc', 'x*')",
        "string.find('a\\0b', '%z')",
        "string.find('a\\0b', '\\0b')",
        // match: classes, sets, quantifiers, back references, balance, frontier
        "string.match('key = value', '(%w+)%s*=%s*(%w+)')",
        "string.match('2024-01-15', '(%d+)-(%d+)-(%d+)')",
        "string.match('  trim  ', '^%s*(.-)%s*$')",
        "string.match('Hello123', '%a+')",
        "string.match('Hello123', '%A+')",
        "string.match('x=[[abc]]', '%[%[(.-)%]%]')",
        "string.match('abcxyz', '[a-c]+')",
        "string.match('abcxyz', '[^a-c]+')",
        "string.match('a]b', '[]]')",
        "string.match('a-b', '[a%-]+')",
        "string.match('f(a(b)c)d', '%b()')",
        "string.match('THE (quick) fox', '%f[%a]%a+')",
        "string.match('hello hello', '(h%a+) %1')",
        "string.match('abab', '(ab)%1')",
        "string.match('aaa', 'a-')",
        "string.match('aaa', 'a-$')",
        "string.match('aaab', 'a*b')",
        "string.match('b', 'a?b')",
        "string.match('0x1F', '^0[xX](%x+)$')",
        "string.match('p.q', '%.')",
        "string.match('tab\\there', '%c')",
        "string.match('Up low', '%u%l+')",
        "string.match('a,b;c', '%p')",
        "string.match('abc', '.', 2)",
        "string.match('abc', '()', 4)",
        "string.match('abc', 'b', -1)",
        // gmatch and gsub
        "(function() local t = {} for k, v in string.gmatch('a=1, b=2', '(%w+)=(%w+)') do t[#t + 1] = k .. v end "
        "return table.concat(t, ',') end)()",
        "(function() local t = {} for w in string.gmatch('one two  three', '%a*') do t[#t + 1] = '<' .. w .. '>' end "
        "return table.concat(t) end)()",
        "(function() local n = 0 for p in string.gmatch('abc', '()') do n = n + p end return n end)()",
        "(function() local t = {} for w in ('^a^b'):gmatch('^%a') do t[#t + 1] = w end return #t end)()",
        "string.gsub('hello world', 'o', '0')",
        "string.gsub('hello world', 'o', '0', 1)",
        "string.gsub('hello', '', '-')",
        "string.gsub('hello world', '(%w+)', '<%1>')",
        "string.gsub('hello', 'l', '%%')",
        "string.gsub('hello', 'l', '%0%0')",
        "string.gsub('abc', '%w', '%q')",
        "string.gsub('$name is $age', '%$(%w+)', {name = 'Bo', age = 7})",
        "string.gsub('$x $y', '%$(%w+)', {x = false})",
        "string.gsub('abc', '%w', function(c) return c:upper() .. '.' end)",
        "string.gsub('abc', '(%w)', function(c) if c == 'b' then return nil end return 1 end)",
        "string.gsub('abc', '^%w', 'X')",
        "string.gsub('abc', 'x*', '-')",
        "string.gsub('abc', '.', 5)",
        "string.gsub(12345, 3, 'x')",
        "('x y'):gsub('%s', '_')",
        // errors
        "string.find('a', '%')",
        "string.find('a', '[a')",
        "string.find('a', '[a%')",
        "string.match('a', '(a')",
        "string.match('a', 'a)')",
        "string.match('aa', '(a)%2')",
        "string.match('a', '%b(')",
        "string.match('a', '%fa')",
        "string.gsub('abc', '(a)', '%2')",
        "string.gsub('abc', 'a', true)",
        "string.gsub('abc', 'a', function() return {} end)",
        "string.find()",
        "string.match('a', ('(a)'):rep(33))",
    };
    for (const char* expression : expressions)
        EXPECT_EQ(Ours(expression), Results(mReference, expression)) << expression;
}

// Each optional or repeated item that matches nests one more call for the rest of the pattern, so
// depth grows with the pattern and a long one must be stopped by a count rather than by the C
// stack.
TEST_F(LuaPatterns_, DeepPatternsAreTooComplexAndTheStateGoesOn)
{
    // The crashing probes: the stock library overflows the C stack on the first, and backtracks
    // for minutes on the second.
    EXPECT_EQ(Ours("string.find(('a'):rep(2e5), ('a?'):rep(2e5) .. 'b')"), "error:expr:1: pattern too complex");
    EXPECT_EQ(Ours("string.find(('a'):rep(2e4), ('a?'):rep(2e4) .. 'b')"), "error:expr:1: pattern too complex");
    // Lua 5.1 allows 32 captures, and the 33rd "(" fails. At that point the nesting is far below
    // 200, so the capture message comes first.
    EXPECT_EQ(Ours("string.match(('a'):rep(300), ('(a'):rep(33) .. (')'):rep(33))"), "error:expr:1: too many captures");
    // The first call and 199 nested items reach the limit of 200; one more is too many.
    EXPECT_EQ(Ours("string.find(('a'):rep(199), ('a?'):rep(199))"), "number:1|number:199");
    EXPECT_EQ(Ours("string.find(('a'):rep(200), ('a?'):rep(200))"), "error:expr:1: pattern too complex");
    // Depth follows the items and not the subject: the first 'a*' takes all ten letters, the
    // others match nothing, yet 250 items still nest past 200.
    EXPECT_EQ(Ours("string.gsub(('a'):rep(10), ('a*'):rep(250), '')"), "error:expr:1: pattern too complex");
    // The error fails the running chunk only.
    EXPECT_FALSE(Run("local n = 0 for w in string.gmatch(('a'):rep(300), ('a?'):rep(300)) do n = n + 1 end"));
    // The same state must go on answering after the errors above, both for other string functions
    // and for a plain search, where '?' is an ordinary character and 'a?a?' is found at 1 to 4.
    EXPECT_EQ(Global("string.rep('ab', 3)"), "ababab");
    EXPECT_EQ(Ours("('a?'):rep(3):find('a?a?', 1, true)"), "number:1|number:4");
}

// An error in a pattern must end only the coroutine that ran it. The append of 'on' after the find
// is never reached, so the log holds nothing but the other thread's 'fine'.
TEST_F(LuaPatterns_, AScriptThreadWithTheCrashingPatternFailsAndTheOthersRun)
{
    ASSERT_TRUE(Run("function _TRACEBACK(m) return m end\nlog = ''\nnTest = {}\n"
                    "function nTest.Crash() string.find(('a'):rep(2e5), ('a?'):rep(2e5) .. 'b'); log = log .. 'on' end\n"
                    "function nTest.Fine() log = log .. 'fine' end\n"));
    cLuaThread* threads[2] = {mLua.CreateThread(false), mLua.CreateThread(false)};
    ASSERT_TRUE(threads[0] && threads[1]);
    ASSERT_TRUE(threads[0]->StartFunction("nTest", "Crash", 0, nullptr, 0));
    ASSERT_TRUE(threads[1]->StartFunction("nTest", "Fine", 0, nullptr, 0));
    // StartFunction only prepares the call. Scheduling puts the thread among those Update looks
    // at, and both run in the single Update below, the failing one included.
    for (cLuaThread* thread : threads)
        mLua.ScheduleThread(thread->GetHandle());
    mLua.Update();
    EXPECT_EQ(threads[0]->GetThreadState(), cLuaThread::kStateFailed);
    EXPECT_EQ(threads[1]->GetThreadState(), cLuaThread::kStateFinished);
    EXPECT_EQ(Global("log"), "fine");
}

TEST_F(LuaPatterns_, ALongBacktrackStopsAtTheStepLimit)
{
    // 2^24 ways to split the a's between the optional items before the fixed ones fail.
    const std::string exponential = "string.find(('a'):rep(24), ('a?'):rep(24) .. ('a'):rep(24))";
    LuaPatterns::SetStepLimit(100000);
    EXPECT_EQ(LuaPatterns::GetStepLimit(), 100000u);
    EXPECT_EQ(Ours(exponential), "error:expr:1: pattern match too long");
    // The iterator of gmatch must obey the limit as well, here reached through the string method
    // syntax.
    EXPECT_EQ(Ours("(function() for w in ('a'):rep(20):gmatch(('a?'):rep(20) .. ('a'):rep(20)) do end end)()"),
              "error:expr:1: pattern match too long");
    // The limit is per call: many short calls each get the whole of it.
    EXPECT_EQ(Ours("(function() local n = 0 for i = 1, 2000 do n = n + #string.match('key=value', '(%w+)=') end "
                   "return n end)()"),
              "number:6000");
    // Zero stands for the default limit, not for no limit.
    LuaPatterns::SetStepLimit(0);
    EXPECT_EQ(LuaPatterns::GetStepLimit(), LuaPatterns::kDefaultStepLimit);
    // Ordinary work on a long subject is far inside the default.
    EXPECT_EQ(Ours("select(2, string.gsub(('word '):rep(20000), '%a+', '%0'))"), "number:20000");
}

} // namespace
