#pragma once
// TdfWalker: a visitor that walks every member of a Tdf, into structs, unions, variable TDFs
// and collections, and hands strings and blobs to its subclass; scalars are passed over.
// TdfMemoryCounter and TdfStringRelocator are walkers.

#include "Core/VardaSDK/include/VardaSDK/TdfVisitor.h"

#include <cstddef>

namespace Varda {

class TdfWalker : public TdfVisitor
{
public:
    bool visit(Tdf&, Tdf&, uint32_t, TimeValue&, TimeValue, TimeValue) override { return true; }
    bool visit(Tdf&, Tdf&, uint32_t, VardaObjectId&, const VardaObjectId&) override { return true; }
    bool visit(Tdf&, Tdf&, uint32_t, VardaObjectType&, const VardaObjectType&) override { return true; }
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, VariableTdfBase& value, const VariableTdfBase& reference) override;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, TdfUnion& value, const TdfUnion& reference) override;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, Tdf& value, const Tdf& reference) override;
    bool visit(Tdf&, Tdf&, uint32_t, int32_t&, int32_t, const TdfEnumMap&, int32_t) override { return true; }
    bool visit(Tdf&, Tdf&, uint32_t, TdfBitfield&, const TdfBitfield&) override { return true; }
    bool visit(Tdf&, Tdf&, uint32_t, float&, float, float) override { return true; }
    bool visit(Tdf&, Tdf&, uint32_t, TdfString&, const TdfString&, const char*, uint32_t) override { return true; }
    bool visit(Tdf&, Tdf&, uint32_t, TdfBlob&, const TdfBlob&) override { return true; }
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, TdfMapBase& value, const TdfMapBase& reference) override;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, TdfVectorBase& value, const TdfVectorBase& reference) override;
    bool visitRoot(TdfUnion& value, const TdfUnion& reference) override;
    bool visitRoot(Tdf& value, const Tdf& reference) override;
    VARDA_VISITOR_INTEGER_SLOTS

private:
    template <class T>
    bool integer(Tdf&, Tdf&, uint32_t, T&, T, T)
    {
        return true;
    }
};

// Sums the bytes of every string (text and NUL) and blob (length) of a Tdf.
class TdfMemoryCounter final : public TdfWalker
{
public:
    using TdfWalker::visit;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, TdfString& value, const TdfString& reference, const char* def,
               uint32_t limit) override;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, TdfBlob& value, const TdfBlob& reference) override;
    size_t mStringBytes = 0;
    size_t mBlobBytes = 0;
};

// Moves every string and blob of a Tdf into a block, starting at a write position.
class TdfStringRelocator final : public TdfWalker
{
public:
    explicit TdfStringRelocator(uint8_t* position) : mPosition(position) {}
    using TdfWalker::visit;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, TdfString& value, const TdfString& reference, const char* def,
               uint32_t limit) override;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, TdfBlob& value, const TdfBlob& reference) override;

private:
    uint8_t* mPosition;
};

// Gives tdf one string block holding all its strings and blobs, so it no longer refers to
// the bytes it was decoded from. False when the block cannot be allocated.
bool RelocateStrings(Tdf& tdf, size_t totalBytes);

} // namespace Varda
