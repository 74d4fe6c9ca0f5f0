#pragma once
// cJobLink: one dependency of the job manager, a node in the dependent's prerequisites and
// one in the prerequisite's dependents. A soft link lets the dependent go on when the
// prerequisite is cancelled; a hard link cancels the dependent with it.

#include "app/kernel/JobList.h"

class cJob;

// A link fills one cache line of its own: whoever ends or cancels a job touches one line per
// link, not two.
struct alignas(64) cJobLink
{
    JobListNode mInDependent;    // in mDependent->mPrerequisites
    JobListNode mInPrerequisite; // in mPrerequisite->mDependents
    cJob* mPrerequisite = nullptr;
    cJob* mDependent = nullptr;
    bool mSoft = false;
    // A link added to the same prerequisite's dependents a few places before this one, when
    // this one was added: only ever fetched ahead (it may be stale), never followed.
    const cJobLink* mFetchHint = nullptr;
};

static_assert(sizeof(cJobLink) == 64, "a link fills one cache line");
