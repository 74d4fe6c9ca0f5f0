#pragma once
// Tag identifiers (RFC 4151) of the content-sharing service's feeds: every one starts with the
// content tag prefix "tag:" DOMAIN ",2006:". After the prefix come an asset ("1234" or
// "asset/1234", a signed 64-bit decimal up to the first non-digit) or a feed kind word
// ("aggregator/", "user/", ...). Comparisons are exact and case-sensitive; only the start of
// the rest is compared.
//
// The domain is a setting (the App's property; "quillmoor.invalid" until set). Main thread.

#include <cstdint>
#include <string>

// Feed kinds of ClassifyFeedTagId (7 and 8 are not produced).
enum eFeedTagKind : uint32_t
{
    kFeedTagUnknown = 0,
    kFeedTagAggregator = 1,
    kFeedTagUser = 2,
    kFeedTagTag = 3,
    kFeedTagRandomCity = 4,
    kFeedTagRandomAsset = 5,
    kFeedTagCreatureMatch = 6,
    kFeedTagAssembledContent = 9,
    kFeedTagImportedContent = 10,
};

inline constexpr uint64_t kInvalidAssetTagId = 0xFFFFFFFFFFFFFFFFull;
inline constexpr const char* kDefaultContentDomain = "quillmoor.invalid";
// The App property (8-bit text) that names the content domain.
inline constexpr uint32_t kContentDomainProperty = 0x05C7D0A1;

// Sets the domain inside the prefix; null or empty restores the default.
void SetContentDomain(const char* domain);
const std::string& GetContentDomain();
// "tag:" domain ",2006:".
std::string GetContentTagPrefix();
// The prefix followed by rest (e.g. "ImportedContent", the mark of thumbnail imports).
std::string MakeContentTagId(const char* rest);

// The asset id; kInvalidAssetTagId for null, no prefix, or neither a digit nor "asset/" after it.
uint64_t ParseAssetTagId(const char* text);
// The feed kind of the table; kFeedTagUnknown for null, no prefix or an unknown word.
uint32_t ClassifyFeedTagId(const char* text);
