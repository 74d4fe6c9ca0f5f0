#pragma once
// TdfCopier: makes a destination Tdf equal to a source of the same class. Strings go into one
// new string block of the destination sized by TdfMemoryCounter; blobs get memory of their
// own; variable TDFs get owned clones; collections are resized and copied element by element.

#include "Core/VardaSDK/include/VardaSDK/TdfVisitor.h"

#include <cstddef>

namespace Varda {

class TdfCopier final : public TdfVisitor
{
public:
    // False when memory ran out (the destination then holds what was copied so far).
    bool copy(Tdf& destination, const Tdf& source);
    bool copyUnion(TdfUnion& destination, const TdfUnion& source);

    bool visit(Tdf& root, Tdf& parent, uint32_t tag, TimeValue& value, TimeValue reference, TimeValue def) override;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, VardaObjectId& value, const VardaObjectId& reference) override;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, VardaObjectType& value, const VardaObjectType& reference) override;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, VariableTdfBase& value, const VariableTdfBase& reference) override;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, TdfUnion& value, const TdfUnion& reference) override;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, Tdf& value, const Tdf& reference) override;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, int32_t& value, int32_t reference, const TdfEnumMap& names,
               int32_t def) override;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, TdfBlob& value, const TdfBlob& reference) override;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, TdfString& value, const TdfString& reference, const char* def,
               uint32_t limit) override;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, TdfBitfield& value, const TdfBitfield& reference) override;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, float& value, float reference, float def) override;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, TdfMapBase& value, const TdfMapBase& reference) override;
    bool visit(Tdf& root, Tdf& parent, uint32_t tag, TdfVectorBase& value, const TdfVectorBase& reference) override;
    bool visitRoot(TdfUnion& value, const TdfUnion& reference) override;
    bool visitRoot(Tdf& value, const Tdf& reference) override;
    VARDA_VISITOR_INTEGER_SLOTS

private:
    template <class T>
    bool integer(Tdf&, Tdf&, uint32_t, T& value, T reference, T)
    {
        value = reference;
        return true;
    }
    bool copyInto(Tdf& destination, const Tdf& source, bool isUnion);

    uint8_t* mPosition = nullptr;
    bool mFailed = false;
};

} // namespace Varda
