/*
 * Hands out one static stream over the built-in text; each open attaches it again, so a caller
 * must finish reading before the next open.
 */
#include "app/kernel/assets/BuiltInText.h"

#include "app/kernel/assets/cScrambledTextStream.h"

namespace {

cScrambledTextStream gStream;

const BuiltInTextSource kSource = {&OpenBuiltInText};

} // namespace

Zo::IO::IStream* OpenBuiltInText(const char* seed)
{
    if (seed == nullptr)
        return nullptr;
    gStream.Attach(kBuiltInTextData, kBuiltInTextSize);
    return gStream.Open(seed) ? &gStream : nullptr;
}

const char* GetBuiltInTextName()
{
    return "TrustedAuthorities.pem";
}

const BuiltInTextSource& GetBuiltInTextSource()
{
    return kSource;
}
