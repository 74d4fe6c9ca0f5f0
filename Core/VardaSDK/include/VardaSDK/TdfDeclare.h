/*
 * Turns a table macro into a complete TDF class, union or enumeration by expanding the same rows
 * several times with different row macros. For a class, the header macro produces the members,
 * constructor and visit, and the define macro produces clone, the class information and a static
 * initialiser. That initialiser adds the class to the catalog and, for a nonzero id, registers its
 * creation function with the factory. Since one table feeds all these expansions, declaration
 * order, visit order and member information stay in step.
 */
#pragma once
// The one declarative form of TDF classes, unions and enumerations. A class is a table
// macro of rows M(tag, member type, member name, default, limit), tags ascending; from it
// come the members, the constructor (every member made in the object's group with its
// default), visit (one slot per member in table order), clone, the names and the class
// information that tests and the printer read. Member types with commas get an alias first.
//
//   #define VARDA_IPADDRESS(M) M(0xA7000000, uint32_t, mIp, 0, 0) M(0xC2FCB400, uint16_t, mPort, 0, 0)
//   VARDA_TDF_CLASS(IpAddress, "Varda::IpAddress", 0, VARDA_IPADDRESS)   // header
//   VARDA_TDF_DEFINE(IpAddress, VARDA_IPADDRESS)                          // one .cpp, same namespace
//
// Unions: rows M(index, member class, accessor); enumerations: rows M(NAME, value).

#include "Core/VardaSDK/include/VardaSDK/TdfCollections.h"
#include "Core/VardaSDK/include/VardaSDK/TdfFactory.h"
#include "Core/VardaSDK/include/VardaSDK/TdfMember.h"

#include <vector>

namespace Varda {

// One table row in a form that can be read at run time. The array keeps table order, so the tags
// ascend when the rows do.
struct TdfMemberInfo
{
    uint32_t mTag;
    const char* mName;
    // Derived from the member's C++ type by Heat2TypeOf, so it is not written in the table.
    uint8_t mHeat2Type;
    // Held as a double whatever the member type, so a row's default must convert to double, and
    // integers beyond 2^53 may be rounded here. The constructor uses the row's own value instead.
    double mDefault;
    uint32_t mLimit; // characters including the NUL; 0 for none
};

// The define macros build this as a function-local static, so the catalog and callers can keep
// pointers to it for the life of the program.
struct TdfClassInfo
{
    const char* mName;
    const char* mFullName;
    // 0 means the define macro does not register the class with the factory.
    uint32_t mTdfId;
    // Null with a count of 0 for a class made without a table, so loops must go by mMemberCount.
    const TdfMemberInfo* mMembers;
    uint32_t mMemberCount;
    // Makes a default object in the given group, and passes on the null when NewTdf returns one.
    TdfFactoryFunction mCreate;
};

// Every declared class, in the order the program registered them.
class TdfClassCatalog
{
public:
    // The define macro goes on to the factory registration only when this returns true.
    static bool add(const TdfClassInfo* info);
    static const std::vector<const TdfClassInfo*>& all();
};

// The member name of tag in info, or null.
const char* FindMemberName(const TdfClassInfo* info, uint32_t tag);

// Copies source into destination (declared here for clone; see TdfCopier.h).
void CopyTdf(Tdf& destination, const Tdf& source);

} // namespace Varda

// Members are public and are declared in row order, which is also the order of the constructor's
// initialisers.
#define VARDA_TDF_MEMBER_DECLARE(tag, Type, name, def, limit) Type name;
// The leading comma continues the initialiser list after Tdf(group). A row (0xC2FCB400, uint16_t,
// mPort, 0, 0) becomes , mPort(MakeMember<uint16_t>(group, 0, kClassName, "mPort")). The name
// group is the constructor's parameter, so this works only inside that list.
#define VARDA_TDF_MEMBER_CONSTRUCT(tag, Type, name, def, limit) , name(::Varda::MakeMember<Type>(group, def, kClassName, #name))
// Pasting u onto the tag requires a plain integer literal in the row: 0xA7000000 becomes
// 0xA7000000u, while a named constant would turn into a different identifier. The names visitor,
// root, other and ok come from the visit body around it. VisitMember stands left of && so that
// later members are still visited after one fails.
#define VARDA_TDF_MEMBER_VISIT(tag, Type, name, def, limit)                                                        \
    ok = ::Varda::VisitMember(visitor, root, *this, tag##u, name, other.name, def, limit) && ok;
// The values follow the field order of TdfMemberInfo, so the struct and this row must change
// together.
#define VARDA_TDF_MEMBER_INFO(tag, Type, name, def, limit)                                                         \
    {tag##u, #name, ::Varda::Heat2TypeOf<Type>(), static_cast<double>(def), limit},

// TABLE is expanded three times here: for the initialiser list, for visit and for the member
// declarations. visit casts the reference straight to this class, so the caller must pass an
// object of the same class. Assignment goes through CopyTdf, and the test against this keeps an
// object from being copied onto itself. The closing semicolon comes from the place of use.
#define VARDA_TDF_CLASS(Name, FullName, TdfId, TABLE)                                                              \
    class Name : public ::Varda::Tdf                                                                               \
    {                                                                                                              \
    public:                                                                                                        \
        static constexpr const char* kClassName = #Name;                                                           \
        static constexpr const char* kFullClassName = FullName;                                                    \
        static constexpr uint32_t kTdfId = TdfId;                                                                  \
        explicit Name(::Varda::MemoryGroupId group = ::Varda::kMemoryGroupSdk)                                     \
            : ::Varda::Tdf(group) TABLE(VARDA_TDF_MEMBER_CONSTRUCT)                                                \
        {}                                                                                                         \
        ~Name() override;                                                                                          \
        bool visit(::Varda::TdfVisitor& visitor, ::Varda::Tdf& root, const ::Varda::Tdf& reference) override       \
        {                                                                                                          \
            const Name& other = static_cast<const Name&>(reference);                                               \
            bool ok = true;                                                                                        \
            TABLE(VARDA_TDF_MEMBER_VISIT)                                                                          \
            return ok;                                                                                             \
        }                                                                                                          \
        Name* clone(::Varda::MemoryGroupId group) const override;                                                  \
        const char* getClassName() const override { return #Name; }                                                \
        const char* getFullClassName() const override { return FullName; }                                         \
        uint32_t getTdfId() const override { return kTdfId; }                                                      \
        bool isRegisteredTdf() const override { return kTdfId != 0; }                                              \
        const ::Varda::TdfClassInfo* getClassInfo() const override;                                                \
        static const ::Varda::TdfClassInfo& classInfo();                                                           \
        Name& operator=(const Name& other)                                                                         \
        {                                                                                                          \
            if (this != &other)                                                                                    \
                ::Varda::CopyTdf(*this, other);                                                                    \
            return *this;                                                                                          \
        }                                                                                                          \
        TABLE(VARDA_TDF_MEMBER_DECLARE)                                                                            \
    }

// Belongs in exactly one source file per class, since it defines non-inline functions. The table
// needs at least one row, because kMembers takes its size from the rows. The statics in classInfo
// are built on the first call, so they exist when the static initialiser asks for them, whatever
// order source files are initialised in. With an id of 0 only the catalog is told. clone returns
// null when no object could be made, and otherwise fills the new one through CopyTdf.
#define VARDA_TDF_DEFINE(Name, TABLE)                                                                              \
    Name::~Name() = default;                                                                                       \
    VARDA_TDF_DEFINE_BODY(Name, TABLE)

// Everything of VARDA_TDF_DEFINE but the destructor, for a class that writes its own.
#define VARDA_TDF_DEFINE_BODY(Name, TABLE)                                                                         \
    Name* Name::clone(::Varda::MemoryGroupId group) const                                                          \
    {                                                                                                              \
        Name* copy = ::Varda::NewTdf<Name>(group);                                                                 \
        if (copy)                                                                                                  \
            ::Varda::CopyTdf(*copy, *this);                                                                        \
        return copy;                                                                                               \
    }                                                                                                              \
    const ::Varda::TdfClassInfo& Name::classInfo()                                                                 \
    {                                                                                                              \
        static const ::Varda::TdfMemberInfo kMembers[] = {TABLE(VARDA_TDF_MEMBER_INFO)};                          \
        static const ::Varda::TdfClassInfo kInfo{                                                                  \
            #Name, kFullClassName, kTdfId, kMembers, uint32_t(sizeof kMembers / sizeof kMembers[0]),    \
            [](::Varda::MemoryGroupId group) -> ::Varda::Tdf* { return ::Varda::NewTdf<Name>(group); }};          \
        return kInfo;                                                                                              \
    }                                                                                                              \
    const ::Varda::TdfClassInfo* Name::getClassInfo() const { return &classInfo(); }                              \
    namespace {                                                                                                    \
    [[maybe_unused]] const bool k##Name##Declared =                                                                \
        ::Varda::TdfClassCatalog::add(&Name::classInfo()) &&                                                       \
        (Name::kTdfId == 0 || ::Varda::TdfFactory::registerTdf(Name::kTdfId, #Name, Name::classInfo().mCreate)); \
    }

// Gives the member only while its index is the current one: with mIndex at 1, the accessor of row
// 2 returns null, so callers must test the result. The static_cast relies on mMember being of the
// class that createMember makes for that index.
#define VARDA_TDF_UNION_ACCESSOR(index, Type, accessor)                                                            \
    Type* accessor() const { return mIndex == index ? static_cast<Type*>(mMember) : nullptr; }
// Two rows with the same index fail to compile as duplicate case labels. The member is made in the
// union's own memory group.
#define VARDA_TDF_UNION_CASE(index, Type, accessor)                                                                \
    case index:                                                                                                    \
        return ::Varda::NewTdf<Type>(getMemoryGroup());

// Row classes must be fully defined before the union, because the accessors cast down from Tdf and
// createMember constructs the members inline. An index that no row names gives null from
// createMember. Unlike the class macros, the union macros make no class information and no catalog
// entry.
#define VARDA_TDF_UNION(Name, TABLE)                                                                               \
    class Name : public ::Varda::TdfUnion                                                                          \
    {                                                                                                              \
    public:                                                                                                        \
        explicit Name(::Varda::MemoryGroupId group = ::Varda::kMemoryGroupSdk) : ::Varda::TdfUnion(group) {}       \
        ~Name() override;                                                                                          \
        Name* clone(::Varda::MemoryGroupId group) const override;                                                  \
        TABLE(VARDA_TDF_UNION_ACCESSOR)                                                                            \
    protected:                                                                                                     \
        ::Varda::Tdf* createMember(uint8_t index) override                                                         \
        {                                                                                                          \
            switch (index) {                                                                                       \
                TABLE(VARDA_TDF_UNION_CASE)                                                                        \
            default:                                                                                               \
                return nullptr;                                                                                    \
            }                                                                                                      \
        }                                                                                                          \
    }

// Takes no table, because the class macro has already expanded the rows in place. Use it once per
// union, in one source file. CopyTdf returns nothing, so a non-null clone says only that the
// object itself could be made.
#define VARDA_TDF_UNION_DEFINE(Name)                                                                               \
    Name::~Name() = default;                                                                                       \
    Name* Name::clone(::Varda::MemoryGroupId group) const                                                          \
    {                                                                                                              \
        Name* copy = ::Varda::NewTdf<Name>(group);                                                                 \
        if (copy)                                                                                                  \
            ::Varda::CopyTdf(*copy, *this);                                                                        \
        return copy;                                                                                               \
    }

// The enumeration is unscoped, so each name lands in the surrounding scope and must be unique
// there.
#define VARDA_TDF_ENUM_VALUE(name, value) name = value,
// Stores the enumerator's spelling beside its value, so renaming a row also changes the text in
// the map.
#define VARDA_TDF_ENUM_ENTRY(name, value) {#name, value},
// TdfEnumMapOf takes the enumeration as its parameter type, so overload resolution finds the map
// that belongs to a given enumeration. The fixed int32_t base sets the size whatever values the
// rows hold.
#define VARDA_TDF_ENUM(Name, TABLE)                                                                                \
    enum Name : int32_t { TABLE(VARDA_TDF_ENUM_VALUE) };                                                           \
    const ::Varda::TdfEnumMap& TdfEnumMapOf(Name)
// The argument's value is ignored; its type alone selects the function. Entries and map are
// function-local statics, built on the first call, so the returned reference stays valid
// afterwards. The count comes from the array size, so a new row needs no other edit here.
#define VARDA_TDF_ENUM_DEFINE(Name, TABLE)                                                                         \
    const ::Varda::TdfEnumMap& TdfEnumMapOf(Name)                                                                  \
    {                                                                                                              \
        static const ::Varda::TdfEnumEntry kEntries[] = {TABLE(VARDA_TDF_ENUM_ENTRY)};                            \
        static const ::Varda::TdfEnumMap kMap(kEntries, uint32_t(sizeof kEntries / sizeof kEntries[0]));           \
        return kMap;                                                                                               \
    }
