/*
 * Parses one console line for a camera manager and applies its options in a fixed order: select a
 * camera, list the cameras, set the background colour, set the render type. A line may combine
 * several of them, and each acts on the state the earlier ones left. Camera changes go to the
 * manager, while colour and render type go straight to a viewer and are not stored in a camera's
 * properties.
 */
#include "client/cameras/CameraCommand.h"

#include "client/cameras/CameraManager.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/text/Sprintf.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/resources/ResourceManager.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"
#include "app/script/modes/AppModeManager.h"
#include "graphics/world/IViewer.h"

#include <string>

namespace {

// The resource name of the controller's list key, or its id as "0x%08x" without a list.
std::u16string ControllerName(ICameraController* controller, uint32_t id)
{
    std::u16string name;
    // Both a null controller and one without a property list fall through to the id. An id of 31
    // is then shown as 0x0000001f, which fits the 16-character buffer with its terminator.
    if (cPropertyList* list = controller ? controller->GetPropertyList() : nullptr)
    {
        if (ResourceManager* resources = GetResourceManager())
            resources->GetKeyName(list->GetResourceKey(), name);
        else
            ResourceKeyToWideString(list->GetResourceKey(), name);
        return name;
    }
    char16_t text[16];
    Zo::StdC::Snprintf16(text, 16, u"0x%08x", id);
    return text;
}

IViewer* ModeViewer(cCameraManager* manager)
{
    // When a mode manager exists its viewer is returned even if it is null; the manager's own
    // viewer is no substitute then. Callers therefore test the result.
    if (auto* modes = static_cast<AppModeManager*>(GetModeManager()))
        return modes->GetViewer();
    return manager->GetViewer();
}

} // namespace

const char* cCameraCommand::GetDescription(int32_t mode)
{
    switch (mode)
    {
    case LineScript::kHelpDescription:
        return "various options to control the current camera";
    case LineScript::kHelpUsage:
    case LineScript::kHelpUsageLine:
        return "-set <name:string> -list -bg <rgb:color> -renderType <type:int>";
    case LineScript::kHelpFull:
        return "-set <name:string>\n   Switch to the given camera type\n-list\n   Lists current set of cameras\n"
               "-bg <rgb:color>\n   Set background colour\n-renderType <type:int>\n   Set render type of viewer\n";
    default:
        return nullptr;
    }
}

void cCameraCommand::ParseLine(LineScript::Line& line)
{
    // The count includes the command word itself, so 1 means that nothing was typed after it.
    if (line.GetArgumentCount() == 1)
    {
        ICameraController* current = mpManager->GetCurrentController();
        const std::u16string name = ControllerName(current, mpManager->GetCurrentId());
        LineScript::PrintToConsoleOutput(mpParser, "Current controller: %ls\n", name.c_str());
        return;
    }

    int32_t count = 0;
    const char* const* positional = line.GetArgumentsRange(&count, 0, 1);
    // A positional name wins; "-set" is looked up only when there is none.
    const char* name = count == 1 ? positional[0] : nullptr;
    if (!name)
        if (const char* const* set = line.GetOption("set", 1))
            name = set[0];
    if (name)
    {
        Zo::ResourceKey key;
        const std::u16string wide = ConvertToString16(name);
        // Only the key's instance part picks the camera. Text that gives no key, or an id the
        // manager lacks, leaves the current camera in place without a message.
        if (ResourceKeyFromString(key, wide.c_str(), 0, 0))
            mpManager->SelectById(key.mInstance);
    }

    if (line.HasFlag("list"))
    {
        // Read after the selection above, so a line with both "-set" and "-list" marks the newly
        // chosen camera.
        const int32_t currentIndex = mpManager->GetCurrentIndex();
        for (int32_t i = 0; i < mpManager->GetControllerCount(); ++i)
        {
            ICameraController* controller = mpManager->GetControllerAt(i);
            const std::u16string entry = ControllerName(controller, mpManager->GetIdAt(i));
            std::string description;
            cPropertyList::GetString8(controller ? controller->GetPropertyList() : nullptr, kCameraPropDescription,
                                      description);
            LineScript::PrintToConsoleOutput(mpParser, " %s  %-40.40ls    '%hs'\n", i == currentIndex ? "*" : " ",
                                             entry.c_str(), description.c_str());
        }
    }

    if (const char* const* bg = line.GetOption("bg", 1))
    {
        // Opaque black is what the viewer gets when there is no parser to read the text.
        float colour[4] = {0, 0, 0, 1};
        if (mpParser)
            mpParser->ParseColorRGBA(colour, bg[0]);
        if (IViewer* viewer = ModeViewer(mpManager))
            viewer->SetClearColor(colour);
    }

    if (const char* const* type = line.GetOption("renderType", 1))
    {
        const int32_t pass = mpParser ? mpParser->ParseInt(type[0]) : 0;
        if (IViewer* viewer = ModeViewer(mpManager))
            viewer->SetRenderPass(pass, 0);
    }
}
