#include "Core/VardaSDK/include/VardaSDK/TdfWalker.h"

#include "Core/VardaSDK/include/VardaSDK/TdfMember.h"

#include <cstring>

namespace Varda {

bool TdfWalker::visit(Tdf& root, Tdf&, uint32_t, VariableTdfBase& value, const VariableTdfBase&)
{
    return value.get() ? value.get()->visit(*this, root, *value.get()) : true;
}

bool TdfWalker::visit(Tdf& root, Tdf&, uint32_t, TdfUnion& value, const TdfUnion&)
{
    return value.visit(*this, root, value);
}

bool TdfWalker::visit(Tdf& root, Tdf&, uint32_t, Tdf& value, const Tdf&) { return value.visit(*this, root, value); }

bool TdfWalker::visit(Tdf& root, Tdf& parent, uint32_t tag, TdfMapBase& value, const TdfMapBase&)
{
    return value.visit(*this, root, parent, tag, value);
}

bool TdfWalker::visit(Tdf& root, Tdf& parent, uint32_t tag, TdfVectorBase& value, const TdfVectorBase&)
{
    return value.visit(*this, root, parent, tag, value);
}

bool TdfWalker::visitRoot(TdfUnion& value, const TdfUnion&) { return value.visit(*this, value, value); }

bool TdfWalker::visitRoot(Tdf& value, const Tdf&) { return value.visit(*this, value, value); }

bool TdfMemoryCounter::visit(Tdf&, Tdf&, uint32_t, TdfString& value, const TdfString&, const char*, uint32_t)
{
    mStringBytes += value.length() + 1;
    return true;
}

bool TdfMemoryCounter::visit(Tdf&, Tdf&, uint32_t, TdfBlob& value, const TdfBlob&)
{
    mBlobBytes += value.length();
    return true;
}

bool TdfStringRelocator::visit(Tdf&, Tdf&, uint32_t, TdfString& value, const TdfString&, const char*, uint32_t)
{
    mPosition = value.copyIntoBlock(value.c_str(), mPosition);
    return true;
}

bool TdfStringRelocator::visit(Tdf&, Tdf&, uint32_t, TdfBlob& value, const TdfBlob&)
{
    const size_t n = value.length();
    if (n == 0)
        return true;
    std::memmove(mPosition, value.data(), n);
    value.setReference(mPosition, n);
    mPosition += n;
    return true;
}

bool RelocateStrings(Tdf& tdf, size_t totalBytes)
{
    if (totalBytes == 0)
        return true;
    // The text may live in the old block: write into a new block first, then let the Tdf
    // take it over (which frees the old one).
    TdfMemoryCounter counter;
    counter.visitRoot(tdf, tdf);
    const size_t needed = counter.mStringBytes + counter.mBlobBytes;
    if (needed > totalBytes)
        totalBytes = needed;
    uint8_t* block = static_cast<uint8_t*>(GroupAlloc(tdf.getMemoryGroup(), totalBytes));
    if (!block)
        return false;
    TdfStringRelocator relocator(block);
    relocator.visitRoot(tdf, tdf);
    tdf.adoptStringBlock(block, totalBytes);
    return true;
}

} // namespace Varda
