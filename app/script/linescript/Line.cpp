/*
 * Cuts one script line into tokens and serves them to command handlers. Tokenize copies the tokens
 * into one buffer, keeps pointers to them in line order and notes where each option's arguments
 * start and how many follow. The tokens before the first option form a window, mCurrent and
 * mRemaining, which SkipArgument moves forward. The option accessors mark what they return as
 * used, so repeated options come out one after another. Pointers handed out last until the next
 * Tokenize.
 */
#include "app/script/linescript/Line.h"

#include <cstring>

#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/NumberText.h"
#include "app/script/linescript/CharClass.h"

namespace LineScript {

void Line::Tokenize(const char* text)
{
    mTokens.clear();
    mOptions.clear();
    mCurrent = 0;
    mRemaining = 0;
    if (!text)
        text = "";
    const size_t length = std::strlen(text);
    // Every token is at most as long as the text and carries one terminator; tokens never
    // outnumber the characters, so twice the length bounds the buffer and pointers into it
    // stay valid.
    mBuffer.assign(2 * length + 2, '\0');
    size_t used = 0;

    const char* p = text;
    for (;;)
    {
        p = SkipScriptSpace(p);
        if (*p == '\0')
            return;
        const char* start = p;
        const char first = *p;
        const char* end = nullptr;  // one past the token's last character (wrappers included)
        // Counts open parentheses; while it is above 0, spaces do not end the token, so (1 (2 3))
        // is the single token 1 (2 3).
        int32_t depth = 0;
        const char* q = p;
        for (;;)
        {
            const char c = *q;
            if (c == '\0')
            {
                if (depth > 0)
                    throw Zo::LineScript::cError("missing ')'");
                end = q;
                break;
            }
            if (c == '"')
            {
                if (depth == 0 && q != start)
                {
                    end = q;
                    break;
                }
                const char* close = std::strchr(q + 1, '"');
                if (!close)
                    throw Zo::LineScript::cError("missing end quote");
                // The jump passes over the quoted text, so a ')' inside quotes does not close a
                // parenthesized token.
                q = close + 1;
                if (depth == 0)
                {
                    end = q;
                    break;
                }
                continue;
            }
            if (c == '(')
            {
                // At depth 0 a '(' opens a token only as its first character; f(1 2) gives two
                // tokens, f and 1 2.
                if (depth > 0 || q == start)
                {
                    ++depth;
                    ++q;
                    continue;
                }
                end = q;
                break;
            }
            if (c == ')')
            {
                if (depth == 0)
                    throw Zo::LineScript::cError("unexpected ')'");
                ++q;
                if (--depth == 0)
                {
                    end = q;
                    break;
                }
                continue;
            }
            if (depth == 0 && IsScriptSpace(c))
            {
                end = q;
                break;
            }
            ++q;
        }
        p = end;

        const char* tokenBegin = start;
        const char* tokenEnd = end;
        if (first == '"' || first == '(')
        {
            ++tokenBegin;
            --tokenEnd;
        }
        const size_t tokenLength = size_t(tokenEnd - tokenBegin);
        const bool wrapped = first == '"' || first == '(';
        if (!wrapped && first == '-' && tokenLength == 1)
            throw Zo::LineScript::cError("option has no label");

        char* stored = mBuffer.data() + used;
        std::memcpy(stored, tokenBegin, tokenLength);
        stored[tokenLength] = '\0';
        used += tokenLength + 1;

        // Wrapped text never becomes an option, so "-x" in quotes is an argument. In box 7 -size 2
        // 3 the option gets mFirstArgument 3 and mCount 2, while mRemaining ends at 2 because box
        // itself counts.
        if (!wrapped && first == '-' && IsScriptLetter(tokenBegin[1]))
        {
            Option option;
            option.mpName = stored + 1;
            option.mFirstArgument = int32_t(mTokens.size()) + 1;
            mOptions.push_back(option);
        }
        else if (mOptions.empty())
            ++mRemaining;
        else
            ++mOptions.back().mCount;
        mTokens.push_back(stored);
    }
}

// Reads the window without moving it. The command name counts until SkipArgument has passed it,
// and *count is written only when the number fits.
const char* const* Line::GetArgumentsRange(int32_t* count, int32_t minimum, int32_t maximum) const
{
    const int32_t remaining = mRemaining;
    if (remaining < minimum)
        throw Zo::LineScript::cError("Expecting at least %d arguments", minimum);
    if (remaining > maximum)
        throw Zo::LineScript::cError("Expecting at most %d arguments", maximum);
    if (count)
        *count = remaining;
    return remaining > 0 ? &mTokens[size_t(mCurrent)] : nullptr;
}

// Null means either no such option or one without arguments; *count is written only in the second
// case, so a caller can preset it to tell them apart. With -a 1 -a 2, the first call returns 1 and
// the second 2. A wrong count throws before mbUsed is set.
const char* const* Line::GetOptionRange(const char* name, int32_t* count, int32_t minimum, int32_t maximum)
{
    for (Option& option : mOptions)
    {
        if (option.mbUsed || Zo::StdC::Stricmp(option.mpName, name) != 0)
            continue;
        if (option.mCount < minimum)
            throw Zo::LineScript::cError("Expecting at least %d arguments for option '%s'", minimum, name);
        if (option.mCount > maximum)
            throw Zo::LineScript::cError("Expecting at most %d arguments for option '%s'", maximum, name);
        if (count)
            *count = option.mCount;
        option.mbUsed = true;
        // For an option without arguments at the end of the line, mFirstArgument equals the token
        // count and is no valid index.
        return option.mCount > 0 ? &mTokens[size_t(option.mFirstArgument)] : nullptr;
    }
    return nullptr;
}

bool Line::HasFlag(const char* name)
{
    for (Option& option : mOptions)
    {
        if (option.mbUsed || Zo::StdC::Stricmp(option.mpName, name) != 0)
            continue;
        if (option.mCount > 0)
            throw Zo::LineScript::cError("Not expecting any arguments for option '%s'", name);
        option.mbUsed = true;
        return true;
    }
    return false;
}

bool Line::HasOption(const char* name) const
{
    for (const Option& option : mOptions)
    {
        if (Zo::StdC::Stricmp(option.mpName, name) == 0)
            return true;
    }
    return false;
}

// Afterwards GetOptionRange and HasFlag find nothing, whereas HasOption, which ignores mbUsed,
// still does.
void Line::MarkAllOptionsUsed()
{
    for (Option& option : mOptions)
        option.mbUsed = true;
}

void Line::GetAllArguments(int32_t* count, const char* const** arguments) const
{
    if (count)
        *count = int32_t(mTokens.size());
    if (arguments)
        *arguments = mTokens.empty() ? nullptr : mTokens.data();
}

float Line::GetArgumentFloat(int32_t index) const
{
    return float(Zo::StdC::Atof(GetArgument(index)));
}

// Stops at the first option, since mRemaining counts only the tokens in front of it.
void Line::SkipArgument()
{
    if (mRemaining > 0)
    {
        ++mCurrent;
        --mRemaining;
    }
}

} // namespace LineScript
