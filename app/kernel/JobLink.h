#pragma once
// cJobLink: one dependency of the job manager, a node in the dependent's prerequisites and
// one in the prerequisite's dependents. A soft link lets the dependent go on when the
// prerequisite is cancelled; a hard link cancels the dependent with it.

#include "app/kernel/JobList.h"

#include <cstdint>

class cJob;

// A link fills one cache line of its own: whoever ends or cancels a job touches one line per
// link, not two.
struct alignas(64) cJobLink
{
    JobListNode mInDependent;    // in mDependent->mPrerequisites
    JobListNode mInPrerequisite; // in mPrerequisite->mDependents
    cJob* mPrerequisite = nullptr;
    cJob* mDependent = nullptr;

    bool IsSoft() const { return (mHintedJobAndSoft & 1) != 0; }
    // A link added to the same prerequisite's dependents a few places before this one, when
    // this one was added: only ever fetched ahead (it may be stale), never followed.
    const cJobLink* GetFetchHint() const { return mFetchHint; }
    // The hinted link's dependent when the hint was taken: fetched ahead with it, so that
    // neither waits for the other to come.
    const cJob* GetHintedJob() const { return reinterpret_cast<const cJob*>(mHintedJobAndSoft & ~uintptr_t{1}); }
    void SetHint(const cJobLink* hint, bool soft)
    {
        mFetchHint = hint;
        mHintedJobAndSoft = reinterpret_cast<uintptr_t>(hint ? hint->mDependent : nullptr) | (soft ? 1 : 0);
    }

private:
    const cJobLink* mFetchHint = nullptr;
    // Job records are aligned to a cache line: bit 0 holds whether the link is soft.
    uintptr_t mHintedJobAndSoft = 0;
};

static_assert(sizeof(cJobLink) == 64, "a link fills one cache line");
