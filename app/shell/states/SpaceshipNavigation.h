#pragma once
// cSpaceshipNavigation: the spaceship's navigation bar, the Flash movie "FE_MapNav.swf" loaded
// as "SpaceshipNavigation" at depth 60. The player picks a room with it (the movie calls
// "SpaceshipNavigation.OnGoToRoomClicked" with the room and gets whether the move started),
// and it walks a new player through the rooms: by the new-player step it unlocks the rooms in
// the movie one after another and asks for the matching tips. Arriving in the editor room
// opens the creature editor on a creature of the squads.
//
// The spaceship state creates it once the scene is loaded, updates it every frame and
// destroys it on exit. Nothing is invoked on the movie before it has loaded. A room number
// from the movie that is not a finite number or names no room is refused (false) and changes
// nothing.

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>
#include <string>
#include <vector>

class cSpaceshipNavigation : public Zo::Messaging::IHandler
{
public:
    static constexpr const char* kMovieFile = "FE_MapNav.swf";
    static constexpr const char* kMovieName = "SpaceshipNavigation";
    static constexpr const char* kGoToRoomCallback = "SpaceshipNavigation.OnGoToRoomClicked";
    static constexpr int32_t kMovieDepth = 60;
    // Sent by the game client when a creature joins the collection.
    static constexpr uint32_t kMsgCreatureJoinedCollection = 0x0A567F11;
    static constexpr int32_t kEditorModeCreature = 1;

    // Registers the handler and the room callback and asks for the movie.
    static cSpaceshipNavigation* Create();
    // Null is ignored.
    static void Update(cSpaceshipNavigation* navigation);
    // Unloads the movie and deletes the object; null is ignored.
    static void Destroy(cSpaceshipNavigation* navigation);

    // For a creature joining the collection at step 5000 once loaded: the editor room hint.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    bool IsLoaded() const { return mLoaded; }

private:
    cSpaceshipNavigation() = default;
    ~cSpaceshipNavigation() override = default;

    static void OnLoadComplete(void* target, const std::vector<std::u16string>& arguments);
    static void OnGoToRoomClicked(void* target, const std::vector<std::u16string>& arguments);
    void LoadComplete();
    bool GoToRoomClicked(const std::vector<std::u16string>& arguments);
    void Tick();
    void OpenEditorOnSquadCreature(int32_t step);
    void Invoke(const char* method, const std::vector<std::u16string>& arguments = {});

    bool mLoaded = false;
    bool mEditorHintShown = false;
    bool mRoomButtonsEnabled = true;
};
