#pragma once
// A row of colour swatches on a paint screen: hue swatches (or given colours), then optionally
// a neutral swatch that follows the colour set from outside and a custom swatch that shows it.
// The row lays the swatches out in equal slots with a gap, keeps the selection and sends
// kMsgColorSwatchPicked when a swatch or a grid cell is picked:
//   0 the colour 0xFFRRGGBB, 1 the row (held), 2 the owner value, 3 custom (0 or 1), 4 the
//   swatch's row index.
// Main thread only.

#include <cstdint>
#include <vector>

class cPropertyList;

namespace Zo::AxlWin {
class IWindow;
struct WinRect;
} // namespace Zo::AxlWin

namespace OV::Editor {

class cColorSwatch;

inline constexpr uint32_t kMsgColorSwatchPicked = 0x90E08F60u;

class cColorSwatchRow
{
public:
    static constexpr uint32_t kCast = 0xD0D22119u;
    static constexpr uint32_t kTuningGroup = 0x97097E36u;
    static constexpr uint32_t kDefaultTuning = 0x2AB48ADDu;
    static constexpr uint32_t kPropNeutral = 0x055A847Eu;
    static constexpr uint32_t kPropCustom = 0x055A847Fu;
    static constexpr uint32_t kPropColours = 0xD29675ECu;
    static constexpr int32_t kHueCount = 10;

    cColorSwatchRow() = default;
    ~cColorSwatchRow();
    cColorSwatchRow(const cColorSwatchRow&) = delete;
    cColorSwatchRow& operator=(const cColorSwatchRow&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();
    void* Cast(uint32_t id);

    // Colours: optional RGB triples (null or empty: the list's colours, else ten hues).
    void Build(Zo::AxlWin::IWindow* window, uint32_t owner, uint32_t tuningInstance,
               const std::vector<float>* colours = nullptr);
    void Relayout(const Zo::AxlWin::WinRect& area);
    void SelectNearest(const float colour[3]);
    void SelectLast();
    void SetLastColor(const float colour[3]);
    void Update(float milliseconds);
    void Clear();
    bool IsVisible() const;
    void SetVisible(bool visible);

    // The swatch a pick came from: selects it as the row asks, then sends the message.
    void SendPicked(cColorSwatch& swatch);

    cColorSwatch* GetSelected() const { return mpSelected; }
    const std::vector<cColorSwatch*>& GetSwatches() const { return mSwatches; }
    Zo::AxlWin::IWindow* GetWindow() const { return mpWindow; }
    uint32_t GetOwner() const { return mOwner; }
    // Slot k of count in a row of the given size.
    static void SlotRect(int32_t k, int32_t count, float width, float height, float gap, float out[4]);

private:
    void Select(cColorSwatch* swatch);

    int32_t mRefCount = 0;
    cColorSwatch* mpSelected = nullptr;
    Zo::AxlWin::IWindow* mpWindow = nullptr;
    float mWidth = 0, mHeight = 0;
    float mLastColour[3] = {};
    std::vector<cColorSwatch*> mSwatches;
    cPropertyList* mpProperties = nullptr;
    uint32_t mOwner = 0;
    bool mHasCustom = false;
};

} // namespace OV::Editor
