// The game client's loot inventory: made through the installed maker with the game systems,
// registered for its messages, handed to the editor set-up's component container and released
// when the systems go.
#include "client/tests/support/GameClientFixture.h"

#include "client/game/ClientPartsFactory.h"
#include "client/game/EditorSetup.h"
#include "app/shell/states/EditorState.h"

#include <gtest/gtest.h>

namespace {

// Follows one inventory through two owners, the client and an editor set-up, by its reference
// count and its registration flag. A recording object held by the fixture reaches the client
// through a maker function in the global parts factory, so the maker is put in place before the
// base fixture sets up. The count then goes from 1 to 2 with the set-up, back to 1 when the client
// is destroyed and to 0 when the set-up is released.
class cRecordingInventory final : public ILootInventory
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    // Counts down without deleting, because the object is a member of the fixture; the count can
    // still be read after the last release.
    int32_t Release() override { return --mRefCount; }
    void* QueryInterface(uint32_t id) override { return id == kLootInventoryInterfaceId ? this : nullptr; }
    uint32_t GetTypeId() const override { return 0x09E7E9D8; }
    void RegisterMessages() override { mRegistered = true; }
    void UnregisterMessages() override { mRegistered = false; }
    uint32_t GetItemCount() const override { return 0; }
    uint32_t GetTemplateCount() const override { return 0; }

    int32_t mRefCount = 0;
    bool mRegistered = false;
};

cRecordingInventory* gInventory = nullptr;

ILootInventory* MakeInventory()
{
    // The caller receives a reference already counted, which is the 1 the test finds after
    // creation.
    gInventory->AddRef();
    return gInventory;
}

class GameClientLootInventoryTest : public GameClientFixture
{
protected:
    void SetUp() override
    {
        gInventory = &mInventory;
        gClientPartsFactory.mMakeLootInventory = &MakeInventory;
        GameClientFixture::SetUp();
    }
    void TearDown() override
    {
        GameClientFixture::TearDown();
        gClientPartsFactory.mMakeLootInventory = nullptr;
        gInventory = nullptr;
    }
    cRecordingInventory mInventory;
};

TEST_F(GameClientLootInventoryTest, TheInventoryLivesWithTheGameSystemsAndIsTheEditorComponent)
{
    ASSERT_NE(mClient, nullptr);
    EXPECT_EQ(mClient->GetLootInventory(), &mInventory);
    EXPECT_TRUE(mInventory.mRegistered);
    EXPECT_EQ(mInventory.mRefCount, 1);

    auto* setup = new cEditorSetup();
    setup->AddRef();
    setup->SetLootInventory(mClient->GetLootInventory());
    EXPECT_EQ(mInventory.mRefCount, 2);
    EXPECT_EQ(cEditorState::GetEditorComponent(setup->GetComponentContainer()),
              static_cast<IEditorComponent*>(&mInventory));
    // An id that no component answers gives null, so the container does not just hand out whatever
    // it holds.
    EXPECT_EQ(setup->GetComponentContainer()->FindComponent(0x12345678), nullptr);

    cGameClient::Destroy(mClient);
    mClient = nullptr;
    EXPECT_FALSE(mInventory.mRegistered);
    EXPECT_EQ(mInventory.mRefCount, 1);
    setup->Release();
    EXPECT_EQ(mInventory.mRefCount, 0);
}

TEST(GameClientLootInventoryAbsentTest, ASetUpWithoutInventoryHasNoEditorComponent)
{
    auto* setup = new cEditorSetup();
    setup->AddRef();
    EXPECT_EQ(cEditorState::GetEditorComponent(setup->GetComponentContainer()), nullptr);
    setup->Release();
}

} // namespace
