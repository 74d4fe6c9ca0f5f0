#pragma once
// The default core allocator: an adaptor from Zo::ICoreAllocator to a GeneralAllocator.

#include "Core/AxlKernel/memory/ICoreAllocator.h"

class GeneralAllocator;

namespace Zo {

class CoreAllocatorAdapter : public ICoreAllocator
{
public:
    // Called by the destructor, instead of shutting down and deleting, for an owned allocator.
    using ReleaseFunction = void (*)(CoreAllocatorAdapter* adapter, GeneralAllocator* allocator, void* context);

    // Without an allocator the adaptor serves from the program's global general allocator
    // through the tagged entry points (which the sanitizer build sends to the system heap).
    explicit CoreAllocatorAdapter(GeneralAllocator* allocator = nullptr, bool ownsAllocator = false,
                                  ReleaseFunction releaseFunction = nullptr, void* context = nullptr);
    ~CoreAllocatorAdapter() override;
    CoreAllocatorAdapter(const CoreAllocatorAdapter&) = delete;
    CoreAllocatorAdapter& operator=(const CoreAllocatorAdapter&) = delete;

    void* Alloc(size_t size, const char* name, int flags, size_t alignment, size_t alignmentOffset = 0) override;
    void* Alloc(size_t size, const char* name, int flags) override;
    void Free(void* block, size_t size = 0) override;

    GeneralAllocator* GetAllocator() const { return mpAllocator; }
    bool OwnsAllocator() const { return mbOwnsAllocator; }

private:
    GeneralAllocator* mpAllocator;
    bool mbOwnsAllocator;
    ReleaseFunction mpReleaseFunction;
    void* mpContext;
};

// The process-wide default core allocator, an adaptor of the global general allocator that
// owns nothing. It is never destroyed, so blocks may be given back to it at any time.
ICoreAllocator* GetDefaultCoreAllocator();

namespace IO {
// The default allocator of the stream and text libraries: GetDefaultCoreAllocator.
ICoreAllocator* GetDefaultAllocator();
} // namespace IO

} // namespace Zo
