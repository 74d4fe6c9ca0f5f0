/*
 * Mirrors the owned text and attributes into raw view pointers, which RebuildView() must refresh
 * after a change to either.
 */
#include "app/shell/window/ime/ImeComposition.h"

void ImeComposition::Clear()
{
    mText.clear();
    mResult.clear();
    mAttributes.clear();
    mCursor = 0;
    mResultPending = false;
    RebuildView();
}

void ImeComposition::Reset()
{
    if (!mText.empty()) {
        mText[0] = 0;
        mText.clear();
    }
    mAttributes.clear();
    mResultPending = false;
    RebuildView();
}

void ImeComposition::PadAttributes()
{
    // Only grows: with 3 characters and 5 attributes, all 5 stay and mLength still reports 3.
    if (mAttributes.size() < mText.size())
        mAttributes.resize(mText.size(), 0);
}

void ImeComposition::RebuildView()
{
    if (mText.empty()) {
        mpText = nullptr;
        mpAttributes = nullptr;
        mLength = 0;
        return;
    }
    PadAttributes();
    mpText = mText.c_str();
    mpAttributes = mAttributes.data();
    mLength = uint32_t(mText.size());
}
