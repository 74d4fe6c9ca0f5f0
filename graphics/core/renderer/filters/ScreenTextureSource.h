#pragma once
// The two screen texture sources of an effects renderer. The texture source takes screen
// components of kinds 4 (a loaded texture) and 5 (a texture list, or the graphics system's
// "CameraSnapshot" raster) and draws with a view offset; the variant source takes kinds 0..3
// (variant = kind) and 6..9 (variant = kind - 6 in the second mode), any other kind variant 1.
// The key 0x011330CF (group 0) names the "CameraSnapshot" raster: while a capture is in
// progress the source waits, inactive and pending, for the message 0x692EA61 that activates it.
// Each source looks its ten material variants up once when it starts.

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

class cTexture;

namespace OV::Graphics {

inline constexpr uint32_t kMsgCaptureDrawn = 0x0692EA61;

struct ScreenSourceKey
{
    uint32_t mInstance = 0;
    uint32_t mGroup = 0;
    bool operator==(const ScreenSourceKey&) const = default;
};

// One draw of a source: the viewer copy (with the offset applied unless it is zero), the
// material variant's render states, the texture on stage 0 and the source's geometry.
struct ScreenSourceDraw
{
    bool mOwnViewer = false; // the texture source copies the current viewer
    float mOffset[2] = {0, 0};
    int32_t mVariantIndex = 0;
    void* mVariant = nullptr;
    cTexture* mTexture = nullptr;
    float mColor[4] = {1, 1, 1, 1};
};

class IScreenSourceServices
{
public:
    virtual ~IScreenSourceServices() = default;
    // A texture with one use held, or null.
    virtual cTexture* LoadTexture(uint32_t instance, uint32_t group) = 0;
    // The raster of the graphics system's "CameraSnapshot" target with one use held, or null.
    virtual cTexture* AcquireCameraSnapshot() = 0;
    virtual void ReleaseTexture(cTexture* texture) = 0;
    // The graphics system's second switch: a capture in progress.
    virtual bool IsCaptureRunning() = 0;
    virtual void* FindMaterialVariant(int32_t index) = 0;
    virtual void DrawSource(const ScreenSourceDraw& draw) = 0;
};

class ScreenTextureSource : public Zo::Messaging::IHandler
{
public:
    enum class Role
    {
        Texture, // kinds 4 and 5
        Variant, // kinds 0..3 and 6..9
    };
    static constexpr int32_t kVariantCount = 10;
    static constexpr uint32_t kCameraSnapshotKey = 0x011330CF;
    static constexpr uint32_t kNoTextureKey = 0x01677F2A;

    ScreenTextureSource(Role role, IScreenSourceServices* services);
    ~ScreenTextureSource() override;
    ScreenTextureSource(const ScreenTextureSource&) = delete;
    ScreenTextureSource& operator=(const ScreenTextureSource&) = delete;

    // Looks the variants up and registers for 0x692EA61.
    void Start(Zo::Messaging::MessageServer* messages);
    // Unregisters and releases every texture.
    void Shutdown();
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    // The texture source's component; false when refused (another kind, a key not loaded).
    bool SetSourceTexture(int32_t kind, const ScreenSourceKey& key, int32_t& nextHandle);
    // The variant source's component; false when the key cannot be loaded.
    bool SetSourceVariant(int32_t kind, const ScreenSourceKey& key, int32_t& nextHandle);
    void SetSourceColor(const float (&color)[3], float alpha);
    void SetSourceViewOffset(float x, float y);
    void ClearSource() { mActive = false; }
    // Nothing while inactive.
    void Draw();

    bool IsActive() const { return mActive; }
    bool IsPending() const { return mPending; }
    int32_t GetVariantIndex() const { return mVariantIndex; }
    bool IsSecondMode() const { return mSecondMode; }
    // The texture the source draws with, or null.
    cTexture* GetTexture() const;

private:
    struct KeyHash
    {
        size_t operator()(const ScreenSourceKey& k) const { return size_t(k.mInstance) * 31u ^ k.mGroup; }
    };
    // Loads the key into the texture list (once); false when it cannot be loaded.
    bool SelectListed(const ScreenSourceKey& key);
    // The "CameraSnapshot" raster, waiting while a capture runs.
    void SelectCameraSnapshot();
    void SetKind4Texture(cTexture* texture);

    Role mRole;
    IScreenSourceServices* mServices;
    Zo::Messaging::MessageServer* mMessages = nullptr;
    bool mActive = false;
    bool mPending = false;
    int32_t mKind = 0;
    ScreenSourceKey mKey;
    std::vector<cTexture*> mTextures;
    std::unordered_map<ScreenSourceKey, int32_t, KeyHash> mTextureMap;
    cTexture* mKind4Texture = nullptr;
    cTexture* mCameraSnapshot = nullptr;
    float mColor[4] = {1, 1, 1, 1};
    float mOffset[2] = {0, 0};
    int32_t mVariantIndex = 0;
    bool mSecondMode = false;
    std::array<void*, kVariantCount> mVariants{};
};

} // namespace OV::Graphics
