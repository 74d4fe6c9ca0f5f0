// The program-wide operator new and delete and the tagged forms of new[], over the tagged
// allocation functions of GlobalNew.cpp. Every program links this object: static builds pull it
// out of the library by its anchor, and the checked build, whose libraries are shared, compiles
// it into each program, since operators defined in a shared library do not replace those the
// sanitizer runtime links into the program.

#include "Core/AxlKernel/memory/GlobalNew.h"

#include <algorithm>
#include <new>

// Named by the library's link options so that a static link takes this object.
extern "C" const int qm_global_new_anchor = 1;

namespace Zo {
namespace {

void* AllocOrDie(size_t size, size_t alignment, size_t offset, const char* tag, int flags)
{
    void* p = alignment || offset ? TaggedAllocAligned(size, alignment, offset, tag, flags)
                                  : TaggedAlloc(size, tag, flags);
    if (!p)
        ReportAllocationFailure(size, tag);
    return p;
}

} // namespace
} // namespace Zo

// ---------------------------------------------------------------------------------------
// Tagged forms

void* operator new[](size_t size, const char* tag, int flags, unsigned /*debugFlags*/, const char* /*file*/,
                     int /*line*/)
{
    return Zo::AllocOrDie(size, 0, 0, tag, flags);
}

void* operator new[](size_t size, size_t alignment, size_t alignmentOffset, const char* tag, int flags,
                     unsigned /*debugFlags*/, const char* /*file*/, int /*line*/)
{
    return Zo::AllocOrDie(size, std::max<size_t>(alignment, 1), alignmentOffset, tag, flags);
}

void operator delete[](void* p, const char*, int, unsigned, const char*, int) noexcept { Zo::TaggedFree(p); }

void operator delete[](void* p, size_t, size_t, const char*, int, unsigned, const char*, int) noexcept
{
    Zo::TaggedFree(p);
}

// ---------------------------------------------------------------------------------------
// The program-wide replacements

void* operator new(size_t size) { return Zo::AllocOrDie(size, 0, 0, Zo::kUntagged, 0); }
void* operator new[](size_t size) { return Zo::AllocOrDie(size, 0, 0, Zo::kUntagged, 0); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Zo::TaggedAlloc(size, Zo::kUntagged, 0); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Zo::TaggedAlloc(size, Zo::kUntagged, 0); }
void* operator new(size_t size, std::align_val_t a) { return Zo::AllocOrDie(size, size_t(a), 0, Zo::kUntagged, 0); }
void* operator new[](size_t size, std::align_val_t a) { return Zo::AllocOrDie(size, size_t(a), 0, Zo::kUntagged, 0); }
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return Zo::TaggedAllocAligned(size, size_t(a), 0, Zo::kUntagged, 0);
}
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return Zo::TaggedAllocAligned(size, size_t(a), 0, Zo::kUntagged, 0);
}

void operator delete(void* p) noexcept { Zo::TaggedFree(p); }
void operator delete[](void* p) noexcept { Zo::TaggedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Zo::TaggedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Zo::TaggedFree(p); }
void operator delete(void* p, size_t) noexcept { Zo::TaggedFree(p); }
void operator delete[](void* p, size_t) noexcept { Zo::TaggedFree(p); }
void operator delete(void* p, std::align_val_t) noexcept { Zo::TaggedFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Zo::TaggedFree(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { Zo::TaggedFree(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { Zo::TaggedFree(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Zo::TaggedFree(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Zo::TaggedFree(p); }
