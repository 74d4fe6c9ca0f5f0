/*
 * Each class is described once by a member list macro that applies its parameter M to every
 * member. The list is handed to VARDA_TDF_CLASS here and to VARDA_TDF_DEFINE in the source file,
 * so declaration and definition cannot drift apart.
 */
#pragma once
// Small declared classes that exercise every member kind in the tests.

#include "Core/VardaSDK/include/VardaSDK/CoreTypes.h"

namespace VardaTest {

using namespace Varda;

using StringList = TdfPrimitiveVector<TdfString>;
using IpList = TdfStructVector<IpAddress>;

// The tags 0x86000000 and 0x92000000 also occur in TestAll for members of other types, so a tag
// has meaning only within its own class.
#define VARDA_TEST_INNER(M) M(0x86000000, int32_t, mValue, 0, 0) M(0x92000000, TdfString, mText, 0, 33)
VARDA_TDF_CLASS(TestInner, "VardaTest::TestInner", 0x7E570001, VARDA_TEST_INNER);

// A registered class that can hold another of its kind: nesting as deep as the input says.
#define VARDA_TEST_CHAIN(M) M(0x86000000, VariableTdfBase, mNext, 0, 0)
// TestInner and TestChain pass different nonzero ids, while TestAll passes 0. A new class with an
// id needs one of its own.
VARDA_TDF_CLASS(TestChain, "VardaTest::TestChain", 0x7E570002, VARDA_TEST_CHAIN);

// Tags rise by 0x04000000 from one member to the next; a new member continues after 0xD2000000.
// mInt32 is the one entry whose fourth argument is not 0, and only the two TdfString members have
// a nonzero fifth. Every line but the last ends in a backslash, so a line comment inside the list
// would swallow all the members after it.
#define VARDA_TEST_ALL(M)                                                                                          \
    M(0x86000000, bool, mFlag, 0, 0)                                                                               \
    M(0x8A000000, int8_t, mInt8, 0, 0)                                                                             \
    M(0x8E000000, uint8_t, mUint8, 0, 0)                                                                           \
    M(0x92000000, uint16_t, mUint16, 0, 0)                                                                         \
    M(0x96000000, int32_t, mInt32, 7, 0)                                                                           \
    M(0x9A000000, int64_t, mInt64, 0, 0)                                                                           \
    M(0x9E000000, float, mFloat, 0, 0)                                                                             \
    M(0xA2000000, TdfString, mText, 0, 65)                                                                         \
    M(0xA6000000, TdfString, mPassword, 0, 65)                                                                     \
    M(0xAA000000, TdfBlob, mBlob, 0, 0)                                                                            \
    M(0xAE000000, Int32List, mNumbers, 0, 0)                                                                       \
    M(0xB2000000, StringList, mTexts, 0, 0)                                                                        \
    M(0xB6000000, IpList, mAddresses, 0, 0)                                                                        \
    M(0xBA000000, LatencyByAliasMap, mLatency, 0, 0)                                                               \
    M(0xBE000000, AddressUnion, mUnion, 0, 0)                                                                      \
    M(0xC2000000, VariableTdfBase, mVariable, 0, 0)                                                                \
    M(0xC6000000, VardaObjectId, mObjectId, 0, 0)                                                                  \
    M(0xCA000000, NatType, mNat, 0, 0)                                                                             \
    M(0xCE000000, TimeValue, mTime, 0, 0)                                                                          \
    M(0xD2000000, TestInner, mInner, 0, 0)
// Must follow TestInner and the two list aliases, since the expansion names them as member types.
VARDA_TDF_CLASS(TestAll, "VardaTest::TestAll", 0, VARDA_TEST_ALL);

} // namespace VardaTest
