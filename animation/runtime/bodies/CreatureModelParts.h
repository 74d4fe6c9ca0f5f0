#pragma once
// What the drawn models of a creature are made from: for the creature as a whole and for each
// of its body parts, the two ids the model factory makes the model from, its placement block,
// flags, tint and alpha, scale and materials. The creature model's owner fills it; the
// pointers stay the owner's and must outlive the models' creation.

#include <cstdint>
#include <optional>
#include <vector>

struct CreatureModelPart
{
    uint32_t modelInstanceId = 0;
    uint32_t modelGroupId = 0;
    // The placement block: rotation rows and position.
    float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float position[3] = {0, 0, 0};
    uint32_t flags = 0; // the low 12 bits reach the model
    float tint[3] = {1, 1, 1};
    float alpha = 1;
    float scale = 1;
    void* material = nullptr;        // the model's own material object
    void* defaultMaterial = nullptr; // attached to every part of the model
    std::vector<void*> materials;    // attached to parts 0, 1, ... in order (null: none)
};

struct CreatureModelParts
{
    CreatureModelPart main;
    bool alternate = false;   // the models' flag 0x400
    void* material = nullptr; // given to the main model
    // One entry per part record, by the rig blocks' file index; an empty entry has no model.
    std::vector<std::optional<CreatureModelPart>> parts;
    // When not empty, the material of each part, by the same index.
    std::vector<void*> partMaterials;
};
