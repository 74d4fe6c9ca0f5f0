/*
 * Drives both roles of the screen texture source with fake services that count texture uses and
 * store each draw request. Tables of kinds and keys check which components are accepted, what
 * becomes active and which variant is drawn. Other tests check that listed textures load once,
 * that everything is released, and that a snapshot selected during a capture waits for its
 * message.
 */
#include "graphics/core/renderer/filters/ScreenTextureSource.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <gtest/gtest.h>

#include <vector>

using namespace OV::Graphics;

namespace {

// Makes a pointer that is only compared, never dereferenced.
cTexture* Fake(uintptr_t n) { return reinterpret_cast<cTexture*>(n); }

// Textures are fake addresses counted by use; variants are the addresses 0x100 + index.
class SourceServices final : public IScreenSourceServices
{
public:
    // The group is ignored, so instance 7 gives address 0x1007 whatever its group. Each attempt is
    // recorded, failed ones included.
    cTexture* LoadTexture(uint32_t instance, uint32_t) override
    {
        mLoaded.push_back(instance);
        if (instance == kMissing)
            return nullptr;
        ++mLive;
        return Fake(0x1000 + instance);
    }
    cTexture* AcquireCameraSnapshot() override
    {
        if (!mHasCamera)
            return nullptr;
        // Each acquire counts as a use even though the address is the same, so a source that
        // forgets to release the old raster leaves mLive above zero.
        ++mLive;
        return Fake(kCamera);
    }
    void ReleaseTexture(cTexture*) override { --mLive; }
    bool IsCaptureRunning() override { return mCapture; }
    void* FindMaterialVariant(int32_t index) override { return reinterpret_cast<void*>(uintptr_t(0x100 + index)); }
    void DrawSource(const ScreenSourceDraw& draw) override { mDraws.push_back(draw); }

    static constexpr uint32_t kMissing = 0xDEAD;
    static constexpr uintptr_t kCamera = 0xCA00;
    bool mHasCamera = true;
    bool mCapture = false;
    int32_t mLive = 0;
    std::vector<uint32_t> mLoaded;
    std::vector<ScreenSourceDraw> mDraws;
};

// The same value as the source's own marker for no key, which is private to its .cpp file.
constexpr ScreenSourceKey kNone{0xFFFFFFFF, 0xFFFFFFFF};

TEST(ScreenTextureSource, TextureSourceKinds)
{
    struct Case
    {
        int32_t kind;
        ScreenSourceKey key;
        bool hasCamera;
        bool accepted, active;
        uintptr_t texture;
    };
    // Columns are kind, key, whether a raster exists, accepted, active and the expected address.
    // Accepted and active differ when no key is given and no raster is used: the call succeeds,
    // yet a fresh source stays inactive.
    const Case cases[] = {
        {3, {7, 0}, true, false, false, 0},                                     // another kind
        {4, {ScreenTextureSource::kNoTextureKey, 0}, true, true, true, 0},      // active without a texture
        {4, {7, 0}, true, true, true, 0x1007},                                  // the kind-4 texture
        {4, {SourceServices::kMissing, 0}, true, false, false, 0},              // not loaded
        {5, {9, 0}, true, true, true, 0x1009},                                  // listed
        {5, {ScreenTextureSource::kCameraSnapshotKey, 0}, true, true, true, SourceServices::kCamera},
        {5, kNone, true, true, true, SourceServices::kCamera},                  // the camera raster when there is one
        {5, kNone, false, true, false, 0},                                      // else the key is cleared
        {4, kNone, true, true, false, 0},
    };
    // Services and source are new for each case, so no active state or texture carries over from
    // the one before.
    for (const Case& c : cases)
    {
        SourceServices services;
        services.mHasCamera = c.hasCamera;
        {
            // The inner scope ends the source's life before the use count is read, which makes its
            // destructor part of the test.
            ScreenTextureSource source(ScreenTextureSource::Role::Texture, &services);
            source.Start(nullptr);
            int32_t next = 0;
            EXPECT_EQ(source.SetSourceTexture(c.kind, c.key, next), c.accepted) << c.kind << " " << c.key.mInstance;
            EXPECT_EQ(next, c.kind + 1);
            EXPECT_EQ(source.IsActive(), c.active) << c.kind << " " << c.key.mInstance;
            EXPECT_EQ(source.GetTexture(), Fake(c.texture)) << c.kind << " " << c.key.mInstance;
            source.Draw();
            // ASSERT guards the access to mDraws[0] below; an inactive source must not have
            // reached DrawSource.
            ASSERT_EQ(services.mDraws.size(), c.active ? 1u : 0u);
            if (c.active)
            {
                EXPECT_EQ(services.mDraws[0].mVariantIndex, c.kind);
                // The fake variant address is 0x100 + kind, so 0x104 or 0x105 here. It shows that
                // Start filled the table entry that Draw picks.
                EXPECT_EQ(services.mDraws[0].mVariant, reinterpret_cast<void*>(uintptr_t(0x100 + c.kind)));
                EXPECT_TRUE(services.mDraws[0].mOwnViewer);
            }
        }
        EXPECT_EQ(services.mLive, 0) << "every texture is released";
    }
}

// Start is not called, as selecting and loading do not depend on it.
TEST(ScreenTextureSource, ListedKeysLoadOnceAndReleaseAtShutdown)
{
    SourceServices services;
    ScreenTextureSource source(ScreenTextureSource::Role::Texture, &services);
    int32_t next = 0;
    ASSERT_TRUE(source.SetSourceTexture(5, {9, 0}, next));
    ASSERT_TRUE(source.SetSourceTexture(5, {8, 0}, next));
    ASSERT_TRUE(source.SetSourceTexture(5, {9, 0}, next));
    // Selecting 9 a third time finds it in the map and goes back to list index 0, so the load list
    // stays at 9, 8.
    EXPECT_EQ(source.GetTexture(), Fake(0x1009));
    EXPECT_EQ(services.mLoaded, (std::vector<uint32_t>{9, 8}));
    // Clearing only stops drawing; the two textures stay loaded until Shutdown.
    source.ClearSource();
    source.Draw();
    EXPECT_TRUE(services.mDraws.empty());
    source.Shutdown();
    EXPECT_EQ(services.mLive, 0);
}

TEST(ScreenTextureSource, CameraSnapshotWaitsForTheCapture)
{
    Zo::Messaging::MessageServer server;
    ASSERT_TRUE(server.Init());
    SourceServices services;
    // Set before the keys are selected, because the source asks about the capture at that moment
    // and not again later.
    services.mCapture = true;
    ScreenTextureSource first(ScreenTextureSource::Role::Texture, &services);
    ScreenTextureSource second(ScreenTextureSource::Role::Variant, &services);
    first.Start(&server);
    second.Start(&server);
    int32_t next = 0;
    const ScreenSourceKey camera{ScreenTextureSource::kCameraSnapshotKey, 0};
    // Both roles share the snapshot path, so each takes its own use of the raster and waits.
    ASSERT_TRUE(first.SetSourceTexture(5, camera, next));
    ASSERT_TRUE(second.SetSourceVariant(2, camera, next));
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(first.IsPending());
    EXPECT_FALSE(second.IsActive());

    const float color[3] = {0.5f, 0.25f, 1.0f};
    // Colour and offset are stored whether or not the source is active, so values set while
    // waiting appear in the later draw.
    first.SetSourceColor(color, 0.75f);
    first.SetSourceViewOffset(-3.0f, 4.0f);
    auto* message = new OV::MessageBasicRC(kMsgCaptureDrawn, 1);
    // The test holds its own use across Send and gives it back afterwards.
    message->AddRef();
    server.Send(kMsgCaptureDrawn, message);
    message->Release();
    // One message activates both sources, so handling it in one does not keep it from the other.
    EXPECT_TRUE(first.IsActive());
    EXPECT_FALSE(first.IsPending());
    EXPECT_TRUE(second.IsActive());

    first.Draw();
    second.Draw();
    ASSERT_EQ(services.mDraws.size(), 2u);
    EXPECT_EQ(services.mDraws[0].mTexture, Fake(SourceServices::kCamera));
    EXPECT_EQ(services.mDraws[0].mOffset[0], -3.0f);
    EXPECT_EQ(services.mDraws[0].mOffset[1], 4.0f);
    // Alpha is passed separately and ends up as the fourth colour component.
    EXPECT_EQ(services.mDraws[0].mColor[3], 0.75f);
    EXPECT_EQ(services.mDraws[0].mColor[1], 0.25f);
    EXPECT_EQ(services.mDraws[1].mVariantIndex, 2 + 6) << "a textured variant source draws variant + 6";
    EXPECT_FALSE(services.mDraws[1].mOwnViewer);
    // The sources unregister while the server is still running; their destructors then find no
    // handler left to remove.
    first.Shutdown();
    second.Shutdown();
    server.Shutdown();
}

TEST(ScreenTextureSource, VariantSourceKinds)
{
    struct Case
    {
        int32_t kind;
        int32_t variant;
        bool second;
    };
    // Kinds 6 and 9 drop by 6 to variants 0 and 3 in the second mode. Kinds 4 and 12 lie outside
    // both ranges and fall to variant 1.
    const Case cases[] = {{0, 0, false}, {3, 3, false}, {6, 0, true}, {9, 3, true}, {4, 1, false}, {12, 1, false}};
    for (const Case& c : cases)
    {
        SourceServices services;
        ScreenTextureSource source(ScreenTextureSource::Role::Variant, &services);
        source.Start(nullptr);
        int32_t next = 0;
        ASSERT_TRUE(source.SetSourceVariant(c.kind, kNone, next));
        EXPECT_EQ(next, c.kind + 1);
        EXPECT_EQ(source.GetVariantIndex(), c.variant) << c.kind;
        EXPECT_EQ(source.IsSecondMode(), c.second) << c.kind;
        source.Draw();
        ASSERT_EQ(services.mDraws.size(), 1u);
        // No key means no texture, so nothing is added: kind 9 is drawn as 3, not 9.
        EXPECT_EQ(services.mDraws[0].mVariantIndex, c.variant) << "without a texture";
        EXPECT_EQ(services.mDraws[0].mTexture, nullptr);
    }
    SourceServices services;
    ScreenTextureSource source(ScreenTextureSource::Role::Variant, &services);
    int32_t next = 0;
    // A failed load is not entered in the map, and the next call with a loadable key works as
    // usual.
    EXPECT_FALSE(source.SetSourceVariant(1, {SourceServices::kMissing, 0}, next));
    EXPECT_TRUE(source.SetSourceVariant(1, {5, 0}, next));
    EXPECT_EQ(source.GetTexture(), Fake(0x1005));
    // The role check refuses the call before a texture is loaded, although key 5 could be loaded.
    EXPECT_FALSE(source.SetSourceTexture(4, {5, 0}, next)) << "the variant source takes no texture components";
}

} // namespace
