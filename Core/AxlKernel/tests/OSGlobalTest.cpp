/*
 * Exercises a registry of reference-counted records looked up by a 32-bit id. A lookup raises the
 * count of an existing record, or calls the supplied creator when there is none. Each release of a
 * record lowers the count, and the one that returns true leaves the record to the caller to
 * delete. Records outlive a single test, so each test uses ids of its own and pairs every
 * successful lookup with a release. The last test does the same across a library loaded with
 * dlopen.
 */
#include "Core/AxlKernel/memory/OSGlobal.h"

#include "Core/AxlKernel/memory/GlobalNew.h"
#include "testing/paths/TestPaths.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

using Zo::StdC::GetOSGlobal;
using Zo::StdC::OSGlobal;
using Zo::StdC::OSGlobalWord;
using Zo::StdC::ReleaseOSGlobal;

// Counts CreateWord calls over the whole run, so a test that checks it must set it to zero first.
int gCreated = 0;

OSGlobal* CreateWord()
{
    ++gCreated;
    auto* r = new OSGlobalWord();
    r->mPayload = 1;
    return r;
}

// Stands for a creator that fails: the lookup then returns null and must not register anything.
OSGlobal* CreateNothing() { return nullptr; }

TEST(OSGlobal, LookupCreateCountAndLastRelease)
{
    const uint32_t id = 0x7E570001;
    gCreated = 0;
    OSGlobal* a = GetOSGlobal(id, CreateWord);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->mId, id);
    EXPECT_EQ(a->mRefCount.load(), 1);
    OSGlobal* b = GetOSGlobal(id, CreateWord);
    // A null creator makes this a pure lookup, but a hit still counts: 1 from the creation, then
    // 2, now 3.
    OSGlobal* c = GetOSGlobal(id, nullptr);
    EXPECT_EQ(b, a);
    EXPECT_EQ(c, a);
    EXPECT_EQ(gCreated, 1);
    EXPECT_EQ(a->mRefCount.load(), 3);
    EXPECT_EQ(static_cast<OSGlobalWord*>(a)->mPayload, 1u);

    // Another id is another record.
    OSGlobal* other = GetOSGlobal(id + 1, CreateWord);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, a);

    EXPECT_FALSE(ReleaseOSGlobal(a));
    EXPECT_FALSE(ReleaseOSGlobal(a));
    EXPECT_TRUE(ReleaseOSGlobal(a));   // last: unlinked, the caller destroys it
    delete static_cast<OSGlobalWord*>(a);
    EXPECT_EQ(GetOSGlobal(id, nullptr), nullptr);
    // The other record is untouched.
    EXPECT_EQ(GetOSGlobal(id + 1, nullptr), other);
    // The lookup just above took a second reference, so the first release returns false and only
    // the second returns true.
    EXPECT_FALSE(ReleaseOSGlobal(other));
    EXPECT_TRUE(ReleaseOSGlobal(other));
    delete static_cast<OSGlobalWord*>(other);
}

TEST(OSGlobal, UnknownIdWithoutCreatorCreatesNothing)
{
    const uint32_t id = 0x7E570010;
    EXPECT_EQ(GetOSGlobal(id, nullptr), nullptr);
    EXPECT_EQ(GetOSGlobal(id, CreateNothing), nullptr);
    // Looks again without a creator to show that the failed creation left no empty record behind.
    EXPECT_EQ(GetOSGlobal(id, nullptr), nullptr);
    EXPECT_FALSE(ReleaseOSGlobal(nullptr));
}

// A plug-in that links the library has its own copy of every static, yet finds the records
// of the executable, the general allocator's among them.
TEST(OSGlobal, APlugInThatLinksTheLibrarySharesTheRecords)
{
    EXPECT_NE(dlsym(RTLD_DEFAULT, Zo::StdC::kOSGlobalSlotSymbol), nullptr); // the executable offers its slot

    const uint32_t id = 0x7E570020;
    OSGlobal* mine = GetOSGlobal(id, CreateWord);
    ASSERT_NE(mine, nullptr);
    // RTLD_LOCAL keeps the plug-in's symbols out of the global scope, so its functions are fetched
    // through the handle below.
    void* plugin = dlopen(QmTest::TestPathText("QM_TEST_LINKED_PLUGIN"), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(plugin, nullptr) << dlerror();
    using FindFunction = OSGlobal* (*)(uint32_t);
    using ReleaseFunction = bool (*)(OSGlobal*);
    using AllocatorFunction = void* (*)();
    auto find = reinterpret_cast<FindFunction>(dlsym(plugin, "QmLinkedPluginGetOSGlobal"));
    auto release = reinterpret_cast<ReleaseFunction>(dlsym(plugin, "QmLinkedPluginReleaseOSGlobal"));
    auto allocator = reinterpret_cast<AllocatorFunction>(dlsym(plugin, "QmLinkedPluginGlobalAllocator"));
    ASSERT_TRUE(find && release && allocator);

    OSGlobal* theirs = find(id);
    EXPECT_EQ(theirs, mine);
    EXPECT_EQ(mine->mRefCount.load(), 2);
    EXPECT_EQ(allocator(), static_cast<void*>(Zo::GetGlobalAllocator()));
    EXPECT_EQ(find(id + 1), nullptr); // unknown there as here
    // Drops the reference taken inside the plug-in, from 2 to 1; false because this side still
    // holds one.
    if (theirs) {
        EXPECT_FALSE(release(theirs));
    }
    EXPECT_EQ(dlclose(plugin), 0);

    // The records outlive the plug-in.
    EXPECT_EQ(GetOSGlobal(id, nullptr), mine);
    EXPECT_FALSE(ReleaseOSGlobal(mine));
    EXPECT_TRUE(ReleaseOSGlobal(mine));
    delete static_cast<OSGlobalWord*>(mine);
}

} // namespace
