#pragma once
// A scratch asset folder holding the spaceship tuning and its level, with the asset catalog
// running on it for the lifetime of the object. Each camera list of the tuning names one
// camera whose id is 0x100 plus the list number, so the camera a move plays tells which list
// it used. More tuning fields and more asset files may be given.

#include "data/descriptors/tables/StartupNames.h"
#include "simulator/assets/tests/AssetTestSupport.h"

#include <cstdio>
#include <string>
#include <vector>

class cSpaceshipTuningFolder
{
public:
    struct File
    {
        const char* mName;
        std::string mXml;
    };
    explicit cSpaceshipTuningFolder(const std::string& moreTuningFields = {}, const std::vector<File>& moreFiles = {})
    {
        static const char* const kListFields[13] = {
            "camera_start_collection", "camera_start_map",         "camera_start_planet",   "camera_collection_map",
            "camera_collection_editor", "camera_map_collection",   "camera_map_editor",     "camera_editor_collection",
            "camera_editor_map",       "camera_map_planet",        "camera_planet_game",    "camera_planet_collection",
            "camera_planet_editor"};
        std::string xml = "<SpaceshipTuning><level>Ship.Level</level>";
        for (int list = 1; list <= 13; ++list)
        {
            char key[16];
            std::snprintf(key, sizeof key, "0x%08x", ListCamera(list));
            const std::string field = kListFields[list - 1];
            xml += "<" + field + "><name>" + key + "</name></" + field + ">";
        }
        xml += moreTuningFields + "</SpaceshipTuning>";
        for (const File& file : moreFiles)
            mRoot.WriteXml(file.mName, file.mXml);
        mRoot.WriteXml("SpaceshipTuning.SpaceshipTuning.xml", xml);
        mRoot.WriteXml("Ship.Level.xml", "<Level></Level>");
        OV::testing::StartCatalog(mRoot, true);
        // Another test may have taken the waiting references for a catalog of its own.
        OV::gSpaceshipSceneTuningRef.JoinPending();
        OV::gMapRoomTuningRef.JoinPending();
        OV::gMapRoomDifficultyTuningRef.JoinPending();
    }
    ~cSpaceshipTuningFolder() { OV::AssetCatalog::Shutdown(); }
    cSpaceshipTuningFolder(const cSpaceshipTuningFolder&) = delete;
    cSpaceshipTuningFolder& operator=(const cSpaceshipTuningFolder&) = delete;

    static uint32_t ListCamera(int list) { return 0x100u + uint32_t(list); }

private:
    OV::testing::ScratchRoot mRoot;
};
