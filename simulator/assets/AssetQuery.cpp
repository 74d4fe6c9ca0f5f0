/*
 * Turns a query text into a list of terms and tests assets against it. AssetQuery::Parse cuts the
 * text at blanks, lets AssetQueryTerm::Parse read each token, and sorts what is valid.
 * AssetQuery::Matches depends on that order, since it looks at the first term alone to learn
 * whether any-of terms exist. Terms keep nothing about the assets tested, so one list serves for
 * many.
 */
#include "simulator/assets/AssetQuery.h"

#include "simulator/assets/Asset.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

namespace OV {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Folds ASCII letters only and ignores the locale; bytes of other UTF-8 characters must be equal
// to match.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

bool EqualNoCase(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

} // namespace

// Both parts point into name, so they last only as long as it does, and the name part is not
// terminated. The type part may hold further dots: "a.b.c" gives "a" and "b.c", with lengths 1 and
// 3.
void SplitAssetName(const char* name, const char*& part, size_t& partLength, const char*& type, size_t& typeLength)
{
    const size_t length = std::strlen(name);
    const char* dot = std::strchr(name, '.');
    part = name;
    if (!dot)
    {
        partLength = typeLength = length;
        type = name;
        return;
    }
    partLength = size_t(dot - name);
    type = dot + 1;
    typeLength = length - partLength - 1;
}

// Strips the operator, the field marker and then the quotes, in that order. "+.'abc" becomes a
// must term on the type part that starts with "abc".
void AssetQueryTerm::Parse(const char* token, size_t length)
{
    size_t at = 0;
    mOperator = kAnyOf;
    if (length && token[0] == '+')
        mOperator = kMust, at = 1;
    else if (length && token[0] == '-')
        mOperator = kMustNot, at = 1;
    if (at >= length)
    {
        mOperator = kInvalid;
        return;
    }
    mField = kNamePart;
    if (token[at] == '.')
        mField = kTypePart, ++at;
    else if (token[at] == '#')
        mField = kTag, ++at;
    std::string pattern(token + at, length - at);
    const bool leading = !pattern.empty() && pattern.front() == '\'';
    if (leading)
        pattern.erase(0, 1);
    // Tested after the leading quote is gone, so a lone quote is not counted twice; it leaves an
    // empty pattern and the term is invalid.
    const bool trailing = !pattern.empty() && pattern.back() == '\'';
    if (trailing)
        pattern.pop_back();
    mMatch = leading && trailing ? kExact : leading ? kStartsWith : trailing ? kEndsWith : kContains;
    if (pattern.empty())
        mOperator = kInvalid;
    mPattern = pattern.c_str();
}

bool AssetQueryTerm::Matches(const char* candidate, size_t length) const
{
    const char* p = mPattern.c_str();
    const size_t n = std::strlen(p);
    switch (mMatch)
    {
    case kExact:
        return n == length && EqualNoCase(candidate, p, n);
    case kStartsWith:
        return length >= n && EqualNoCase(candidate, p, n);
    case kEndsWith:
        // The length test must come first, as length - n would wrap around for a pattern longer
        // than the candidate.
        return length >= n && EqualNoCase(candidate + length - n, p, n);
    default:
        // Written as a sum for the same reason: with length 2 and n 3 the loop ends at once.
        for (size_t i = 0; i + n <= length; ++i)
            if (EqualNoCase(candidate + i, p, n))
                return true;
        return false;
    }
}

namespace AssetQuery {

void Parse(const char* text, std::vector<AssetQueryTerm>& terms)
{
    terms.clear();
    if (!text)
        return;
    size_t at = 0;
    const size_t length = std::strlen(text);
    while (at < length)
    {
        while (at < length && IsBlank(text[at]))
            ++at;
        if (at >= length)
            break;
        size_t end = at;
        while (end < length && !IsBlank(text[end]))
            ++end;
        AssetQueryTerm term;
        term.Parse(text + at, end - at);
        if (term.mOperator != AssetQueryTerm::kInvalid)
            terms.push_back(term);
        at = end;
    }
    // Gives any-of, must, must-not, so "-x a +b" is kept as a, +b, -x. Invalid terms, whose
    // operator is -1, would sort to the front and had to be dropped before.
    std::stable_sort(terms.begin(), terms.end(),
                     [](const AssetQueryTerm& a, const AssetQueryTerm& b) { return a.mOperator < b.mOperator; });
}

namespace {

bool TermMatches(const AssetQueryTerm& term, const cAsset& asset)
{
    if (term.mField == AssetQueryTerm::kTag)
    {
        // One matching tag is enough, so a must-not term rejects an asset as soon as any of its
        // tags matches.
        for (const cRefString& tag : asset.mTags)
            if (term.Matches(tag.c_str(), tag.Length()))
                return true;
        return false;
    }
    const char *part, *type;
    size_t partLength, typeLength;
    SplitAssetName(asset.mName.c_str(), part, partLength, type, typeLength);
    return term.mField == AssetQueryTerm::kTypePart ? term.Matches(type, typeLength) : term.Matches(part, partLength);
}

} // namespace

bool Matches(const std::vector<AssetQueryTerm>& terms, const cAsset& asset)
{
    // An empty or null query text leaves no terms and thus selects every asset.
    if (terms.empty())
        return true;
    if (terms.front().mOperator == AssetQueryTerm::kAnyOf)
    {
        bool any = false;
        for (const AssetQueryTerm& t : terms)
            if (t.mOperator == AssetQueryTerm::kAnyOf && TermMatches(t, asset))
            {
                any = true;
                break;
            }
        if (!any)
            return false;
    }
    for (const AssetQueryTerm& t : terms)
    {
        if (t.mOperator == AssetQueryTerm::kMust && !TermMatches(t, asset))
            return false;
        if (t.mOperator == AssetQueryTerm::kMustNot && TermMatches(t, asset))
            return false;
    }
    return true;
}

} // namespace AssetQuery
} // namespace OV
