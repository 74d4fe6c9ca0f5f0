#pragma once
// The game client's simulator as the front end sees it while a level is loaded for show (the
// spaceship): its spline cameras (at most one active; a played camera rests at its start until
// it is started), its random generator, its objects' positions and its players' creatures,
// readiness and loading progress. Main thread only.

#include "client/IClientSimulator.h"

class cGameSimulator;

class cClientSimulatorFace final : public IClientSimulator
{
public:
    explicit cClientSimulatorFace(cGameSimulator& simulator) : mSimulator(simulator) {}

    bool FindSplineCamera(uint32_t id) override;
    bool PlaySplineCamera(uint32_t id) override;
    bool HasActiveSplineCamera() override;
    bool IsActiveSplineCameraStarted() override;
    void StartActiveSplineCamera() override;
    void StopActiveSplineCamera() override;
    // The end pose: the camera's position, a point one unit along its view axis (the rotated
    // y axis) and its field of view, near and far clip.
    bool SkipActiveSplineCamera(cCameraPose& finalPose) override;
    float RandomRange(float low, float high) override;
    bool FindLastObjectPosition(uint32_t nounId, float position[3]) override;
    void ListPlayerIndices(std::vector<uint8_t>& indices) override;
    // The player's status carries the client-ready status (32) its client reported.
    bool IsPlayerReady(uint8_t index) override;
    bool GetPlayerCreature(uint8_t index, int32_t slot, uint64_t& creatureId, OV::cAsset*& asset) override;
    bool GetPlayerLoadProgress(uint8_t index, float& progress) override;
    void SetPlayerLoadProgress(uint8_t index, float progress) override;
    bool GetPlayerProgressValue(uint8_t index, int32_t& value) override;
    bool GetLobbyPlayer(uint8_t index, cLobbyPlayer& player) override;
    // The player's active creature (its object, when the world has it: health over maximum,
    // mana fraction) and its living deck creatures. No effect of the match marks a creature as
    // caged yet, so that stays false.
    bool GetPartyMember(uint64_t userId, cPartyMember& member) override;

private:
    cGameSimulator& mSimulator;
};
