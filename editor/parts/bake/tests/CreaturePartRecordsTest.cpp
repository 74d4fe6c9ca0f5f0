/*
 * Builds attachment and child model records around a counting stub and checks that both kinds take
 * one reference, store the same two transforms and give up the previous resource when rebuilt.
 */
#include "editor/parts/bake/CreaturePartRecords.h"

#include "app/resources/IResourceFactory.h"
#include "graphics/core/maths/Transform.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Release doesn't delete at 0, so the stub can live on the stack and its count can be read after a
// record lets go.
class CountedResource final : public IResourceObject
{
public:
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }
    int32_t mCount = 1;
    Zo::ResourceKey mKey;
    ~CountedResource() override = default;
};

Transform Placed()
{
    Transform t;
    const float position[3] = {1, -2, 3};
    t.SetPosition(position);
    t.SetScale(2.5f);
    return t;
}

TEST(CreaturePartRecords, BothRecordsHoldTheirResourceAndTheBaseTransform)
{
    cCreaturePartRecords records;
    const Transform base = Placed();
    const Transform identity;
    for (bool child : {false, true}) {
        SCOPED_TRACE(child ? "child model" : "attachment");
        CountedResource resource;
        cGameModel::Attachment record;
        // The fill makes the later zero check meaningful: the bytes behind the transform must be
        // cleared by the builder.
        record.mBlock0.fill(0xAB);
        if (child)
            records.MakeChildModelRecord(record, base, &resource, nullptr);
        else
            records.MakeAttachmentRecord(record, base, &resource, nullptr);
        // One reference from the stub's initial count and one held by the record.
        EXPECT_EQ(resource.mCount, 2);
        EXPECT_EQ(record.mResource, &resource);
        EXPECT_EQ(record.mWord, 0xFFFFFFFFu);
        EXPECT_EQ(std::memcmp(record.mBlock0.data(), &identity, sizeof(Transform)), 0);
        EXPECT_EQ(std::memcmp(record.mBlock1.data(), &base, sizeof(Transform)), 0);
        for (size_t i = sizeof(Transform); i < record.mBlock0.size(); ++i)
            EXPECT_EQ(record.mBlock0[i], 0);
        // Building into a record that holds a resource drops the old reference.
        CountedResource next;
        records.MakeChildModelRecord(record, identity, &next, nullptr);
        EXPECT_EQ(resource.mCount, 1);
        EXPECT_EQ(next.mCount, 2);
        // A null resource still drops the old one. This matters here because next goes out of
        // scope before record does.
        records.MakeChildModelRecord(record, identity, nullptr, nullptr);
        EXPECT_EQ(next.mCount, 1);
        EXPECT_EQ(record.mResource, nullptr);
    }
}

} // namespace
