/*
 * Matches Lua patterns by backtracking with raw pointers into the subject and the pattern. The
 * library functions fill a cMatchState and try Match at successive positions; Match walks single
 * items in its own loop and hands repeats and captures to helpers, which call it back for the rest
 * of the pattern. The step budget runs through the whole library call, while Restart resets
 * captures and depth for each attempt. Captures reach the Lua stack after an attempt has
 * succeeded. A find without special characters skips all this and searches for plain bytes.
 */
#include "lua/LuaPatterns.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <atomic>
#include <cctype>
#include <cstddef>
#include <cstring>

// Errors leave through lua_error (a long jump in the C library): nothing on the way holds a
// destructor, so every frame below keeps only plain values.

namespace {

constexpr int kMaxCaptures = 32; // the 5.1 library's LUA_MAXCAPTURES
// Both markers are negative, so they cannot be mistaken for a real length, which is 0 or more.
constexpr ptrdiff_t kCapUnfinished = -1;
constexpr ptrdiff_t kCapPosition = -2;
constexpr char kEscape = '%';
constexpr const char* kSpecials = "^$*+?.([%-";

// Prepare copies the limit into the match state, so a change affects later calls and not one
// already running.
std::atomic<uint64_t> gStepLimit{LuaPatterns::kDefaultStepLimit};

// The state of one library call. Entries of mCaptures below mLevel are in use; those from mLevel
// up are leftovers and must not be read.
struct cMatchState
{
    const char* mSourceInit;
    const char* mSourceEnd;
    const char* mPatternEnd;
    lua_State* L;
    int mLevel;
    uint32_t mDepth; // levels still allowed
    uint64_t mSteps; // steps still allowed
    struct
    {
        const char* mInit;
        // A length in bytes, or one of the two kCap markers.
        ptrdiff_t mLength;
    } mCaptures[kMaxCaptures];
};

// Stores pointers without copying, so both strings must stay reachable from Lua (stack or upvalue)
// for as long as the state is used, or the collector could free them.
void Prepare(cMatchState& ms, lua_State* L, const char* s, size_t ls, const char* p, size_t lp)
{
    ms.L = L;
    ms.mSourceInit = s;
    ms.mSourceEnd = s + ls;
    ms.mPatternEnd = p + lp;
    ms.mLevel = 0;
    ms.mDepth = LuaPatterns::kMaxPatternDepth;
    ms.mSteps = gStepLimit.load(std::memory_order_relaxed);
}

// Before each attempt at a new subject position: no captures, full depth (the steps go on).
void Restart(cMatchState& ms)
{
    ms.mLevel = 0;
    ms.mDepth = LuaPatterns::kMaxPatternDepth;
}

void Step(cMatchState& ms)
{
    // luaL_error does not return, so the counter never wraps below 0.
    if (ms.mSteps == 0)
        luaL_error(ms.L, "pattern match too long");
    --ms.mSteps;
}

// Turns a script position into one counted from the front; negative ones count from the end. With
// length 5, -1 gives 5, -5 gives 1 and -6 gives 0.
ptrdiff_t RelativePosition(ptrdiff_t position, size_t length)
{
    if (position < 0)
        position += ptrdiff_t(length) + 1;
    return position >= 0 ? position : 0;
}

// Turns the digit of a back reference into an index: '1' gives 0. '0' gives -1 and raises the
// error, as does a capture that is still open.
int CheckCapture(cMatchState& ms, int l)
{
    l -= '1';
    if (l < 0 || l >= ms.mLevel || ms.mCaptures[l].mLength == kCapUnfinished)
        return luaL_error(ms.L, "invalid capture index");
    return l;
}

// Searches from the newest capture down, so the first ')' in "((a)b)" closes the second '('.
int CaptureToClose(cMatchState& ms)
{
    int level = ms.mLevel;
    for (level--; level >= 0; level--)
        if (ms.mCaptures[level].mLength == kCapUnfinished)
            return level;
    return luaL_error(ms.L, "invalid pattern capture");
}

// The end of the single-character class at p.
const char* ClassEnd(cMatchState& ms, const char* p)
{
    switch (*p++) {
    case kEscape:
        if (p >= ms.mPatternEnd)
            luaL_error(ms.L, "malformed pattern (ends with '%%')");
        return p + 1;
    case '[':
        if (p < ms.mPatternEnd && *p == '^')
            p++;
        // The body runs before the test, so a ']' directly after "[" or "[^" is a member of the
        // set: "[]]" matches a ']'.
        do { // up to the closing ']' (an escaped one, "%]", does not close)
            // The loop condition sends an exhausted pattern back here, so the error is raised
            // before anything past the end is examined.
            if (p >= ms.mPatternEnd)
                luaL_error(ms.L, "malformed pattern (missing ']')");
            if (*(p++) == kEscape && p < ms.mPatternEnd)
                p++;
        } while (p >= ms.mPatternEnd || *p != ']');
        return p + 1;
    default:
        return p;
    }
}

// The lower-case letter selects the class and an upper-case one inverts it: for 'D' and the
// character '7', isdigit holds and the result is false. A character that names no class stands for
// itself, as in "%.".
bool MatchClass(int c, int cl)
{
    bool result;
    switch (std::tolower(cl)) {
    case 'a': result = std::isalpha(c) != 0; break;
    case 'c': result = std::iscntrl(c) != 0; break;
    case 'd': result = std::isdigit(c) != 0; break;
    case 'l': result = std::islower(c) != 0; break;
    case 'p': result = std::ispunct(c) != 0; break;
    case 's': result = std::isspace(c) != 0; break;
    case 'u': result = std::isupper(c) != 0; break;
    case 'w': result = std::isalnum(c) != 0; break;
    case 'x': result = std::isxdigit(c) != 0; break;
    case 'z': result = c == 0; break;
    default: return cl == c;
    }
    return std::isupper(cl) ? !result : result;
}

// c against the set [p .. ec], ec at its closing ']'.
bool MatchBracketClass(int c, const char* p, const char* ec)
{
    // What a hit returns; a leading '^' swaps it, and running out of members returns the opposite.
    bool found = true;
    if (*(p + 1) == '^') {
        found = false;
        p++;
    }
    while (++p < ec) {
        if (*p == kEscape) {
            p++;
            if (MatchClass(c, static_cast<unsigned char>(*p)))
                return found;
        } else if (*(p + 1) == '-' && p + 2 < ec) {
            // Moves p from the lower bound to the upper one, so p - 2 is the lower: for "a-f", 'a'
            // and 'f'. A '-' right before the closing ']' fails the p + 2 < ec test and is an
            // ordinary member.
            p += 2;
            if (static_cast<unsigned char>(*(p - 2)) <= c && c <= static_cast<unsigned char>(*p))
                return found;
        } else if (static_cast<unsigned char>(*p) == c) {
            return found;
        }
    }
    return !found;
}

// Tests one character against the item [p, ep). The caller must already have checked that the
// subject has a character left.
bool SingleMatch(cMatchState& ms, int c, const char* p, const char* ep)
{
    Step(ms);
    switch (*p) {
    case '.': return true;
    case kEscape: return MatchClass(c, static_cast<unsigned char>(*(p + 1)));
    case '[': return MatchBracketClass(c, p, ep - 1);
    default: return static_cast<unsigned char>(*p) == c;
    }
}

const char* Match(cMatchState& ms, const char* s, const char* p);

// p is at the two delimiters, after "%b". For "(a(b)c)d" with '(' and ')', the depth goes 1, 2, 1,
// 0 and the result points at 'd'.
const char* MatchBalance(cMatchState& ms, const char* s, const char* p)
{
    if (p + 1 >= ms.mPatternEnd)
        luaL_error(ms.L, "unbalanced pattern");
    if (s >= ms.mSourceEnd || *s != *p)
        return nullptr;
    const char open = *p;
    const char close = *(p + 1);
    int depth = 1;
    while (++s < ms.mSourceEnd) {
        Step(ms);
        // The closing delimiter is tested first, so when both are the same character the next
        // occurrence ends the match.
        if (*s == close) {
            if (--depth == 0)
                return s + 1;
        } else if (*s == open) {
            depth++;
        }
    }
    return nullptr;
}

// Here ep is at the repeat suffix and ep + 1 at the rest of the pattern. For "a*ab" on "aaab", i
// first reaches 3, the rest "ab" fails at 'b', and with i at 2 it matches.
const char* MaxExpand(cMatchState& ms, const char* s, const char* p, const char* ep)
{
    ptrdiff_t i = 0;
    while (s + i < ms.mSourceEnd && SingleMatch(ms, static_cast<unsigned char>(s[i]), p, ep))
        i++;
    // Tries the longest repetition first, then one fewer each time.
    for (; i >= 0; i--) {
        if (const char* result = Match(ms, s + i, ep + 1))
            return result;
        // Giving back a character is charged as well, so long backtracking also uses up the
        // budget.
        Step(ms);
    }
    return nullptr;
}

// The reverse order of MaxExpand: the rest of the pattern is tried first, and one more character
// is taken only when that fails.
const char* MinExpand(cMatchState& ms, const char* s, const char* p, const char* ep)
{
    for (;;) {
        if (const char* result = Match(ms, s, ep + 1))
            return result;
        if (s < ms.mSourceEnd && SingleMatch(ms, static_cast<unsigned char>(*s), p, ep))
            s++;
        else
            return nullptr;
    }
}

// Matches the whole rest of the pattern, not just the group, so a null result means that no
// continuation worked and the capture has to be withdrawn before the caller tries another way.
const char* StartCapture(cMatchState& ms, const char* s, const char* p, ptrdiff_t what)
{
    const int level = ms.mLevel;
    if (level >= kMaxCaptures)
        luaL_error(ms.L, "too many captures");
    ms.mCaptures[level].mInit = s;
    ms.mCaptures[level].mLength = what;
    ms.mLevel = level + 1;
    const char* result = Match(ms, s, p);
    if (!result)
        ms.mLevel--; // undo the capture
    return result;
}

const char* EndCapture(cMatchState& ms, const char* s, const char* p)
{
    const int l = CaptureToClose(ms);
    ms.mCaptures[l].mLength = s - ms.mCaptures[l].mInit;
    const char* result = Match(ms, s, p);
    // Reopens the capture, so that backtracking can close it at another position.
    if (!result)
        ms.mCaptures[l].mLength = kCapUnfinished;
    return result;
}

const char* MatchCapture(cMatchState& ms, const char* s, int l)
{
    l = CheckCapture(ms, l);
    // A position capture's -2 becomes a huge size_t here, so the length test fails and a back
    // reference to one never matches.
    const size_t length = size_t(ms.mCaptures[l].mLength);
    Step(ms);
    if (size_t(ms.mSourceEnd - s) >= length && std::memcmp(ms.mCaptures[l].mInit, s, length) == 0)
        return s + length;
    return nullptr;
}

// The end of the match of pattern p at s, or null. Every call nests one level: the depth runs out
// on patterns of too many repeating items or captures.
const char* Match(cMatchState& ms, const char* s, const char* p)
{
    if (ms.mDepth == 0)
        luaL_error(ms.L, "pattern too complex");
    // Each return below has to give this level back, or sibling branches of the backtracking would
    // run out of depth early. Errors need not, as they abandon the state.
    ms.mDepth--;
    for (;;) {
        Step(ms);
        if (p >= ms.mPatternEnd)
            break;
        bool plain = false;
        switch (*p) {
        case '(':
            // "()" records the current position instead of a piece of text.
            if (p + 1 < ms.mPatternEnd && *(p + 1) == ')')
                s = StartCapture(ms, s, p + 2, kCapPosition);
            else
                s = StartCapture(ms, s, p + 1, kCapUnfinished);
            ms.mDepth++;
            return s;
        case ')':
            s = EndCapture(ms, s, p + 1);
            ms.mDepth++;
            return s;
        case '$':
            // '$' is an anchor only as the last pattern character; elsewhere it matches itself.
            if (p + 1 == ms.mPatternEnd) {
                s = s == ms.mSourceEnd ? s : nullptr;
                ms.mDepth++;
                return s;
            }
            plain = true;
            break;
        case kEscape:
            if (p + 1 < ms.mPatternEnd && *(p + 1) == 'b') {
                s = MatchBalance(ms, s, p + 2);
                if (!s) {
                    ms.mDepth++;
                    return nullptr;
                }
                // Skips "%b" and its two delimiters.
                p += 4;
                continue;
            }
            if (p + 1 < ms.mPatternEnd && *(p + 1) == 'f') {
                p += 2;
                if (p >= ms.mPatternEnd || *p != '[')
                    luaL_error(ms.L, "missing '[' after '%%f' in pattern");
                const char* ep = ClassEnd(ms, p);
                // The frontier test treats both ends of the subject as a zero character. With
                // "%f[%a]" on "1ab" it succeeds at 'a', since '1' is outside the set and 'a'
                // inside; s does not move.
                const int previous = s == ms.mSourceInit ? 0 : static_cast<unsigned char>(*(s - 1));
                const int current = s < ms.mSourceEnd ? static_cast<unsigned char>(*s) : 0;
                if (MatchBracketClass(previous, p, ep - 1) || !MatchBracketClass(current, p, ep - 1)) {
                    ms.mDepth++;
                    return nullptr;
                }
                p = ep;
                continue;
            }
            if (p + 1 < ms.mPatternEnd && std::isdigit(static_cast<unsigned char>(*(p + 1)))) {
                s = MatchCapture(ms, s, static_cast<unsigned char>(*(p + 1)));
                if (!s) {
                    ms.mDepth++;
                    return nullptr;
                }
                p += 2;
                continue;
            }
            plain = true;
            break;
        default:
            plain = true;
            break;
        }
        if (!plain)
            continue;
        const char* ep = ClassEnd(ms, p);
        // False at the end of the subject, where '?', '*' and '-' items can still match nothing.
        const bool m = s < ms.mSourceEnd && SingleMatch(ms, static_cast<unsigned char>(*s), p, ep);
        const char suffix = ep < ms.mPatternEnd ? *ep : '\0';
        if (suffix == '?') {
            if (m) {
                if (const char* result = Match(ms, s + 1, ep + 1)) {
                    ms.mDepth++;
                    return result;
                }
            }
            // Without the item, the loop simply goes on after the '?', which takes no further
            // level.
            p = ep + 1;
            continue;
        }
        if (suffix == '*' || suffix == '+' || suffix == '-') {
            const char* result = nullptr;
            if (suffix == '*')
                result = MaxExpand(ms, s, p, ep);
            else if (suffix == '+')
                result = m ? MaxExpand(ms, s + 1, p, ep) : nullptr;
            else
                result = MinExpand(ms, s, p, ep);
            ms.mDepth++;
            return result;
        }
        if (!m) {
            ms.mDepth++;
            return nullptr;
        }
        // Single items advance within the loop, so a long literal pattern costs steps but no
        // depth.
        s++;
        p = ep;
    }
    ms.mDepth++;
    return s;
}

void PushOneCapture(cMatchState& ms, int i, const char* s, const char* e)
{
    if (i >= ms.mLevel) {
        // Index 0 without captures yields the whole match, which is why "%1" works in a
        // replacement for a pattern that has no groups.
        if (i == 0) // no explicit captures: the whole match
            lua_pushlstring(ms.L, s, size_t(e - s));
        else
            luaL_error(ms.L, "invalid capture index");
        return;
    }
    const ptrdiff_t length = ms.mCaptures[i].mLength;
    if (length == kCapUnfinished)
        luaL_error(ms.L, "unfinished capture");
    // Positions are 1-based for the script.
    if (length == kCapPosition)
        lua_pushinteger(ms.L, ms.mCaptures[i].mInit - ms.mSourceInit + 1);
    else
        lua_pushlstring(ms.L, ms.mCaptures[i].mInit, size_t(length));
}

int PushCaptures(cMatchState& ms, const char* s, const char* e)
{
    // A null s, as find passes, suppresses the whole match, because find already returns its
    // bounds.
    const int count = (ms.mLevel == 0 && s) ? 1 : ms.mLevel;
    luaL_checkstack(ms.L, count, "too many captures");
    for (int i = 0; i < count; i++)
        PushOneCapture(ms, i, s, e);
    return count;
}

const char* FindPlain(const char* s, size_t ls, const char* p, size_t lp)
{
    if (lp == 0)
        return s;
    if (lp > ls)
        return nullptr;
    // The last start at which the pattern still fits. Limiting memchr to it keeps the memcmp below
    // inside the subject.
    const char* last = s + (ls - lp);
    for (const char* at = s; at <= last; ++at) {
        at = static_cast<const char*>(std::memchr(at, *p, size_t(last - at) + 1));
        if (!at)
            return nullptr;
        if (std::memcmp(at + 1, p + 1, lp - 1) == 0)
            return at;
    }
    return nullptr;
}

bool HasSpecials(const char* p, size_t lp)
{
    // A zero byte counts as special, so such a pattern goes to the matcher.
    for (size_t i = 0; i < lp; ++i)
        if (p[i] == '\0' || std::strchr(kSpecials, p[i]))
            return true;
    return false;
}

int FindOrMatch(lua_State* L, bool find)
{
    size_t ls = 0;
    size_t lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    // Becomes a 0-based offset: with length 5, -2 gives position 4 and offset 3. A start past the
    // end is clamped to the end, where an empty match is still possible.
    ptrdiff_t init = RelativePosition(luaL_optinteger(L, 3, 1), ls) - 1;
    if (init < 0)
        init = 0;
    else if (size_t(init) > ls)
        init = ptrdiff_t(ls);
    if (find && (lua_toboolean(L, 4) || !HasSpecials(p, lp))) {
        if (const char* at = FindPlain(s + init, ls - size_t(init), p, lp)) {
            lua_pushinteger(L, at - s + 1);
            lua_pushinteger(L, at - s + ptrdiff_t(lp));
            return 2;
        }
        lua_pushnil(L);
        return 1;
    }
    cMatchState ms;
    Prepare(ms, L, s, ls, p, lp);
    const bool anchor = lp > 0 && *p == '^';
    if (anchor) {
        ++p;
        --lp;
        ms.mPatternEnd = p + lp;
    }
    const char* start = s + init;
    // The position just past the last character is tried too, so an empty match can be found
    // there. An anchored pattern gets a single attempt.
    do {
        Restart(ms);
        if (const char* e = Match(ms, start, p)) {
            if (find) {
                // The bounds are 1-based and inclusive: "b" in "abc" gives 2, 2. An empty match at
                // the front gives 1, 0.
                lua_pushinteger(L, start - s + 1);
                lua_pushinteger(L, e - s);
                return PushCaptures(ms, nullptr, nullptr) + 2;
            }
            return PushCaptures(ms, start, e);
        }
    } while (start++ < ms.mSourceEnd && !anchor);
    lua_pushnil(L);
    return 1;
}

int Find(lua_State* L)
{
    return FindOrMatch(L, true);
}

int MatchFunction(lua_State* L)
{
    return FindOrMatch(L, false);
}

// The iterator of gmatch: upvalues subject, pattern, next position.
int GmatchNext(lua_State* L)
{
    size_t ls = 0;
    size_t lp = 0;
    const char* s = lua_tolstring(L, lua_upvalueindex(1), &ls);
    const char* p = lua_tolstring(L, lua_upvalueindex(2), &lp);
    cMatchState ms;
    Prepare(ms, L, s, ls, p, lp);
    // The third upvalue is a 0-based offset. Once it lies past the end the loop does not run, and
    // returning no value ends the script's for loop. A leading '^' gets no special handling here
    // and matches itself.
    for (const char* src = s + lua_tointeger(L, lua_upvalueindex(3)); src <= ms.mSourceEnd; src++) {
        Restart(ms);
        if (const char* e = Match(ms, src, p)) {
            ptrdiff_t next = e - s;
            // Without this the next call would find the same empty match again, without end.
            if (e == src)
                next++; // an empty match moves on by one
            lua_pushinteger(L, next);
            lua_replace(L, lua_upvalueindex(3));
            return PushCaptures(ms, src, e);
        }
    }
    return 0;
}

int Gmatch(lua_State* L)
{
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    // Drops extra arguments, so the closure captures exactly subject, pattern and offset, in the
    // order GmatchNext reads them.
    lua_settop(L, 2);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, &GmatchNext, 3);
    return 1;
}

// Expands the replacement text: with "ab" as the first capture, "%1-%%" becomes "ab-%". A number
// as replacement is converted to a string in its stack slot by lua_tolstring.
void AddString(cMatchState& ms, luaL_Buffer& b, const char* s, const char* e)
{
    size_t l = 0;
    const char* news = lua_tolstring(ms.L, 3, &l);
    for (size_t i = 0; i < l; i++) {
        if (news[i] != kEscape) {
            luaL_addchar(&b, news[i]);
            continue;
        }
        i++; // the character after the escape
        if (i >= l || !std::isdigit(static_cast<unsigned char>(news[i]))) {
            if (i < l)
                luaL_addchar(&b, news[i]);
        } else if (news[i] == '0') {
            luaL_addlstring(&b, s, size_t(e - s));
        } else {
            PushOneCapture(ms, news[i] - '1', s, e);
            // Takes the capture just pushed off the stack and into the buffer.
            luaL_addvalue(&b);
        }
    }
}

// The replacement is addressed by its absolute index 3, since luaL_Buffer may keep pieces on the
// stack and move the top.
void AddValue(cMatchState& ms, luaL_Buffer& b, const char* s, const char* e)
{
    lua_State* L = ms.L;
    switch (lua_type(L, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
        AddString(ms, b, s, e);
        return;
    case LUA_TFUNCTION: {
        lua_pushvalue(L, 3);
        const int n = PushCaptures(ms, s, e);
        lua_call(L, n, 1);
        break;
    }
    case LUA_TTABLE:
        // A table is looked up by the first capture, or by the whole match when there is none.
        PushOneCapture(ms, 0, s, e);
        lua_gettable(L, 3);
        break;
    default:
        break;
    }
    if (!lua_toboolean(L, -1)) { // nil or false: the match stays as it was
        lua_pop(L, 1);
        lua_pushlstring(L, s, size_t(e - s));
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(&b);
}

int Gsub(lua_State* L)
{
    size_t srcl = 0;
    size_t lp = 0;
    const char* src = luaL_checklstring(L, 1, &srcl);
    const char* p = luaL_checklstring(L, 2, &lp);
    const int tr = lua_type(L, 3);
    // The default allows one match per character plus an empty one at the end: "x*" on "abc"
    // matches 4 times.
    const lua_Integer maxCount = luaL_optinteger(L, 4, lua_Integer(srcl) + 1);
    luaL_argcheck(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                  "string/function/table expected");
    const bool anchor = lp > 0 && *p == '^';
    if (anchor) {
        ++p;
        --lp;
    }
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    cMatchState ms;
    Prepare(ms, L, src, srcl, p, lp);
    lua_Integer n = 0;
    while (n < maxCount) {
        Restart(ms);
        const char* e = Match(ms, src, p);
        if (e) {
            n++;
            AddValue(ms, b, src, e);
        }
        // After an empty match or a failure, one subject character is copied and skipped, which
        // keeps the loop moving; at the end it stops.
        if (e && e > src)
            src = e;
        else if (src < ms.mSourceEnd)
            luaL_addchar(&b, *src++);
        else
            break;
        if (anchor)
            break;
    }
    // Copies what is left when the count or the anchor ended the loop early.
    luaL_addlstring(&b, src, size_t(ms.mSourceEnd - src));
    luaL_pushresult(&b);
    lua_pushinteger(L, n);
    return 2;
}

} // namespace

namespace LuaPatterns {

void Install(lua_State* L)
{
    if (!lua_istable(L, -1))
        return;
    const struct
    {
        const char* mName;
        lua_CFunction mFunction;
    } functions[] = {{"find", &Find}, {"match", &MatchFunction}, {"gmatch", &Gmatch}, {"gsub", &Gsub}};
    for (const auto& f : functions) {
        lua_pushstring(L, f.mName);
        lua_pushcfunction(L, f.mFunction);
        // The table is at -3 below the key and the function; a raw set runs no metamethods.
        lua_rawset(L, -3);
    }
}

void SetStepLimit(uint64_t steps)
{
    gStepLimit.store(steps ? steps : kDefaultStepLimit, std::memory_order_relaxed);
}

uint64_t GetStepLimit()
{
    return gStepLimit.load(std::memory_order_relaxed);
}

} // namespace LuaPatterns
