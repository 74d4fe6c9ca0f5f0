/*
 * Produces a complete Tdf subclass from a name alone, without a member table. The first macro
 * declares the class with a visit that succeeds at once, and the second defines its remaining
 * functions and a static initialiser that adds the class information to the catalog. An object of
 * such a class can therefore be created, cloned and visited like any other, but it carries no
 * member data of its own.
 */
#pragma once
// A TDF class whose members this client does not know: it visits nothing, so every field of
// its wire form is skipped on decode and nothing is written on encode. It joins the class
// catalog like any declared class.
//
//   VARDA_TDF_EMPTY_CLASS(RoomKick, "Varda::Rooms::RoomKick");   // header
//   VARDA_TDF_EMPTY_DEFINE(RoomKick)                              // one .cpp, same namespace

#include "Core/VardaSDK/include/VardaSDK/TdfDeclare.h"

// visit ignores its arguments and returns true, so a containing class that combines results with
// && sees this member as a success and carries on. The id is fixed at 0. Unlike VARDA_TDF_CLASS,
// this macro does not override getTdfId or isRegisteredTdf, so the answers of the base class
// apply.
#define VARDA_TDF_EMPTY_CLASS(Name, FullName)                                                                      \
    class Name : public ::Varda::Tdf                                                                               \
    {                                                                                                              \
    public:                                                                                                        \
        static constexpr const char* kClassName = #Name;                                                           \
        static constexpr const char* kFullClassName = FullName;                                                    \
        static constexpr uint32_t kTdfId = 0;                                                                      \
        explicit Name(::Varda::MemoryGroupId group = ::Varda::kMemoryGroupSdk) : ::Varda::Tdf(group) {}           \
        ~Name() override;                                                                                          \
        bool visit(::Varda::TdfVisitor&, ::Varda::Tdf&, const ::Varda::Tdf&) override { return true; }            \
        Name* clone(::Varda::MemoryGroupId group) const override;                                                  \
        const char* getClassName() const override { return #Name; }                                                \
        const char* getFullClassName() const override { return FullName; }                                         \
        const ::Varda::TdfClassInfo* getClassInfo() const override;                                                \
        static const ::Varda::TdfClassInfo& classInfo();                                                           \
    }

// clone makes a fresh object in the given group and skips CopyTdf, as there are no members to
// copy; it returns null when NewTdf does. The class information has a null member array with a
// count of 0, which avoids the array without elements that an empty table would give in
// VARDA_TDF_DEFINE. The creation function is reachable through the catalog entry only, since
// nothing here registers it with the factory. Use it once per class, in one source file.
#define VARDA_TDF_EMPTY_DEFINE(Name)                                                                               \
    Name::~Name() = default;                                                                                       \
    Name* Name::clone(::Varda::MemoryGroupId group) const { return ::Varda::NewTdf<Name>(group); }                \
    const ::Varda::TdfClassInfo& Name::classInfo()                                                                 \
    {                                                                                                              \
        static const ::Varda::TdfClassInfo kInfo{                                                                  \
            #Name, kFullClassName, 0, nullptr, 0,                                                                  \
            [](::Varda::MemoryGroupId group) -> ::Varda::Tdf* { return ::Varda::NewTdf<Name>(group); }};          \
        return kInfo;                                                                                              \
    }                                                                                                              \
    const ::Varda::TdfClassInfo* Name::getClassInfo() const { return &classInfo(); }                              \
    namespace {                                                                                                    \
    [[maybe_unused]] const bool k##Name##Declared = ::Varda::TdfClassCatalog::add(&Name::classInfo());             \
    }
