/*
 * Reads several text buffers as one string by keeping a global position together with the run and
 * the pointer that belong to it. Init sets the window and ends in Seek, which finds the run from
 * the start of the list, while Next moves on from the current run. Before the window end, the
 * pointer must address the unit at the position; at the end, only the position counts.
 */
#include "text/layout/TextRun.h"

#include "text/unicode/BreakIterator.h"

namespace ZoText {

namespace {
constexpr char16_t kEmptyText[1] = {0};
constexpr TextRun kEmptyRun = {kEmptyText, 0};
} // namespace

void TextRunIterator::Init(const TextRun* runs, uint32_t runCount, uint32_t position, uint32_t windowStart,
                           uint32_t windowEnd)
{
    if (runs == nullptr || runCount == 0)
    {
        // No run would be left to hold the end state.
        runs = &kEmptyRun;
        runCount = 1;
    }
    mRuns = runs;
    mRunsEnd = runs + runCount;
    const uint32_t total = TotalLength();
    mWindowStart = windowStart < total ? windowStart : total;
    // The order of the tests keeps the window from being reversed: with a total of 10, a start of
    // 4 and an end of 2 give the empty window 4 to 4.
    mWindowEnd = windowEnd < mWindowStart ? mWindowStart : (windowEnd > total ? total : windowEnd);
    if (position < mWindowStart)
        position = mWindowStart;
    if (position > mWindowEnd)
        position = mWindowEnd;
    Seek(position);
}

uint32_t TextRunIterator::TotalLength() const
{
    uint32_t total = 0;
    for (const TextRun* run = mRuns; run != mRunsEnd; ++run)
        total += run->mLength;
    return total;
}

void TextRunIterator::EnterEndState()
{
    mCurrentRun = mRunsEnd - 1;
    mCurrent = mCurrentRun->mText + mCurrentRun->mLength;
    mPosition = mWindowEnd;
}

TextRunIterator& TextRunIterator::Seek(uint32_t index)
{
    if (index < mWindowEnd)
    {
        uint32_t rest = index;
        for (const TextRun* run = mRuns; run != mRunsEnd; ++run)
        {
            // With runs of 3, 0 and 4 units, index 5 leaves a rest of 2 and lands on the third
            // unit of the last run. An empty run can never match.
            if (rest < run->mLength)
            {
                mCurrentRun = run;
                mCurrent = run->mText + rest;
                mPosition = index;
                return *this;
            }
            rest -= run->mLength;
        }
    }
    EnterEndState();
    return *this;
}

char16_t TextRunIterator::CharAt(uint32_t index) const
{
    if (index >= mWindowEnd)
        return kNoChar;
    for (const TextRun* run = mRuns; run != mRunsEnd; ++run)
    {
        if (index < run->mLength)
            return run->mText[index];
        index -= run->mLength;
    }
    return kNoChar;
}

void TextRunIterator::Next()
{
    if (mPosition >= mWindowEnd)
        return;
    ++mCurrent;
    if (mCurrent < mCurrentRun->mText + mCurrentRun->mLength)
    {
        ++mPosition;
        return;
    }
    for (const TextRun* run = mCurrentRun + 1; run != mRunsEnd; ++run)
    {
        if (run->mLength != 0)
        {
            mCurrentRun = run;
            mCurrent = run->mText;
            ++mPosition;
            if (mPosition >= mWindowEnd)
                mPosition = mWindowEnd;
            return;
        }
    }
    EnterEndState();
}

uint32_t TextRunIterator::AdvanceToBreak(char16_t& lastChar)
{
    if (mPosition >= mWindowEnd)
    {
        lastChar = 0;
        return 0;
    }
    BreakIterator finder(*this);
    const uint32_t at = finder.NextLineBreak(0xC); // opportunities; bit 3 means nothing to the finder
    lastChar = CharAt(at - 1);
    // Seek overwrites the position, so the old one is saved first for the distance returned.
    const uint32_t old = mPosition;
    Seek(at);
    return at - old;
}

} // namespace ZoText
