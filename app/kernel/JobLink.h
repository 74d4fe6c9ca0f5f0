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
};
