#pragma once
// What the front end needs of the game client's simulator while a level is loaded for show
// (the spaceship): its spline cameras, its clock and its random generator. At most one spline
// camera is active; a played camera is active but not started until someone starts it, and
// stops being active when its path has ended, was skipped or was stopped.

#include <cstdint>
#include <vector>

namespace OV {
class cAsset;
}

// Where a skipped camera ends: eye point, target point and its three view values.
struct cCameraPose
{
    float mEye[3] = {0, 0, 0};
    float mTarget[3] = {0, 0, 0};
    float mView[3] = {0, 0, 0};
};

class IClientSimulator
{
public:
    // Whether the level has a spline camera of the 32-bit id.
    virtual bool FindSplineCamera(uint32_t id) = 0;
    // Makes the camera of the id the active one, played from the start; false when none.
    virtual bool PlaySplineCamera(uint32_t id) = 0;
    virtual bool HasActiveSplineCamera() = 0;
    // The active camera's started bit.
    virtual bool IsActiveSplineCameraStarted() = 0;
    // Sets the active camera's started bit and starts its timer.
    virtual void StartActiveSplineCamera() = 0;
    // No camera is active afterwards.
    virtual void StopActiveSplineCamera() = 0;
    // Sends the active camera's remaining events and jumps to its end; false when none was
    // active, else its final pose.
    virtual bool SkipActiveSplineCamera(cCameraPose& finalPose) = 0;
    // low + (high - low) * a uniform number in [0, 1).
    virtual float RandomRange(float low, float high) = 0;

    // The position of the last object in the object list whose noun is the asset id; false
    // when none has it.
    virtual bool FindLastObjectPosition(uint32_t nounId, float position[3]) = 0;

    // The players, by gameplay index in table order.
    virtual void ListPlayerIndices(std::vector<uint8_t>& indices) = 0;
    // The player's ready flag (set by the players' status updates); false for no player.
    virtual bool IsPlayerReady(uint8_t index) = 0;
    // A creature slot (0-2) of the player: its 64-bit creature asset id and its asset; false
    // for no player or a slot outside 0-2.
    virtual bool GetPlayerCreature(uint8_t index, int32_t slot, uint64_t& creatureId, OV::cAsset*& asset) = 0;
    // The loading progress stored in the player's record; false for no player.
    virtual bool GetPlayerLoadProgress(uint8_t index, float& progress) = 0;
    virtual void SetPlayerLoadProgress(uint8_t index, float progress) = 0;


    // The player's progress value (the levels of the chain map it has reached); false for no
    // player.
    virtual bool GetPlayerProgressValue(uint8_t index, int32_t& value) = 0;

    // What the arena lobby shows of a player: the first byte of its status (bit 7: ready in the
    // lobby), its 64-bit online user id, its team byte and its deck score; false for no player.
    struct cLobbyPlayer
    {
        uint8_t mStatusByte = 0;
        uint64_t mUserId = 0;
        uint8_t mTeam = 0;
        uint32_t mDeckScore = 0;
    };
    virtual bool GetLobbyPlayer(uint8_t index, cLobbyPlayer& player)
    {
        (void)index, (void)player;
        return false;
    }

    // What the party panel shows of a match player, found by its 64-bit online user id.
    struct cPartyMember
    {
        uint32_t mCreatureObject = 0;  // object id of the active creature; 0 for none
        uint64_t mCreatureAssetId = 0; // the active creature's shared-asset id; 0 for none
        int32_t mTypeA = -1;           // the active creature's kind (0..4); -1 for none
        int32_t mTypeB = -1;           // a second type number; the creature data keeps none (-1)
        bool mHasCreatureObject = false;
        double mHealth = 1.0;          // of the live object: current over maximum health
        double mMana = 1.0;            // of the live object: its mana fraction
        int32_t mAliveCount = 0;       // deck creatures with health above 0
        bool mCaged = false;
    };
    virtual bool GetPartyMember(uint64_t userId, cPartyMember& member)
    {
        (void)userId, (void)member;
        return false;
    }

protected:
    ~IClientSimulator() = default;
};
