/*
 * Maps each property id to one float source, which is either the source that was linked or a
 * combiner standing in for several. Link turns the first kind into the second when another source
 * arrives, and Refresh then treats both alike through IFloatSource.
 */
#include "audio/game/layer/ParameterLinks.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/FloatSource.h"
#include "audio/game/layer/ValueCombiner.h"

namespace Audio
{

ValueCombiner* ParameterLinks::OwnCombiner(IFloatSource* source) const
{
    // A combiner made by another owner counts as a plain source, so nothing is added to or removed
    // from it here.
    if (source == nullptr || source->GetOwner() != mOwner)
        return nullptr;
    return static_cast<ValueCombiner*>(source->QueryInterface(ValueCombiner::kObjectInterface));
}

IFloatSource* ParameterLinks::Find(uint32_t id) const
{
    const auto at = mLinks.find(id);
    return at == mLinks.end() ? nullptr : at->second;
}

bool ParameterLinks::Link(uint32_t id, IFloatSource* source)
{
    if (source == nullptr)
        return false;
    const auto at = mLinks.find(id);
    if (at == mLinks.end())
    {
        source->AddRef();
        mLinks.emplace(id, source);
        return true;
    }
    const uint32_t mode = mSystem.FindAggregation(id);
    if (mode == 0)
        return false;
    if (ValueCombiner* combiner = OwnCombiner(at->second))
        return combiner->AddSource(source);
    ValueCombiner* combiner = ValueCombiner::Create(mOwner);
    if (combiner == nullptr)
        return false;
    // This becomes the table's reference, so storing the combiner below takes no further one.
    combiner->AddRef();
    combiner->SetId(id);
    combiner->SetMode(mode);
    combiner->AddSource(at->second);
    combiner->AddSource(source);
    combiner->Track(true);
    combiner->Recompute();
    // The table lets go of the first source only after the combiner has been given it.
    at->second->Release();
    at->second = combiner;
    return true;
}

void ParameterLinks::Unlink(uint32_t id, IFloatSource* source)
{
    const auto at = mLinks.find(id);
    if (at == mLinks.end())
        return;
    // The combiner stays in the table even when few or no sources are left in it, and later links
    // join it again.
    if (ValueCombiner* combiner = OwnCombiner(at->second))
    {
        combiner->RemoveSource(source);
        combiner->Recompute();
    }
    else if (at->second == source)
    {
        IFloatSource* linked = at->second;
        mLinks.erase(at);
        linked->Release();
    }
}

void ParameterLinks::Refresh(bool force, void (*apply)(void* context, uint32_t id, float value), void* context)
{
    for (auto& [id, source] : mLinks)
    {
        if (force || source->IsChanged(true))
        {
            source->Recompute();
            apply(context, id, source->GetValue());
            // The inner call serves to learn the current stamp, and the outer one hands it back,
            // which is what clears the changed flag.
            source->Acknowledge(source->Acknowledge(0)); // read: the next change marks it again
        }
    }
}

void ParameterLinks::Clear()
{
    std::map<uint32_t, IFloatSource*> links;
    // Emptied first, so a Detach or Release that comes back to this object finds no links.
    links.swap(mLinks);
    for (auto& [id, source] : links)
    {
        if (source->GetOwner() == mOwner)
            source->Detach();
        source->Release();
    }
}

} // namespace Audio
