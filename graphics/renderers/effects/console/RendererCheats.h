#pragma once
// The developer console's "mr" (model renderer) and "lr" (light renderer) commands. "mr -list"
// writes one line per model (all of them, or with -visible those drawn last frame; -name
// picks by name) with its name, resource key, position and visible flag, and -material adds a
// line per material with the size of its material-info entry 518. "lr -dump" writes one line
// per light (with -name those of that name) with its name, type, position, colour, radius and
// enabled flag; "lr -dumpProps" (without -name) dumps every light and adds its property
// list's entries. A command whose renderer is not set does nothing. The game graphics hub
// makes them at start-up (they join the cheat manager) and removes them by name at shutdown.

#include "app/script/linescript/Command.h"
#include "app/script/linescript/CommandArgs.h"
#include "graphics/renderers/IGameRenderers.h"

#include <cstdint>
#include <string>

class LightRenderer;
class ModelRenderer;
struct cModel;

namespace RendererCheatOptions {
// mr
inline constexpr uint32_t kOptionList = 1u << 0;
inline constexpr uint32_t kOptionName = 1u << 1;
inline constexpr uint32_t kOptionVisible = 1u << 2;
inline constexpr uint32_t kOptionMaterial = 1u << 3;
// lr
inline constexpr uint32_t kOptionLightName = 1u << 0;
inline constexpr uint32_t kOptionDump = 1u << 1;
inline constexpr uint32_t kOptionDumpProps = 1u << 2;
} // namespace RendererCheatOptions

class cModelRendererCheat final : public LineScript::Command
{
public:
    static constexpr const char* kName = "mr";
    static constexpr uint16_t kMaterialEntry = 518;

    cModelRendererCheat();
    void ParseLine(LineScript::Line& line) override;
    const char* GetDescription(int32_t mode) override { return mArgs.GetHelp(kName, mode); }

    void SetRenderer(ModelRenderer* renderer) { mRenderer = renderer; }
    uint32_t Options() const { return mOptions; }

    // The console lines of a model and of its materials.
    static std::string ModelLine(const cModel& model);
    static std::string MaterialLines(const cModel& model);

private:
    void List(const cModel& model) const;

    LineScript::CommandArgs mArgs;
    ModelRenderer* mRenderer = nullptr;
    uint32_t mOptions = 0;
    const char* mNameText = nullptr;
    const char* mScriptHelp = nullptr;
};

class cLightRendererCheat final : public LineScript::Command
{
public:
    static constexpr const char* kName = "lr";

    cLightRendererCheat();
    void ParseLine(LineScript::Line& line) override;
    const char* GetDescription(int32_t mode) override { return mArgs.GetHelp(kName, mode); }

    void SetRenderer(LightRenderer* renderer) { mRenderer = renderer; }
    uint32_t Options() const { return mOptions; }

private:
    LineScript::CommandArgs mArgs;
    LightRenderer* mRenderer = nullptr;
    uint32_t mOptions = 0;
    const char* mNameText = nullptr;
};

// The two commands as the hub holds them.
class cRendererCheats final : public IRendererCheats
{
public:
    // Makes both commands and adds them to the cheat manager when there is one.
    cRendererCheats();
    ~cRendererCheats() override;
    cRendererCheats(const cRendererCheats&) = delete;
    cRendererCheats& operator=(const cRendererCheats&) = delete;

    void SetModelRenderer(ModelRenderer* renderer);
    void SetLightRenderer(LightRenderer* renderer);
    void SetCurrentRenderers(ModelRenderer* models, ILightRenderer* lights) override;
    // Removes "lr" and "mr" from the cheat manager by name.
    void Unregister() override;

    cModelRendererCheat* ModelCommand() const { return mModels; }
    cLightRendererCheat* LightCommand() const { return mLights; }

private:
    cModelRendererCheat* mModels;
    cLightRendererCheat* mLights;
};

// One console line of a light: name, type, position, colour, radius and enabled flag.
std::string LightConsoleLine(const char* name, int32_t type, const float position[3], const float colour[3],
                             float radius, bool enabled);
