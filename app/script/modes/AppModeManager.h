#pragma once
// AppModeManager: the registered application modes and the one that is current (App
// service slot 9). Modes are switched by index, id or name, from code or by message
// (kMsgModeSelectIndex / Id, kMsgStateMode with the name as string parameter 0); each switch
// exits the old mode, sends kMsgModeChanging (new id, previous id), enters the new mode and
// sends kMsgModeChanged. The manager also owns the camera manager and hands it the viewer,
// and keeps an object stack and an object list for other subsystems (no references held).
// The console command "mode" shows, lists or selects the mode.
//
// Main thread only; the reference count is not atomic.

#include "app/script/modes/ICharacterInput.h"
#include "app/script/modes/IModeInputHandler.h"
#include "app/script/modes/ModeSelectMessage.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>
#include <string>
#include <vector>

class ICameraManager;
class IAppMode;
class IViewer;

class AppModeManager : public Zo::tCounted<Zo::Messaging::IHandler, int32_t>
{
public:
    static constexpr uint32_t kMsgModeSelectIndex = 0x00D3C602;
    static constexpr uint32_t kMsgModeSelectId = kMsgModeSelect; // app/script/modes/ModeSelectMessage.h
    static constexpr uint32_t kMsgStateMode = 0x00E11333;
    static constexpr uint32_t kMsgModeChanging = 0x0212D3E7;
    static constexpr uint32_t kMsgModeChanged = 0x022D1ADC;
    static constexpr const char* kModeCommandName = "mode";

    AppModeManager();
    AppModeManager(const AppModeManager&) = delete;
    AppModeManager& operator=(const AppModeManager&) = delete;

    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    // Makes the camera manager, registers "mode" with the cheat manager and the message
    // handler; false when already initialised.
    virtual bool Init();
    // Exits the current mode, shuts every mode down and releases them; false when not
    // initialised.
    virtual bool Shutdown();
    virtual bool InitializeModes();
    virtual bool PostInitializeModes();
    // Exits the current mode (messages carry new id 0); false when there is none.
    virtual bool ExitCurrentMode();
    // Appends the mode (initialised at once when the manager is); null is ignored.
    virtual void AddMode(IAppMode* mode, uint32_t id, const char* name);
    // Shuts down and removes the first mode of the id. Removing the current mode exits it
    // first; removing one before it keeps the same mode current. False for an unknown id.
    virtual bool RemoveMode(uint32_t id);
    virtual bool SetModeById(uint32_t id);
    virtual IAppMode* GetCurrentMode();
    virtual IAppMode* GetModeById(uint32_t id);
    virtual uint32_t GetModeId(int32_t index);
    virtual uint32_t GetCurrentModeId();
    virtual int32_t GetModeCount();
    virtual bool SetModeByIndex(int32_t index);
    // The first mode whose non-empty name equals name (ASCII case ignored).
    virtual bool SetModeByName(const char* name);
    virtual IAppMode* GetMode(int32_t index);
    // The name the mode was registered with, or null for an index out of range.
    virtual const char* GetModeName(int32_t index);
    virtual void PushObject(void* object);
    virtual void RemoveObject(void* object);
    virtual void* GetTopObject();
    // The text-input listeners: each character typed goes to every one of them
    // (DispatchCharacter), in the order they were added; a listener may remove itself while it
    // is served. Removing takes the last entry of the object.
    virtual void AddListEntry(ICharacterInput* object);
    virtual void RemoveListEntry(ICharacterInput* object);
    virtual int32_t GetListCount();
    virtual ICharacterInput* const* GetListData();
    // True when a listener used the character.
    bool DispatchCharacter(uint32_t character);
    // The text-input target: while one is set it alone takes typed characters; otherwise they
    // go to the listeners (DispatchCharacter). True when the character was used.
    void SetTextInputTarget(ICharacterInput* target) { mpTextInputTarget = target; }
    ICharacterInput* GetTextInputTarget() const { return mpTextInputTarget; }
    bool DispatchTextInput(uint32_t character);
    // The input-handler stack (borrowed; the UI root offers input to the last pushed first)
    // and the default input handler, asked after the stack and before the current mode.
    void PushInputHandler(IModeInputHandler* handler);
    // Removes the last entry of the handler; false when it is not on the stack.
    bool RemoveInputHandler(IModeInputHandler* handler);
    int32_t GetInputHandlerCount() const { return int32_t(mInputHandlers.size()); }
    IModeInputHandler* GetInputHandler(int32_t index) const;
    void SetDefaultInputHandler(IModeInputHandler* handler) { mpDefaultInputHandler = handler; }
    IModeInputHandler* GetDefaultInputHandler() const { return mpDefaultInputHandler; }
    // The current mode's input handler (a mode that takes input), or null.
    IModeInputHandler* GetCurrentInputHandler();
    virtual ICameraManager* GetCameraManager() { return mpCameraManager; }
    virtual void SetViewer(IViewer* viewer);
    virtual IViewer* GetViewer() { return mpViewer; }

    int32_t GetCurrentIndex() const { return mCurrent; }

protected:
    ~AppModeManager() override;

private:
    struct Entry
    {
        IAppMode* mpMode;
        uint32_t mId;
        std::string mName;
    };

    void ChangeMode(int32_t index);
    void SendChange(uint32_t messageId, uint32_t newId, uint32_t previousId);
    void RegisterHandler(bool add);

    bool mbInitialized = false;
    std::vector<Entry> mModes;
    int32_t mCurrent = -1;
    std::vector<void*> mObjectStack;
    std::vector<ICharacterInput*> mObjectList;
    ICharacterInput* mpTextInputTarget = nullptr;
    std::vector<IModeInputHandler*> mInputHandlers;
    IModeInputHandler* mpDefaultInputHandler = nullptr;
    ICameraManager* mpCameraManager = nullptr;
    IViewer* mpViewer = nullptr;
};
