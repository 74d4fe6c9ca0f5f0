#pragma once
// What a test needs for layouts that load into live windows: the class registry with the
// framework's and the standard controls' classes, a resource manager over a record database
// in memory with the layout factory and the binary layout reader, a window manager with an
// 800 x 600 main window, and the layout manager with its layers. Published for the fixture's
// life; layouts are added to the database as binary records of the alternate group.

#include "ui/windows/layouts/LayoutResource.h"
#include "ui/windows/layouts/LayoutStreamReader.h"
#include "ui/windows/layouts/UILayoutManager.h"
#include "ui/windows/testing/UIRootFakes.h"

#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "app/resources/ResourceManager.h"
#include "ui/controls/framework/SerializationService.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/text/ControlClasses.h"

#include <cstdint>
#include <vector>

namespace UIWindowsTesting {

class cLayoutTestEnvironment
{
public:
    cLayoutTestEnvironment()
    {
        using namespace Zo::AxlWin;
        mpBeforeRegistry = Zo::SetClassFactoryRegistry(&mRegistry);
        RegisterCoreClasses();
        RegisterControlClasses();
        mpResources = new ResourceManager;
        mpBeforeResources = ResourceManager::Set(mpResources);
        mpResources->RegisterDatabase(true, &mDatabase, 100);
        mpFactory = new OVUILayoutResourceFactory;
        mpFactory->AddRef();
        mpFactory->Initialize();
        mpResources->RegisterFactory(true, mpFactory, 1);
        mService.AddPlugin(LayoutStreamDeserializer::Create());
        mpBeforeManager = Zo::AxlWin::SetWindowManager(&mManager);
        mManager.PostScreenSize(800, 600);
        mManager.ProcessMessages();
        mpMain = NewAllocated<Window>("test", nullptr);
        mpMain->AddRef();
        mpMain->SetArea({0, 0, 800, 600});
        mManager.SetMainWindow(mpMain, false);
        mpLayouts = new UILayoutManager(&mService);
        mpLayouts->Init();
    }
    ~cLayoutTestEnvironment()
    {
        mpLayouts->Shutdown();
        delete mpLayouts;
        mManager.Shutdown();
        mpMain->Release();
        Zo::AxlWin::SetWindowManager(mpBeforeManager);
        mService.RemoveAllPlugins();
        mpResources->RegisterFactory(false, mpFactory, 0);
        mpFactory->Release();
        mpResources->RegisterDatabase(false, &mDatabase, 100);
        ResourceManager::Set(mpBeforeResources);
        mpResources->Release();
        Zo::SetClassFactoryRegistry(mpBeforeRegistry);
    }
    cLayoutTestEnvironment(const cLayoutTestEnvironment&) = delete;
    cLayoutTestEnvironment& operator=(const cLayoutTestEnvironment&) = delete;

    void AddLayout(uint32_t instance, std::vector<uint8_t> bytes)
    {
        mDatabase.Add({instance, Zo::AxlWin::kLayoutBinaryType, Zo::AxlWin::kLayoutAlternateGroup}, std::move(bytes));
    }

    Zo::ClassFactoryRegistry mRegistry;
    Zo::ClassFactoryRegistry* mpBeforeRegistry = nullptr;
    ResourceManager* mpResources = nullptr;
    ResourceManager* mpBeforeResources = nullptr;
    cMemoryDatabase mDatabase;
    Zo::AxlWin::OVUILayoutResourceFactory* mpFactory = nullptr;
    Zo::AxlWin::SerializationService mService;
    Zo::AxlWin::WindowManager mManager;
    Zo::AxlWin::WindowManager* mpBeforeManager = nullptr;
    Zo::AxlWin::Window* mpMain = nullptr;
    Zo::AxlWin::UILayoutManager* mpLayouts = nullptr;
};

} // namespace UIWindowsTesting
