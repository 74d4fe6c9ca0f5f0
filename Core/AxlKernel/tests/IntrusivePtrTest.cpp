#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/memory/UseCounted.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zostl::intrusive_ptr;

// Records destruction and what the count read inside the destructor.
struct Log
{
    int destroyed = 0;
    int32_t countInDestructor = -1;
};

template <class TCount>
class cCounted : public Zo::RefCountTemplate<TCount>
{
public:
    explicit cCounted(Log* log, cCounted* child = nullptr) : mpLog(log), mpChild(child) {}
    ~cCounted() override
    {
        ++mpLog->destroyed;
        mpLog->countInDestructor = this->GetRefCount();
        // A reference taken and dropped during destruction must not delete a second time.
        this->AddRef();
        this->Release();
        if (mpChild)
            mpChild->Release();
    }
    Log* mpLog;
    cCounted* mpChild;
};

template <class TCount>
class RefCountTemplateTest : public ::testing::Test
{
};
using CountTypes = ::testing::Types<int32_t, std::atomic<int32_t>>;
TYPED_TEST_SUITE(RefCountTemplateTest, CountTypes);

TYPED_TEST(RefCountTemplateTest, LastReleaseDeletesOnceWithCountOne)
{
    Log log;
    auto* obj = new cCounted<TypeParam>(&log);
    EXPECT_EQ(obj->GetRefCount(), 0);
    EXPECT_EQ(obj->AddRef(), 1);
    EXPECT_EQ(obj->AddRef(), 2);
    EXPECT_EQ(obj->Release(), 1);
    EXPECT_EQ(log.destroyed, 0);
    EXPECT_EQ(obj->Release(), 0);
    EXPECT_EQ(log.destroyed, 1);
    EXPECT_EQ(log.countInDestructor, 1);
}

TYPED_TEST(RefCountTemplateTest, DecrementCountReturnsTheCountLeftAndKeepsOneForTheLast)
{
    TypeParam count{3};
    EXPECT_EQ(Zo::DecrementCount(count), 2);
    EXPECT_EQ(Zo::DecrementCount(count), 1);
    EXPECT_EQ(Zo::ReadCount(count), 1);
    EXPECT_EQ(Zo::DecrementCount(count), 0); // the caller deletes
    EXPECT_EQ(Zo::ReadCount(count), 1);
}

TYPED_TEST(RefCountTemplateTest, ReleaseRefNoDeleteNeverGoesBelowOne)
{
    Log log;
    auto* obj = new cCounted<TypeParam>(&log);
    obj->AddRef();
    obj->AddRef();
    zostl::ReleaseRefNoDelete(obj);
    EXPECT_EQ(obj->GetRefCount(), 1);
    zostl::ReleaseRefNoDelete(obj);
    EXPECT_EQ(obj->GetRefCount(), 1);
    EXPECT_EQ(log.destroyed, 0);
    cCounted<TypeParam>* none = nullptr;
    zostl::ReleaseRefNoDelete(none);
    delete obj; // the owner deletes it itself
}

TYPED_TEST(RefCountTemplateTest, HolderAssignReferencesNewBeforeReleasingOld)
{
    using T = cCounted<TypeParam>;
    Log childLog, parentLog;
    T* child = new T(&childLog);
    child->AddRef(); // held only by the parent
    T* holder = nullptr;
    zostl::IntrusivePtrAssign(holder, new T(&parentLog, child));
    ASSERT_EQ(holder->GetRefCount(), 1);

    // Assign the child, reachable only through the old object whose count is 1.
    zostl::IntrusivePtrAssign(holder, child);
    EXPECT_EQ(parentLog.destroyed, 1);
    EXPECT_EQ(childLog.destroyed, 0);
    EXPECT_EQ(holder, child);
    EXPECT_EQ(child->GetRefCount(), 1);

    // Its own pointer again: no change.
    zostl::IntrusivePtrAssign(holder, child);
    EXPECT_EQ(child->GetRefCount(), 1);

    zostl::IntrusivePtrReset(holder);
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(childLog.destroyed, 1);
    zostl::IntrusivePtrReset(holder); // null: nothing
}

TEST(IntrusivePtr, PlainAndAtomicNamedAssignments)
{
    Log a, b;
    using Plain = cCounted<int32_t>;
    using Atomic = cCounted<std::atomic<int32_t>>;
    Plain* plain = nullptr;
    zostl::RefCountPtrAssign(plain, new Plain(&a));
    EXPECT_EQ(plain->GetRefCount(), 1);
    zostl::RefCountPtrAssign(plain, static_cast<Plain*>(nullptr));
    EXPECT_EQ(a.destroyed, 1);

    Atomic* first = nullptr;
    zostl::IntrusivePtrAssign(first, new Atomic(&b));
    Atomic* second = nullptr;
    zostl::AtomicRefCountPtrCopy(second, first);
    EXPECT_EQ(first->GetRefCount(), 2);
    zostl::AtomicRefCountPtrRelease(second); // the holder keeps its value
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->GetRefCount(), 1);
    zostl::AtomicRefCountPtrRelease(first);
    EXPECT_EQ(b.destroyed, 1);
}

TEST(IntrusivePtr, ReleaseRangeSkipsNulls)
{
    using Atomic = cCounted<std::atomic<int32_t>>;
    Log log;
    Atomic* holders[4] = {new Atomic(&log), nullptr, new Atomic(&log), nullptr};
    holders[0]->AddRef();
    holders[2]->AddRef();
    holders[2]->AddRef();
    zostl::AtomicRefCountPtrReleaseRange(holders, holders + 4);
    EXPECT_EQ(log.destroyed, 1);
    EXPECT_EQ(holders[2]->GetRefCount(), 1);
    zostl::AtomicRefCountPtrRelease(holders[2]);
    EXPECT_EQ(log.destroyed, 2);
}

// An IRefCount implementation whose counts the tests can read.
class cComObject : public Zo::COM::IRefCount
{
public:
    explicit cComObject(int* destroyed) : mpDestroyed(destroyed) {}
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override
    {
        if (--mCount == 0)
        {
            delete this;
            return 0;
        }
        return mCount;
    }
    int32_t mCount = 0;

private:
    ~cComObject() override { ++*mpDestroyed; }
    int* mpDestroyed;
};

TEST(IntrusivePtr, CopyBackwardAssignsEveryHolder)
{
    int destroyed = 0;
    auto* x = new cComObject(&destroyed);
    auto* y = new cComObject(&destroyed);
    Zo::COM::IRefCount* holders[4] = {};
    zostl::IntrusivePtrAssign(holders[0], static_cast<Zo::COM::IRefCount*>(x));
    zostl::IntrusivePtrAssign(holders[1], static_cast<Zo::COM::IRefCount*>(y));
    // Shift [0, 2) one place up, as an insert at the front does.
    Zo::COM::IRefCount** start = zostl::IntrusivePtrCopyBackward(holders, holders + 2, holders + 3);
    EXPECT_EQ(start, holders + 1);
    EXPECT_EQ(holders[1], x);
    EXPECT_EQ(holders[2], y);
    EXPECT_EQ(x->mCount, 2);
    EXPECT_EQ(y->mCount, 1);
    for (auto*& h : holders)
        zostl::IntrusivePtrReset(h);
    EXPECT_EQ(destroyed, 2);
}

TEST(IntrusivePtr, HolderClassKeepsObjectAlive)
{
    Log log;
    using T = cCounted<std::atomic<int32_t>>;
    {
        intrusive_ptr<T> a(new T(&log));
        intrusive_ptr<T> b = a;
        EXPECT_EQ(a->GetRefCount(), 2);
        intrusive_ptr<T> c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(a->GetRefCount(), 2);
        intrusive_ptr<T>& alias = a;
        a = alias; // self-assignment
        EXPECT_EQ(c->GetRefCount(), 2);
        c.reset();
        EXPECT_EQ(a->GetRefCount(), 1);
        std::vector<intrusive_ptr<T>> many(3, a);
        EXPECT_EQ(a->GetRefCount(), 4);
    }
    EXPECT_EQ(log.destroyed, 1);
}

class cOwner : public Zo::IUseCountOwner
{
public:
    void ReleaseObject(Zo::cUseCounted* object) override { mReturned.push_back(object); }
    std::vector<Zo::cUseCounted*> mReturned;
};

TEST(IntrusivePtr, AssignCountedHandsLastUseBackToOwner)
{
    cOwner owner;
    Zo::cUseCounted a, b;
    a.mpOwner = &owner;
    b.mpOwner = &owner;
    Zo::cUseCounted* holder = nullptr;
    Zo::IntrusivePtrAssignCounted(holder, &a);
    Zo::cUseCounted* other = nullptr;
    Zo::IntrusivePtrAssignCounted(other, &a);
    EXPECT_EQ(a.mUseCount, 2);

    Zo::IntrusivePtrAssignCounted(other, &b); // a still used by holder: decrement only
    EXPECT_EQ(a.mUseCount, 1);
    EXPECT_TRUE(owner.mReturned.empty());

    Zo::IntrusivePtrAssignCounted(holder, static_cast<Zo::cUseCounted*>(nullptr));
    ASSERT_EQ(owner.mReturned.size(), 1u);
    EXPECT_EQ(owner.mReturned[0], &a);
    EXPECT_EQ(holder, nullptr);
}

} // namespace
