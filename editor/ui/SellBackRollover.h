#pragma once
// The editor's sell-back rollovers (layout "RolloverEditorSellBack"): a caption and the price a
// part sells back for, red on the alternate frame when it cannot be afforded. cSellBackRollover
// hangs its root under the editor's UI layer window; cSellBackRolloverB is the same rollover
// with its price set two units further right and down and its captions fitted twice.
//
// Main thread only.

#include <cstdint>
#include <string>

class IUILayout;
class IUILayouts;
class IUIWindow;

class cSellBackRolloverBase
{
public:
    static constexpr const char* kLayoutName = "RolloverEditorSellBack";
    static constexpr uint32_t kLayoutType = 0x0510A95B;
    static constexpr uint32_t kLayoutGroup = 0x40464100;
    static constexpr uint32_t kLayerWindow = 0x05B598FA;
    static constexpr uint32_t kRoot = 0;
    static constexpr uint32_t kFrame = 0x125F2C4F;
    static constexpr uint32_t kAltFrame = 0x325F2C75;
    static constexpr uint32_t kCaption = 0x70524F6B;
    static constexpr uint32_t kCaption2 = 0xB25F2DF9;
    static constexpr uint32_t kPrice = 0x023288A3;
    static constexpr uint32_t kPrice2 = 0x925F2DC4;
    static constexpr uint32_t kWindowFlagVisible = 1;

    cSellBackRolloverBase(const cSellBackRolloverBase&) = delete;
    cSellBackRolloverBase& operator=(const cSellBackRolloverBase&) = delete;
    virtual ~cSellBackRolloverBase();

    void SetLayouts(IUILayouts* layouts) { mpLayouts = layouts; }
    // Loads the layout, looks up its windows and keeps the currency character (0: none).
    bool Load(char16_t currencyChar);
    void Unload();
    void Hide();
    bool IsShown();
    void SetPrice(const std::u16string& caption, int32_t price, bool affordable);

    int32_t GetValue() const { return mValue; }
    char16_t GetCurrencyChar() const { return mCurrencyChar; }

protected:
    cSellBackRolloverBase(float priceX, float price2X, int32_t fitPasses, bool attachToLayer)
        : mPriceOffset(priceX), mPrice2Offset(price2X), mFitPasses(fitPasses), mbAttachToLayer(attachToLayer)
    {
    }

private:
    bool mHidden = true;
    IUILayouts* mpLayouts = nullptr;
    IUILayout* mpLayout = nullptr;
    IUIWindow* mpRoot = nullptr;
    IUIWindow* mpFrame = nullptr;
    IUIWindow* mpAltFrame = nullptr;
    IUIWindow* mpPrice = nullptr;
    IUIWindow* mpPrice2 = nullptr;
    IUIWindow* mpCaption = nullptr;
    IUIWindow* mpCaption2 = nullptr;
    char16_t mCurrencyChar = 0;
    int32_t mValue = 0;
    float mPriceOffset;
    float mPrice2Offset;
    int32_t mFitPasses;
    bool mbAttachToLayer;
};

class cSellBackRollover final : public cSellBackRolloverBase
{
public:
    cSellBackRollover() : cSellBackRolloverBase(5.0f, 7.0f, 1, true) {}
};

class cSellBackRolloverB final : public cSellBackRolloverBase
{
public:
    cSellBackRolloverB() : cSellBackRolloverBase(7.0f, 9.0f, 2, false) {}
};
