/*
 * Runs the root window of the game UI: it builds the UI subsystems in dependency order, drives
 * them each frame and takes them down again. Initialize goes from fonts and window classes to the
 * renderer, window manager, layers, serialization, layouts and cursors, and each Start method
 * leaves its objects in members that later steps test for null. A missing service is therefore
 * mostly logged and skipped instead of stopping the start. Update does its work while the window
 * manager exists, and Shutdown releases users before the things they use. The title screen and the
 * pause screen are layouts owned here, and the UI scale follows the root's area.
 */
#include "ui/windows/root/MainWin.h"

#include "ui/windows/root/StyleSheetFonts.h"
#include "ui/windows/root/TextInputFilter.h"
#include "ui/windows/root/UIRootCommands.h"

#include "app/resources/AppDatabases.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IMainWindow.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/NamedMessages.h"
#include "app/kernel/StringTable.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"
#include "app/script/console/CheatManager.h"
#include "app/script/modes/AppModeManager.h"
#include "compat/win32/windows.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "text/TextEngine.h"
#include "text/fonts/FontServer.h"
#include "text/unicode/BreakIterator.h"
#include "ui/controls/framework/HitMask.h"
#include "ui/controls/framework/SerializationService.h"
#include "ui/controls/framework/StringMan.h"
#include "ui/controls/framework/StringTableXml.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/XmlLayoutReaderPlugin.h"
#include "ui/controls/text/ControlClasses.h"
#include "ui/windows/IUIDevTools.h"
#include "ui/windows/core/CallbackWinProc.h"
#include "ui/windows/core/GameWindowClasses.h"
#include "ui/windows/root/GameWindowClassTable.h"
#include "ui/windows/layouts/LayoutResource.h"
#include "ui/windows/layouts/LayoutStreamReader.h"
#include "ui/windows/core/LocalizedTextPropertyHandler.h"
#include "ui/windows/layouts/UILayout.h"
#include "ui/windows/layouts/UILayoutCommand.h"
#include "ui/windows/layouts/UILayoutManager.h"
#include "ui/windows/root/UILayoutsService.h"
#include "ui/windows/core/WindowCreation.h"
#include "app/kernel/NeighbourServices.h"
#include "graphics/core/renderer/Renderer.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/windows/render/UIDeviceD3D9.h"
#include "ui/windows/render/UIImageAtlas.h"
#include "ui/windows/render/UIImageHandler.h"
#include "ui/windows/render/UILayerManager.h"
#include "ui/windows/render/UILayerModelWorld.h"
#include "graphics/lighting/sh/manager/LightingManager.h"
#include "graphics/lighting/sh/manager/LightingWorld.h"
#include "ui/windows/render/UIMaterial.h"
#include "ui/windows/render/UIQuadRenderer.h"
#include "ui/windows/widgets/CursorManager.h"
#include "ui/windows/widgets/MessageBox.h"
#include "ui/windows/ime/IMEProxy.h"
#include "ui/windows/widgets/Tooltips.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/system/CommandLine.h"

#include <algorithm>
#include <memory>
#include <new>

// Read by ShowPauseLayout and switched by the console command made in RegisterCommands. While it
// is false, ShowPauseLayout returns before it touches the layout, for showing and hiding alike.
bool gUIShowPause = true;

namespace {

using namespace Zo::AxlWin;

// The message ids the set-up registers the root for, in order.
constexpr uint32_t kHandledMessages[] = {
    MainWin::kMsgAppPropertiesChanged,
    0x1EE1001, // raw input
    0x1EE1003, // moved, resized or state changed
    0x1EE100D, // display mode changed
    0x1EE1006, // application activated
    0x1EE1007, // application deactivated
    0x1EE1010, // frame activated
    0x1EE1011, // frame deactivated
    0x1EE1008, // activated while minimized
    0x1EE1002, // the mouse left the main window
    MainWin::kMsgPause,
    MainWin::kMsgRefreshMouseOver,
};

// A framework level of 0-3 from an App property value.
uint32_t FrameworkLevel(int32_t value)
{
    // Clamps at both ends: -5 and 0 give 0, 1 and 2 pass through, 3 and 40 give 3. The negative
    // test comes first, so the conversion to unsigned never sees a negative value.
    return value <= 0 ? 0u : value > 2 ? 3u : uint32_t(value);
}

// The framework's two levels, kept where the framework's classes read them.
uint32_t gFrameworkLevels[2] = {};

} // namespace

// The memory comes from the UI allocator under a tag, so the object has to be freed through the
// matching allocator path and not with a plain delete.
MainWin* MainWin::Create()
{
    return NewAllocated<MainWin>("OV_UI/MainWin", GetAllocator());
}

MainWin::MainWin() = default;

// Shutdown nulls each pointer handled here, so after a complete shutdown the destructor finds
// nothing left and no reference is dropped twice.
MainWin::~MainWin()
{
    // What a shutdown that never ran left behind.
    if (mpHitMaskFactory)
        mpHitMaskFactory->Release();
    if (mpStringTableFactory)
        mpStringTableFactory->Release();
    delete mpStringManager;
    delete mpSerialization;
    if (mpTooltipManager)
        DestroyAllocated(mpTooltipManager);
    if (mpModes)
        mpModes->Release();
}

// Prefers the application's message manager and falls back to the messaging library's own server.
// Callers test the result for null, since neither may be there.
Zo::Messaging::MessageServer* MainWin::Server()
{
    if (Zo::Messaging::MessageServer* server = ::GetMessageManager())
        return server;
    return Zo::Messaging::GetMessageServer();
}

// Only stores the size. Initialize reads it when it creates the window manager, so a value meant
// for the start has to be set before that.
void MainWin::SetScreenSize(uint32_t width, uint32_t height)
{
    mScreenWidth = width;
    mScreenHeight = height;
}

// The assignment takes a reference on the new manager and drops the one on the old; Shutdown
// passes null to give up the last one held here.
void MainWin::SetModeManager(AppModeManager* modes)
{
    zostl::IntrusivePtrAssign(mpModes, modes);
}

void MainWin::ReadFrameworkLevels()
{
    // Both start at 0, so a property that is not set leaves its level at 0.
    int32_t a = 0, b = 0;
    cPropertyList::GetInt32(&AppPropertyList(), kPropertyLevelA, a);
    cPropertyList::GetInt32(&AppPropertyList(), kPropertyLevelB, b);
    gFrameworkLevels[0] = FrameworkLevel(a);
    gFrameworkLevels[1] = FrameworkLevel(b);
}

void MainWin::LoadNoBreakWords()
{
    // The words the Thai and Lao line breaker keeps whole: every text of the locale's string
    // table "dnt_no_word_break_dictionary", in table order. A missing table leaves the list
    // empty.
    ZoText::InitNoBreakWords();
    // The word list has already been reset above, so each early return from here leaves it empty
    // and not half filled.
    ResourceManager* manager = GetResourceManager();
    IResourceObject* object = nullptr;
    const Zo::ResourceKey key{Zo::StdC::FNV1HashString8NoCase("dnt_no_word_break_dictionary"), cStringTable::kTypeId,
                              cStringTable::kGroupId};
    if (!manager || !manager->GetResource(key, &object) || !object) {
        AppLog("UI root: no-word-break dictionary: none in the data");
        return;
    }
    size_t words = 0;
    // A resource of another type under the same key fails the cast; it adds no words but is still
    // released below.
    if (const auto* table = dynamic_cast<const cStringTable*>(object)) {
        const std::u16string& pool = table->GetTextPool();
        for (const auto& [id, offset] : table->GetEntries()) {
            // Entries hold offsets into one shared text pool, so an offset of 12 hands over the
            // text that starts at the thirteenth UTF-16 unit. The pool belongs to the table, which
            // is why the resource is released after the loop.
            ZoText::AddNoBreakWord(pool.c_str() + offset);
            ++words;
        }
    }
    object->Release();
    AppLog("UI root: no-word-break dictionary: %zu words", words);
}

// Brings the whole UI up and returns true on every path, even when parts are absent; what was
// skipped shows in the log. The order of the steps matters, because many of them return early when
// the object they build on has not been made yet.
bool MainWin::Initialize()
{
    if (mInitialized)
        return true;
    // Set before the work starts, so a second call returns at once and does not build a second set
    // of objects.
    mInitialized = true;

    // Fonts and text styles: the font aliases when the text engine is there; the style sheets
    // go into the text library's current style manager, the one the framework's windows take
    // their text styles from, their font directives into the font server.
    LoadNoBreakWords();
    if (ZoText::ITextEngine* text = ZoText::GetTextEngine()) {
        if (ZoText::IFontServer* fonts = text->GetCurrentFontServer()) {
            fonts->AddFamilyAlias(u"web-default", u"Palatino Sans Infl Com");
            fonts->AddFamilyAlias(u"monospace", u"Lucida Console");
        }
    } else {
        AppLog("UI root: text engine absent: font aliases and the style sheets' fonts skipped");
    }
    AppLog("UI root: style sheets: %u loaded",
           unsigned(StyleSheetFonts::LoadUIStyleSheets(ZoText::GetStyleManager(true))));

    // Read ahead of the class registration and the first window, so the levels are in place before
    // framework objects are created.
    ReadFrameworkLevels();

    // The framework's classes, then its standard controls'; the game's own come with their
    // registration.
    RegisterCoreClasses();
    RegisterControlClasses();
    AppLog("UI classes: %u game window classes registered", unsigned(RegisterGameWindowClasses()));

    // Factories of UI records, and the UI string manager.
    if (ResourceManager* resources = GetResourceManager()) {
        // Each factory gets a reference of the root's own besides the registration, and Shutdown
        // gives it back after it has withdrawn the factory. A failed allocation leaves the pointer
        // null, and the later steps skip it.
        mpHitMaskFactory = new (std::nothrow) HitMaskFactory;
        if (mpHitMaskFactory) {
            mpHitMaskFactory->AddRef();
            mpHitMaskFactory->Initialize();
            resources->RegisterFactory(true, mpHitMaskFactory, 1);
        }
        mpStringTableFactory = new (std::nothrow) FactoryStringTableXml;
        if (mpStringTableFactory) {
            mpStringTableFactory->AddRef();
            resources->RegisterFactory(true, mpStringTableFactory, 1);
        }
        mpStringManager = new (std::nothrow) StringMan(resources);
        if (mpStringManager)
            Zo::AxlWin::SetStringManager(mpStringManager);
    }

    // Comes before the window manager, because StartLayers needs both the renderer and the manager
    // and is called once both have been tried.
    StartRenderer();

    // The window manager, with the root as its main window.
    mpWindowManager = new (std::nothrow) WindowManager;
    if (mpWindowManager) {
        uint32_t width = mScreenWidth, height = mScreenHeight;
        // One zero is enough to discard both numbers: a stored size of 1920 x 0 is replaced by the
        // measured client rectangle. With no window handle the rectangle stays at its zero initial
        // value, and the size posted is 0 x 0.
        if (width == 0 || height == 0) {
            RECT client{};
            if (IMainWindow* main = MainWindowInterface(); main && main->GetHandle())
                ::GetClientRect(main->GetHandle(), &client);
            // Limits a negative difference to 0 before the cast, which would otherwise turn -1
            // into 4294967295.
            width = uint32_t(std::max<int32_t>(0, client.right - client.left));
            height = uint32_t(std::max<int32_t>(0, client.bottom - client.top));
        }
        // The size is posted as a message, so the queue is processed and the manager updated here
        // to have the size applied before the root becomes the main window.
        mpWindowManager->PostScreenSize(float(width), float(height));
        mpWindowManager->ProcessMessages();
        mpWindowManager->Update();
        SetControlID(kRootControlId);
        mpWindowManager->SetMainWindow(this, true);
    }

    ComputeUIScale();
    // ComputeUIScale gives 0 when the client rectangle is empty. The scale falls back to 1 for
    // each axis on its own, so nothing that starts below sees a zero scale.
    if (UIScaleX < 0.001f)
        UIScaleX = 1.0f;
    if (UIScaleY < 0.001f)
        UIScaleY = 1.0f;

    // There are two registrations, the framework's own and the application's global one. Both are
    // made before the layers, tooltips and layouts start, and Shutdown clears each one separately.
    Zo::AxlWin::SetWindowManager(mpWindowManager);
    ::SetWindowManager(mpWindowManager);

    // Returns without doing anything if the renderer or the window manager failed; the steps after
    // it still run.
    StartLayers();
    mpTooltipManager = NewAllocated<OV::UI::TooltipManager>("OV_UI/TooltipManager", GetAllocator());
    if (mpTooltipManager) {
        mpTooltipManager->Initialize();
        const OV::UI::TooltipSettings& times = mpTooltipManager->GetSettings();
        AppLog("tooltips: hover %g s, detail %g s, time-out %g s", double(times.mHoverTime),
               double(times.mShowDetailTime), double(times.mTimeoutTime));
    }

    // The serialization service: the image handler, the localized-text handler, then the
    // layout stream deserializer, which reads binary layouts and hands every other stream to
    // the framework's XML layout reader.
    mpSerialization = new (std::nothrow) SerializationService;
    // For each plugin the local reference covers just the hand-over to the service. After the
    // Release, the plugin lives on the reference the service holds.
    if (mpSerialization) {
        if (OV::UI::UIImageHandler* images = OV::UI::UIImageHandler::Create()) {
            images->AddRef();
            mpSerialization->AddPlugin(images);
            images->Release();
        }
        if (LocalizedTextPropertyHandler* texts = LocalizedTextPropertyHandler::Create()) {
            texts->AddRef();
            mpSerialization->AddPlugin(texts);
            texts->Release();
        }
        if (LayoutStreamDeserializer* deserializer = LayoutStreamDeserializer::Create()) {
            deserializer->AddRef();
            mpSerialization->AddPlugin(deserializer);
            deserializer->Release();
        }
        if (XmlLayoutReaderPlugin* reader = XmlLayoutReaderPlugin::Create(GetAllocator())) {
            reader->AddRef();
            mpSerialization->AddPlugin(reader);
            reader->Release();
        }
    }

    RegisterMessageHandlers(true);
    // Needs the serialization service from above and creates the layout manager that the cursors,
    // the title screen and the pause layout use, so it comes before all three.
    StartLayouts();
    AppLog("UI image atlas: %u images", unsigned(OV::UI::LoadImageAtlas()));
    StartCursors();

    if (IUIDevTools* tools = GetUIDevTools()) {
        mpDevTools = tools;
        tools->StartPropertyEditor();
        tools->StartDebugConsole();
    } else {
        AppLog("UI root: property editor and debug console absent, skipped (no developer tools installed)");
    }

    RegisterCommands(true);
    // FindSwitch gives a position, and a negative one means the switch is absent; 0 is therefore a
    // valid hit.
    if (CommandLine* line = gAppServiceTable.mCommandLine; line && line->FindSwitch(u"colorLocalized") >= 0)
        SetLocalizedTextMarked(true);

    // The hide message gets its handler here and not through kHandledMessages, because it matters
    // only when this option shows a title screen.
    if (mOptions & kOptionTitleScreen) {
        ShowTitleScreen();
        if (Zo::Messaging::MessageServer* server = Server())
            server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgHideTitleScreen);
    }
    LoadPauseLayout();
    if (OV::UI::IMESetUp())
        AppLog("input method: proxy started");
    else
        AppLog("UI root: input-method support absent, skipped (no input-method server)");

    SetCjkFilterForLocale();
    HookInputDevices(true);

    // Fetches the tools again and stores them, so Shutdown can stop the recorder through the same
    // pointer. The flag records that it was really started.
    if (mOptions & kOptionMovieRecordUI) {
        if (IUIDevTools* tools = GetUIDevTools()) {
            mpDevTools = tools;
            tools->StartMovieRecordUI();
            mMovieRecordUIStarted = true;
        } else {
            AppLog("UI root: movie record UI absent, skipped (no developer tools installed)");
        }
    }

    SetCursorID(kCursorDefault);
    const WinRect& area = GetArea();
    AppLog("UI root: started, screen %d x %d, UI scale %g x %g", int32_t(area.Width()), int32_t(area.Height()),
           double(UIScaleX), double(UIScaleY));
    return true;
}

// Adds or removes the root as handler for the whole message list. mHandlersRegistered makes a
// repeated call in the same direction do nothing, so a message is not handled twice.
void MainWin::RegisterMessageHandlers(bool add)
{
    Zo::Messaging::MessageServer* server = Server();
    if (add) {
        if (!server || mHandlersRegistered)
            return;
        for (uint32_t id : kHandledMessages)
            server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), id);
        // The button-click message is known by name and is registered before its id gets a
        // handler. The result is kept so that removal unregisters the name only if this
        // registration succeeded.
        mNamedMessageRegistered = RegisterNamedMessage(kNamedMessageButtonClick, 1);
        server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kNamedMessageButtonClick.mId);
        mHandlersRegistered = true;
        return;
    }
    if (!mHandlersRegistered)
        return;
    // With the server already gone there are no handlers to remove, but the named message is still
    // unregistered and both flags are reset.
    if (server) {
        for (uint32_t id : kHandledMessages)
            server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), id, Zo::Messaging::kPriorityAny);
    }
    if (mNamedMessageRegistered)
        UnregisterNamedMessage(kNamedMessageButtonClick, 1);
    if (server)
        server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kNamedMessageButtonClick.mId,
                              Zo::Messaging::kPriorityAny);
    mNamedMessageRegistered = false;
    mHandlersRegistered = false;
}

// Creates the three console commands, or withdraws and releases them. Each command carries one
// reference owned by the root, whether or not a cheat manager is there to register it with.
void MainWin::RegisterCommands(bool add)
{
    CheatManager* cheats = GetCheatManager();
    if (add) {
        // The commands keep pointers to a global flag and to a member of this object. They must
        // therefore leave the console before the root is destroyed.
        mpCaptureCommand = new UIRootCommands::cToggleCaptureUI;
        mpCaptureCommand->AddRef();
        mpShowPauseCommand = new UIRootCommands::cBoolCommand("Show pause screen", "show or hide", &gUIShowPause, nullptr);
        mpShowPauseCommand->AddRef();
        mpColorLocalizedCommand =
            new UIRootCommands::cBoolCommand("Enable localized text colorize", "enable or disable", &mColorLocalized, this);
        mpColorLocalizedCommand->AddRef();
        // All three are the console's, so that a developer can use them.
        if (cheats) {
            cheats->RegisterCommand(UIRootCommands::kToggleCaptureUI, mpCaptureCommand, false);
            cheats->RegisterCommand(UIRootCommands::kShowPause, mpShowPauseCommand, false);
            cheats->RegisterCommand(UIRootCommands::kColorLocalized, mpColorLocalizedCommand, false);
        }
        return;
    }
    // The console lets go of the commands first, and then the root's references are dropped and
    // the pointers nulled. A second removal finds null pointers and releases nothing.
    if (cheats) {
        cheats->UnregisterCommand(UIRootCommands::kShowPause);
        cheats->UnregisterCommand(UIRootCommands::kToggleCaptureUI);
        cheats->UnregisterCommand(UIRootCommands::kColorLocalized);
    }
    for (LineScript::Command** command : {&mpCaptureCommand, &mpShowPauseCommand, &mpColorLocalizedCommand})
        if (*command) {
            (*command)->Release();
            *command = nullptr;
        }
}

// Sets two copies of the state: the member, which the console command also works on, and the
// static one in cLocalizedAssetString. The static one outlives this object, so Shutdown switches
// it off again.
void MainWin::SetLocalizedTextMarked(bool on)
{
    mColorLocalized = on;
    cLocalizedAssetString::SetLocalizedTextColorize(on);
}

// One UI frame: a pending title-screen hide, then window messages, the input method and finally
// the window update. Before Initialize and after Shutdown there is no window manager, and the call
// does nothing.
void MainWin::Update(uint32_t)
{
    if (!mpWindowManager)
        return;
    // HideTitleScreen clears the flag, so one request is carried out once, ahead of this frame's
    // messages.
    if (mTitleScreenHidePending)
        HideTitleScreen();
    mpWindowManager->ProcessMessages();
    OV::UI::IMEUpdate();
    mpWindowManager->Update();
}

// Undoes Initialize, roughly from the last step back. The root, its windows and the layouts go
// while the window manager still exists, and the manager itself is deleted near the end because
// StopRendering still calls it. Without a prior Initialize, or on a second call, it returns true
// at once.
bool MainWin::Shutdown()
{
    if (!mInitialized)
        return true;
    // Capture is held per focus slot, so each slot is asked for its holder and released in that
    // holder's name. Otherwise a slot could keep pointing at a window that is destroyed below.
    if (mpWindowManager)
        for (uint32_t slot = 0; slot < IWindowHost::kFocusIndexCount; ++slot)
            if (Window* holder = mpWindowManager->GetCapture(slot))
                mpWindowManager->ReleaseCapture(slot, holder);
    // Input and console commands are cut off before the objects they act on disappear.
    HookInputDevices(false);
    RegisterCommands(false);
    OV::UI::IMEShutDown();
    if (mColorLocalized)
        SetLocalizedTextMarked(false);
    // The pause layout has to go before StopLayouts deletes the layout manager it was loaded
    // through.
    if (mpPauseLayout) {
        mpPauseLayout->Unload(true);
        mpPauseLayout->Release();
        mpPauseLayout = nullptr;
    }
    if (mpDevTools)
        mpDevTools->StopPropertyEditor();
    mInitialized = false;
    RegisterMessageHandlers(false);
    mRefreshPending = false;
    SetModeManager(nullptr);
    if (mpDevTools)
        mpDevTools->StopDebugConsole();

    // Like the pause layout, the title screen is unloaded before the layouts stop. Its handler is
    // removed first, so no hide request arrives for a layout that is already gone.
    if (mpTitleScreen) {
        if (Zo::Messaging::MessageServer* server = Server())
            server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgHideTitleScreen,
                                  Zo::Messaging::kPriorityAny);
        HideTitleScreen();
    }
    StopCursors();
    // The property editor and console were stopped above; the recorder stops only if its start was
    // recorded, and after that the tools pointer is dropped.
    if (mpDevTools && mMovieRecordUIStarted)
        mpDevTools->StopMovieRecordUI();
    mMovieRecordUIStarted = false;
    mpDevTools = nullptr;
    // Every message box still open closes (its caller hears the end) before the layouts go,
    // and so does the tooltip.
    OV::UI::CloseAllMessageBoxes();
    if (mpTooltipManager) {
        mpTooltipManager->Clear();
        DestroyAllocated(mpTooltipManager);
        mpTooltipManager = nullptr;
    }
    // Must come before mpSerialization is deleted below, since the layout manager was constructed
    // with that service.
    StopLayouts();
    OV::UI::ClearImageAtlas();

    // The framework's window shutdown of the root itself: its procedures and children go.
    Dispose();

    if (mpWindowManager) {
        // The root steps down as main window before the manager shuts down, so the manager no
        // longer refers to this object.
        mpWindowManager->SetMainWindow(nullptr, false);
        mpWindowManager->Shutdown();
    }
    // After the window manager let its display lists go: their renderables live in the 2D
    // drawing's memory.
    StopRendering();
    if (mpStringManager) {
        // The global pointer is cleared only if it still names this root's manager; one set by
        // someone else stays. This happens before the delete, so the global never points at freed
        // memory.
        if (Zo::AxlWin::GetStringManager() == mpStringManager)
            Zo::AxlWin::SetStringManager(nullptr);
        delete mpStringManager;
        mpStringManager = nullptr;
    }
    ResourceManager* resources = GetResourceManager();
    if (mpStringTableFactory) {
        // Withdrawn from the resource manager before the root's reference goes, so no lookup
        // reaches a factory that is being released.
        if (resources)
            resources->RegisterFactory(false, mpStringTableFactory, 0);
        mpStringTableFactory->Release();
        mpStringTableFactory = nullptr;
    }
    if (mpHitMaskFactory) {
        if (resources)
            resources->RegisterFactory(false, mpHitMaskFactory, 0);
        mpHitMaskFactory->Shutdown();
        mpHitMaskFactory->Release();
        mpHitMaskFactory = nullptr;
    }
    delete mpSerialization;
    mpSerialization = nullptr;
    // The same ownership test as for the string manager, made for both registrations before the
    // object is deleted.
    if (Zo::AxlWin::GetWindowManager() == mpWindowManager)
        Zo::AxlWin::SetWindowManager(nullptr);
    if (::GetWindowManager() == mpWindowManager)
        ::SetWindowManager(nullptr);
    delete mpWindowManager;
    mpWindowManager = nullptr;

    mActiveTimeSaved = SaveActiveSeconds();
    ZoText::ShutdownNoBreakWords();
    return true;
}

// Creates the device wrapper and the UI renderer on it. On failure the wrapper is deleted and
// mRendererStarted stays false, which makes StartLayers return early and StopRendering skip the
// renderer.
void MainWin::StartRenderer()
{
    mpRenderDevice = new OV::UI::UIDeviceD3D9;
    OV::UI::RegisterUIShaderConstants();
    mRendererStarted = OV::UI::CreateUIRenderer(*mpRenderDevice);
    if (!mRendererStarted) {
        delete mpRenderDevice;
        mpRenderDevice = nullptr;
        // Not fatal: the windows, layouts and messages still start, and only the drawing is
        // missing.
        AppLog("UI renderer: absent, skipped (no graphics device or the UI shader does not compile)");
    } else if (!OV::UI::UIMaterial::IsSupported()) {
        AppLog("UI renderer: the device reports no pixel shaders; the UI shader may not draw");
    }
}

// Connects the window manager's painting to the renderer and sets up the model world for 3D
// objects in the UI. It needs both a started renderer and a window manager.
void MainWin::StartLayers()
{
    if (!mRendererStarted || !mpWindowManager)
        return;
    // Windows paint into the framework's draw context; the layer manager replays what they
    // painted through the UI renderer, one pass per UI layer.
    mpDrawContext = new DrawContext2D(mpWindowManager);
    mpWindowManager->SetDrawContext(mpDrawContext);
    mpLayerManager = new OV::UI::UILayerManager;
    mpLayerManager->AddRef();
    // The layer manager gets its window manager and device before Initialize, which then receives
    // the renderer, possibly null.
    mpLayerManager->SetWindowManager(mpWindowManager);
    mpLayerManager->SetDevice(mpRenderDevice);
    auto* renderer = static_cast<cRenderer*>(::GetRenderer());
    mpLayerManager->Initialize(renderer);
    if (renderer)
        AppLog("UI renderer: started, render layer %u", unsigned(OV::UI::kUIRenderLayerOrder));
    else
        AppLog("UI renderer: started; no renderer: render layer %u not registered, the UI is not drawn",
               unsigned(OV::UI::kUIRenderLayerOrder));
    // The UI's lighting: the lighting manager's world of the UI lighting set, made on first use.
    auto* lightingManager = static_cast<cLightingManager*>(::GetLightingManager());
    // An existing world for this lighting set is reused and a new one is made only when none is
    // found, so a repeated start does not ask for a second.
    cLightingWorld* lighting = lightingManager ? lightingManager->FindWorld(OV::UI::kUILightingSet) : nullptr;
    if (lightingManager && !lighting)
        lighting = lightingManager->CreateWorld(OV::UI::kUILightingSet, 0, OV::UI::kUILightingSetup);
    std::unique_ptr<OV::UI::cUILayerModelWorld> world =
        OV::UI::cUILayerModelWorld::Create(static_cast<cModelWorldManager*>(::GetModelManager()), lighting);
    if (world) {
        // Ownership moves from the unique_ptr to the raw member, and StopRendering deletes it. The
        // layer manager only gets to use it.
        mpLayerWorld = world.release();
        mpLayerManager->SetWorld(mpLayerWorld);
        if (lighting)
            AppLog("UI layers: model world 0x%08X lit by lighting set 0x%08X (setup 0x%08X)",
                   unsigned(OV::UI::kUILayerModelWorldId), unsigned(OV::UI::kUILightingSet),
                   unsigned(OV::UI::kUILightingSetup));
        else
            AppLog("UI layers: model world 0x%08X; lighting manager absent, skipped (the UI world draws unlit)",
                   unsigned(OV::UI::kUILayerModelWorldId));
    } else {
        AppLog("UI layers: model world manager absent, skipped: layered 3D objects draw nothing");
    }
}

// Takes down what StartRenderer and StartLayers built and also copes with a partial start, because
// each step tests its pointer or flag. The layer manager goes first since it refers to the world,
// the window manager and the device.
void MainWin::StopRendering()
{
    if (mpLayerManager) {
        mpLayerManager->Shutdown();
        mpLayerManager->SetWindowManager(nullptr);
        mpLayerManager->SetWorld(nullptr);
        mpLayerManager->Release();
        mpLayerManager = nullptr;
    }
    delete mpLayerWorld;
    mpLayerWorld = nullptr;
    // The window manager lets go of the draw context before the context is deleted, so it cannot
    // paint into freed memory.
    if (mpWindowManager && mpDrawContext)
        mpWindowManager->SetDrawContext(nullptr);
    delete mpDrawContext;
    mpDrawContext = nullptr;
    // The renderer was created on mpRenderDevice, so it is destroyed before the device is deleted.
    if (mRendererStarted)
        OV::UI::DestroyUIRenderer();
    mRendererStarted = false;
    delete mpRenderDevice;
    mpRenderDevice = nullptr;
}

// Creates the cursor manager on top of the layout manager and publishes it globally, as a resource
// factory and as the window manager's cursor sink. The root keeps one reference until StopCursors.
void MainWin::StartCursors()
{
    mpCursorManager = new OV::UI::cOVUICursorManager(mpLayoutManager);
    mpCursorManager->AddRef();
    ::SetCursorManager(static_cast<ICursorManager*>(mpCursorManager));
    if (ResourceManager* resources = GetResourceManager())
        resources->RegisterFactory(true, mpCursorManager, 1);
    mpCursorManager->Initialize();
    const uint32_t registered = mpCursorManager->RegisterStandardCursors();
    // Connected only after the standard cursors are registered, so the first cursor the windows
    // ask for can already be found.
    if (mpWindowManager)
        mpWindowManager->SetCursorSink(mpCursorManager->GetCursorControl());
    AppLog("cursor manager: %u cursors registered", unsigned(registered));
    AppLog("cursor manager: %u cursor handles loaded from their records", unsigned(mpCursorManager->GetLoadedCount()));
}

void MainWin::StopCursors()
{
    if (!mpCursorManager)
        return;
    // The sink belongs to the cursor manager, so it is detached before that manager shuts down and
    // is released.
    if (mpWindowManager)
        mpWindowManager->SetCursorSink(nullptr);
    if (ResourceManager* resources = GetResourceManager())
        resources->RegisterFactory(false, mpCursorManager, 0);
    mpCursorManager->Shutdown();
    if (::GetCursorManager() == static_cast<ICursorManager*>(mpCursorManager))
        ::SetCursorManager(nullptr);
    mpCursorManager->Release();
    mpCursorManager = nullptr;
}

// Builds the layout manager, its console command, the resource factory for layouts and the service
// that other parts of the program reach through gNeighbourServices. Without a serialization
// service none of it is made, and later steps see a null mpLayoutManager.
void MainWin::StartLayouts()
{
    if (!mpSerialization)
        return;
    mpLayoutManager = new UILayoutManager(mpSerialization);
    mpLayoutManager->Init();
    mpLayoutCommand = CreateUILayoutCommand();
    if (ResourceManager* resources = GetResourceManager()) {
        mpLayoutFactory = new OVUILayoutResourceFactory;
        mpLayoutFactory->AddRef();
        resources->RegisterFactory(true, mpLayoutFactory, 1);
        mpLayoutFactory->Initialize();
    }
    mpLayouts = new cUILayouts;
    gNeighbourServices.mUILayouts = mpLayouts;
    AppLog("UI layouts: %u layer windows; layout factory for 0x%08X, 0x%08X, 0x%08X",
           unsigned(mpLayoutManager->GetLayerCount()), kLayoutBinaryType, kLayoutTokenType, kLayoutXmlType);
}

// Also works after StartLayouts returned early, as each member is tested or deleted as null.
void MainWin::StopLayouts()
{
    // The shared pointer is withdrawn before the delete, and only if it is still this root's
    // service.
    if (mpLayouts && gNeighbourServices.mUILayouts == mpLayouts)
        gNeighbourServices.mUILayouts = nullptr;
    delete mpLayouts;
    mpLayouts = nullptr;
    if (mpLayoutCommand) {
        // The command is taken off the console by name first, then the reference held here is
        // dropped.
        if (CheatManager* cheats = GetCheatManager())
            cheats->UnregisterCommand(kUILayoutCommandName);
        mpLayoutCommand->Release();
        mpLayoutCommand = nullptr;
    }
    if (mpLayoutManager) {
        mpLayoutManager->Shutdown();
        delete mpLayoutManager;
        mpLayoutManager = nullptr;
    }
    if (mpLayoutFactory) {
        if (ResourceManager* resources = GetResourceManager())
            resources->RegisterFactory(false, mpLayoutFactory, 0);
        // Runs after the factory has left the resource manager, so no layout request can arrive
        // during its shutdown.
        mpLayoutFactory->Shutdown();
        mpLayoutFactory->Release();
        mpLayoutFactory = nullptr;
    }
}

// Loads the title screen and fits it to the main window. A non-null mpTitleScreen counts as shown,
// so a second call does nothing.
void MainWin::ShowTitleScreen()
{
    if (!mpLayoutManager || mpTitleScreen)
        return;
    mpTitleScreen = new UILayout;
    mpTitleScreen->AddRef();
    // After a failed load the layout object stays in mpTitleScreen with its reference;
    // HideTitleScreen releases it like a loaded one.
    if (!mpTitleScreen->LoadByName(u"TitleScreen", kLayoutGroup, true, kLayerGeneric)) {
        AppLog("UI root: title screen layout could not be loaded");
        return;
    }
    if (IWindow* screen = mpTitleScreen->FindWindowByID(kTitleScreenWindow, true))
        LayOutTitleScreen(screen, GetMainWindowArea());
    AppLog("UI root: title screen shown");
}

namespace {

// Scales the areas of the window's children and of theirs (relative to their parents).
void ScaleChildAreas(IWindow* window, float scale)
{
    // Because each area is relative to its parent, the same factor applies at every depth. With
    // 0.5, an area of (100, 40, 300, 140) becomes (50, 20, 150, 70).
    for (auto it = window->ChildrenBegin(); it != window->ChildrenEnd(); ++it) {
        IWindow* child = *it;
        if (!child)
            continue;
        const WinRect& a = child->GetArea();
        // The new rectangle is complete before SetArea runs, so reading through the reference to
        // the old area does no harm.
        child->SetArea({a.mLeft * scale, a.mTop * scale, a.mRight * scale, a.mBottom * scale});
        ScaleChildAreas(child, scale);
    }
}

} // namespace

// Stretches the screen window over the area, then fits the picture inside it with its proportions
// kept and centres it. Without a picture only the window's area and layer are set.
void MainWin::LayOutTitleScreen(IWindow* screen, const WinRect& area)
{
    if (!screen)
        return;
    screen->SetArea(area);
    if (IWindow* picture = screen->FindChildByControlID(kTitleScreenPicture, false)) {
        const float width = picture->GetArea().Width(), height = picture->GetArea().Height();
        const float r = area.Height() > 0.0f ? height / area.Height() : 0.0f;
        const float s = area.Width() > 0.0f ? width / area.Width() : 0.0f;
        // The larger ratio decides, so both sides fit. A 1600 x 900 picture in 800 x 600 gives 1.5
        // and 2; dividing by 2 makes it 800 x 450, and its children are scaled by 0.5. A picture
        // smaller than the area is enlarged in the same way.
        const float most = std::max(r, s);
        // Excludes a division by zero when the picture or the area is empty; the picture then
        // keeps its size.
        if (most > 0.0f) {
            picture->SetSize(width / most, height / most);
            CenterWindowInRect(picture, area);
            ScaleChildAreas(picture, 1.0f / most);
        }
    }
    OV::UI::SetWindowLayer(screen, 1, true);
}

// Clears the pending flag even when no title screen is loaded, so Update does not call it again
// each frame.
void MainWin::HideTitleScreen()
{
    mTitleScreenHidePending = false;
    if (!mpTitleScreen)
        return;
    mpTitleScreen->Unload(true);
    mpTitleScreen->Release();
    mpTitleScreen = nullptr;
}

namespace {

// A click on the pause layout's button is the pause key.
bool PauseButtonCallback(IWindow*, WinMessage& message, void* userData)
{
    // userData is the root that LoadPauseLayout passed in. Calling OnKeyDown sends the click down
    // the same path as the keyboard.
    if (message.mType == 6)
        static_cast<MainWin*>(userData)->OnKeyDown(192, 0);
    return false;
}

} // namespace

// Loads the pause screen once at the start and keeps it hidden, so that ShowPauseLayout only has
// to switch its visibility.
void MainWin::LoadPauseLayout()
{
    if (!mpLayoutManager)
        return;
    mpPauseLayout = new UILayout;
    mpPauseLayout->AddRef();
    if (!mpPauseLayout->LoadByName(u"GlobalUIPause", kLayoutGroup, true, kPauseLayer)) {
        AppLog("UI root: pause layout could not be loaded");
        return;
    }
    mpPauseLayout->SetVisible(false);
    // The callback receives this object as a raw pointer, so the layout must be unloaded before
    // the root goes; Shutdown does that early.
    AttachCallbackWinProc(mpPauseLayout->FindWindowByID(kPauseButton, true), &PauseButtonCallback, 1, 0, this);
    AppLog("UI root: pause layout loaded");
}

void MainWin::ShowPauseLayout(bool show)
{
    if (!gUIShowPause || !mpPauseLayout)
        return;
    // Preset to false, so a missing property leaves the pause screen enabled.
    bool noPause = false;
    cPropertyList::GetBool(&AppPropertyList(), kPropertyNoPause, noPause);
    if (noPause)
        return;
    IWindow* root = mpPauseLayout->FindWindowByID(kLayoutRootControlId, true);
    if (!root)
        return;
    // Moves the layout root in front of its siblings, so that other windows under the same parent
    // do not cover the pause screen.
    if (IWindow* parent = root->GetParent())
        parent->BringToFront(root);
    // Visibility is set on the layout and on its root window, and both get the same value, so
    // neither hides the other when shown.
    mpPauseLayout->SetVisible(show);
    root->SetFlags(kWinVisible, show);
}

// Writes mActiveSeconds as one record of the cache database and returns whether the whole write
// succeeded. A missing database or a record that does not open gives false, which Shutdown just
// stores.
bool MainWin::SaveActiveSeconds()
{
    IDatabase* cache = GetAppDatabase(kAppDatabaseCache);
    if (!cache)
        return false;
    IDatabaseRecord* record = nullptr;
    const Zo::ResourceKey key{kActiveSecondsInstance, kActiveSecondsType, kActiveSecondsGroup};
    if (!cache->OpenRecord(key, &record, 2, 6, false, nullptr) || !record)
        return false;
    uint8_t bytes[8];
    // Lowest byte first, whatever the byte order of the machine: 300 is stored as 2C 01 followed
    // by six zero bytes.
    for (int i = 0; i < 8; ++i)
        bytes[i] = uint8_t(mActiveSeconds >> (8 * i));
    Zo::IO::IStream* stream = record->GetStream();
    const bool written = stream && stream->Write(bytes, sizeof bytes);
    // The record is closed and released after a failed write too, so the handle does not leak.
    record->Close();
    record->Release();
    return written;
}

double MainWin::GetClockSeconds() const
{
    // Both factors are widened to double before the product, which keeps long run times precise:
    // 2500 ticks at 0.001 are about 2.5 seconds.
    return double(mClock.GetElapsedTicks()) * double(mClock.GetMultiplier());
}

void MainWin::SetArea(const WinRect& area)
{
    // The base class stores the area first, because ComputeUIScale reads it back through GetArea.
    Window::SetArea(area);
    ComputeUIScale();
}

void MainWin::ComputeUIScale()
{
    // Zero-initialised, so a missing main window or handle counts as an empty client rectangle.
    RECT client{};
    if (IMainWindow* main = MainWindowInterface(); main && main->GetHandle())
        ::GetClientRect(main->GetHandle(), &client);
    const float clientWidth = float(client.right - client.left);
    const float clientHeight = float(client.bottom - client.top);
    const WinRect& area = GetArea();
    // UI units per client pixel: an area 1280 wide in a client 1920 wide gives about 0.667. For an
    // empty client the result is the width itself, 0, and no division takes place; Initialize
    // replaces that with 1.
    UIScaleX = clientWidth > 0.0f ? area.Width() / clientWidth : clientWidth;
    UIScaleY = clientHeight > 0.0f ? area.Height() / clientHeight : clientHeight;
}
