#pragma once
// The window procedures layouts use to give whole window subtrees UI materials and layers:
// cOVUIMaterialWinProc parses its material text into the material of its window (and, when
// recursive, of every window below it); cOVUILayerIdWinProc sets the subtree's UI layer, or
// with relative shifts the subtree so that its lowest layer becomes the one given. Both act
// when their window is attached.

#include "ui/controls/framework/WinProcBase.h"

#include <cstdint>
#include <string>

namespace OV::UI {

inline constexpr uint32_t kCID_UIMaterialWinProc = 0x02BCFC0Eu;
inline constexpr uint32_t kCID_UILayerIdWinProc = 0x02BCFC18u;
inline constexpr uint32_t kPropMaterialRecursive = 0x02BCB912u;
inline constexpr uint32_t kPropMaterialText = 0x02BCB913u;
inline constexpr uint32_t kPropLayerRelative = 0x02BCFD64u;
inline constexpr uint32_t kPropLayerRecursive = 0x02BCFD65u;
inline constexpr uint32_t kPropLayerId = 0x02BCFD66u;

class cOVUIMaterialWinProc final : public Zo::AxlWin::WinProcBase
{
public:
    struct Fields
    {
        bool mRecursive = false;
        const char16_t* mpText = nullptr; // the reader's copy, valid during the read
    };
    static const Zo::AxlWin::TypeRecord& Record();

    void GetClassDescriptor(Zo::AxlWin::ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_UIMaterialWinProc; }
    uint32_t GetEventMask() override { return Zo::AxlWin::kMaskAttach; }
    bool OnAttached(Zo::AxlWin::IWindow* window) override;

    void SetText(const std::u16string& text) { mText = text; }
    void SetRecursive(bool recursive) { mF.mRecursive = recursive; }
    const std::u16string& GetText() const { return mText; }
    // Keeps the text the read gave.
    void TakeReadText();

private:
    Fields mF;
    std::u16string mText;
};

class cOVUILayerIdWinProc final : public Zo::AxlWin::WinProcBase
{
public:
    struct Fields
    {
        bool mRelative = false;
        bool mRecursive = false;
        int32_t mLayer = 0;
    };
    static const Zo::AxlWin::TypeRecord& Record();

    void GetClassDescriptor(Zo::AxlWin::ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_UILayerIdWinProc; }
    uint32_t GetEventMask() override { return Zo::AxlWin::kMaskAttach; }
    bool OnAttached(Zo::AxlWin::IWindow* window) override;

    Fields& GetFields() { return mF; }

private:
    Fields mF;
};

// The factories of both classes for the game's class table.
Zo::IClassFactory* UIMaterialWinProcFactory();
Zo::IClassFactory* UILayerIdWinProcFactory();

} // namespace OV::UI
