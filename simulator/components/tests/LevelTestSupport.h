#pragma once
// Level-placed objects for the component tests: nouns as test catalog entries, markers whose
// optional records live in the record arena, and objects made through the simulator double.

#include "data/descriptors/RecordArena.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "simulator/core/tests/SimFixture.h"
#include "simulator/core/tests/support/TestAssets.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

class LevelFixture : public SimFixture
{
protected:
    void TearDown() override
    {
        SimFixture::TearDown();
        for (OV::cAsset* asset : mAssets)
            SimTest::FreeTestAsset(asset);
        for (uint32_t offset : mBlocks)
            OV::cRecordArena::Global().Free(offset);
    }

    // A zero-filled record in the arena, freed at the end.
    template <class T>
    T* ArenaRecord()
    {
        const uint32_t offset = OV::cRecordArena::Global().Allocate(sizeof(T));
        mBlocks.push_back(offset);
        void* at = OV::cRecordArena::Global().Resolve(offset);
        if (at == nullptr)
            std::abort(); // the test arena is full: nothing below can run
        std::memset(at, 0, sizeof(T));
        return static_cast<T*>(at);
    }

    // A noun entry of that type.
    OV::cAsset* NounOf(uint32_t nounType, bool cameraComponent = false)
    {
        auto noun = std::make_unique<OV::Noun>();
        noun->mNounType = int32_t(nounType);
        noun->mHasCameraComponent = cameraComponent;
        OV::cAsset* asset = SimTest::NewTestAsset(("Level" + std::to_string(mAssets.size()) + ".Noun").c_str(), noun.get());
        mNouns.push_back(std::move(noun));
        mAssets.push_back(asset);
        return asset;
    }

    OV::cTarnMarker* Marker()
    {
        mMarkers.push_back(std::make_unique<OV::cTarnMarker>());
        return mMarkers.back().get();
    }

    cGameObject* Place(OV::cAsset* noun, const OV::cTarnMarker* marker, float x = 0.0f, float y = 0.0f,
                       float z = 0.0f, const float orientation[4] = nullptr)
    {
        Gameplay::cObjectCreateRequest request;
        request.mNoun = noun;
        request.mPosition[0] = x;
        request.mPosition[1] = y;
        request.mPosition[2] = z;
        if (orientation)
            std::memcpy(request.mOrientation, orientation, sizeof request.mOrientation);
        request.mCreateData = marker;
        return mOwner->CreateObject(request);
    }

    std::vector<OV::cAsset*> mAssets;
    std::vector<std::unique_ptr<OV::Noun>> mNouns;
    std::vector<std::unique_ptr<OV::cTarnMarker>> mMarkers;
    std::vector<uint32_t> mBlocks;
};
