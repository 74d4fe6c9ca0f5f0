#pragma once
// zostl::FixedString256: an 8-bit string with room for 256 characters inside the object;
// longer texts move to the heap.

#include <cstdarg>
#include <cstddef>

namespace zostl {

class FixedString256
{
public:
    static constexpr size_t kInlineCapacity = 256;

    FixedString256() = default;
    // An empty string, then formatted as LineScript::FormatAssign does.
    explicit FixedString256(const char* format, ...);
    FixedString256(const FixedString256& other);
    FixedString256& operator=(const FixedString256& other);
    ~FixedString256();

    void assign(const char* text, size_t length);
    void assign(const char* text);
    void append(const char* text, size_t length);
    void append(const char* text);
    void clear();

    const char* c_str() const { return mpText; }
    size_t size() const { return mLength; }
    bool empty() const { return mLength == 0; }
    char* data() { return mpText; }
    bool IsOnHeap() const { return mpText != mInline; }

private:
    void Reserve(size_t length);

    char mInline[kInlineCapacity + 1] = {};
    char* mpText = mInline;
    size_t mLength = 0;
    size_t mCapacity = kInlineCapacity;
};

} // namespace zostl
