#pragma once
// TdfVisitor: one slot per member kind. Every member slot takes the root Tdf, the parent Tdf
// (whose member this is), the member's tag, the member and the same member of the reference
// Tdf (scalars by value); some take more. Slots return whether the visitor has no error yet.

#include "Core/VardaSDK/include/VardaSDK/TimeValue.h"

#include <cstdint>

namespace Varda {

class Tdf;
class TdfUnion;
class TdfBlob;
class TdfString;
class TdfBitfield;
class TdfEnumMap;
class VariableTdfBase;
class TdfVectorBase;
class TdfMapBase;
struct VardaObjectId;
struct VardaObjectType;

class TdfVisitor
{
public:
    virtual ~TdfVisitor() = default;
    virtual bool visit(Tdf& root, Tdf& parent, uint32_t tag, TimeValue& value, TimeValue reference, TimeValue def) = 0;
    virtual bool visit(Tdf& root, Tdf& parent, uint32_t tag, VardaObjectId& value, const VardaObjectId& reference) = 0;
    virtual bool visit(Tdf& root, Tdf& parent, uint32_t tag, VardaObjectType& value, const VardaObjectType& reference) = 0;
    virtual bool visit(Tdf& root, Tdf& parent, uint32_t tag, VariableTdfBase& value, const VariableTdfBase& reference) = 0;
    virtual bool visit(Tdf& root, Tdf& parent, uint32_t tag, TdfUnion& value, const TdfUnion& reference) = 0;
    virtual bool visit(Tdf& root, Tdf& parent, uint32_t tag, Tdf& value, const Tdf& reference) = 0;
    virtual bool visit(Tdf& root, Tdf& parent, uint32_t tag, int32_t& value, int32_t reference, const TdfEnumMap& names,
                       int32_t def) = 0;
    virtual bool visit(Tdf& root, Tdf& parent, uint32_t tag, TdfBlob& value, const TdfBlob& reference) = 0;
    virtual bool visit(Tdf& root, Tdf& parent, uint32_t tag, TdfString& value, const TdfString& reference,
                       const char* def, uint32_t limit) = 0;
    virtual bool visit(Tdf& root, Tdf& parent, uint32_t tag, TdfBitfield& value, const TdfBitfield& reference) = 0;
    virtual bool visit(Tdf& root, Tdf& parent, uint32_t tag, float& value, float reference, float def) = 0;
    virtual bool visit(Tdf& root, Tdf& parent, uint32_t tag, uint64_t& value, uint64_t reference, uint64_t def) = 0;
    virtual bool visit(Tdf& root, Tdf& parent, uint32_t tag, int64_t& value, int64_t reference, int64_t def) = 0;
    virtual bool visit(Tdf& root, Tdf& parent, uint32_t tag, uint32_t& value, uint32_t reference, uint32_t def) = 0;
    virtual bool visit(Tdf& root, Tdf& parent, uint32_t tag, int32_t& value, int32_t reference, int32_t def) = 0;
    virtual bool visit(Tdf& root, Tdf& parent, uint32_t tag, uint16_t& value, uint16_t reference, uint16_t def) = 0;
    virtual bool visit(Tdf& root, Tdf& parent, uint32_t tag, int16_t& value, int16_t reference, int16_t def) = 0;
    virtual bool visit(Tdf& root, Tdf& parent, uint32_t tag, uint8_t& value, uint8_t reference, uint8_t def) = 0;
    virtual bool visit(Tdf& root, Tdf& parent, uint32_t tag, int8_t& value, int8_t reference, int8_t def) = 0;
    virtual bool visit(Tdf& root, Tdf& parent, uint32_t tag, bool& value, bool reference, bool def) = 0;
    virtual bool visit(Tdf& root, Tdf& parent, uint32_t tag, TdfMapBase& value, const TdfMapBase& reference) = 0;
    virtual bool visit(Tdf& root, Tdf& parent, uint32_t tag, TdfVectorBase& value, const TdfVectorBase& reference) = 0;
    // Root entries.
    virtual bool visitRoot(TdfUnion& value, const TdfUnion& reference) = 0;
    virtual bool visitRoot(Tdf& value, const Tdf& reference) = 0;
};

// Declares the ten integer slots and bool of a visitor as calls of its member template
// integer(root, parent, tag, value, reference, def).
#define VARDA_VISITOR_INTEGER_SLOTS                                                                               \
    bool visit(::Varda::Tdf& r, ::Varda::Tdf& p, uint32_t t, uint64_t& v, uint64_t f, uint64_t d) override         \
    {                                                                                                            \
        return integer(r, p, t, v, f, d);                                                                        \
    }                                                                                                            \
    bool visit(::Varda::Tdf& r, ::Varda::Tdf& p, uint32_t t, int64_t& v, int64_t f, int64_t d) override            \
    {                                                                                                            \
        return integer(r, p, t, v, f, d);                                                                        \
    }                                                                                                            \
    bool visit(::Varda::Tdf& r, ::Varda::Tdf& p, uint32_t t, uint32_t& v, uint32_t f, uint32_t d) override         \
    {                                                                                                            \
        return integer(r, p, t, v, f, d);                                                                        \
    }                                                                                                            \
    bool visit(::Varda::Tdf& r, ::Varda::Tdf& p, uint32_t t, int32_t& v, int32_t f, int32_t d) override            \
    {                                                                                                            \
        return integer(r, p, t, v, f, d);                                                                        \
    }                                                                                                            \
    bool visit(::Varda::Tdf& r, ::Varda::Tdf& p, uint32_t t, uint16_t& v, uint16_t f, uint16_t d) override         \
    {                                                                                                            \
        return integer(r, p, t, v, f, d);                                                                        \
    }                                                                                                            \
    bool visit(::Varda::Tdf& r, ::Varda::Tdf& p, uint32_t t, int16_t& v, int16_t f, int16_t d) override            \
    {                                                                                                            \
        return integer(r, p, t, v, f, d);                                                                        \
    }                                                                                                            \
    bool visit(::Varda::Tdf& r, ::Varda::Tdf& p, uint32_t t, uint8_t& v, uint8_t f, uint8_t d) override            \
    {                                                                                                            \
        return integer(r, p, t, v, f, d);                                                                        \
    }                                                                                                            \
    bool visit(::Varda::Tdf& r, ::Varda::Tdf& p, uint32_t t, int8_t& v, int8_t f, int8_t d) override               \
    {                                                                                                            \
        return integer(r, p, t, v, f, d);                                                                        \
    }                                                                                                            \
    bool visit(::Varda::Tdf& r, ::Varda::Tdf& p, uint32_t t, bool& v, bool f, bool d) override                     \
    {                                                                                                            \
        return integer(r, p, t, v, f, d);                                                                        \
    }

} // namespace Varda
