#pragma once
// Query texts that select catalog entries: blank-separated terms, each an optional operator
// ("+" must, "-" must not, none any-of), an optional field marker ("." the type part, "#" a
// tag, none the name part) and a pattern whose quote marks choose the match: 'abc' exact,
// 'abc starts with, abc' ends with, abc contains. Letter case never counts. Terms without a
// pattern are dropped. An entry matches when one any-of term matches (if there are any),
// every must term matches and no must-not term does.

#include "simulator/assets/RefString.h"

#include <cstdint>
#include <vector>

namespace OV {

class cAsset;

struct AssetQueryTerm
{
    enum : int32_t
    {
        kAnyOf = 0,
        kMust = 1,
        kMustNot = 2,
        kInvalid = -1,
    };
    enum : uint32_t
    {
        kNamePart = 0,
        kTypePart = 1,
        kTag = 2,
    };
    enum : uint32_t
    {
        kExact = 0,
        kContains = 1,
        kStartsWith = 2,
        kEndsWith = 3,
    };

    int32_t mOperator = kAnyOf;
    uint32_t mField = kNamePart;
    uint32_t mMatch = kContains;
    cRefString mPattern;

    // One token; an empty pattern makes the operator invalid.
    void Parse(const char* token, size_t length);
    bool Matches(const char* candidate, size_t length) const;
};

namespace AssetQuery {

// The valid terms of a query, sorted by operator.
void Parse(const char* text, std::vector<AssetQueryTerm>& terms);
bool Matches(const std::vector<AssetQueryTerm>& terms, const cAsset& asset);

} // namespace AssetQuery

// The name part (up to the first ".") and the type part (after it) of an asset name; a name
// without "." is both.
void SplitAssetName(const char* name, const char*& part, size_t& partLength, const char*& type, size_t& typeLength);

} // namespace OV
