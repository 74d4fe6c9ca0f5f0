#pragma once
// The object manager of the tests: the real one, with records of what it did and a few
// scripted answers. It logs each create (before the object's components are made) and each
// destroy, runs an optional set-up on every new object before its components, answers
// footprint radii from a table when the table has the object, and logs lob requests.

#include "gameplay/rules/ObjectManager.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace SimTest {

class cTestObjectManager : public Gameplay::cObjectManager
{
public:
    cTestObjectManager();

    void DestroyObject(uint32_t handle) override;
    float GetFootprintRadius(const cGameObject& object) override;
    // Logs "lob <handle> <x> <y> <z> <a> <b>".
    void LobObject(cGameObject& object, const float target[3], float a, float b) override;

    // A plain object (no noun) at a position.
    cGameObject* Create(float x = 0.0f, float y = 0.0f, float z = 0.0f);

    std::unordered_map<uint32_t, float> mFootprints; // by handle; others from the object's size
    // Runs on every new object before its component hooks (the set-up the rules give some
    // nouns, such as a loot data component).
    std::function<void(cGameObject& object)> mSetUp;
    std::vector<std::string> mLog; // "create <handle>", "destroy <handle>", "lob ..."
    std::vector<uint32_t> mDestroyed;
};

} // namespace SimTest
