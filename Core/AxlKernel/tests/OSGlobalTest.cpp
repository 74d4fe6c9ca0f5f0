#include "Core/AxlKernel/memory/OSGlobal.h"

#include <gtest/gtest.h>

namespace {

using Zo::StdC::GetOSGlobal;
using Zo::StdC::OSGlobal;
using Zo::StdC::OSGlobalWord;
using Zo::StdC::ReleaseOSGlobal;

int gCreated = 0;

OSGlobal* CreateWord()
{
    ++gCreated;
    auto* r = new OSGlobalWord();
    r->mPayload = 1;
    return r;
}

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
    EXPECT_FALSE(ReleaseOSGlobal(other));
    EXPECT_TRUE(ReleaseOSGlobal(other));
    delete static_cast<OSGlobalWord*>(other);
}

TEST(OSGlobal, UnknownIdWithoutCreatorCreatesNothing)
{
    const uint32_t id = 0x7E570010;
    EXPECT_EQ(GetOSGlobal(id, nullptr), nullptr);
    EXPECT_EQ(GetOSGlobal(id, CreateNothing), nullptr);
    EXPECT_EQ(GetOSGlobal(id, nullptr), nullptr);
    EXPECT_FALSE(ReleaseOSGlobal(nullptr));
}

} // namespace
