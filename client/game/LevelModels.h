#pragma once
// cLevelModels: the level's objects in the game world's model world. While a client simulator
// runs, the model manager holds the game world (cModelWorldManager::kGameWorld, active,
// enabled and pickable) and every object of the simulator with an extent has one model there:
// its description is the object's local box (one description per distinct box, kept in the
// property manager under the level-model group), placed at the object's position, orientation
// and scale, and moved when the object moves; the model goes when the object goes. Meshes and
// materials for the models are the game graphics' to give; until then a model is its box, and
// the world's queries (picking, ray, box and frustum queries) answer by it.
// Main thread only.

#include "graphics/world/models/ModelRecord.h"

#include <cstdint>
#include <map>
#include <tuple>

class cGameSimulator;
class cModelWorld;

class cLevelModels
{
public:
    // The property-list group of the boxes' descriptions ("LevelModels").
    static constexpr uint32_t kDescriptionGroup = 0x5AC9596Fu;

    cLevelModels() = default;
    ~cLevelModels();
    cLevelModels(const cLevelModels&) = delete;
    cLevelModels& operator=(const cLevelModels&) = delete;

    // Takes the game world of the App's model manager, the one the game graphics made (their
    // creatures live there), or makes it when there is none; false without a manager.
    bool Start();
    // Once a frame: models for new objects, placements of moved ones, removal of gone ones.
    void Update(const cGameSimulator& simulator);
    // Destroys the models, the descriptions and the world when it made it.
    void Stop();

    cModelWorld* GetWorld() const { return mWorld; }
    // The model of an object handle (kNoModel when it has none), and the object of a model.
    ModelHandle FindModel(uint32_t object) const;
    uint32_t FindObject(ModelHandle model) const;
    size_t GetModelCount() const { return mModels.size(); }

private:
    struct cPlaced
    {
        ModelHandle mModel = kNoModel;
        float mPlacement[8] = {}; // position, orientation (x, y, z, w), scale as last placed
    };
    using BoxKey = std::tuple<float, float, float, float, float, float>;

    // The description instance of a box, registered on first use; 0 when it cannot be.
    uint32_t DescriptionOf(const float box[6]);

    cModelWorld* mWorld = nullptr; // the manager's
    bool mMadeWorld = false;       // made by Start, not found there
    std::map<uint32_t, cPlaced> mModels; // by object handle
    std::map<BoxKey, uint32_t> mDescriptions;
};
