#pragma once
// Run-time model builds: meshes made by the bakes and editors become loadable models through
// a graph of jobs. The source meshes are packed and merged into one mesh; up to four levels
// of detail are derived from it (through the D3DX simplifier, else by vertex clustering);
// each level becomes a compiled model registered under (instance, 0x00E6BCE5, (group with
// the low byte cleared) + level); a KD-tree resource built from level 2 is attached to
// level 0; the model description records the level keys, the bounds and which levels are
// animated, and model worlds are told that it changed (message 0x00F62DEF carrying the
// description's key words); with a save target everything is saved too.
//
// Jobs: the merge, the level meshes, the KD-tree, the level models and the level saves run
// on the general job threads (a level simplified through D3DX on the main queue); the
// description and its save run on the main queue.

#include "graphics/core/textures/GameModel.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <array>
#include <cstdint>
#include <vector>

class cJob;
class cMaterialInfo;
class cMeshData;
class cPropertyList;
class IDatabase;

inline constexpr uint32_t kKDTreeResourceType = 0x2F4E681B;
// The description every built model's description inherits: (this instance, "Models").
inline constexpr uint32_t kBuiltModelDescription = 0xABF001C6;

struct ModelBuildRequest
{
    cPropertyList* mDescription = nullptr; // the description to write; none: found or made
    cMaterialInfo* mMeshSet = nullptr;     // every material info of every level becomes it
    std::vector<cMaterialInfo*> mRangeRefs;                   // the upload's input infos
    std::vector<cGameModel::Attachment> mPartRecords;         // taken by animated levels
    std::vector<std::array<uint32_t, 2>> mPairRecords;        // taken by animated levels
    bool mHasKDTreeKey = false;
    Zo::ResourceKey mKDTreeKey;   // its type is forced to the KD-tree type
    cJob** mJobHolder = nullptr;  // receives the first job (one reference): its holder submits it
    IDatabase* mSaveTarget = nullptr;
    cJob* mJobAfter = nullptr;    // created, not submitted: submitted to run after the build
};

// Starts the build of meshes (each gains a reference while the build holds it). False, with
// nothing started, without a job manager or when a job cannot be had.
bool StartModelBuild(const std::vector<cMeshData*>& meshes, uint32_t instance, uint32_t group,
                     const ModelBuildRequest* request = nullptr);

// StartModelBuild with a request made of the loose arguments (kdTreeKey null: none).
bool StartModelBuildArgs(const std::vector<cMeshData*>& meshes, uint32_t instance, uint32_t group,
                         cPropertyList* description, cMaterialInfo* meshSet,
                         const std::vector<cMaterialInfo*>& rangeRefs,
                         const std::vector<cGameModel::Attachment>& partRecords,
                         const std::vector<std::array<uint32_t, 2>>& pairRecords, const Zo::ResourceKey* kdTreeKey,
                         cJob** jobHolder, IDatabase* saveTarget, cJob* jobAfter);

// A compiled model of meshes registered (with its description) under (instance, group),
// with the override as every material info and the part records when given.
bool MakeModelFromMeshes(const std::vector<cMeshData*>& meshes, uint32_t instance, uint32_t group,
                         cMaterialInfo* materialOverride = nullptr,
                         const std::vector<cGameModel::Attachment>* partRecords = nullptr);
