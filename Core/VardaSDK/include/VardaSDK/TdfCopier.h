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

    VARDA_VISITOR_MEMBER_SLOTS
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
