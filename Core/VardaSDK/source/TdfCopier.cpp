#include "Core/VardaSDK/include/VardaSDK/TdfCopier.h"

#include "Core/VardaSDK/include/VardaSDK/TdfDeclare.h"
#include "Core/VardaSDK/include/VardaSDK/TdfMember.h"
#include "Core/VardaSDK/include/VardaSDK/TdfWalker.h"

namespace Varda {

void CopyTdf(Tdf& destination, const Tdf& source)
{
    TdfCopier copier;
    if (auto* to = dynamic_cast<TdfUnion*>(&destination))
        copier.copyUnion(*to, static_cast<const TdfUnion&>(source));
    else
        copier.copy(destination, source);
}

bool TdfCopier::copyInto(Tdf& destination, const Tdf& source, bool isUnion)
{
    TdfMemoryCounter counter;
    Tdf& from = const_cast<Tdf&>(source);
    if (isUnion)
        counter.visitRoot(static_cast<TdfUnion&>(from), static_cast<TdfUnion&>(from));
    else
        counter.visitRoot(from, from);
    const size_t total = counter.mStringBytes + counter.mBlobBytes;
    uint8_t* block = total ? static_cast<uint8_t*>(GroupAlloc(destination.getMemoryGroup(), total)) : nullptr;
    if (total && !block)
        return false;
    mPosition = block;
    mFailed = false;
    if (isUnion)
        visitRoot(static_cast<TdfUnion&>(destination), static_cast<const TdfUnion&>(source));
    else
        visitRoot(destination, source);
    destination.adoptStringBlock(block, total);
    return !mFailed;
}

bool TdfCopier::copy(Tdf& destination, const Tdf& source) { return copyInto(destination, source, false); }

bool TdfCopier::copyUnion(TdfUnion& destination, const TdfUnion& source) { return copyInto(destination, source, true); }

bool TdfCopier::visitRoot(Tdf& value, const Tdf& reference) { return value.visit(*this, value, reference); }

bool TdfCopier::visitRoot(TdfUnion& value, const TdfUnion& reference)
{
    value.switchActiveMember(reference.getActiveMemberIndex());
    return value.visit(*this, value, reference);
}

bool TdfCopier::visit(Tdf&, Tdf&, uint32_t, TimeValue& value, TimeValue reference, TimeValue)
{
    value = reference;
    return true;
}

bool TdfCopier::visit(Tdf&, Tdf&, uint32_t, VardaObjectId& value, const VardaObjectId& reference)
{
    value = reference;
    return true;
}

bool TdfCopier::visit(Tdf&, Tdf&, uint32_t, VardaObjectType& value, const VardaObjectType& reference)
{
    value = reference;
    return true;
}

bool TdfCopier::visit(Tdf&, Tdf&, uint32_t, VariableTdfBase& value, const VariableTdfBase& reference)
{
    value.release();
    if (const Tdf* held = reference.get()) {
        Tdf* copy = held->clone(held->getMemoryGroup());
        if (!copy)
            mFailed = true;
        value.set(copy, true);
    }
    return !mFailed;
}

bool TdfCopier::visit(Tdf& root, Tdf&, uint32_t, TdfUnion& value, const TdfUnion& reference)
{
    value.switchActiveMember(reference.getActiveMemberIndex());
    return value.visit(*this, root, reference) && !mFailed;
}

bool TdfCopier::visit(Tdf& root, Tdf&, uint32_t, Tdf& value, const Tdf& reference)
{
    return value.visit(*this, root, reference) && !mFailed;
}

bool TdfCopier::visit(Tdf&, Tdf&, uint32_t, int32_t& value, int32_t reference, const TdfEnumMap&, int32_t)
{
    value = reference;
    return true;
}

bool TdfCopier::visit(Tdf&, Tdf&, uint32_t, TdfBlob& value, const TdfBlob& reference)
{
    if (!reference.copyTo(value))
        mFailed = true;
    return !mFailed;
}

bool TdfCopier::visit(Tdf&, Tdf&, uint32_t, TdfString& value, const TdfString& reference, const char*, uint32_t)
{
    if (!mPosition) {
        mFailed = true;
        return false;
    }
    mPosition = value.copyIntoBlock(reference.c_str(), mPosition);
    return true;
}

bool TdfCopier::visit(Tdf&, Tdf&, uint32_t, TdfBitfield& value, const TdfBitfield& reference)
{
    value.setBits(reference.getBits());
    return true;
}

bool TdfCopier::visit(Tdf&, Tdf&, uint32_t, float& value, float reference, float)
{
    value = reference;
    return true;
}

bool TdfCopier::visit(Tdf& root, Tdf& parent, uint32_t tag, TdfMapBase& value, const TdfMapBase& reference)
{
    if (&value == &reference)
        return true;
    if (!value.initialise(reference.size())) {
        mFailed = true;
        return false;
    }
    return value.visit(*this, root, parent, tag, reference) && !mFailed;
}

bool TdfCopier::visit(Tdf& root, Tdf& parent, uint32_t tag, TdfVectorBase& value, const TdfVectorBase& reference)
{
    if (&value == &reference)
        return true;
    if (!value.initialise(reference.size())) {
        mFailed = true;
        return false;
    }
    return value.visit(*this, root, parent, tag, reference) && !mFailed;
}

} // namespace Varda
