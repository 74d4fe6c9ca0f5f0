#pragma once
// The input method's current candidate list, with a view of it for the UI.

#include <cstdint>
#include <string>
#include <vector>

struct ImeCandidateList
{
    // The view the UI reads.
    const char16_t* const* mppTexts = nullptr;
    uint32_t mCount = 0;

    uint32_t mSelection = 0;
    std::u16string mLanguage = u"en-us";
    std::vector<std::u16string> mTexts;
    std::vector<const char16_t*> mPointers;
    bool mOpen = false;

    void Clear();
    void RebuildView();
};
