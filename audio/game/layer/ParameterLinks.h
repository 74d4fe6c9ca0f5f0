// Audio::ParameterLinks: the float sources that drive a sound's properties, one per property
// id. A property with an aggregation mode in the audio system can take several sources: the
// second one makes a value combiner of that mode (owned by the owner) that holds both, and
// later ones join it. Refresh applies every source that changed since it was last read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

namespace Audio
{

class AudioSystem;
class IFloatSource;
class ValueCombiner;

class ParameterLinks
{
public:
    ParameterLinks(AudioSystem& system, void* owner) : mSystem(system), mOwner(owner) {}
    ~ParameterLinks() { Clear(); }
    ParameterLinks(const ParameterLinks&) = delete;
    ParameterLinks& operator=(const ParameterLinks&) = delete;

    // Takes a reference on the source. False when the id has a source and no aggregation mode.
    bool Link(uint32_t id, IFloatSource* source);
    // Takes the source out of the id's combiner, or drops the id's entry when it is the source.
    void Unlink(uint32_t id, IFloatSource* source);
    // For every source that changed since it was last applied (every source when forced):
    // apply (context, id, value).
    void Refresh(bool force, void (*apply)(void* context, uint32_t id, float value), void* context);
    // Detaches the sources the owner made and lets go of all.
    void Clear();

    IFloatSource* Find(uint32_t id) const;
    size_t Count() const { return mLinks.size(); }

private:
    ValueCombiner* OwnCombiner(IFloatSource* source) const;

    AudioSystem& mSystem;
    void* mOwner;
    std::map<uint32_t, IFloatSource*> mLinks; // with a reference each
};

} // namespace Audio
