/*
 * Keeps the UI's pointer array in step with the owned strings; any change to mTexts requires
 * RebuildView() afterwards.
 */
#include "app/shell/window/ime/ImeCandidateList.h"

void ImeCandidateList::Clear()
{
    mTexts.clear();
    RebuildView();
}

void ImeCandidateList::RebuildView()
{
    mPointers.clear();
    for (const std::u16string& text : mTexts)
        mPointers.push_back(text.c_str());
    mppTexts = mPointers.empty() ? nullptr : mPointers.data();
    mCount = uint32_t(mPointers.size());
}
