/*
 * Wraps one camera manager as a self-contained camera. Registering a controller builds it and
 * remembers its id, Activate selects the last one registered, and input then reaches the current
 * controller while control is on. Shutdown gives up the manager, after which updates, registration
 * and input do nothing.
 */
#include "client/cameras/ManagedCamera.h"

#include "client/cameras/CameraManager.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"

cManagedCamera::cManagedCamera() : mpManager(new cCameraManager)
{
    mpManager->AddRef();
    mpManager->Init("");
}

cManagedCamera::~cManagedCamera()
{
    Shutdown();
}

int32_t cManagedCamera::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    // Set back to 1 so that a reference taken and released during destruction cannot reach 0 again
    // and delete the object twice.
    mRefCount = 1;
    delete this;
    return 0;
}

// When adding the controller fails, the last id keeps its earlier value, so Activate still selects
// the previous controller.
bool cManagedCamera::RegisterControllerFactory(uint32_t controllerId, CameraControllerFactory factory)
{
    if (!mpManager || !factory)
        return false;
    cPropertyList* list = nullptr;
    if (IPropertyManager* properties = GetPropertyManager())
        if (!properties->GetPropertyList(controllerId, kCameraPropertyGroup, list))
            list = nullptr;
    ICameraController* controller = factory(list);
    // Released only after the factory has run; a controller that needs the list longer holds its
    // own reference.
    if (list)
        list->Release();
    if (!controller)
        return false;
    mpManager->RegisterFactory(controllerId, factory);
    if (!mpManager->AddController(controllerId, controller, nullptr))
        return false;
    mLastId = controllerId;
    mbHasRegistered = true;
    return true;
}

void cManagedCamera::Activate()
{
    if (mpManager && mbHasRegistered)
        mpManager->SelectById(mLastId);
}

void cManagedCamera::SetViewer(IViewer* viewer)
{
    mpViewer = viewer;
    if (mpManager)
        mpManager->SetViewer(viewer);
}

// Without a viewer the manager gets no time at all, so its controllers stand still.
void cManagedCamera::Update(uint32_t elapsedMs)
{
    if (mpManager && mpViewer)
        mpManager->Update(elapsedMs);
}

ICameraController* cManagedCamera::InputController()
{
    return mbControl && HasController() ? mpManager->GetCurrentController() : nullptr;
}

// A current index of 0 or below counts as having no controller.
bool cManagedCamera::HasController()
{
    return mpManager && mpManager->GetCurrentIndex() > 0 && mpManager->GetCurrentController();
}

// With control off or no controller this gives false, the same answer as an unhandled key.
bool cManagedCamera::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    ICameraController* controller = InputController();
    return controller && controller->OnKeyDown(key, modifiers);
}

bool cManagedCamera::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    ICameraController* controller = InputController();
    return controller && controller->OnKeyUp(key, modifiers);
}

bool cManagedCamera::OnMouseDown(uint32_t button, float x, float y, uint32_t state)
{
    ICameraController* controller = InputController();
    return controller && controller->OnMouseDown(button, x, y, state);
}

bool cManagedCamera::OnMouseUp(uint32_t button, float x, float y, uint32_t state)
{
    ICameraController* controller = InputController();
    return controller && controller->OnMouseUp(button, x, y, state);
}

bool cManagedCamera::OnMouseMove(float x, float y, uint32_t state)
{
    ICameraController* controller = InputController();
    return controller && controller->OnMouseMove(x, y, state);
}

bool cManagedCamera::OnMouseWheel(int32_t delta, float x, float y, uint32_t state)
{
    ICameraController* controller = InputController();
    return controller && controller->OnMouseWheel(delta, x, y, state);
}

void cManagedCamera::Shutdown()
{
    if (!mpManager)
        return;
    // The member is cleared first, so a second call, such as the destructor's, returns at once.
    cCameraManager* manager = mpManager;
    mpManager = nullptr;
    manager->Shutdown();
    manager->Release();
    mbHasRegistered = false;
}

IManagedCamera* cManagedCameras::CreateCamera()
{
    auto* camera = new cManagedCamera;
    camera->AddRef();
    return camera;
}
