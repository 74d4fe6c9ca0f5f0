/*
 * Owns a table of camera controllers, keeps one of them current and drives the viewer and the
 * sound listener from it. Init puts a null camera at index 0; LoadControllers then builds the
 * others from property lists through factories registered by type, so the factories have to be
 * registered before it runs. Controllers and names are parallel vectors, and a map leads from an
 * id to their shared index. Selecting a camera applies its view settings, Update re-applies them
 * when the list's change count moves, and a property message re-reads a known camera or creates a
 * new one.
 */
#include "client/cameras/CameraManager.h"

#include "client/cameras/CameraCommand.h"
#include "client/cameras/NullCamera.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/script/console/CheatManager.h"
#include "app/kernel/NeighbourServices.h"
#include "audio/game/ISoundSystem.h"
#include "graphics/world/IViewer.h"

#include <cstring>

namespace {

constexpr float kDefaultViewDistance = 10000.0f;

// The list's group and instance sit in parameter slots 1 and 2 (slot 0 is its type).
constexpr uint32_t kChangedGroupSlot = 1;
constexpr uint32_t kChangedInstanceSlot = 2;

} // namespace

cCameraManager::cCameraManager() = default;

cCameraManager::~cCameraManager()
{
    Shutdown();
}

int32_t cCameraManager::AddRef()
{
    return ++mRefCount;
}

int32_t cCameraManager::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    // With the count at 1, an AddRef and Release pair made during Shutdown goes to 2 and back to
    // 1, and returns early instead of deleting the object a second time.
    mRefCount = 1; // the destructor's calls must not come back here
    delete this;
    return 0;
}

bool cCameraManager::Init(const char* name)
{
    // A repeated Init succeeds without effect: the first name and its console command stay.
    if (mbInitialized)
        return true;
    mbInitialized = true;
    mName = name ? name : "";
    if (CheatManager* console = GetCheatManager(); console && !mName.empty())
        console->RegisterCommand(mName.c_str(), new cCameraCommand(this), false);
    AddNullController();
    mCurrentIndex = 0;
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kPropertyListChangedMessage);
    return true;
}

bool cCameraManager::Shutdown()
{
    if (!mbInitialized)
        return true;
    // Cleared first, so the destructor's call after an explicit Shutdown returns at once.
    mbInitialized = false;
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kPropertyListChangedMessage,
                              Zo::Messaging::kPriorityAny);
    // The command is found by name, so this comes before mName is cleared. An empty name had no
    // command registered.
    if (CheatManager* console = GetCheatManager(); console && !mName.empty())
        console->UnregisterCommand(mName.c_str());
    mName.clear();
    ReleaseControllers();
    mCurrentIndex = 0;
    return true;
}

void cCameraManager::ReleaseControllers()
{
    mIndexOfId.clear();
    std::vector<ICameraController*> controllers;
    // The members are emptied before any controller is told to shut down, so a controller that
    // calls back into the manager finds no current camera rather than one being torn down. All are
    // shut down before the first is released, so none loses its reference from this table while
    // others are still shutting down.
    controllers.swap(mControllers);
    mNames.clear();
    for (ICameraController* controller : controllers)
        controller->Shutdown();
    for (ICameraController* controller : controllers)
        controller->Release();
}

void cCameraManager::AddNullController()
{
    auto* null = new cNullCamera;
    // Id 0 makes this the camera chosen by SetActiveCameraByName for null or empty text.
    AddController(0, null, u"null");
}

void cCameraManager::RegisterFactory(uint32_t typeId, CameraControllerFactory factory)
{
    mFactories[typeId] = factory;
}

bool cCameraManager::AddController(uint32_t id, ICameraController* controller, const char16_t* name)
{
    if (!controller)
        return false;
    // The table's own reference. Taking it before the old controller is released keeps the object
    // alive when the same one is added again under its id.
    controller->AddRef();
    const auto found = mIndexOfId.find(id);
    if (found == mIndexOfId.end())
    {
        // The index is read before the push: with two controllers present the new one gets 2, the
        // place where both vectors then store it.
        mIndexOfId[id] = int32_t(mControllers.size());
        mControllers.push_back(controller);
        mNames.emplace_back(name ? name : u"");
    }
    else
    {
        const size_t index = size_t(found->second);
        ICameraController* old = mControllers[index];
        // A known id is replaced in its slot, so the other indices and mCurrentIndex stay valid.
        // The old controller is deactivated only if it was the current one.
        if (found->second == mCurrentIndex)
            old->Deactivate();
        old->Shutdown();
        mControllers[index] = controller;
        mNames[index] = name ? name : u"";
        old->Release();
    }
    return controller->Initialize(this);
}

// Returns null when the list, its type or a factory for that type is lacking. The list may be set
// even then, so the caller releases it whether or not a controller came back.
ICameraController* cCameraManager::CreateFromList(uint32_t instance, cPropertyList*& list)
{
    list = nullptr;
    IPropertyManager* properties = GetPropertyManager();
    if (!properties || !properties->GetPropertyList(instance, kCameraPropertyGroup, list) || !list)
        return nullptr;
    uint32_t type = 0;
    if (!cPropertyList::GetUInt32(list, kCameraPropType, type))
        return nullptr;
    const auto factory = mFactories.find(type);
    if (factory == mFactories.end() || !factory->second)
        return nullptr;
    return factory->second(list);
}

void cCameraManager::LoadControllers()
{
    IPropertyManager* properties = GetPropertyManager();
    std::vector<uint32_t> instances;
    if (!properties || !properties->GetPropertyListIDs(kCameraPropertyGroup, instances))
        return;
    for (uint32_t instance : instances)
    {
        cPropertyList* list = nullptr;
        ICameraController* controller = CreateFromList(instance, list);
        if (controller)
        {
            std::u16string name;
            const bool named = cPropertyList::GetString16(list, kCameraPropName, name);
            // An id already in the table is replaced in place, so loading again does not duplicate
            // cameras. Without a name property the stored name is empty.
            AddController(instance, controller, named ? name.c_str() : nullptr);
        }
        if (list)
            list->Release();
    }
}

void cCameraManager::ApplyViewSettings()
{
    ICameraController* controller = GetCurrentController();
    cPropertyList* list = controller ? controller->GetPropertyList() : nullptr;
    if (mpViewer)
    {
        float colour[4];
        // Without a colour property the viewer keeps its present clear colour. The distances are
        // sent every time, starting from 10000 each, so a camera that defines none does not
        // inherit those of the previous one.
        if (cPropertyList::GetColorRGBA(list, kCameraPropClearColor, colour))
            mpViewer->SetClearColor(colour);
        float distances[4] = {kDefaultViewDistance, kDefaultViewDistance, kDefaultViewDistance,
                              kDefaultViewDistance};
        cPropertyList::GetVector4(list, kCameraPropViewDistances, distances);
        mpViewer->SetViewDistances(distances);
    }
    // Records which state of the list was applied; Update compares against it to skip the work on
    // frames without a change.
    if (list)
        mAppliedChangeCount = list->GetChangeCount();
}

void cCameraManager::Update(uint32_t elapsedMs)
{
    if (mCurrentIndex < 0 || !mpViewer)
        return;
    ICameraController* controller = GetCurrentController();
    if (!controller)
        return;
    if (cPropertyList* list = controller->GetPropertyList(); list && list->GetChangeCount() != mAppliedChangeCount)
        ApplyViewSettings();
    controller->Update(elapsedMs, mpViewer);
    // The sound listener follows the view.
    if (ISoundSystem* sound = gNeighbourServices.mSoundSystem)
    {
        float point[3];
        // The returned pointer is what gets passed on; the local array is only room the controller
        // may fill.
        sound->SetListenerPosition(controller->GetViewPoint(point));
    }
}

bool cCameraManager::GetFocusPoint(float out[3])
{
    ICameraController* controller = GetCurrentController();
    if (!controller)
        return false;
    out[0] = out[1] = out[2] = 0.0f;
    // The controller may fill the buffer or return a pointer to its own storage. Only the second
    // case needs a copy, and memcpy must not be given overlapping ranges. A null result still
    // counts as success, with zeros unless the controller wrote something.
    if (const float* focus = controller->GetFocus(out); focus && focus != out)
        std::memcpy(out, focus, 3 * sizeof(float));
    return true;
}

bool cCameraManager::GetViewMatrices(Matrix4& view, Matrix4& projection)
{
    return GetCurrentController() && mpViewer && mpViewer->GetViewAndProjection(view, projection);
}

bool cCameraManager::SelectByWideName(const char16_t* name)
{
    Zo::ResourceKey key;
    // Stricter than SetActiveCameraByName: text that does not parse as a key is refused here,
    // while that method goes on with whatever the key holds.
    if (!ResourceKeyFromString(key, name, 0, 0))
        return false;
    return SelectById(key.mInstance);
}

bool cCameraManager::SetActiveCameraByName(const char16_t* name)
{
    Zo::ResourceKey key{0, 0, 0};
    if (name && *name)
        ResourceKeyFromString(key, name, 0, 0); // text that is no key still names its hash
    return SelectById(key.mInstance);
}

// An unknown id returns false and leaves the current camera active.
bool cCameraManager::SelectById(uint32_t id)
{
    const auto found = mIndexOfId.find(id);
    if (found == mIndexOfId.end())
        return false;
    SelectByIndex(found->second);
    return true;
}

ICameraController* cCameraManager::GetCurrentController()
{
    return GetControllerAt(mCurrentIndex);
}

uint32_t cCameraManager::GetCurrentId()
{
    return GetIdAt(mCurrentIndex);
}

void* cCameraManager::CastActiveCamera(uint32_t typeId)
{
    ICameraController* controller = GetCurrentController();
    return controller ? controller->Cast(typeId) : nullptr;
}

ICameraController* cCameraManager::GetControllerById(uint32_t id)
{
    const auto found = mIndexOfId.find(id);
    return found == mIndexOfId.end() ? nullptr : GetControllerAt(found->second);
}

uint32_t cCameraManager::FindIdByName(const char* name)
{
    const std::u16string wide = ConvertToString16(name);
    for (size_t i = 0; i < mNames.size(); ++i)
        if (mNames[i] == wide)
            return GetIdAt(int32_t(i));
    // No exact match yields the id at index 0, so a caller cannot tell a miss from a hit on the
    // first camera.
    return GetIdAt(0);
}

int32_t cCameraManager::GetControllerCount()
{
    return int32_t(mControllers.size());
}

ICameraController* cCameraManager::GetControllerAt(int32_t index)
{
    if (index < 0 || size_t(index) >= mControllers.size())
        return nullptr;
    return mControllers[size_t(index)];
}

// The map runs from id to index, so the reverse lookup walks it. The result 0 is ambiguous: it is
// the null camera's id as well as the answer for an index outside the table.
uint32_t cCameraManager::GetIdAt(int32_t index)
{
    for (const auto& [id, at] : mIndexOfId)
        if (at == index)
            return id;
    return 0;
}

void cCameraManager::SelectByIndex(int32_t index)
{
    if (index < 0 || size_t(index) >= mControllers.size())
        return;
    if (ICameraController* current = GetCurrentController())
        current->Deactivate();
    // The index changes between the two calls because ApplyViewSettings reads the current
    // controller through it. The new camera is activated last, with its settings already on the
    // viewer. Selecting the current index again runs the whole sequence on the same controller.
    mCurrentIndex = index;
    ApplyViewSettings();
    mControllers[size_t(index)]->Activate();
}

// Leaves one controller, the null camera, as the current one. Registered factories are kept, so
// LoadControllers can fill the table again.
void cCameraManager::RemoveAll()
{
    ReleaseControllers();
    AddNullController();
    mCurrentIndex = 0;
}

bool cCameraManager::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    // Any other message goes to the current camera, whose answer is returned; without a camera it
    // counts as unhandled.
    if (messageId != kPropertyListChangedMessage)
    {
        ICameraController* controller = GetCurrentController();
        return controller ? controller->HandleMessage(messageId, message) : false;
    }
    HandlePropertyListChanged(message);
    return true;
}

void cCameraManager::HandlePropertyListChanged(Zo::Messaging::IMessageRC* message)
{
    // A message without the key's slots names no list: nothing to re-read.
    const auto* basic = dynamic_cast<const OV::MessageBasicRC*>(message);
    // The instance is in slot 2, so at least three parameters are needed. The cast also yields
    // null for a null message.
    if (!basic || basic->GetParamCount() <= kChangedInstanceSlot)
        return;
    if (basic->GetUInt32(kChangedGroupSlot) != kCameraPropertyGroup)
        return;
    const uint32_t instance = basic->GetUInt32(kChangedInstanceSlot);
    if (ICameraController* known = GetControllerById(instance))
    {
        // A known camera re-reads its properties in place and keeps its index. An instance not in
        // the table goes on below and is added if a factory exists for its type.
        known->ReadProperties();
        return;
    }
    cPropertyList* list = nullptr;
    ICameraController* controller = CreateFromList(instance, list);
    if (controller)
        AddController(instance, controller, nullptr);
    if (list)
        list->Release();
}
