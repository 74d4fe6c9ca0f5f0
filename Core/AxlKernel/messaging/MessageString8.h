#pragma once
// OV::cMessageString8: a reference-counted 8-bit text carried in a message slot. Made with no
// reference; the last Release deletes it.

#include <atomic>
#include <cstdint>
#include <string>

namespace OV {

class cMessageString8
{
public:
    explicit cMessageString8(const char* text) : mText(text ? text : "") {}
    cMessageString8(const cMessageString8&) = delete;
    cMessageString8& operator=(const cMessageString8&) = delete;

    int32_t AddRef();
    int32_t Release();
    const char* GetText() const { return mText.c_str(); }

private:
    ~cMessageString8() = default;

    std::atomic<int32_t> mRefCount{0};
    std::string mText;
};

} // namespace OV
