/*
 * Stores bindings and chords and answers which command an input triggers. Adding a binding only
 * marks the list unsorted; the lookups by input id sort it first and then search it in halves.
 * Sorting or adding can move bindings, so pointers from FindByCommand do not last beyond either.
 */
#include "Core/AxlKernel/input/BindingTable.h"

#include <algorithm>

namespace Zo::Input {

namespace {

// Input id ascending; within an id the more specific bindings first: mask descending,
// then value descending, then command ascending.
bool BindingBefore(const Binding& a, const Binding& b)
{
    if (a.mInputId != b.mInputId)
        return a.mInputId < b.mInputId;
    if (a.mMask != b.mMask)
        return a.mMask > b.mMask;
    if (a.mValue != b.mValue)
        return a.mValue > b.mValue;
    return a.mCommand < b.mCommand;
}

} // namespace

void BindingTable::Sort()
{
    if (!mNeedsSorting)
        return;
    // Stable, so bindings equal in all four compared fields keep the order they were added in.
    std::stable_sort(mBindings.begin(), mBindings.end(), BindingBefore);
    mNeedsSorting = false;
}

void BindingTable::AddBinding(const Binding& binding)
{
    mBindings.push_back(binding);
    mNeedsSorting = true;
}

Binding* BindingTable::FindByCommand(int32_t command, const Binding* after)
{
    size_t start = 0;
    if (after)
    {
        // A pointer from outside the current array ends the search with null. The walk follows the
        // present order and does not sort.
        if (after < mBindings.data() || after >= mBindings.data() + mBindings.size())
            return nullptr;
        start = size_t(after - mBindings.data()) + 1;
    }
    for (size_t i = start; i < mBindings.size(); ++i)
        if (mBindings[i].mCommand == command)
            return &mBindings[i];
    return nullptr;
}

void BindingTable::AddChord(uint32_t id, const uint32_t* members, size_t count)
{
    Chord chord{id, {0, 0, 0, 0}};
    // Members beyond the fourth are dropped; a null array leaves all four at 0.
    count = std::min(count, kMaxChordMembers);
    for (size_t i = 0; i < count && members; ++i)
        chord.mMembers[i] = members[i];
    mChords.push_back(chord);
}

int32_t BindingTable::FindBinding(const BindingQuery& query, uint16_t* value, uint32_t* extra)
{
    Sort();
    auto it = std::lower_bound(mBindings.begin(), mBindings.end(), query.mInputId,
                               [](const Binding& b, uint32_t id) { return b.mInputId < id; });
    for (; it != mBindings.end() && it->mInputId == query.mInputId; ++it)
    {
        // Value bits outside the mask, apart from partial, make this fail. With mask 1 and value
        // 1, state 5 gives 1 and matches, while state 4 gives 0 and does not.
        if ((query.mState & it->mMask) == (it->mValue & uint16_t(~kBindingPartial)))
        {
            if (value)
                *value = it->mValue;
            if (extra)
                *extra = it->mExtra;
            return it->mCommand;
        }
    }
    return 0;
}

int32_t BindingTable::FindContinuousBinding(const BindingQuery& query, uint16_t* value)
{
    Sort();
    auto it = std::lower_bound(mBindings.begin(), mBindings.end(), query.mInputId,
                               [](const Binding& b, uint32_t id) { return b.mInputId < id; });
    for (; it != mBindings.end() && it->mInputId == query.mInputId; ++it)
    {
        if (it->mValue & kBindingContinuous)
        {
            if (value)
                *value = it->mValue;
            return it->mCommand;
        }
    }
    return 0;
}

bool BindingTable::IsChordDown(uint32_t chordId, const InputEvent* events, size_t eventCount) const
{
    const auto chord = std::find_if(mChords.begin(), mChords.end(), [&](const Chord& c) { return c.mId == chordId; });
    if (chord == mChords.end())
        return false;
    for (uint32_t member : chord->mMembers)
    {
        // Zero marks an unused place, so a chord without members counts as down.
        if (member == 0)
            continue;
        bool found = false;
        for (size_t i = 0; i < eventCount && !found; ++i)
            found = events[i].mInputId == member;
        if (!found)
            return false;
    }
    return true;
}

} // namespace Zo::Input
