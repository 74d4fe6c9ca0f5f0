#pragma once
// A data-described render pipeline as the material manager keeps it: reference counted,
// merged with a newer pipeline of its id, read and written in its own stored form.

#include <cstdint>
#include <functional>

namespace Zo::IO {
class IStream;
}

namespace Materials {

class IRenderPipeline
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // The pipeline to keep when newer arrives under this one's id (one reference added by
    // the caller when it keeps it).
    virtual IRenderPipeline* Merge(IRenderPipeline* newer) = 0;
    virtual bool Write(Zo::IO::IStream* stream) = 0;
    // False for pipelines that live only in memory (made by scripts): they are not saved.
    virtual bool HasStoredForm() const { return true; }

protected:
    virtual ~IRenderPipeline() = default;
};

// Makes a pipeline from its stored form (one reference for the caller), or null.
using tPipelineFactory = std::function<IRenderPipeline*(uint32_t id, Zo::IO::IStream* stream)>;

} // namespace Materials
