/*
 * Spreads property values and pauses from a group to its members. SetFloat keeps each value in a
 * parameter, then either pushes the plain number to the members or, when the system names an
 * aggregation mode, feeds the parameter to a combiner that the members link to. Members that join
 * later are brought to the same state, and members that leave are unlinked from the combiners and
 * resumed.
 */
#include "audio/game/layer/Group.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/FloatParameter.h"
#include "audio/game/layer/ValueCombiner.h"

#include <cmath>
#include <vector>

namespace Audio
{

Group::Group(uint32_t id, AudioSystem* system) : mId(id), mSystem(system)
{
    mMembers.reserve(16);
    mParameters.reserve(8);
    mCombiners.reserve(8);
}

Group::~Group() { Clear(); }

// The count starts at 0, so whoever creates a group must call AddRef before any matching Release.
void Group::Release()
{
    if (--mRefCount <= 0)
        delete this;
}

// A result of 0 means the property does not combine; callers use it to choose between pushing a
// value and linking a source.
uint32_t Group::FindAggregation(uint32_t propertyId) const
{
    return mSystem != nullptr ? mSystem->FindAggregation(propertyId) : 0;
}

void Group::SetFloat(uint32_t propertyId, float value, uint32_t)
{
    if (!std::isfinite(value))
        return;
    // Pause is only counted and never becomes a parameter, so QueryFloat and HasFloat do not
    // report a pause set through here.
    if (propertyId == kPause)
    {
        SetPaused(value != 0.0f);
        return;
    }
    const auto at = mParameters.find(propertyId);
    if (at != mParameters.end())
    {
        FloatParameter* parameter = at->second;
        const float before = parameter->GetValue();
        FloatParameter::SetValue(parameter, value);
        // A combined property reaches the members through its combiner; any other was handed
        // over as a value and is handed over again when it changes.
        if (before != value && FindAggregation(propertyId) == 0)
            for (auto& [id, member] : mMembers)
                member->SetFloat(propertyId, value, 1);
        return;
    }
    FloatParameter* parameter = FloatParameter::Create(this);
    if (parameter == nullptr)
        return;
    // Create returns a parameter with no references; this one belongs to mParameters and is given
    // up in Clear.
    parameter->AddRef();
    parameter->SetId(propertyId);
    FloatParameter::SetValue(parameter, value);
    mParameters.emplace(propertyId, parameter);
    if (FindAggregation(propertyId) != 0)
    {
        LinkParameter(propertyId, parameter);
        return;
    }
    for (auto& [id, member] : mMembers)
        member->SetFloat(propertyId, parameter->GetValue(), 1);
}

void Group::SetPaused(bool pause)
{
    // Decided before the count moves, so members hear only the first pause and the last resume.
    // Pause, pause, resume, resume gives counts 1, 2, 1, 0 and sends 1.0 once and 0.0 once; a
    // resume at 0 changes nothing.
    const bool change = pause ? mPauseCount == 0 : mPauseCount == 1;
    if (pause)
        ++mPauseCount;
    else if (mPauseCount > 0)
        --mPauseCount;
    if (!change)
        return;
    for (auto& [id, member] : mMembers)
        member->SetFloat(kPause, pause ? 1.0f : 0.0f, 1);
}

// Gives the group's own parameter value, not the combined result; out is left untouched when the
// property was never set.
bool Group::QueryFloat(uint32_t propertyId, float& out)
{
    const auto at = mParameters.find(propertyId);
    if (at == mParameters.end())
        return false;
    out = at->second->GetValue();
    return true;
}

bool Group::HasFloat(uint32_t propertyId) { return mParameters.count(propertyId) != 0; }

ValueCombiner* Group::FindCombiner(uint32_t propertyId) const
{
    const auto at = mCombiners.find(propertyId);
    return at == mCombiners.end() ? nullptr : at->second;
}

bool Group::LinkParameter(uint32_t propertyId, IFloatSource* source)
{
    const uint32_t mode = FindAggregation(propertyId);
    if (mode == 0 || source == nullptr)
        return false;
    ValueCombiner* combiner = FindCombiner(propertyId);
    if (combiner == nullptr)
    {
        combiner = ValueCombiner::Create(this);
        if (combiner == nullptr)
            return false;
        combiner->AddRef();
        combiner->SetId(propertyId);
        combiner->SetMode(mode);
        combiner->AddSource(source);
        combiner->Recompute();
        mCombiners.emplace(propertyId, combiner);
    }
    else
    {
        combiner->AddSource(source);
    }
    // Members are linked when the first source arrives. A second source makes the count 2 and
    // needs no new link, because the members already hold this combiner.
    if (combiner->SourceCount() == 1)
    {
        combiner->Track(true);
        for (auto& [id, member] : mMembers)
            member->LinkParameter(propertyId, combiner);
    }
    return true;
}

void Group::UnlinkParameter(uint32_t propertyId, IFloatSource* source)
{
    const auto at = mCombiners.find(propertyId);
    if (at == mCombiners.end())
        return;
    ValueCombiner* combiner = at->second;
    combiner->RemoveSource(source);
    // While other sources remain, the members stay linked to the combiner.
    if (combiner->SourceCount() != 0)
        return;
    combiner->Track(false);
    mCombiners.erase(at);
    for (auto& [id, member] : mMembers)
        member->UnlinkParameter(propertyId, combiner);
    // The group's reference is dropped last, so the combiner stays valid while the members unlink
    // from it.
    combiner->Release();
}

bool Group::AddMember(IPropertyTarget* member)
{
    if (member == nullptr || mMembers.count(member->GetHandle()) != 0)
        return false;
    member->AddRef();
    mMembers.emplace(member->GetHandle(), member);
    // A new member catches up in three steps: links to live combiners, then plain values, then the
    // pause. Properties with an aggregation mode are skipped in the second step, since they arrive
    // through a combiner.
    for (auto& [id, combiner] : mCombiners)
        if (combiner->SourceCount() != 0)
            member->LinkParameter(id, combiner);
    for (auto& [id, parameter] : mParameters)
        if (FindAggregation(id) == 0)
            member->SetFloat(id, parameter->GetValue(), 1);
    // One pause is sent however deep the nesting is: with a count of 3 the member gets a single
    // 1.0, matched by the single 0.0 sent at the last resume or on removal.
    if (mPauseCount != 0)
        member->SetFloat(kPause, 1.0f, 1);
    return true;
}

bool Group::RemoveMember(IPropertyTarget* member)
{
    if (member == nullptr)
        return false;
    const auto at = mMembers.find(member->GetHandle());
    if (at == mMembers.end())
        return false;
    // The stored pointer is used from here on, because the look-up goes by handle and the group's
    // reference was taken on that object. It keeps the member alive until the Release below,
    // although its entry is already gone.
    IPropertyTarget* held = at->second;
    mMembers.erase(at);
    for (auto& [id, combiner] : mCombiners)
        held->UnlinkParameter(id, combiner);
    if (mPauseCount != 0)
        held->SetFloat(kPause, 0.0f, 1);
    held->Release();
    return true;
}

// Call this after a member's handle has changed, since RemoveMember looks under the current
// handle. If the handle went from 12 to 1005, the entry under 12 moves to 1005 and carries its
// reference along without a new AddRef.
bool Group::RekeyMember(uint32_t oldId, IPropertyTarget* member)
{
    const auto at = mMembers.find(oldId);
    if (member == nullptr || at == mMembers.end())
        return false;
    IPropertyTarget* held = at->second;
    mMembers.erase(at);
    const auto [to, inserted] = mMembers.emplace(member->GetHandle(), held);
    if (!inserted)
        held->Release(); // the current id is already a member: keep one entry
    return true;
}

bool Group::Clear()
{
    // Members go first, while mCombiners is still filled, so that RemoveMember can unlink them.
    // The loop relies on every member being stored under its current handle.
    while (!mMembers.empty())
        RemoveMember(mMembers.begin()->second);
    // The pointers are copied out and the map emptied before Detach runs, so a call back into the
    // group cannot disturb the iteration.
    std::vector<ValueCombiner*> combiners;
    for (auto& [id, combiner] : mCombiners)
        combiners.push_back(combiner);
    mCombiners.clear();
    for (ValueCombiner* combiner : combiners)
    {
        if (combiner->GetOwner() == this)
            combiner->Detach();
        combiner->Release();
    }
    std::vector<FloatParameter*> parameters;
    for (auto& [id, parameter] : mParameters)
        parameters.push_back(parameter);
    mParameters.clear();
    for (FloatParameter* parameter : parameters)
    {
        parameter->Detach();
        parameter->Release();
    }
    return true;
}

} // namespace Audio
