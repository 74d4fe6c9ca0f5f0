#pragma once
// The default allocator object of the template library's containers: serves from the global
// general allocator under a name ("ZoSTL" unless set otherwise).

#include <cstddef>

namespace zostl {

class allocator
{
public:
    explicit allocator(const char* name = "ZoSTL") : mpName(name) {}

    void* allocate(size_t n, int flags = 0);
    // Memory whose address plus offset is a multiple of alignment.
    void* allocate(size_t n, size_t alignment, size_t offset, int flags = 0);
    void deallocate(void* p, size_t n);

    const char* get_name() const { return mpName; }
    void set_name(const char* name) { mpName = name; }

    // Every instance serves from the same heap, so memory may move between them.
    friend bool operator==(const allocator&, const allocator&) { return true; }

private:
    const char* mpName;
};

// The library's default allocator (a static object).
allocator* GetDefaultAllocator();

} // namespace zostl
