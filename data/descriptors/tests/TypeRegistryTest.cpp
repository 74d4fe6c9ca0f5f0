// The registry's finalisation, lookups, masks and layout hashes on small types of the test's
// own, in a registry of the test's own.

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/TypeRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace OV {
namespace {

// The hash ignores case, so "Speed" and "SPEED" give one id. Several tests below rest on that.
uint32_t Id(const char* name) { return Zo::StdC::FNV1HashString8NoCase(name); }

// Builds a field with a count of 1. The index and the companion offset stay zero from the
// value-initialisation; Init fills in the index. Fields are local unless a kind is given.
FieldDescriptor MakeField(const char* type, const char* name, uint32_t offset, uint32_t kind = kFieldKindLocal,
                          uint32_t elementSize = 4, const char* subType = "0")
{
    FieldDescriptor f{};
    f.mTypeName = type;
    f.mTypeId = Id(type);
    f.mElementSize = elementSize;
    f.mName = name;
    f.mNameId = Id(name);
    f.mOffset = offset;
    f.mCount = 1;
    f.mSubTypeName = subType;
    f.mSubTypeId = Id(subType);
    f.mKind = kind;
    return f;
}

// FNV-1 over little-endian words, written out here so the test does not lean on the registry.
uint32_t HashWords(const std::vector<uint32_t>& words)
{
    // Each byte is folded in by a multiplication and then an XOR, lowest byte first: the word
    // 0x00000102 enters as 02, 01, 00, 00. Swapping the two operations would give FNV-1a and other
    // values.
    uint32_t h = 0x811C9DC5u;
    for (uint32_t w : words)
        for (int b = 0; b < 4; ++b)
            h = (h * 16777619u) ^ ((w >> (8 * b)) & 0xFFu);
    return h;
}

TEST(TypeRegistry, LookupsFindNothingBeforeFinalisation)
{
    cTypeRegistry registry;
    FieldDescriptor fields[] = {MakeField("int", "a", 0)};
    TypeDescriptor type;
    registry.Register(type, "cEarly", Id("cEarly"), fields, 1, 4, &kSharedTypeHooks);
    // Registration alone makes neither the type nor its fields findable; Init does both.
    EXPECT_EQ(registry.Find(Id("cEarly")), nullptr);
    EXPECT_EQ(type.FindField(Id("a")), nullptr);
    registry.Init();
    EXPECT_EQ(registry.Find(Id("cEarly")), &type);
    EXPECT_EQ(registry.Find(Id("cLate")), nullptr);
}

TEST(TypeRegistry, DuplicateFieldNamesFindTheLaterAndBothEnterTheHash)
{
    cTypeRegistry registry;
    FieldDescriptor fields[] = {MakeField("int", "Speed", 0), MakeField("float", "speed", 4)};
    TypeDescriptor type;
    registry.Register(type, "cTwice", Id("cTwice"), fields, 2, 8, nullptr);
    registry.Init();
    // The third spelling hashes to the same id as both fields, so the lookup has two candidates
    // and takes the one with index 1.
    const FieldDescriptor* found = type.FindField(Id("SPEED"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->mIndex, 1u);
    EXPECT_EQ(fields[0].mIndex, 0u);
    // The field bytes are the sum of the element sizes, here 4 + 4.
    EXPECT_EQ(type.mFieldBytes, 8u);
    // The header is the type id, the size, the field bytes and the hooks' version, which is 0
    // without hooks. Four words per field follow: name id, type id, offset and index.
    const uint32_t expected = HashWords({Id("cTwice"), 8, 8, 0,                       // header, no hooks
                                         Id("Speed"), Id("int"), 0, 0,               // field 0
                                         Id("speed"), Id("float"), 4, 1});            // field 1
    EXPECT_EQ(type.mLayoutHash, expected);
}

TEST(TypeRegistry, SyncMaskWrapsAfterThirtyTwoFields)
{
    cTypeRegistry registry;
    static const char* kNames[34] = {"f0",  "f1",  "f2",  "f3",  "f4",  "f5",  "f6",  "f7",  "f8",
                                     "f9",  "f10", "f11", "f12", "f13", "f14", "f15", "f16", "f17",
                                     "f18", "f19", "f20", "f21", "f22", "f23", "f24", "f25", "f26",
                                     "f27", "f28", "f29", "f30", "f31", "f32", "f33"};
    std::vector<FieldDescriptor> fields;
    // 34 fields of 4 bytes give offsets 0 to 132 and a size of 136.
    for (uint32_t i = 0; i < 34; ++i)
        fields.push_back(MakeField("int", kNames[i], 4 * i, kFieldKindLocal));
    fields[32].mKind = 0; // shares bit 0 with field 0
    fields[5].mKind = 7;
    TypeDescriptor type;
    registry.Register(type, "cWide", Id("cWide"), fields.data(), 34, 136, nullptr);
    registry.Init();
    // The bit is the index modulo 32, and fields of the local kind set none. Fields 32 and 5 are
    // the two that are not local, so bits 0 and 5 are set.
    EXPECT_EQ(type.mSyncMask, (1u << 0) | (1u << 5));
    EXPECT_EQ(fields[33].mIndex, 33u);
    EXPECT_EQ(type.mFieldBytes, 136u);
}

TEST(TypeRegistry, TypeWithoutFieldsHashesItsHeaderAlone)
{
    cTypeRegistry registry;
    TypeDescriptor type;
    // The leading 3 is the version, which appears as the fourth header word in the expected hash.
    static const TypeHooks kVersion3 = {3, nullptr, nullptr, nullptr, nullptr, nullptr};
    registry.Register(type, "cEmptyRecord", Id("cEmptyRecord"), nullptr, 0, 0, &kVersion3);
    registry.Init();
    EXPECT_EQ(type.mFieldBytes, 0u);
    EXPECT_EQ(type.mSyncMask, 0u);
    EXPECT_EQ(type.mLayoutHash, HashWords({Id("cEmptyRecord"), 0, 0, 3}));
}

TEST(TypeRegistry, EmptyTypeHashMatchesTheScriptsValue)
{
    // tools/layout_hash.py --empty cEmptyRecord
    cTypeRegistry registry;
    TypeDescriptor type;
    registry.Register(type, "cEmptyRecord", Id("cEmptyRecord"), nullptr, 0, 0, &kSharedTypeHooks);
    registry.Init();
    // A literal instead of HashWords, so a mistake made alike in the registry and in the helper
    // would still show.
    EXPECT_EQ(type.mLayoutHash, 0x2eb625d4u);
}

TEST(TypeRegistry, TwoTypesWithOneIdKeepTheFirstRegistered)
{
    cTypeRegistry registry;
    TypeDescriptor first, second;
    registry.Register(first, "cSame", Id("cSame"), nullptr, 0, 4, nullptr);
    // The name differs only in case and so has the same id. The index keeps one entry, and the
    // lookup gives the descriptor registered first, not the one of size 8.
    registry.Register(second, "CSAME", Id("CSAME"), nullptr, 0, 8, nullptr);
    registry.Init();
    EXPECT_EQ(registry.Find(Id("csame")), &first);
    EXPECT_EQ(registry.Index().size(), 1u);
}

TEST(TypeRegistry, IndexIsSortedAsUnsignedIds)
{
    cTypeRegistry registry;
    TypeDescriptor types[4];
    const char* names[4] = {"alpha", "beta", "gamma", "delta"};
    for (int i = 0; i < 4; ++i)
        registry.Register(types[i], names[i], Id(names[i]), nullptr, 0, 4, nullptr);
    registry.Init();
    const auto& index = registry.Index();
    // Strictly rising ids also rule out duplicates in the index.
    for (size_t i = 1; i < index.size(); ++i)
        EXPECT_LT(index[i - 1].first, index[i].first);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(registry.Find(Id(names[i])), &types[i]);
}

TEST(TypeRegistry, SubTypeHashesEnterTheStructureWord)
{
    cTypeRegistry registry;
    FieldDescriptor inner[] = {MakeField("float", "w", 0)};
    // Three ways to refer to another type: a field of the type itself, an array of it, and an
    // array of a type that is not registered.
    FieldDescriptor outer[] = {MakeField("cInner", "one", 0, kFieldKindLocal, 4),
                               MakeField("array", "many", 4, kFieldKindLocal, 4, "cInner"),
                               MakeField("array", "floats", 12, kFieldKindLocal, 4, "float")};
    // The companion offset adds no word of its own to the expected hash; each field still
    // contributes four.
    outer[1].mCompanionOffset = 4;
    TypeDescriptor outerType, innerType;
    // The outer type registers first, so the inner one's hash is worked out on demand.
    registry.Register(innerType, "cInner", Id("cInner"), inner, 1, 4, nullptr);
    registry.Register(outerType, "cOuter", Id("cOuter"), outer, 3, 20, nullptr);
    registry.Init();
    // The inner hash stands in the type word of both "one" and "many", so a change inside cInner
    // changes cOuter too. "floats" has no registered element type and keeps the id of "array".
    const uint32_t innerHash = HashWords({Id("cInner"), 4, 4, 0, Id("w"), Id("float"), 0, 0});
    EXPECT_EQ(innerType.mLayoutHash, innerHash);
    // The size is 20 but the field bytes are 12, three elements of 4, so the two header words
    // differ here.
    EXPECT_EQ(outerType.mLayoutHash, HashWords({Id("cOuter"), 20, 12, 0,
                                                Id("one"), innerHash, 0, 0,
                                                Id("many"), innerHash, 4, 1,
                                                Id("floats"), Id("array"), 12, 2}));
}

TEST(TypeRegistry, EnumPairsEnterTheHashBeforeTheirField)
{
    static const EnumPair kModes[] = {{0, "Free Camera"}, {2, "Maya Camera"}};
    cTypeRegistry registry;
    FieldDescriptor fields[] = {MakeField("enum", "mode", 0)};
    fields[0].mEnumValues = kModes;
    fields[0].mEnumCount = 2;
    TypeDescriptor type;
    registry.Register(type, "cModes", Id("cModes"), fields, 1, 4, nullptr);
    registry.Init();
    // Each pair adds the id of its label and then its value, ahead of the four words of the field.
    // The labels are written in lower case here because the ids ignore case.
    EXPECT_EQ(type.mLayoutHash, HashWords({Id("cModes"), 4, 4, 0, Id("free camera"), 0, Id("maya camera"), 2,
                                           Id("mode"), Id("enum"), 0, 0}));
}

TEST(TypeRegistry, SelfReferenceEndsWithTheTypeId)
{
    cTypeRegistry registry;
    FieldDescriptor fields[] = {MakeField("nullable", "next", 0, kFieldKindLocal, 4, "cNode")};
    TypeDescriptor type;
    registry.Register(type, "cNode", Id("cNode"), fields, 1, 4, nullptr);
    registry.Init();
    // While cNode's own hash is being worked out it cannot be used for the field, so the type word
    // falls back to the id of "nullable". Following the reference instead would not end.
    EXPECT_EQ(type.mLayoutHash, HashWords({Id("cNode"), 4, 4, 0, Id("next"), Id("nullable"), 0, 0}));
}

TEST(TypeRegistry, SecondInitRedoesTheSameWork)
{
    cTypeRegistry registry;
    FieldDescriptor fields[] = {MakeField("int", "a", 0), MakeField("int", "b", 4)};
    TypeDescriptor type;
    registry.Register(type, "cAgain", Id("cAgain"), fields, 2, 8, nullptr);
    registry.Init();
    // Init is run again on finished descriptors. An unchanged hash and a single index entry show
    // that nothing from the first run adds up.
    const uint32_t hash = type.mLayoutHash;
    registry.Init();
    EXPECT_EQ(type.mLayoutHash, hash);
    EXPECT_EQ(registry.Index().size(), 1u);
    EXPECT_EQ(type.FindField(Id("b")), &fields[1]);
}

TEST(TypeRegistry, RegisteringOneDescriptorTwiceKeepsOneEntry)
{
    cTypeRegistry registry;
    FieldDescriptor fields[] = {MakeField("int", "a", 0)};
    TypeDescriptor type;
    registry.Register(type, "cOnce", Id("cOnce"), fields, 1, 4, nullptr);
    // The second call replaces the size of 4 by 8 and does not link the descriptor again. A null
    // mNext proves it: a descriptor linked to itself would turn the list into a loop.
    registry.Register(type, "cOnce", Id("cOnce"), fields, 1, 8, nullptr);
    registry.Init();
    EXPECT_EQ(registry.Head(), &type);
    EXPECT_EQ(type.mNext, nullptr);
    EXPECT_EQ(type.mSize, 8u);
}

TEST(TypeRegistry, EnumWithTwoNamesForOneValue)
{
    static const EnumPair kTable[] = {{1, "First"}, {1, "Alias"}, {4, "Other"}};
    const char* name = "unchanged";
    // Two names share the value 1. Looking up by value gives the first in the table, while looking
    // up by name accepts either one, whatever its case.
    EXPECT_TRUE(EnumNameOfValue(1, kTable, 3, &name));
    EXPECT_STREQ(name, "First");
    int32_t value = -1;
    EXPECT_TRUE(EnumValueOfName("alias", kTable, 3, &value));
    EXPECT_EQ(value, 1);
    value = -1;
    EXPECT_TRUE(EnumValueOfName("FIRST", kTable, 3, &value));
    EXPECT_EQ(value, 1);
    // A failed lookup returns false and leaves the output as it was, so a caller can put a default
    // there beforehand.
    EXPECT_FALSE(EnumValueOfName("Missing", kTable, 3, &value));
    EXPECT_EQ(value, 1);
    name = "unchanged";
    EXPECT_FALSE(EnumNameOfValue(2, kTable, 3, &name));
    EXPECT_STREQ(name, "unchanged");
}

// Which fields a received message may write: replicated ones without pointer slots, and assets.
TEST(TypeRegistry, MayReceive)
{
    cTypeRegistry registry;
    // cPlain holds an int and cTexty a char*. Rows j and k use them as field types, which shows
    // that the check looks inside a nested type and does not stop at its name.
    FieldDescriptor plain[] = {MakeField("int", "n", 0, 0)};
    FieldDescriptor texty[] = {MakeField("char*", "s", 0, 0)};
    TypeDescriptor plainType, textyType;
    registry.Register(plainType, "cPlain", Id("cPlain"), plain, 1, 4, nullptr);
    registry.Register(textyType, "cTexty", Id("cTexty"), texty, 1, 4, nullptr);
    registry.Init();
    struct Case
    {
        // The fields are judged on their own and belong to no registered type. Rows a and b differ
        // in kind alone, as do c and d. Row i is refused although cPlain could be received by
        // itself, because nullable is a pointer slot.
        FieldDescriptor field;
        bool expected;
    } cases[] = {
        {MakeField("int", "a", 0, 0), true},
        {MakeField("int", "b", 0, kFieldKindLocal), false},
        {MakeField("asset", "c", 0, 3), true},
        {MakeField("asset", "d", 0, kFieldKindLocal), false},
        {MakeField("char*", "e", 0, 1), false},
        {MakeField("Key", "f", 0, 1), false},
        {MakeField("cLocalizedAssetString", "g", 0, 1, 20), false},
        {MakeField("array", "h", 0, 1, 4, "float"), false},
        {MakeField("nullable", "i", 0, 1, 4, "cPlain"), false},
        {MakeField("cPlain", "j", 0, 1), true},
        {MakeField("cTexty", "k", 0, 1), false},
        {MakeField("uint64_t", "l", 0, 8, 8), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(registry.MayReceive(c.field), c.expected) << c.field.mName;
}

TEST(TypeRegistry, ReceiveServerTimeFieldConvertsAllButZero)
{
    // The converter takes off 1000, so 5000 becomes 4000. An input of 0 has to stay 0 and not turn
    // into -1000, which shows that it is not converted.
    SetServerTimeConverter([](int64_t t) { return t - 1000; });
    const FieldDescriptor field = MakeField("uint64_t", "time", 0, 0, 8);
    for (const auto& [in, out] : {std::pair<int64_t, int64_t>{5000, 4000}, {0, 0}}) {
        // Starts at -1, so a call that wrote nothing would not pass for the expected 0.
        int64_t destination = -1;
        EXPECT_TRUE(ReceiveServerTimeField(nullptr, field, &destination, &in));
        EXPECT_EQ(destination, out);
    }
    // The converter is set for the whole process, so it is taken out again for the tests that
    // follow.
    SetServerTimeConverter(nullptr);
}

TEST(TypeRegistry, DefaultFromBoolIsTheLowByte)
{
    // The flag arrives as a whole 32-bit word, so the comparison also shows that the upper three
    // bytes are zero.
    EXPECT_EQ(DefaultFromBool(true), 1u);
    EXPECT_EQ(DefaultFromBool(false), 0u);
}

} // namespace
} // namespace OV
