/*
 * Turns console lines into walks over the renderers' model and light lists and prints one
 * formatted line for each match. Both ParseLine methods take the same path: clear the last call's
 * results, stop if no renderer is set, let CommandArgs fill the text pointers and the presence
 * mask, then choose a walk from the mask. Formatting is kept apart from printing, in functions
 * that return strings. cRendererCheats owns a reference to each command and hands them their
 * renderers; a null renderer switches a command off.
 */
#include "graphics/renderers/effects/console/RendererCheats.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/kernel/ValueText.h"
#include "app/script/console/CheatManager.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/renderers/lights/LightRenderer.h"
#include "graphics/renderers/models/ModelRenderer.h"
#include "graphics/renderers/resources/GameModelAsset.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

using namespace RendererCheatOptions;

// Text is dropped silently when there is no cheat manager.
void Print(const std::string& text)
{
    if (CheatManager* cheats = GetCheatManager())
        cheats->Print(text.c_str());
}

const char* LightTypeName(int32_t type)
{
    switch (type)
    {
    case LightRenderer::kParallel: return "parallel";
    case LightRenderer::kPoint: return "point";
    case LightRenderer::kSpot: return "spot";
    case LightRenderer::kLine: return "line";
    default: return "unknown";
    }
}

std::string LightName(const LightRenderer::Light& light)
{
    // The name sits in a fixed array and may fill it without a terminator, so the length is
    // bounded by the array's size.
    return std::string(light.mName, strnlen(light.mName, sizeof light.mName));
}

void DumpLight(const LightRenderer::Light& light, bool properties)
{
    Print(LightConsoleLine(LightName(light).c_str(), light.mType, light.mPosition, light.mColor, light.mRadius,
                           (light.mFlags & LightRenderer::kFlagEnabled) != 0));
    if (!properties || !light.mPropertyList)
        return;
    std::vector<uint32_t> ids;
    light.mPropertyList->GetPropertyIds(ids);
    IPropertyManager* manager = GetPropertyManager();
    for (uint32_t id : ids)
    {
        const ZoVariant* value = nullptr;
        // An id whose value cannot be fetched is skipped, and the rest of the list is still
        // printed.
        if (!light.mPropertyList->GetProperty(id, value) || !value)
            continue;
        std::string text;
        ValueToText(*value, text);
        const char* name = manager ? manager->GetPropertyName(id) : nullptr;
        // Declared outside the if below because name may point into it until the Print call. An id
        // without a known name is shown as hex, for example 0x0000001A.
        char label[32];
        if (!name)
        {
            std::snprintf(label, sizeof label, "0x%08X", id);
            name = label;
        }
        Print(std::string("    ") + name + " = " + text + "\n");
    }
}

} // namespace

std::string LightConsoleLine(const char* name, int32_t type, const float position[3], const float colour[3],
                             float radius, bool enabled)
{
    char line[256];
    // The result is cut at 255 characters if the name is very long. %g drops trailing zeros, so
    // 1.0 prints as 1 and 0.25 as 0.25.
    std::snprintf(line, sizeof line, "light \"%s\" %s at (%g, %g, %g) colour (%g, %g, %g) radius %g %s\n",
                  name ? name : "", LightTypeName(type), double(position[0]), double(position[1]), double(position[2]),
                  double(colour[0]), double(colour[1]), double(colour[2]), double(radius),
                  enabled ? "enabled" : "disabled");
    return line;
}

// ---- mr -----------------------------------------------------------------------------------

cModelRendererCheat::cModelRendererCheat()
{
    // The number after an option is its bit in the presence mask and must match
    // RendererCheatOptions: -material has 3, and kOptionMaterial is 1 << 3. -scriptHelp has no
    // number, so ParseLine recognises it by its text pointer instead.
    mArgs.Define("Material renderer cheats",
                 {"-scriptHelp <command:cstring>", &mScriptHelp, "Get help on the material renderer cheat",
                  "-list^", 0, "Lists models to the console",
                  "-name^ <name:cstring>", 1, &mNameText, "Specify a model by name",
                  "-visible^", 2, "Process only visible models",
                  "-material^", 3, "Process the materials in the models"});
}

std::string cModelRendererCheat::ModelLine(const cModel& model)
{
    // The resource, its model and the model's name may each be missing; the line is then written
    // with an empty name.
    const LevelModel* level = model.mResource ? model.mResource->mModel : nullptr;
    const char* name = level && level->mName ? level->mName : "";
    std::string key;
    ResourceKeyToString(Zo::ResourceKey{model.mKey[0], model.mKey[1], model.mKey[2]}, key);
    char line[320];
    // Elements 12 to 14 of the world matrix hold the translation, which is the position shown.
    std::snprintf(line, sizeof line, "model \"%s\" key %s at (%g, %g, %g) %s\n", name, key.c_str(),
                  double(model.mWorld[12]), double(model.mWorld[13]), double(model.mWorld[14]),
                  (model.mFlags & ModelRenderer::kFlagVisible) != 0 ? "visible" : "hidden");
    return line;
}

std::string cModelRendererCheat::MaterialLines(const cModel& model)
{
    const LevelModel* level = model.mResource ? model.mResource->mModel : nullptr;
    if (!level)
        return {};
    std::string text;
    for (uint32_t i = 0; i < level->mMaterialCount; ++i)
    {
        const LevelModelMaterial& material = level->mMaterials[i];
        // A model may carry its own material info, which takes precedence over the asset's. The
        // asset's is used when the model has no array, the array is too short for this material,
        // or its slot is null.
        const cMaterialInfo* info = model.mInfos && i < model.mInfoCount && model.mInfos[i] ? model.mInfos[i]
                                                                                               : &material.mInfo;
        const int32_t index = info->FindData(kMaterialEntry);
        char line[192];
        // A negative index means the entry is absent. That is reported on a line of its own, so
        // each material gets exactly one line.
        if (index < 0)
            std::snprintf(line, sizeof line, "  material \"%s\": no entry %u\n", material.mName ? material.mName : "",
                          unsigned(kMaterialEntry));
        else
            std::snprintf(line, sizeof line, "  material \"%s\": entry %u of %u bytes\n",
                          material.mName ? material.mName : "", unsigned(kMaterialEntry),
                          unsigned(info->GetEntries()[size_t(index)]->mPayloadSize));
        text += line;
    }
    return text;
}

void cModelRendererCheat::List(const cModel& model) const
{
    Print(ModelLine(model));
    if (mOptions & kOptionMaterial)
        Print(MaterialLines(model));
}

void cModelRendererCheat::ParseLine(LineScript::Line& line)
{
    // These members outlive the call, so they are cleared first; otherwise a name from an earlier
    // line could act on this one. As this comes before the renderer check, Options() reports 0 for
    // a line that was not processed.
    mOptions = 0;
    mNameText = nullptr;
    mScriptHelp = nullptr;
    // Checked before parsing, so without a renderer even an unknown option raises no error.
    if (!mRenderer)
        return;
    // Parse throws on a bad line. The mask is copied only afterwards, so it stays 0 in that case.
    mArgs.Parse(line, mpParser);
    mOptions = mArgs.GetPresenceMask();
    // Help does not end the command: a -list on the same line is still carried out.
    if (mScriptHelp)
        Print(std::string(mArgs.GetHelp(kName, 0)) + "\n");
    if (!(mOptions & kOptionList))
        return;
    const bool named = (mOptions & kOptionName) != 0 && mNameText;
    if (mOptions & kOptionVisible)
    {
        // The cursor into the drawn list, passed to each call in turn so that the walk resumes
        // where it stopped.
        int32_t index = 0;
        cModel* model = named ? mRenderer->FindDrawnModelByName(mNameText, index) : mRenderer->GetFirstDrawnModel(index);
        while (model)
        {
            List(*model);
            model = named ? mRenderer->FindNextDrawnModelByName(index) : mRenderer->GetNextDrawnModel(index);
        }
        return;
    }
    // Without -visible the walk covers every model the renderer holds, drawn or not, following
    // mNext or the search by name.
    for (cModel* model = named ? mRenderer->FindModelByName(mNameText) : mRenderer->GetFirstModel(); model;
         model = named ? mRenderer->FindNextModelByName(model) : model->mNext)
        List(*model);
}

// ---- lr -----------------------------------------------------------------------------------

cLightRendererCheat::cLightRendererCheat()
{
    // The numbers are again mask bits: 0, 1 and 2 match kOptionLightName, kOptionDump and
    // kOptionDumpProps.
    mArgs.Define("Light renderer cheats",
                 {"-name^ <name:cstring>", 0, &mNameText, "Specify a model by name",
                  "-dump^", 1, "Dump the specified light or all lights to the console",
                  "-dumpProps^", 2, "Dump the all light properties to the console"});
}

void cLightRendererCheat::ParseLine(LineScript::Line& line)
{
    mNameText = nullptr;
    mOptions = 0;
    if (!mRenderer)
        return;
    mArgs.Parse(line, mpParser);
    mOptions = mArgs.GetPresenceMask();
    if (mOptions & kOptionLightName)
    {
        // -name works only together with -dump. "lr -dumpProps -name Lamp" prints nothing, and
        // giving all three options prints the named lights without their properties.
        if (!(mOptions & kOptionDump) || !mNameText)
            return;
        // Names are matched by a hash that ignores case, so LAMP finds Lamp. The walk does not
        // stop at the first match, since several lights may share a name.
        const uint32_t id = Zo::StdC::FNV1HashString8NoCase(mNameText);
        for (const LightRenderer::Light* light = mRenderer->GetFirstLight(); light; light = light->mNext)
            if (Zo::StdC::FNV1HashString8NoCase(LightName(*light).c_str()) == id)
                DumpLight(*light, false);
        return;
    }
    if (!(mOptions & (kOptionDump | kOptionDumpProps)))
        return;
    // -dumpProps is enough by itself: it prints the line of each light too, with the properties
    // below it.
    for (const LightRenderer::Light* light = mRenderer->GetFirstLight(); light; light = light->mNext)
        DumpLight(*light, (mOptions & kOptionDumpProps) != 0);
}

// ---- the pair -------------------------------------------------------------------------------

cRendererCheats::cRendererCheats() : mModels(new cModelRendererCheat), mLights(new cLightRendererCheat)
{
    // These references belong to this object and are given back in its destructor, whether or not
    // a cheat manager exists.
    mModels->AddRef();
    mLights->AddRef();
    if (CheatManager* cheats = GetCheatManager())
    {
        cheats->RegisterCommand(cModelRendererCheat::kName, mModels, true);
        cheats->RegisterCommand(cLightRendererCheat::kName, mLights, true);
    }
}

cRendererCheats::~cRendererCheats()
{
    // A command can outlive this object if something else still holds a reference. Clearing its
    // renderer first makes any later line stop at the renderer check instead of using a renderer
    // that may be gone.
    mModels->SetRenderer(nullptr);
    mLights->SetRenderer(nullptr);
    mModels->Release();
    mLights->Release();
}

void cRendererCheats::SetModelRenderer(ModelRenderer* renderer)
{
    mModels->SetRenderer(renderer);
}

void cRendererCheats::SetLightRenderer(LightRenderer* renderer)
{
    mLights->SetRenderer(renderer);
}

void cRendererCheats::SetCurrentRenderers(ModelRenderer* models, ILightRenderer* lights)
{
    SetModelRenderer(models);
    // The light command works on the concrete LightRenderer, so it is fetched from the interface.
    // A null argument detaches the command.
    SetLightRenderer(lights ? lights->GetLightRenderer() : nullptr);
}

void cRendererCheats::Unregister()
{
    // The destructor does not do this, so the owner has to call it separately. The manager is
    // looked up again because it may have gone since the constructor ran.
    if (CheatManager* cheats = GetCheatManager())
    {
        cheats->UnregisterCommand(cLightRendererCheat::kName);
        cheats->UnregisterCommand(cModelRendererCheat::kName);
    }
}
