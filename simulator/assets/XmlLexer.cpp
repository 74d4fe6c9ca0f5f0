/*
 * Cuts tag-and-value text into tokens, one per Advance call. Start resets the state and reads the
 * first token; after that the kind of the current token decides what Advance looks for next.
 * ReadTag and ReadWord move mPos forward, and a token is recorded as an offset and a length into
 * the text. The stack of open names checks the nesting: a close tag must match its top, and the
 * end token is given only when it is empty.
 */
#include "simulator/assets/XmlLexer.h"

#include "simulator/assets/AssetFiles.h"

#include <cstring>
#include <strings.h>

namespace OV {
namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool EndsWord(char c) { return c == ' ' || c == '\t' || c == '"' || c == '<' || c == '=' || c == '>'; }

} // namespace

bool cXmlLexer::OpenFile(const std::string& path)
{
    mPath = path;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes))
        return false;
    mText.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return Start();
}

bool cXmlLexer::OpenText(std::string_view text, const std::string& name)
{
    mPath = name;
    mText.assign(text);
    return Start();
}

bool cXmlLexer::Start()
{
    mPos = 0;
    mLine = 1;
    mKind = kStart;
    mTokenStart = mTokenLength = 0;
    // Views left from an earlier run point into text that has been replaced.
    mOpen.clear();
    if (std::memchr(mText.data(), 0, mText.size()))
        return false;
    // An empty text succeeds here, with kEnd as its first token.
    return Advance();
}

bool cXmlLexer::ClosesName(std::string_view closeName, std::string_view openName)
{
    return !closeName.empty() && closeName.size() <= openName.size() &&
           strncasecmp(closeName.data(), openName.data(), closeName.size()) == 0;
}

void cXmlLexer::SkipWhite()
{
    while (!AtEnd() && IsWhite(mText[mPos]))
    {
        if (mText[mPos] == '\n')
            ++mLine;
        ++mPos;
    }
}

bool cXmlLexer::ReadWord(size_t& start, size_t& length)
{
    static const char* const kEntities[] = {"amp;", "lt;", "gt;", "quot;"};
    start = mPos;
    while (!AtEnd() && !EndsWord(mText[mPos]))
    {
        if (mText[mPos] == '&')
        {
            size_t entity = 0;
            for (const char* e : kEntities)
            {
                const size_t n = std::strlen(e);
                if (mText.size() - mPos - 1 >= n && strncasecmp(mText.data() + mPos + 1, e, n) == 0)
                {
                    entity = n;
                    break;
                }
            }
            if (!entity)
                return false;
            // Steps over the '&' and the entity, 1 + 4 characters for "amp;". The token keeps them
            // undecoded.
            mPos += 1 + entity;
            continue;
        }
        if (mText[mPos] == '\n')
            ++mLine;
        ++mPos;
    }
    length = mPos - start;
    return true;
}

bool cXmlLexer::ReadTag()
{
    SkipWhite();
    if (AtEnd())
    {
        if (!mOpen.empty())
            return false;
        mKind = kEnd;
        mTokenStart = mPos;
        mTokenLength = 0;
        return true;
    }
    if (mText[mPos] != '<')
        return false;
    ++mPos;
    size_t start, length;
    if (!AtEnd() && mText[mPos] == '/')
    {
        ++mPos;
        if (!ReadWord(start, length) || length == 0 || mOpen.empty())
            return false;
        if (!ClosesName(std::string_view(mText.data() + start, length), mOpen.back()))
            return false;
        SkipWhite();
        if (AtEnd() || mText[mPos] != '>')
            return false;
        ++mPos;
        // The block stays on mOpen until the next Advance, so OpenDepth still counts it at its
        // close tag.
        mKind = kCloseTag;
    }
    else
    {
        SkipWhite();
        if (!ReadWord(start, length) || length == 0)
            return false;
        // The '>' is left for Advance, since further words may come before it.
        mKind = kOpenTag;
    }
    mTokenStart = start;
    mTokenLength = length;
    return true;
}

bool cXmlLexer::Advance()
{
    SkipWhite();
    switch (mKind)
    {
    case kEnd:
        return true;
    case kCloseTag:
        mOpen.pop_back();
        return ReadTag();
    case kStart:
    case kValue:
        return ReadTag();
    case kOpenTag:
        // Token still gives the tag name here, so the push must come before the next token is
        // recorded.
        mOpen.push_back(Token());
        [[fallthrough]];
    case kTagWord:
        break;
    }
    if (AtEnd())
        return false;
    if (mText[mPos] == '>')
    {
        ++mPos;
        const size_t start = mPos;
        bool text = false;
        // The value runs raw up to the next '<', outer white space included: " 5 " between two
        // tags is a token of length 3. White space alone is no value.
        while (!AtEnd() && mText[mPos] != '<')
        {
            if (!IsWhite(mText[mPos]))
                text = true;
            else if (mText[mPos] == '\n')
                ++mLine;
            ++mPos;
        }
        if (text)
        {
            mKind = kValue;
            mTokenStart = start;
            mTokenLength = mPos - start;
            return true;
        }
        return ReadTag();
    }
    size_t start, length;
    // A '=' or '"' at this point gives an empty word, so an attribute b="1" yields the word b and
    // then fails.
    if (!ReadWord(start, length) || length == 0)
        return false;
    mKind = kTagWord;
    mTokenStart = start;
    mTokenLength = length;
    return true;
}

} // namespace OV
