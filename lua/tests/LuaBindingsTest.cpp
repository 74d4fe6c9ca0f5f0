/*
 * Checks the bridge between Lua scripts and C++ memory by running small scripts and then looking
 * at the bytes they changed. Bindings describes gRecord to the type registry field by field, so
 * accessors and table reads go through descriptors while the expectations read the struct
 * directly. ThreadData builds on that set-up and runs its scripts inside a cLuaThread whose data
 * points at four slots held by the fixture. The last test swaps in its own current cTrundleSystems
 * to resolve handles, and puts the previous one back at the end.
 */
#include "lua/tests/LuaTestSupport.h"

#include "lua/LuaBindings.h"
#include "lua/ThreadDataBindings.h"

#include "data/descriptors/TypeDescriptor.h"
#include "data/descriptors/TypeRegistry.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

extern "C" {
#include <lauxlib.h>
}

#include <cstring>

using namespace LuaTest;

namespace {

// The hash ignores case, so "azimuth" and "AZIMUTH" share one id. The table test with mixed-case
// keys relies on this.
uint32_t Id(const char* name)
{
    return Zo::StdC::FNV1HashString8NoCase(name);
}

// The defaults fit a single four-byte value. Element size and count are separate: a char array of
// 16 is size 1 and count 16, while a vector of four floats is one element of 16 bytes.
OV::FieldDescriptor Field(const char* type, const char* name, uint32_t offset, uint32_t elementSize = 4,
                          uint32_t count = 1)
{
    OV::FieldDescriptor f{};
    f.mTypeName = type;
    f.mTypeId = Id(type);
    f.mElementSize = elementSize;
    f.mName = name;
    f.mNameId = Id(name);
    f.mOffset = offset;
    f.mCount = count;
    f.mSubTypeName = "0";
    f.mSubTypeId = Id("0");
    f.mKind = OV::kFieldKindLocal;
    return f;
}

// The order of members matters to the tests. mTarget follows mName without padding (offsets 28 and
// 12), so a string written past its 16 bytes would show up there.
struct cCameraRecord
{
    float mAzimuth = 0.0f;
    int32_t mCount = 0;
    uint8_t mFlag = 0;
    uint8_t mSmall = 0;
    uint8_t mPad[2] = {};
    char mName[16] = {};
    uint32_t mTarget = 0;
    float mOffset[4] = {};
    int32_t mSlots[3] = {};
    uint64_t mTime = 0;
    uint8_t mTail[8] = {};
    uint32_t mModel = 0;
};

// Global because the accessors take a plain function pointer, which can't carry a fixture. SetUp
// resets it, as it outlives each test.
cCameraRecord gRecord;

// Any true first argument selects the record; false or nil gives null, which lets a script
// exercise the path without a record. In Lua the number 0 counts as true.
void* RecordOfFirstArgument(lua_State* L)
{
    return lua_toboolean(L, 1) ? &gRecord : nullptr;
}

class Bindings : public LuaFixture
{
protected:
    void SetUp() override
    {
        LuaFixture::SetUp();
        gRecord = {};
        mFields[0] = Field("float", "azimuth", offsetof(cCameraRecord, mAzimuth));
        mFields[1] = Field("int", "count", offsetof(cCameraRecord, mCount));
        // The element size must be 1 here: with the default of 4 the field would also cover mSmall
        // and the padding.
        mFields[2] = Field("bool", "flag", offsetof(cCameraRecord, mFlag), 1);
        mFields[3] = Field("uint8_t", "small", offsetof(cCameraRecord, mSmall), 1);
        mFields[4] = Field("char", "name", offsetof(cCameraRecord, mName), 1, 16);
        mFields[5] = Field("tObjID", "target", offsetof(cCameraRecord, mTarget));
        // One element of 16 bytes, not four of 4. The difference is visible in scripts: GetOffset
        // returns four values, whereas GetSlots, with a count of 3, returns one table.
        mFields[6] = Field("cOVVector4", "offset", offsetof(cCameraRecord, mOffset), 16);
        mFields[7] = Field("int", "slots", offsetof(cCameraRecord, mSlots), 4, 3);
        mFields[8] = Field("uint64_t", "time", offsetof(cCameraRecord, mTime), 8);
        // Describes only the first of the eight bytes of mTail. The other seven act as guard bytes
        // for the element size test.
        mFields[9] = Field("bool", "tail", offsetof(cCameraRecord, mTail), 1);
        mFields[10] = Field("asset", "model", offsetof(cCameraRecord, mModel));
        // The names given here shape what scripts call: cCameraComponent becomes the namespace
        // nCCameraComponent, and the field azimuth becomes GetAzimuth and SetAzimuth. The count of
        // 11 has to follow the size of mFields.
        mRegistry.Register(mType, "cCameraComponent", Id("cCameraComponent"), mFields, 11, sizeof(cCameraRecord),
                           nullptr);
        mRegistry.Init();
        ASSERT_TRUE(mLua.Init(2, 60, 0));
    }
    // Kept as members rather than locals of SetUp, because the test bodies still use the
    // descriptors after it returns.
    OV::FieldDescriptor mFields[11];
    OV::TypeDescriptor mType;
    OV::cTypeRegistry mRegistry;
};

// One and Two return different numbers so that a result shows which registration stands behind a
// name.
int One(lua_State* L)
{
    lua_pushinteger(L, 1);
    return 1;
}

int Two(lua_State* L)
{
    lua_pushinteger(L, 2);
    return 1;
}

} // namespace

TEST_F(Bindings, RegisteringANamespaceTwiceKeepsBothSets)
{
    const cLuaNamespaceEntry first[] = {{"A", &One}, {"Shared", &One}};
    const cLuaNamespaceEntry second[] = {{"B", &Two}, {"Shared", &Two}};
    EXPECT_TRUE(RegisterLuaNamespace(mLua.GetState(), "nPlayer", first, 2));
    EXPECT_TRUE(RegisterLuaNamespace(mLua.GetState(), "nPlayer", second, 2));
    // A comes from the first set, B from the second, and Shared from the later one: "1", "2" and
    // "2" join to "122".
    EXPECT_EQ(Global("nPlayer.A() .. nPlayer.B() .. nPlayer.Shared()"), "122");
    EXPECT_EQ(lua_gettop(mLua.GetState()), 0);
    ASSERT_TRUE(Run("nNumber = 5"));
    EXPECT_TRUE(RegisterLuaNamespace(mLua.GetState(), "nNumber", first, 1)); // not a table: replaced
    EXPECT_EQ(Global("nNumber.A()"), "1");
}

TEST_F(Bindings, HandleArgumentsAreNumbersOrLightUserdata)
{
    lua_State* L = mLua.GetState();
    lua_pushnumber(L, 0);
    lua_pushnil(L);
    // Lua itself would convert this string to a number; the handle reader does not and gives 0.
    lua_pushstring(L, "123");
    // A value above the signed 32-bit range, so a conversion through a signed integer along the
    // way would show.
    lua_pushlightuserdata(L, HandleToLua(0x89ABCDEFu));
    lua_pushnumber(L, 16777217.0); // above 2^24: a double still holds it
    EXPECT_EQ(GetHandleFromArgument(L, 1), 0u);
    EXPECT_EQ(GetHandleFromArgument(L, 2), 0u);
    EXPECT_EQ(GetHandleFromArgument(L, 3), 0u);
    EXPECT_EQ(GetHandleFromArgument(L, 4), 0x89ABCDEFu);
    EXPECT_EQ(GetHandleFromArgument(L, 5), 16777217u);
    lua_settop(L, 0);
    // An entry that is not a number keeps its place as 0 instead of shortening the list, and 9.9
    // is cut to 9.
    ASSERT_EQ(luaL_loadstring(L, "return {7, 'x', 9.9}"), 0);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    std::vector<uint32_t> list;
    ReadHandleList(L, -1, list);
    EXPECT_EQ(list, (std::vector<uint32_t>{7, 0, 9}));
    lua_settop(L, 0);
}

TEST_F(Bindings, TypeAccessorsReadAndWriteFieldsByType)
{
    ASSERT_TRUE(RegisterTypeAccessors(mLua.GetState(), mType, &RecordOfFirstArgument));
    ASSERT_TRUE(Run("nCCameraComponent.SetAzimuth(true, 5)"));
    EXPECT_EQ(gRecord.mAzimuth, 5.0f);
    ASSERT_TRUE(Run("nCCameraComponent.SetAzimuth(true, '7')")); // a string is not stored in a float
    EXPECT_EQ(gRecord.mAzimuth, 5.0f);
    ASSERT_TRUE(Run("nCCameraComponent.SetAzimuth(false, 9)")); // no record
    EXPECT_EQ(gRecord.mAzimuth, 5.0f);
    EXPECT_EQ(Global("nCCameraComponent.GetAzimuth(true)"), "5");
    EXPECT_EQ(Global("nCCameraComponent.GetAzimuth(false)"), "nil");

    // Twenty letters go into 16 bytes: fifteen are kept and the last byte stays the terminator.
    ASSERT_TRUE(Run("nCCameraComponent.SetName(true, 'abcdefghijklmnopqrst')"));
    EXPECT_EQ(std::string(gRecord.mName), "abcdefghijklmno");
    EXPECT_EQ(gRecord.mName[15], '\0');
    EXPECT_EQ(gRecord.mTarget, 0u); // the next field is untouched
    EXPECT_EQ(Global("nCCameraComponent.GetName(true)"), "abcdefghijklmno");

    // Four values for three elements: 4 + 5 + 6 = 15, and the 7 is dropped.
    ASSERT_TRUE(Run("nCCameraComponent.SetSlots(true, {4, 5, 6, 7})"));
    EXPECT_EQ(gRecord.mSlots[0] + gRecord.mSlots[1] + gRecord.mSlots[2], 15);
    EXPECT_EQ(gRecord.mTime, 0u);
    EXPECT_EQ(Global("#nCCameraComponent.GetSlots(true)"), "3");

    // 64-bit values travel as decimal strings, since a Lua number held as a double is exact only
    // up to 2^53. The field is unsigned, but the text is read and written as signed, so a negative
    // value survives the round trip.
    ASSERT_TRUE(Run("nCCameraComponent.SetTime(true, '-12345678901')"));
    EXPECT_EQ(int64_t(gRecord.mTime), -12345678901);
    EXPECT_EQ(Global("nCCameraComponent.GetTime(true)"), "-12345678901");
    ASSERT_TRUE(Run("nCCameraComponent.SetOffset(true, {1, 2, 3, 4})"));
    // The setter takes one table, but the getter returns four separate values; the braces gather
    // them again.
    EXPECT_EQ(Global("table.concat({nCCameraComponent.GetOffset(true)}, ',')"), "1,2,3,4");
    // 258 is 0x102, and only the low byte, 2, fits the field.
    ASSERT_TRUE(Run("nCCameraComponent.SetSmall(true, 258)"));
    EXPECT_EQ(gRecord.mSmall, 2);
}

TEST_F(Bindings, ALightUserdataFillsOnlyTheFieldsElementSize)
{
    ASSERT_TRUE(RegisterTypeAccessors(mLua.GetState(), mType, &RecordOfFirstArgument));
    lua_State* L = mLua.GetState();
    // The fill pattern makes a write beyond the first byte visible; zeros could hide one.
    std::memset(gRecord.mTail, 0xAA, sizeof gRecord.mTail);
    lua_getglobal(L, "nCCameraComponent");
    lua_getfield(L, -1, "SetTail");
    lua_pushboolean(L, 1);
    lua_pushlightuserdata(L, HandleToLua(0x01020304u));
    // The call pops the function and its two arguments, which leaves the namespace table on top
    // for the next lua_getfield.
    ASSERT_EQ(lua_pcall(L, 2, 0, 0), 0);
    // The low byte of 0x01020304 is 0x04, and the neighbouring byte keeps its pattern.
    EXPECT_EQ(gRecord.mTail[0], 0x04);
    EXPECT_EQ(gRecord.mTail[1], 0xAA);
    lua_getfield(L, -1, "SetTarget");
    lua_pushboolean(L, 1);
    lua_pushlightuserdata(L, HandleToLua(0xFEDCBA98u));
    ASSERT_EQ(lua_pcall(L, 2, 0, 0), 0);
    EXPECT_EQ(gRecord.mTarget, 0xFEDCBA98u);
    // An asset field does not take the raw value as the tObjID field above does: mModel stays 0.
    lua_getfield(L, -1, "SetModel");
    lua_pushboolean(L, 1);
    lua_pushlightuserdata(L, HandleToLua(0x1000u)); // a made-up asset
    ASSERT_EQ(lua_pcall(L, 2, 0, 0), 0);
    EXPECT_EQ(gRecord.mModel, 0u);
    lua_settop(L, 0);
}

TEST_F(Bindings, TablesReadIntoRecordsByFieldNameInAnyCase)
{
    lua_State* L = mLua.GetState();
    // The key [1] and the key "nothing" match no field. 3.9 is cut to 3, a short list for slots
    // leaves the remaining elements at 0, and in offset the 'x' is skipped without leaving a gap,
    // so the 5 finds no room.
    ASSERT_EQ(luaL_loadstring(L, "return { AZIMUTH = 1.5, Count = 3.9, flag = true, [1] = 99, nothing = 4,"
                                 " offset = {1, 2, 'x', 3, 4, 5}, slots = {8} }"),
              0);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    ReadLuaTableIntoRecord(L, -1, &gRecord, mType);
    lua_settop(L, 0);
    EXPECT_EQ(gRecord.mAzimuth, 1.5f);
    EXPECT_EQ(gRecord.mCount, 3);
    EXPECT_EQ(gRecord.mFlag, 1);
    EXPECT_EQ(gRecord.mSlots[0], 8);
    EXPECT_EQ(gRecord.mSlots[1], 0);
    // Numbers only, in the walk order of an array part: 1, 2, 3, 4.
    EXPECT_EQ(gRecord.mOffset[0], 1.0f);
    EXPECT_EQ(gRecord.mOffset[3], 4.0f);
}

namespace {

class ThreadData : public Bindings
{
protected:
    void SetUp() override
    {
        // Has to come first: it creates the Lua state that the namespaces are registered in.
        Bindings::SetUp();
        AddThreadDataNamespace();
        RegisterSimulatorNamespaces(mLua.GetState());
        mData.mSlots = mSlots;
        mData.mCount = 4;
    }
    // Runs code as a thread's function; the thread's resume result.
    int32_t RunInThread(const std::string& code, bool ownGlobals = false, bool withData = true)
    {
        // The body is defined by a chunk that runs in the shared globals, and a Lua function keeps
        // the environment it was defined in. An assignment to result therefore lands where Global
        // can read it, even when the thread has globals of its own.
        EXPECT_TRUE(Run("function nTest_Body() " + code + " end"));
        cLuaThread* thread = mLua.CreateThread(ownGlobals);
        // Must be set before Resume, because the body reads its slots while it runs.
        thread->mThreadData = withData ? &mData : nullptr;
        EXPECT_TRUE(thread->StartFunction("", "nTest_Body", 0, nullptr, 0));
        // -1 means the body ran to its end; a body that yields gives 0 instead.
        const int32_t result = thread->Resume();
        thread->Destroy();
        return result;
    }
    uint32_t mSlots[4] = {};
    cLuaThreadData mData;
};

} // namespace

TEST_F(ThreadData, SlotsShareIntegersFloatsAndHandles)
{
    // A slot holds raw bits: 1.5f is 0x3FC00000, which reads as the integer 1069547520.
    ASSERT_EQ(RunInThread("nThreadData.SetFloat(0, 1.5); result = nThreadData.GetInt(0)"), -1);
    EXPECT_EQ(Global("result"), "1069547520");
    // With four slots the valid indices are 0 to 3. Writes to -1 and 4 are dropped, and reads
    // there give 0.
    ASSERT_EQ(RunInThread("nThreadData.SetInt(1, -7); nThreadData.SetInt(-1, 5); nThreadData.SetInt(4, 5);"
                          "result = nThreadData.GetInt(1) .. ',' .. nThreadData.GetInt(-1) .. ',' .. nThreadData.GetInt(4)"),
              -1);
    EXPECT_EQ(Global("result"), "-7,0,0");
    EXPECT_EQ(mSlots[1], uint32_t(-7));
    EXPECT_EQ(mSlots[2] + mSlots[3], 0u);
    ASSERT_EQ(RunInThread("nThreadData.SetGUID(2, 77); result = nThreadData.GetGUID(2) == nThreadData.GetGUID(2)"), -1);
    EXPECT_EQ(mSlots[2], 77u);
    // Slot 0 still holds 1.5 from the first run, yet a thread without data reads 0. Had the 3 been
    // stored, it would read as a tiny non-zero float.
    ASSERT_EQ(RunInThread("nThreadData.SetInt(0, 3); result = nThreadData.GetFloat(0)", false, false), -1);
    EXPECT_EQ(Global("result"), "0");
}

TEST_F(ThreadData, OutsideAThreadEveryFunctionRaisesAnError)
{
    // pcall returns false and then the message, so select(2, ...) picks out the message.
    EXPECT_EQ(Global("select(2, pcall(nThreadData.GetInt, 0))"), kNoThreadError);
    // A coroutine made by a script has no cLuaThread behind it and is refused just like the main
    // state.
    EXPECT_EQ(Global("select(2, coroutine.resume(coroutine.create(function() return nThreadData.SetInt(0, 1) end)))"),
              kNoThreadError);
    EXPECT_EQ(Global("select(2, pcall(nThreadData.CreatePrivateTable))"),
              "Unable to create a private table for this thread, because it doesn't have a private global environment!\n");
}

TEST_F(ThreadData, PrivateTablesLiveInTheThreadsOwnGlobals)
{
    // A second CreatePrivateTable replaces the first with a fresh table, hence b.x is nil and the
    // call without a name returns b. With a name, the lookup goes to the thread's globals, where
    // math is found and an unknown name gives nil.
    ASSERT_EQ(RunInThread("local a = nThreadData.CreatePrivateTable(); a.x = 1;"
                          "local b = nThreadData.CreatePrivateTable(); result = tostring(b.x) .. tostring(a ~= b)"
                          " .. tostring(nThreadData.GetPrivateTable() == b) .. tostring(nThreadData.GetPrivateTable('math') == math)"
                          " .. tostring(nThreadData.GetPrivateTable('never'))",
                          true),
              -1);
    EXPECT_EQ(Global("result"), "niltruetruetruenil");
    EXPECT_EQ(Global("_PRIVATETHREADTABLE"), "nil"); // not in the shared globals
    ASSERT_EQ(RunInThread("result = select(2, pcall(nThreadData.GetPrivateTable))"), -1);
    EXPECT_EQ(Global("result"),
              "Unable to retrieve private table for this thread, because it doesn't have a private global environment!\n");
}

#include "lua/LuaObjectArguments.h"

#include "gameplay/IObjectManager.h"
#include "simulator/core/TrundleSystems.h"

#include <map>

namespace {

// Resolves handles from a table; every other operation does nothing.
class cHandleTable : public Gameplay::IObjectManager
{
public:
    void SetSimulator(cGameSimulator*) override {}
    void RegisterPool(cObjectPoolT*, Gameplay::GameObjectAllocFn, Gameplay::GameObjectFreeFn) override {}
    cGameObject* CreateObject(const Gameplay::cObjectCreateRequest&) override { return nullptr; }
    cGameObject* CreateObject(const OV::cTarnMarker&, const void*, int32_t) override { return nullptr; }
    void DestroyObject(uint32_t handle) override { mObjects.erase(handle); }
    void DestroyAllObjects() override { mObjects.clear(); }
    void ReleasePool() override {}
    // An unknown or erased handle gives null, never a stale pointer.
    cGameObject* FindObject(uint32_t handle) override
    {
        auto found = mObjects.find(handle);
        return found == mObjects.end() ? nullptr : found->second;
    }
    int32_t FirstIndex() override { return -1; }
    cGameObject* NextObject(int32_t&) override { return nullptr; }
    const void* GetSourceMarker(const cGameObject&) override { return nullptr; }
    float GetFootprintRadius(const cGameObject&) override { return 0.0f; }
    void LobObject(cGameObject&, const float*, float, float) override {}
    // Holds borrowed pointers: erasing an entry does not free the object, so handles can map to
    // static storage.
    std::map<uint32_t, cGameObject*> mObjects;
};

} // namespace

TEST_F(Bindings, ObjectArgumentsResolveThroughTheCurrentObjectManager)
{
    // Only the addresses matter. No cGameObject is built in these bytes, so the pointers must not
    // be dereferenced.
    alignas(8) static uint8_t storage[2][16];
    auto* first = reinterpret_cast<cGameObject*>(storage[0]);
    auto* high = reinterpret_cast<cGameObject*>(storage[1]);
    cHandleTable objects;
    objects.mObjects[0x00010005u] = first;
    objects.mObjects[0x01000001u] = high; // above 2^24
    cTrundleSystems systems;
    systems.mObjectManager = &objects;
    // Use only EXPECT checks between here and the restore at the end. A failing ASSERT would
    // return early and leave the current pointer aimed at a local that is gone.
    cTrundleSystems* previous = cTrundleSystems::GetCurrent();
    cTrundleSystems::SetCurrent(&systems);

    lua_State* L = mLua.GetState();
    lua_pushnumber(L, 0);
    lua_pushnil(L);
    // The same number as the first handle, 0x00010005 or 65541, but as text, which is not
    // accepted.
    lua_pushstring(L, "65541");
    lua_pushlightuserdata(L, HandleToLua(0x00010005u));
    lua_pushnumber(L, 65541);
    lua_pushnumber(L, 16777217); // a double holds it, so the number resolves
    EXPECT_EQ(GetObjectFromArgument(L, 1), nullptr);
    EXPECT_EQ(GetObjectFromArgument(L, 2), nullptr);
    EXPECT_EQ(GetObjectFromArgument(L, 3), nullptr);
    EXPECT_EQ(GetObjectFromArgument(L, 4), first);
    EXPECT_EQ(GetObjectFromArgument(L, 5), first);
    EXPECT_EQ(GetObjectFromArgument(L, 6), high);
    // Each call looks the handle up again, so the userdata that resolved a moment ago now gives
    // null.
    objects.DestroyObject(0x00010005u);
    EXPECT_EQ(GetObjectFromArgument(L, 4), nullptr);
    // Without a current system even a handle still in the table resolves to null.
    cTrundleSystems::SetCurrent(nullptr);
    EXPECT_EQ(GetObjectFromArgument(L, 6), nullptr);
    lua_settop(L, 0);
    cTrundleSystems::SetCurrent(previous);
}
