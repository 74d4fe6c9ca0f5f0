#pragma once
// Text handed to the text engine as a list of runs: pieces of UTF-16 text in separate buffers
// read as one string. TextRunIterator walks such a list one code unit at a time inside a
// window [windowStart, windowEnd]; it copies no text and allocates nothing. The list and its
// buffers belong to the caller and must outlive the iterator. 0xFFFF is read at the end.

#include <cstdint>

namespace ZoText {

struct TextRun
{
    const char16_t* mText;
    uint32_t mLength; // code units; 0 is allowed
};

class TextRunIterator
{
public:
    static constexpr char16_t kNoChar = 0xFFFF;

    // Window and position are clamped: windowStart to the total, windowEnd into
    // [windowStart, total] (0xFFFFFFFF: the end of the text), position into the window. A list
    // of no runs is read as one empty run.
    void Init(const TextRun* runs, uint32_t runCount, uint32_t position = 0, uint32_t windowStart = 0,
              uint32_t windowEnd = 0xFFFFFFFFu);
    uint32_t TotalLength() const;
    // Makes index the position; at or past the window end the iterator is at the end.
    TextRunIterator& Seek(uint32_t index);
    // The unit at the position; 0xFFFF at the end.
    char16_t Current() const { return mPosition >= mWindowEnd ? kNoChar : *mCurrent; }
    // The unit at index without moving; 0xFFFF at or past the window end.
    char16_t CharAt(uint32_t index) const;
    // One unit forward; nothing at the end.
    void Next();
    uint32_t Position() const { return mPosition; }
    uint32_t End() const { return mWindowEnd; }
    bool AtEnd() const { return mPosition >= mWindowEnd; }
    // Moves to the next line-break opportunity; lastChar gets the unit before it. The number
    // of units moved (0 at the end, with lastChar 0).
    uint32_t AdvanceToBreak(char16_t& lastChar);

protected:
    void EnterEndState();

    const TextRun* mRuns = nullptr;
    const TextRun* mRunsEnd = nullptr;
    const TextRun* mCurrentRun = nullptr;
    const char16_t* mCurrent = nullptr;
    uint32_t mWindowStart = 0;
    uint32_t mWindowEnd = 0;
    uint32_t mPosition = 0;
};

} // namespace ZoText
