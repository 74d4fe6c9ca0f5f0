#pragma once
// The reference-counted base of the UI's token translators: made with one reference (the
// maker's), freed when the last one is dropped; no query interface, no locale of its own.

#include "app/kernel/StringDetokenizer.h"

#include <cstdint>

class cCountedTokenTranslator : public cStringTokenTranslator
{
public:
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override
    {
        const int32_t count = --mCount;
        if (count == 0)
            delete this;
        return count;
    }
    void* QueryInterface(uint32_t) override { return nullptr; }
    void SetLocale(const char16_t*) override {}

protected:
    cCountedTokenTranslator() = default;
    cCountedTokenTranslator(const cCountedTokenTranslator&) = delete;
    cCountedTokenTranslator& operator=(const cCountedTokenTranslator&) = delete;

private:
    int32_t mCount = 1;
};
