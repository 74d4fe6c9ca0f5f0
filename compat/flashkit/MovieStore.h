#pragma once
// The headless Flash kit: a store of movie objects behind FlashValue, and the container movie
// "gContainer" that loads and unloads movies.
//
// Each movie is a tree of nodes (clips, objects, arrays, strings handed out) with members,
// array elements, display information, a 3D matrix, the frame labels played and a count of
// the references the game's values hold. The container answers "LoadMovie" (file, name,
// depth) by finding the fixture registered for the file and completing the load through the
// callback "<name>.OnLoadComplete" with (clip, movie object): at once, at the next Advance or
// never, as the fixture says; "UnloadMovie" (name) kills the movie's nodes.
//
// Tests call the game as a movie would (CallFromMovie, the result returned) and read the log of
// what the game did (KitLog.h).
// Misuse is recorded for the test to fail on (Misuses): a call on a node of an unloaded movie,
// a release below zero, a display-object test that does not match the node, a string argument
// changed before its invoke returned, and references to a movie left when it unloads.
// Invokes, member reads, array creation and loads fail on request (FailNext).

#include "compat/flashkit/FlashValue.h"
#include "compat/flashkit/KitImage.h"
#include "compat/flashkit/KitLog.h"
#include "compat/flashkit/KitLogState.h"
#include "compat/flashkit/MovieDefinition.h"
#include "compat/flashkit/MovieFixture.h"
#include "compat/flashkit/MoviePlayer.h"
#include "compat/flashkit/MovieView.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace FlashKit {

// Where the movies' calls to the game arrive (the Flash UI object).
class ICallbackSink
{
public:
    virtual void OnMovieCall(const char* name, const FlashValue* arguments, uint32_t count) = 0;

protected:
    ~ICallbackSink() = default;
};

enum class eFailure
{
    kInvoke,    // an invoke of the named function
    kGetMember, // a read of the named member
    kCreateArray,
    kLoad,      // a "LoadMovie" of the named file
};

class cMovieStore final : public IFlashObjectInterface, private cMoviePlayer::IHost
{
public:
    static constexpr const char* kContainerName = "gContainer";

    cMovieStore();
    ~cMovieStore();
    cMovieStore(const cMovieStore&) = delete;
    cMovieStore& operator=(const cMovieStore&) = delete;

    // The container movie's root clip (a managed display object).
    FlashValue GetContainer();
    // The container's view: its input events and hit tests.
    cMovieView& View() { return mView; }
    void SetCallbackSink(ICallbackSink* sink) { mpSink = sink; }
    void RegisterMovie(const cMovieFixture& fixture);
    // Where "LoadMovie" of a file no fixture was registered for looks (the movie definition
    // read through the opener becomes the file's fixture: a child clip for each of its shapes)
    // and where a load that fails is reported (a general message). Both may be null.
    void SetLoadStates(IFileOpener* files, ILogState* log)
    {
        mpFiles = files;
        mpLoadLog = log;
    }
    // Completes the loads that wait for the next advance.
    void Advance();

    // The players of the loaded movies of the second version (read through the opener): each
    // plays its movie, and the game's invokes, member sets, frame jumps, display information and
    // colour transforms on its nodes reach it as well as the store. Their script problems and
    // the game's callbacks go where the load log and the callback sink say.
    void SetGlyphs(IKitGlyphs* glyphs);
    void SetImages(IImageLoader* images);
    // Advances every player by the seconds.
    void AdvancePlayers(float seconds);
    // Draws every player, in the order the movies were loaded, inside a display the caller
    // began over a target of the size (each movie's stage stretched over it, or placed in 3D by
    // the matrix the game set on the movie's clip).
    void DrawPlayers(IRenderer& renderer, uint32_t width, uint32_t height);
    // Gives back the players' textures (before their renderer goes).
    void ReleasePlayerTextures();
    // The mouse (kEventMouseMove, Down, Up) at display pixels: true when a player's button is
    // under it. The latest loaded movie is asked first.
    bool PlayerMouse(uint32_t type, float x, float y);
    // Whether a visible shape of a player lies under the point.
    bool PlayersHit(float x, float y) const;
    // A typed character for the player whose input field has the focus; false when none has.
    bool PlayerCharacter(char32_t character);
    // The player of the loaded movie (null when it has none).
    cMoviePlayer* FindPlayer(const std::string& movieName) const;
    // The script budgets of players made from now on.
    void SetScriptBudgets(int32_t instructions, size_t memory)
    {
        mScriptInstructions = instructions;
        mScriptMemory = memory;
    }

    // Whether the log of calls and their copied arguments is kept (on at first, for tests; the
    // program turns it off: a running game calls the movies every frame).
    void SetRecording(bool on);
    bool IsRecording() const { return mRecording; }
    // Live nodes (strings handed out go when their last reference does).
    size_t NodeCount() const { return mNodes.size(); }

    // Calls the game as a movie does and answers the result the game set (undefined when none).
    // Array and object arguments become nodes of the container for the call.
    cLoggedValue CallFromMovie(const std::string& name, const std::vector<cLoggedValue>& arguments);
    // The game's answer to the call being served (copied: texts may die with the callback).
    void SetCallbackResult(const FlashValue& value);

    // New empty array and object nodes of the container; false when creation fails on request.
    bool CreateArray(FlashValue& out);
    bool CreateObject(FlashValue& out);
    // A new object of the script class made with the arguments (logged as
    // "gContainer/objectN = new Class(args)"); false without a class name.
    bool CreateObject(FlashValue& out, const char* className, const FlashValue* arguments, uint32_t count);

    // The container's definition read from its movie file: its shapes join the view, its root
    // variables replace the built-in "gContainer", its exports become the container's
    // resources (images of their size for image kinds; a second-version container that plays
    // draws an exported image named as one of its bitmaps in that bitmap's place once the game
    // points it at a picture), and the image source of each text field is asked of the image
    // loader (when given) as the kit does while it loads.
    void UseContainerDefinition(const cMovieDefinition& definition, IImageLoader* images = nullptr);
    // The root variable: the container's clip for a declared "gContainer", else undefined.
    FlashValue GetVariable(const char* name);
    // An exported resource of the container and its image (null when none or not an image).
    const cMovieResource* FindExport(const char* name) const;
    cKitImage* GetExportImage(const char* name) const;
    // Touches every resource whose use bits meet the mask; the number touched.
    uint32_t VisitResources(uint32_t mask);
    // Touches of a resource by the visits (0 when there is no such resource).
    uint32_t ResourceTouches(const char* name) const;
    // The images the text fields' sources gave, in order (null where the loader gave none).
    const std::vector<cKitImage*>& TextFieldImages() const { return mTextFieldImages; }
    // The entity of the top-most shape under the point in twips (cMovieView::TopMostShape), as
    // a display object of the container; false (out undefined) when none.
    bool GetTopMostEntity(float xTwips, float yTwips, bool testAll, FlashValue& out);

    // The next matching operation fails (count times); name "" matches any.
    void FailNext(eFailure failure, const std::string& name, int32_t count = 1);

    // What happened, for tests. The game invokes and sets members every frame for as long as
    // it runs: the log keeps the newest entries only (past kLogLimit the oldest half goes).
    static constexpr size_t kLogLimit = 4096;
    const std::vector<cLogEntry>& Log() const { return mLog; }
    std::vector<std::string> LogTexts() const;
    // The lines of the log whose function or member is name.
    std::vector<std::string> LogTextsOf(const std::string& name) const;
    void ClearLog() { mLog.clear(); }
    const std::vector<std::string>& Misuses() const { return mMisuses; }
    bool IsMovieLoaded(const std::string& name) const;
    // The container's own display list, and the lists drawn in a frame: the container's, then
    // each loaded movie's in the order they were loaded.
    cDisplayList& ContainerDisplay() { return mContainerDisplay; }
    std::vector<const cDisplayList*> DisplayLists() const;
    // The live node at the path ("HarloChat/chatMC"): its member, its references, its 3D
    // matrix and the frame labels played; an undefined value, -1 or false when there is none.
    cLoggedValue ReadMember(const std::string& path, const std::string& member) const;
    int32_t References(const std::string& path) const;
    bool GetMatrix(const std::string& path, float matrix[16]) const;
    std::vector<std::string> FramesPlayed(const std::string& path) const;
    // References the game holds on every node of all movies.
    int32_t TotalReferences() const;

    // IFlashObjectInterface.
    void AddRef(uint64_t node) override;
    void Release(uint64_t node) override;
    const char* GetString(uint64_t node) override;
    const char16_t* GetStringW(uint64_t node) override;
    bool Invoke(uint64_t node, bool isDisplayObject, const char* name, FlashValue* result, const FlashValue* arguments,
                uint32_t count) override;
    bool GetMember(uint64_t node, bool isDisplayObject, const char* name, FlashValue* out) override;
    bool SetMember(uint64_t node, bool isDisplayObject, const char* name, const FlashValue& value) override;
    uint32_t GetArraySize(uint64_t node) override;
    bool SetArraySize(uint64_t node, uint32_t size) override;
    bool GetElement(uint64_t node, uint32_t index, FlashValue* out) override;
    bool SetElement(uint64_t node, uint32_t index, const FlashValue& value) override;
    bool GotoAndPlay(uint64_t node, bool isDisplayObject, const char* label) override;
    bool GetDisplayInfo(uint64_t node, cDisplayInfo& info) override;
    bool SetDisplayInfo(uint64_t node, const cDisplayInfo& info) override;
    bool SetColorTransform(uint64_t node, const cColorTransform& transform) override;
    bool SetDisplayMatrix3D(uint64_t node, const float matrix[16]) override;

private:
    struct cStored;
    struct cNode;
    struct cMovie;

    cNode* Live(uint64_t node, const char* operation);
    const cNode* FindPath(const std::string& path) const;
    uint64_t NewNode(uint32_t movie, uint32_t kind, const std::string& path);
    cStored Store(const FlashValue& value);
    FlashValue Load(const cStored& stored, uint32_t movie, const std::string& path);
    cLoggedValue LogValue(const FlashValue& value, int32_t depth) const;
    cLoggedValue LogStored(const cStored& stored, int32_t depth) const;
    FlashValue Build(const cLoggedValue& value, uint32_t movie, const std::string& path);
    bool TakeFailure(eFailure failure, const std::string& name);
    bool ContainerCall(const std::string& name, const FlashValue* arguments, uint32_t count);
    void CompleteLoad(uint32_t movie);
    void Misuse(const std::string& text) { mMisuses.push_back(text); }

    std::map<uint64_t, std::unique_ptr<cNode>> mNodes;
    std::vector<std::unique_ptr<cMovie>> mMovies; // index 0 the container
    // The loaded movies (not the container) by name, each name's in the order they loaded, so
    // that a load, an unload and the look-ups by name find theirs without walking every movie
    // loaded before.
    std::multimap<std::string, uint32_t> mAliveMovies;
    // Makes the movie's player of its definition's library, drawing with the store's glyphs and
    // the images given.
    void StartPlayer(cMovie& movie, IImageLoader* images);
    cDisplayList mContainerDisplay;
    std::vector<cMovieFixture> mFixtures;
    std::vector<std::pair<eFailure, std::pair<std::string, int32_t>>> mFailures;
    void AddLogEntry(cLogEntry entry);

    std::vector<cLogEntry> mLog;
    std::vector<std::string> mMisuses;
    cMovieView mView;
    struct cExport
    {
        cMovieResource mResource;
        cKitImage* mpImage = nullptr;
        uint32_t mTouches = 0;
    };
    void DropDefinition();
    const cExport* FindExportEntry(const char* name) const;
    std::vector<cExport> mExports;
    std::vector<std::string> mVariables{kContainerName};
    std::vector<cKitImage*> mTextFieldImages;
    ICallbackSink* mpSink = nullptr;
    IFileOpener* mpFiles = nullptr;
    ILogState* mpLoadLog = nullptr;
    bool FixtureFromFile(const std::string& file);
    // cMoviePlayer::IHost.
    cLoggedValue CallGame(const std::string& name, std::vector<cLoggedValue>& arguments) override;
    // How a call into the game treats its arguments.
    struct cCallForm
    {
        const char* mArgumentPath;  // under the container, the argument's index appended
        bool mClipPaths;            // an instance handed over as a clip goes as its node
        bool mScriptCall;           // a movie's script waits on the call
        bool mDropArguments;        // argument nodes nobody kept go after the call
        int32_t mLogDepth;          // how deep objects are read back
    };
    // Calls the game's sink with the arguments as values; the objects the game may have changed
    // are read back into objectsBack when given. The sink's result comes back.
    cLoggedValue CallSink(const std::string& name, const std::vector<cLoggedValue>& arguments,
                          std::vector<cLoggedValue>* objectsBack, const cCallForm& form);
    void Problem(const std::string& line) override;
    // The player of the node's movie and the node's path in it; null when none.
    cMoviePlayer* PlayerOf(const cNode& node, std::string& path) const;
    std::map<std::string, std::shared_ptr<const cMovieDefinition>> mDefinitions; // by file, second version
    IKitGlyphs* mpGlyphs = nullptr;
    IImageLoader* mpImages = nullptr;
    int32_t mScriptInstructions = cMovieScript::kDefaultInstructions;
    size_t mScriptMemory = cMovieScript::kDefaultMemory;
    bool mRecording = true;
    FlashValue* mpCallResult = nullptr;
    // Calls from the movies' scripts into the game under way; a movie unloaded meanwhile keeps
    // its player (and the library it plays) here until no script is running.
    uint32_t mScriptCalls = 0;
    std::vector<std::pair<std::unique_ptr<cMoviePlayer>, std::shared_ptr<const cMovieDefinition>>> mRetired;
    void DropRetired();
    uint64_t mNextNode = 1;
    uint32_t mContainerNode = 0;
};

} // namespace FlashKit
