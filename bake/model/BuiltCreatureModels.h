#pragma once
// cBuiltCreatureModels: the creature model loader of the program. Each creature it knows is an
// editor model (a creature the editor can open) that it builds, on the first request for the
// creature's key, the way the editor builds its preview: the parts set up, the skin built
// (surface, joints, weights and charts), the drawable model made from the skin under the
// creature's own key (instance and group) and the rig records kept for the animation runtime.
// A creature whose build fails is not tried again; its request is refused. Once built, its skin
// is painted by the bake's paint (the model's colours and paint effects, queued on the bake
// queue, which waits for a busy painter) into the colour and specular maps its material draws;
// until the paint ends it shows its first skin colour. Main thread only.

#include "skinner/CreatureModelLoading.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cEditorModel;
class cOVEditorSkinPart;
class cPreviewModelHolder;

namespace Skinner {
class cSkinPartData;
}

// What one build made, for the log and the tests.
struct BuiltCreatureSummary
{
    bool mBuilt = false;
    int32_t mParts = 0;    // the editor model's parts
    int32_t mRecords = 0;  // the rig's records
    int32_t mJoints = 0;   // the drawable model's joints
    int32_t mSegments = 0; // its palette segments
    size_t mVertices = 0;  // the skin's
    int32_t mFeet = 0;     // records with the foot capability
    int32_t mPaintedMaps = 0; // the maps its bake's paint has made (colour and specular)
    std::string mWhy;      // why it was not built
};

class cBuiltCreatureModels final : public ICreatureModelLoader
{
public:
    cBuiltCreatureModels();
    ~cBuiltCreatureModels() override;
    cBuiltCreatureModels(const cBuiltCreatureModels&) = delete;
    cBuiltCreatureModels& operator=(const cBuiltCreatureModels&) = delete;

    // The creature `as` (its instance and group; the type is not compared) is built from the
    // editor model of `source` when it is first asked for. name is for the log.
    void AddCreature(const Zo::ResourceKey& as, const Zo::ResourceKey& source, const std::string& name);

    // True with a new reference for a known creature once it is built (the build runs here the
    // first time); false and null for an unknown key or a failed build.
    bool LoadCreatureModelByKey(const Zo::ResourceKey& key, ICreatureModel** model, uint32_t flags) override;

    // Builds the creature of the key now (once); its summary. Logs one line
    // ("creature models: <name> built as 0x...: ..." or "... not built: <why>").
    const BuiltCreatureSummary* Build(const Zo::ResourceKey& key);
    // The summary of a creature already built or tried; null before.
    const BuiltCreatureSummary* Find(const Zo::ResourceKey& key) const;
    // The rig records a built creature animates with; null when it is not built.
    const Skinner::cSkinPartData* GetRig(const Zo::ResourceKey& key) const;
    size_t CountCreatures() const { return mEntries.size(); }
    // Lets every built model and rig go (while the graphics that made them still stand) and
    // stops their paints; the creatures are built again when next asked for.
    void Clear();

private:
    struct cEntry;
    cEntry* FindEntry(const Zo::ResourceKey& key) const;
    // Queues the bake's paint of the built creature's skin into the texture keys its material
    // draws on the bake queue; null when it is queued, else why not.
    const char* StartPaint(cEntry& entry, cOVEditorSkinPart& skin, cEditorModel& model);
    // The end of a creature's paint: painted, its maps are logged
    // ("creature models: <name> drawn with the bake's paint: ...").
    void PaintEnded(cEntry& entry, bool painted);

    std::vector<std::unique_ptr<cEntry>> mEntries;
};
