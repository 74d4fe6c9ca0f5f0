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

// Declares every slot of a visitor but the integer ones and bool (defined in its .cpp).
#define VARDA_VISITOR_MEMBER_SLOTS \
    bool visit(::Varda::Tdf& root, ::Varda::Tdf& parent, uint32_t tag, ::TimeValue& value, ::TimeValue reference, ::TimeValue def) override; \
    bool visit(::Varda::Tdf& root, ::Varda::Tdf& parent, uint32_t tag, ::Varda::VardaObjectId& value, const ::Varda::VardaObjectId& reference) override; \
    bool visit(::Varda::Tdf& root, ::Varda::Tdf& parent, uint32_t tag, ::Varda::VardaObjectType& value, const ::Varda::VardaObjectType& reference) override; \
    bool visit(::Varda::Tdf& root, ::Varda::Tdf& parent, uint32_t tag, ::Varda::VariableTdfBase& value, const ::Varda::VariableTdfBase& reference) override; \
    bool visit(::Varda::Tdf& root, ::Varda::Tdf& parent, uint32_t tag, ::Varda::TdfUnion& value, const ::Varda::TdfUnion& reference) override; \
    bool visit(::Varda::Tdf& root, ::Varda::Tdf& parent, uint32_t tag, ::Varda::Tdf& value, const ::Varda::Tdf& reference) override; \
    bool visit(::Varda::Tdf& root, ::Varda::Tdf& parent, uint32_t tag, int32_t& value, int32_t reference, const ::Varda::TdfEnumMap& names, int32_t def) override; \
    bool visit(::Varda::Tdf& root, ::Varda::Tdf& parent, uint32_t tag, ::Varda::TdfBlob& value, const ::Varda::TdfBlob& reference) override; \
    bool visit(::Varda::Tdf& root, ::Varda::Tdf& parent, uint32_t tag, ::Varda::TdfString& value, const ::Varda::TdfString& reference, const char* def, uint32_t limit) override; \
    bool visit(::Varda::Tdf& root, ::Varda::Tdf& parent, uint32_t tag, ::Varda::TdfBitfield& value, const ::Varda::TdfBitfield& reference) override; \
    bool visit(::Varda::Tdf& root, ::Varda::Tdf& parent, uint32_t tag, float& value, float reference, float def) override; \
    bool visit(::Varda::Tdf& root, ::Varda::Tdf& parent, uint32_t tag, ::Varda::TdfMapBase& value, const ::Varda::TdfMapBase& reference) override; \
    bool visit(::Varda::Tdf& root, ::Varda::Tdf& parent, uint32_t tag, ::Varda::TdfVectorBase& value, const ::Varda::TdfVectorBase& reference) override; \
    bool visitRoot(::Varda::TdfUnion& value, const ::Varda::TdfUnion& reference) override; \
    bool visitRoot(::Varda::Tdf& value, const ::Varda::Tdf& reference) override;

// Declares the integer slots and bool of a visitor as calls of its member template
// integer(root, parent, tag, value, reference, def).
#define VARDA_VISITOR_INTEGER_SLOT(T)                                                                              \
    bool visit(::Varda::Tdf& r, ::Varda::Tdf& p, uint32_t t, T& v, T f, T d) override { return integer(r, p, t, v, f, d); }
#define VARDA_VISITOR_INTEGER_SLOTS                                                                               \
    VARDA_VISITOR_INTEGER_SLOT(uint64_t)                                                                          \
    VARDA_VISITOR_INTEGER_SLOT(int64_t)                                                                           \
    VARDA_VISITOR_INTEGER_SLOT(uint32_t)                                                                          \
    VARDA_VISITOR_INTEGER_SLOT(int32_t)                                                                           \
    VARDA_VISITOR_INTEGER_SLOT(uint16_t)                                                                          \
    VARDA_VISITOR_INTEGER_SLOT(int16_t)                                                                           \
    VARDA_VISITOR_INTEGER_SLOT(uint8_t)                                                                           \
    VARDA_VISITOR_INTEGER_SLOT(int8_t)                                                                            \
    VARDA_VISITOR_INTEGER_SLOT(bool)

} // namespace Varda
