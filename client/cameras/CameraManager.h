#pragma once
// The camera controllers of a view and the manager that switches between them.
//
// ICameraController (interface 0x029DA727): a reference-counted message handler that drives
// a viewer's camera. Controllers are made from camera property lists (group 0x40410100, the
// instance is the controller's id) by factories registered per controller type (property
// 0x00ED3928). Camera messages reach the current controller through the manager; their
// payload floats are read through the message's accessors (OV::MessageBasicRC::GetFloat).
//
// cCameraManager owns the controllers (one reference each), keeps the null controller at
// index 0 once initialised, forwards messages and per-frame updates to the current one, and
// applies its view settings (clear colour 0x00ED392A, view distances 0x030BC65A) to the
// viewer when it is selected and whenever its list's change count moves. With a console word
// it adds the console command of that name ("-set", "-list", "-bg", "-renderType").
// Angles are radians inside and degrees in property lists, messages and the console.
// Main thread only.

#include "app/script/modes/ICameraManager.h"
#include "client/cameras/IManagedCamera.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class cPropertyList;
class IViewer;

namespace Zo::IO {
class IStream;
}

inline constexpr uint32_t kCameraControllerInterfaceId = 0x029DA727;
inline constexpr uint32_t kCameraPropertyGroup = 0x40410100;

// Camera property list entries the manager reads.
inline constexpr uint32_t kCameraPropType = 0x00ED3928;        // uint32: controller type id
inline constexpr uint32_t kCameraPropName = 0x00ED3929;        // string16: display name
inline constexpr uint32_t kCameraPropClearColor = 0x00ED392A;  // colorRGBA
inline constexpr uint32_t kCameraPropViewDistances = 0x030BC65A; // vector4
inline constexpr uint32_t kCameraPropDescription = 0x00B2CCCA; // string8

class cCameraManager;

// The controller interface, in slot order.
class ICameraController : public Zo::Messaging::IHandler
{
public:
    // This controller for 0x029DA727, its own type id and the reference count's id
    // (kRefCountInterfaceId, 0xEE3F516E); null otherwise.
    virtual void* Cast(uint32_t id) = 0;

    virtual void Snap(uint32_t ignored) = 0;                                         // 0
    virtual bool OnKeyDown(uint32_t key, uint32_t modifiers) = 0;                    // 1
    virtual bool OnKeyUp(uint32_t key, uint32_t modifiers) = 0;                      // 2
    // state: modifier bits 1 shift, 2 control, 4 alt; button bits 8, 16, 32.
    virtual bool OnMouseDown(uint32_t button, float x, float y, uint32_t state) = 0; // 3
    virtual bool OnMouseUp(uint32_t button, float x, float y, uint32_t state) = 0;   // 4
    virtual bool OnMouseMove(float x, float y, uint32_t state) = 0;                  // 5
    virtual bool OnMouseWheel(int32_t delta, float x, float y, uint32_t state) = 0;  // 6 (120 a notch)
    // Called when the controller is added to a manager.
    virtual bool Initialize(cCameraManager* manager) = 0;                            // 7
    // Called before the manager drops the controller.
    virtual bool Shutdown() = 0;                                                     // 8
    virtual void Activate() = 0;                                                     // 9
    virtual void Deactivate() = 0;                                                   // 10
    virtual void SetHold(bool hold) = 0;                                             // 11
    // The per-frame step: writes the viewer's camera (elapsed milliseconds).
    virtual void Update(uint32_t elapsedMs, IViewer* viewer) = 0;                   // 12
    virtual uint32_t Reserved13() { return 0; }                                      // 13
    // False when not supported.
    virtual bool Save(Zo::IO::IStream* stream) = 0;                                  // 14
    virtual bool Load(Zo::IO::IStream* stream) = 0;                                  // 15
    // The camera property list it was made from, or null (no reference added).
    virtual cPropertyList* GetPropertyList() = 0;                                    // 16
    virtual void ReadProperties() = 0;                                               // 17
    // The point looked at (zero where not defined).
    virtual float* GetFocus(float out[3]) = 0;                                       // 18
    // The point that follows the view (the sound listener's).
    virtual float* GetViewPoint(float out[3]) = 0;                                   // 19
};

class cCameraManager : public ICameraManager, public Zo::Messaging::IHandler
{
public:
    static constexpr uint32_t kPropertyListChangedMessage = 0x00F62DEF;

    cCameraManager();
    cCameraManager(const cCameraManager&) = delete;
    cCameraManager& operator=(const cCameraManager&) = delete;

    int32_t AddRef() override;
    int32_t Release() override;
    // Every id but PropertyListChanged goes to the current controller (false without one).
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    // The mode manager's face.
    bool Initialize(const char* commandName) override { return Init(commandName); }
    void SetViewer(IViewer* viewer) override { mpViewer = viewer; }
    bool SelectCameraByHash(uint32_t nameHash) override { return SelectById(nameHash); }
    bool SetActiveCameraByName(const char16_t* name) override;
    // The id of the active index through GetCurrentIndex and GetIdAt.
    uint32_t GetActiveCameraId() override { return GetIdAt(GetCurrentIndex()); }
    // The controller at the current index, through its own cast.
    void* CastActiveCamera(uint32_t typeId) override;
    // The current controller's GetFocus; false without a current controller.
    bool GetFocusPoint(float out[3]) override;
    // The current controller's update of that viewer, with no time passing.
    void SetUpViewer(IViewer* viewer) override
    {
        if (ICameraController* controller = viewer ? GetCurrentController() : nullptr)
            controller->Update(0, viewer);
    }
    // The viewer's camera matrices, which the current camera set.
    bool GetViewMatrices(Matrix4& view, Matrix4& projection) override;
    void RefreshCurrentCamera() override
    {
        if (GetCurrentController() && mpViewer)
            ApplyViewSettings();
    }

    // Once only (later calls answer true): the console command of the name (when a console
    // exists and the name is not empty), the null controller "null" as index 0 and id 0,
    // current, and the PropertyListChanged handler.
    virtual bool Init(const char* name);
    // Drops the handler, the command and every controller (each shut down and released).
    bool Shutdown() override;
    virtual IViewer* GetViewer() { return mpViewer; }
    // A later registration of a type replaces the earlier one.
    virtual void RegisterFactory(uint32_t typeId, CameraControllerFactory factory);
    // Appends a new id, or replaces the controller of a known one (deactivated when current,
    // shut down and released; the new one is not activated). Returns the new controller's
    // Initialize. A null controller is refused (false).
    virtual bool AddController(uint32_t id, ICameraController* controller, const char16_t* name);
    // A controller for every camera list whose type has a factory.
    virtual void LoadControllers();
    // Re-applies changed view settings, then the current controller's Update; the sound
    // listener then takes the controller's view point.
    void Update(uint32_t elapsedMs) override;
    // The instance id of the key the text names.
    virtual bool SelectByWideName(const char16_t* name);
    virtual bool SelectById(uint32_t id);
    virtual ICameraController* GetCurrentController();
    virtual uint32_t GetCurrentId();
    virtual ICameraController* GetControllerById(uint32_t id);
    // The id of the first controller of that name; the id at index 0 when none has it.
    virtual uint32_t FindIdByName(const char* name);
    virtual int32_t GetControllerCount();
    virtual ICameraController* GetControllerAt(int32_t index);
    virtual uint32_t GetIdAt(int32_t index);
    // Deactivates the current controller, applies the new one's view settings and activates
    // it (also when it is the current one). Ignored outside the range.
    virtual void SelectByIndex(int32_t index);
    virtual int32_t GetCurrentIndex() { return mCurrentIndex; }
    // Every controller dropped, a fresh null controller current at index 0.
    virtual void RemoveAll();

    bool IsInitialized() const { return mbInitialized; }
    const std::string& GetName() const { return mName; }

protected:
    ~cCameraManager() override;

private:
    void ApplyViewSettings();
    void HandlePropertyListChanged(Zo::Messaging::IMessageRC* message);
    // Shuts every controller down, then lets each go; the list is empty after.
    void ReleaseControllers();
    void AddNullController();
    ICameraController* CreateFromList(uint32_t instance, cPropertyList*& list);

    int32_t mRefCount = 0;
    bool mbInitialized = false;
    std::string mName;
    std::unordered_map<uint32_t, CameraControllerFactory> mFactories;
    std::unordered_map<uint32_t, int32_t> mIndexOfId;
    std::vector<ICameraController*> mControllers;
    std::vector<std::u16string> mNames;
    int32_t mCurrentIndex = -1;
    uint32_t mAppliedChangeCount = 0;
    IViewer* mpViewer = nullptr;
};
