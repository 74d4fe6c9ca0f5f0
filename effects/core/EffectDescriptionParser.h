#pragma once
// The object every component type's script commands talk to while an effect script is read:
// the named descriptions of each type, resource names resolved to 64-bit ids, the options
// common to every component line (placement, level of detail, scale rows, probability, time
// scale, flags), the draw options of drawing components, and the component uses appended to
// the effect being read. Names fold case (ASCII) before they touch a map.
//
// Options of a component line ("-name" and arguments):
//   placement: offset v3; alignZTo, alignXTo, alignYTo v3; rotateZ, rotateY, rotateX turns;
//     rotateXYZ x y z (about Z, then Y, then X); rotateZXY z x y (about Y, then X, then Z);
//     scale s.
//   lodRange min max | lod n; emitScale, sizeScale, alphaScale values...; prob p (x 65535);
//   timeScale t; ignoreLength, respectLength (wins), ignoreParams, rigid; flag bit bool...
//   draw: texture name (material mode only); draw mode [texture] (not in material mode);
//   buffer n (layer); layer n (sort priority); sortOffset f; light, noFog, shadow, noShadow
//   (wins), noCull, user1, user2, user3.

#include "effects/DrawSettings.h"
#include "effects/IDescriptionParser.h"
#include "effects/ResourceTypes.h"
#include "effects/core/EffectRecord.h"

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace LineScript
{
class Line;
class Parser;
} // namespace LineScript

namespace Plexa
{

class IDescriptionStore;

class cEffectDescriptionParser final : public IDescriptionParser
{
public:
    static constexpr uint32_t kOptionNoMissingNames = 0x2;
    static constexpr uint32_t kNamedTypeCount = 64;
    static constexpr uint32_t kNamedResourceTypeCount = 32;

    // An outside resolver of resource names: true with the id when it knows the name.
    using Resolver = bool (*)(void* context, uint32_t kind, const char* name, uint64_t& id);

    cEffectDescriptionParser(LineScript::Parser& lineParser, IDescriptionStore& store);

    int32_t FindNamedDescriptionIndex(const char* name, uint32_t type) override;
    cDescription* FindNamedDescription(const char* const* arguments, int32_t count, uint32_t type) override;
    void RegisterNamedDescription(const char* name, uint32_t type, cDescription* description) override;
    int32_t FindNamedResourceDescriptionIndex(const char* name, uint32_t type);
    cDescription* FindNamedResourceDescription(const char* const* arguments, int32_t count, uint32_t type);
    void RegisterNamedResourceDescription(const char* name, uint32_t type, cDescription* description);

    uint64_t FindResourceId(uint32_t kind, const char* name) override;
    // Enters a resolved name of the kind (below 20).
    void SetResourceName(uint32_t kind, const char* name, uint64_t id);
    void SetResolver(Resolver resolver, void* context);
    // The names of the kind that could not be resolved, in order.
    const std::set<std::string>& MissingNames(uint32_t kind) const;

    void ParseTransformOptions(LineScript::Line& line, Transform& placement);
    void ParseCommonOptions(LineScript::Line& line, EffectComponentEntry& entry);
    void ParseDrawOptions(LineScript::Line& line, DrawSettings& settings);
    // Appends the draw settings' resource ids: count grows for each, elements are written while
    // room is left.
    static void ListDrawResources(const DrawSettings& settings, bool model, uint32_t& count,
                                  ResourceListElement*& cursor, uint32_t& room);

    void AddNamedComponent(LineScript::Line& line, const char* name, uint32_t type, bool ignoreLength) override;
    void AddInlineComponent(LineScript::Line& line, uint32_t type, cDescription* description,
                            bool ignoreLength) override;

    float ParseFloat(const char* text) override;
    int32_t ParseInt(const char* text) override;
    bool ParseBool(const char* text) override;
    void ParseVector3(float out[3], const char* text) override;

    uint32_t mOptions = 0;
    std::vector<EffectComponentEntry> mComponents; // the effect being read
    uint32_t mUsedFlagMask = 0;
    uint16_t mCurrentChoiceGroup = 0;
    bool mEffectSwitchA = false;
    bool mEffectSwitchB = false;

private:
    struct NameHash
    {
        size_t operator()(const std::string& name) const;
    };
    using NameMap = std::unordered_map<std::string, int32_t, NameHash>;
    using IdMap = std::unordered_map<std::string, uint64_t, NameHash>;

    const std::string& Lowered(const char* name);
    void AddEntry(LineScript::Line& line, EffectComponentEntry& entry);

    LineScript::Parser& mLineParser;
    IDescriptionStore& mStore;
    NameMap mNamedDescriptions[kNamedTypeCount];
    NameMap mNamedResourceDescriptions[kNamedResourceTypeCount];
    Resolver mResolver = nullptr;
    void* mResolverContext = nullptr;
    IdMap mResourceNames[kResourceKindCount];
    std::set<std::string> mMissingNames[kResourceKindCount];
    std::string mNameBuffer;
};

} // namespace Plexa
