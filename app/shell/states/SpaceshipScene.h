#pragma once
// cSpaceshipScene: the spaceship level shown behind the front-end states, and the camera
// moves between its rooms. The first Show loads the level and sets the scene up; each move
// plays a spline camera of the level chosen from the tuning's camera list for (from room, to
// room), or the camera the caller names. Hide unloads it when a state that does not keep the
// scene is entered.
//
// Rooms: 0 start (before the first move), 1 collection, 2 map, 3 editor, 4 planet, 5 game.
// A room outside 0-5 is refused wherever it comes from. Leaving the collection room needs a
// complete squad unless the client plays offline; otherwise a dialog explains and the move
// is refused.
//
// Update runs once per frame: it animates the shown scene, starts a played camera once the
// level's graphics have loaded, lets Escape cut the move short after a skippable Show, and
// keeps two one-frame flags: arrived (the frame after a move ended) and left-room (one frame
// after the room changed). Main thread only.

#include <cstdint>

namespace OV {
struct cSpaceshipCameraTuning;
}

class cSpaceshipScene
{
public:
    enum Room : int32_t
    {
        kRoomStart = 0,
        kRoomCollection = 1,
        kRoomMap = 2,
        kRoomEditor = 3,
        kRoomPlanet = 4,
        kRoomGame = 5,
        kRoomCount = 6,
    };
    static constexpr uint32_t kEscapeKey = 27;

    // Loads the scene unless shown, keeps skippable, then GoToRoom (room, or 1 for 0). False
    // for a room outside 0-5 (nothing done) or when the move is refused.
    bool Show(bool skippable, int32_t room, uint32_t camera);
    // Starts the move to room; camera 0 picks one from the tuning. True also when nothing
    // moves (same room, a move still playing, no camera); false for a room outside 0-5 and
    // when leaving the collection room without a complete squad.
    bool GoToRoom(int32_t room, uint32_t camera);
    // Unloads the scene when it is shown.
    void Hide();
    // The states that keep the scene loaded when entered: 2, 5, 10, 11 and 14 to 19.
    static bool KeepsScene(int32_t stateId);
    bool IsShown() const { return mShown; }
    bool IsMoving() const { return mMoving; }
    int32_t GetRoom() const { return mRoom; }
    // Sets the room without a move; a room outside 0-5 is ignored.
    void SetRoom(int32_t room);
    // -1: any room.
    bool HasArrived(int32_t room) const;
    bool HasLeftRoom(int32_t room) const;
    // Starts loading the level's graphics when the scene is not shown.
    void PreloadLevel();
    void Update();

    // The camera list (1-13) of a move, 0 for none or for a room outside 0-5.
    static int32_t TransitionList(int32_t from, int32_t to);

private:
    int32_t mRoom = 0;
    bool mMoving = false;
    bool mSkippable = false;
    bool mShown = false;
    uint32_t mTriggerSet = 0;
    bool mArrived = false;
    bool mRoomChanged = false;
    int32_t mPreviousRoom = 0;
};

// The one scene of the front end.
cSpaceshipScene& GetSpaceshipScene();

// A camera id drawn from the entries by weight (the client simulator's random generator; 0
// without one), 0 for no entries.
uint32_t PickWeightedCamera(const OV::cSpaceshipCameraTuning* entries, int32_t count);
