#pragma once
// The property editor: a developer window in which one property list of the property manager
// is chosen by group and instance, shown one row per property, edited live (every change is
// written into the list at once) and saved back into its package. OVUIPropertyEditor is the
// owner the UI set-up makes; PropertyEditorUI is the window object with its rows.
//
// Writing back keeps the data: a row whose text is still the one it was built with is not
// rewritten by a save (a float shown with six decimals would lose digits), unsigned values are
// shown unsigned, and array properties are shown by their first element but never written.
//
// Main thread only.

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "ui/windows/layouts/UILayout.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class cCallbackWinProc;
class cPropertyList;
class ZoVariant;

namespace Zo::AxlWin {
class IWindow;
class WinGrid;
class WinScrollbar;
struct WinMessage;
} // namespace Zo::AxlWin

namespace OV::UI {

class PropertyEditorUI
{
public:
    // Control ids of the "PropertyEditor" layout.
    static constexpr uint32_t kFrame = 0x0153A7A9;
    static constexpr uint32_t kMainPanel = 0x0153A7C9;
    static constexpr uint32_t kChooserPanel = 0x0154FEB2;
    static constexpr uint32_t kGroupGrid = 0x0154FEC5;
    static constexpr uint32_t kListGrid = 0x0154FED1;
    static constexpr uint32_t kRows = 0x015B42AA;
    static constexpr uint32_t kScrollbar = 0x015A490F;
    static constexpr uint32_t kTitle = 0x015B569F;
    static constexpr uint32_t kSaveCommand = 0x0153A7F7;
    static constexpr uint32_t kShowChooserCommand = 0x0153A853;
    static constexpr uint32_t kHideChooserCommand = 0x0154FEBB;
    static constexpr uint32_t kMsgToggle = 0x015BBBF3;
    static constexpr uint32_t kMsgResourceFileChanged = 0x00F62ADE;
    static constexpr uint32_t kPropertyListType = 0x00B1B104;
    static constexpr uint32_t kLabelStyle = 0x015A5D0E;
    static constexpr uint32_t kEditStyle = 0x015A4361;
    static constexpr uint32_t kSpinnerStyle = 0xAF14B67E;

    PropertyEditorUI();
    ~PropertyEditorUI();
    PropertyEditorUI(const PropertyEditorUI&) = delete;
    PropertyEditorUI& operator=(const PropertyEditorUI&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();

    bool BindLayout(const char16_t* name, uint32_t group);
    // Lets the layout go at once, with every window reference into it.
    void Unload();
    bool HandleUIMessage(Zo::AxlWin::IWindow* window, Zo::AxlWin::WinMessage& message);
    void FillListGrid(uint32_t group);
    void LoadPropertyList(uint32_t group, uint32_t instance);
    void UpdateRowVisibility();
    void SaveAll();
    void NotifyListChanged();
    void StepValue(uint32_t command);
    void ApplyEditedValue(Zo::AxlWin::IWindow* edit);
    void ApplyCheckBox(Zo::AxlWin::IWindow* box);

    Zo::AxlWin::UILayout& GetLayout() { return mLayout; }
    Zo::AxlWin::IWindow* GetRowsContainer() const { return mpRows; }
    Zo::AxlWin::IWindow* GetEdit(uint32_t property) const;
    Zo::AxlWin::IWindow* GetCheckBox(uint32_t property) const;
    // The "+" button of the first number editor made for the property (its "-" is the next id).
    uint32_t GetSpinnerCommand(uint32_t property) const;
    Zo::AxlWin::WinScrollbar* GetScrollbar() const { return mpScrollbar; }
    Zo::AxlWin::WinGrid* GetListGrid() const { return mpListGrid; }
    Zo::AxlWin::WinGrid* GetGroupGrid() const { return mpGroupGrid; }
    float GetScrollRatio() const { return mScrollRatio; }
    float GetRowsTop() const { return mRowsTop; }
    float GetCursorY() const { return mCursorY; }
    uint32_t GetGroup() const { return mGroup; }
    uint32_t GetInstance() const { return mInstance; }

private:
    struct RowEditor
    {
        Zo::AxlWin::IWindow* mpEdit = nullptr;
        std::u16string mBuiltText;
    };

    void ClearRows();
    void AddRow(uint32_t id, const char* name, const ZoVariant& value);
    void AddLabel(const char* name);
    void AddCheckBox(uint32_t id, bool on, Zo::AxlWin::IWindow* parent);
    Zo::AxlWin::IWindow* AddGroupWindow(uint32_t id);
    void AddNumberEditor(uint32_t id, const std::u16string& text, Zo::AxlWin::IWindow* parent);
    void AddTextEditor(uint32_t id, const std::u16string& text, Zo::AxlWin::IWindow* parent);
    Zo::AxlWin::IWindow* MakeEdit(const std::u16string& text, float width);
    void Place(Zo::AxlWin::IWindow* window, Zo::AxlWin::IWindow* parent, float x, float y);
    uint32_t PropertyOf(Zo::AxlWin::IWindow* window) const;
    uint16_t TypeOf(uint32_t property);
    bool IsArray(uint32_t property);
    // Writes one property from its row window (a check box, an edit or a group window).
    void WriteRow(uint32_t property, Zo::AxlWin::IWindow* window, cPropertyList& list);
    bool IsUnchanged(Zo::AxlWin::IWindow* window) const;
    cPropertyList* GetList();
    void Bind(Zo::AxlWin::IWindow* window);

    int32_t mRefCount = 0;
    uint32_t mGroup = 0;
    uint32_t mInstance = 0;
    float mCursorX = 0.0f;
    float mCursorY = 10.0f;
    float mRowsLeft = 8.0f;
    float mRowsTop = 60.0f;
    int32_t mScrollValue = 0;
    float mScrollRatio = 1.0f;
    float mScrollRange = 256.0f;
    uint32_t mNextSpinnerCommand = 0;
    float mFloatStep = 0.25f;
    int32_t mIntStep = 1;
    Zo::AxlWin::UILayout mLayout;
    Zo::AxlWin::IWindow* mpFrame = nullptr;
    Zo::AxlWin::IWindow* mpMainPanel = nullptr;
    Zo::AxlWin::IWindow* mpChooser = nullptr;
    Zo::AxlWin::IWindow* mpRows = nullptr;
    Zo::AxlWin::WinScrollbar* mpScrollbar = nullptr;
    Zo::AxlWin::IWindow* mpTitle = nullptr;
    Zo::AxlWin::WinGrid* mpGroupGrid = nullptr;
    Zo::AxlWin::WinGrid* mpListGrid = nullptr;
    cCallbackWinProc* mpProcedure = nullptr;
    std::unordered_map<uint32_t, Zo::AxlWin::IWindow*> mEditByProperty;
    std::unordered_map<uint32_t, Zo::AxlWin::IWindow*> mEditBySpinner;
    std::unordered_map<uint32_t, Zo::AxlWin::IWindow*> mCheckBoxByProperty;
    std::unordered_map<uint32_t, uint32_t> mFirstSpinner;
    std::unordered_map<const Zo::AxlWin::IWindow*, std::u16string> mBuiltTexts;
};

class OVUIPropertyEditor final : public Zo::Messaging::IHandler
{
public:
    static constexpr uint32_t kMsgListChanged = 0x016AF8D8;

    OVUIPropertyEditor() = default;
    ~OVUIPropertyEditor() override;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;

    void Initialize();
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    void Shutdown();

    PropertyEditorUI* GetUI() const { return mpUI; }
    bool IsMade() const { return mMade; }

private:
    int32_t mRefCount = 0;
    PropertyEditorUI* mpUI = nullptr;
    bool mMade = false;
    Zo::Messaging::MessageServer* mpServer = nullptr;
};

} // namespace OV::UI
