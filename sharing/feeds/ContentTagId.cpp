#include "sharing/feeds/ContentTagId.h"

#include "Core/AxlKernel/text/NumberText.h"

#include <cstring>

namespace {

std::string& Domain()
{
    static std::string domain = kDefaultContentDomain;
    return domain;
}

// The text after the prefix, or null when text does not start with it.
const char* SkipPrefix(const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    const std::string prefix = GetContentTagPrefix();
    if (std::strncmp(text, prefix.c_str(), prefix.size()) != 0) {
        return nullptr;
    }
    return text + prefix.size();
}

bool StartsWith(const char* text, const char* word)
{
    return std::strncmp(text, word, std::strlen(word)) == 0;
}

struct FeedWord
{
    const char* mWord;
    uint32_t mKind;
};

constexpr FeedWord kFeedWords[] = {
    {"aggregator/", kFeedTagAggregator},     {"user/", kFeedTagUser},
    {"tag/", kFeedTagTag},                   {"randomCity/", kFeedTagRandomCity},
    {"randomAsset/", kFeedTagRandomAsset},   {"creatureMatch/", kFeedTagCreatureMatch},
    {"AssembledContent", kFeedTagAssembledContent}, {"ImportedContent", kFeedTagImportedContent},
};

} // namespace

void SetContentDomain(const char* domain)
{
    Domain() = (domain == nullptr || *domain == '\0') ? kDefaultContentDomain : domain;
}

const std::string& GetContentDomain()
{
    return Domain();
}

std::string GetContentTagPrefix()
{
    return "tag:" + Domain() + ",2006:";
}

std::string MakeContentTagId(const char* rest)
{
    return GetContentTagPrefix() + (rest != nullptr ? rest : "");
}

uint64_t ParseAssetTagId(const char* text)
{
    const char* rest = SkipPrefix(text);
    if (rest == nullptr) {
        return kInvalidAssetTagId;
    }
    if (*rest < '0' || *rest > '9') {
        if (!StartsWith(rest, "asset/")) {
            return kInvalidAssetTagId;
        }
        rest += std::strlen("asset/");
        // Digits that are absent give 0; a sign or space here is no digit.
        if (*rest < '0' || *rest > '9') {
            return 0;
        }
    }
    return static_cast<uint64_t>(Zo::StdC::StrtoI64(rest, nullptr, 10));
}

uint32_t ClassifyFeedTagId(const char* text)
{
    const char* rest = SkipPrefix(text);
    if (rest == nullptr) {
        return kFeedTagUnknown;
    }
    for (const FeedWord& word : kFeedWords) {
        if (StartsWith(rest, word.mWord)) {
            return word.mKind;
        }
    }
    return kFeedTagUnknown;
}
