/*
 * Holds the loaded movies and the values the game can reach in them, as nodes under ids that
 * managed FlashValues refer to. Calls from the game enter at Invoke and go to the container's own
 * commands, a movie's script or the prepared results of its fixture; calls from scripts leave
 * through CallSink to the game's sink. Movie 0 is the container, and an unloaded movie keeps its
 * place in mMovies, so indices in nodes stay valid. Both directions can nest, which is why the
 * callback result, the running script calls and the retired players are tracked across calls.
 */
#include "compat/flashkit/MovieStore.h"
#include "compat/CallLogTrim.h"

#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstring>

namespace FlashKit {

namespace {

// How many levels of objects and arrays are copied for the log and for script arguments. An object
// at the limit is still named by its path, without its contents.
constexpr int32_t kLogDepth = 8;

} // namespace

// A value as a node keeps it: plain values by copy (texts owned), objects by node id.
struct cMovieStore::cStored
{
    // Decides which one of the fields below counts; the others keep their defaults.
    uint32_t mKind = kValueUndefined;
    bool mBool = false;
    double mNumber = 0.0;
    std::string mText;
    std::u16string mTextW;
    // Names a node without counting as a reference to it, so the node may be gone by the time it
    // is looked up; Load and LogStored both check. Zero stands for no node.
    uint64_t mNode = 0;
};

// One object, array, clip or handed-out string. It is owned by mNodes through a pointer, so its
// address holds while other nodes come and go.
struct cMovieStore::cNode
{
    uint64_t mId = 0;
    // Index into mMovies, 0 for the container. It decides whose unload ends this node.
    uint32_t mMovie = 0;
    uint32_t mKind = kValueObject;
    std::string mPath;
    std::vector<std::pair<std::string, cStored>> mMembers;
    std::vector<cStored> mElements;
    cDisplayInfo mDisplay;
    float mMatrix[16] = {};
    bool mHasMatrix = false;
    // Labels given to GotoAndPlay, gathered only while recording.
    std::vector<std::string> mFrames;
    // References taken through AddRef. Being a member or element of another node is not counted.
    int32_t mRefs = 0;
    std::string mText;
    std::u16string mTextW;
};

// One load of a movie. Loading the same name again makes a new entry, and unloading only clears
// mAlive.
struct cMovieStore::cMovie
{
    std::string mName;
    // Index into mFixtures, where an entry is replaced in place or added at the end, so it keeps
    // pointing at the same file.
    size_t mFixture = 0;
    bool mAlive = true;
    // A movie waiting for Advance is alive and pending but not yet completed; it has no clip,
    // members or player until CompleteLoad.
    bool mPending = false;
    bool mCompleted = false;
    uint64_t mClip = 0;
    uint64_t mObject = 0;
    // How many prepared results of each function name have been handed out, so repeated calls walk
    // through the list.
    std::map<std::string, size_t> mResultsUsed;
    uint32_t mCreated = 0;
    std::set<uint64_t> mNodeIds; // the movie's live nodes (not kept for the container)
    // Stands before the player on purpose: members are destroyed in reverse order, so the player,
    // built on this definition's library, goes first.
    std::shared_ptr<const cMovieDefinition> mpDefinition;
    std::unique_ptr<cMoviePlayer> mpPlayer;
};

// The container must be the first entry, as index 0 is treated as the container throughout. It
// goes into the list before its node is made and is complete from the start.
cMovieStore::cMovieStore()
{
    auto container = std::make_unique<cMovie>();
    container->mName = kContainerName;
    container->mCompleted = true;
    mMovies.push_back(std::move(container));
    mContainerNode = uint32_t(NewNode(0, kValueDisplayObject, kContainerName));
    mMovies[0]->mClip = mContainerNode;
}

cMovieStore::~cMovieStore()
{
    // The players go first: their scripts may reach the store while they end.
    for (auto& movie : mMovies)
        movie->mpPlayer.reset();
    // DropRetired does nothing while script calls are counted, so the count is cleared to let the
    // retired players go as well.
    mScriptCalls = 0;
    DropRetired();
    DropDefinition();
}

// Undoes UseContainerDefinition. The player goes before its definition, and before the export
// images that may be bound into it are released.
void cMovieStore::DropDefinition()
{
    if (!mMovies.empty())
    {
        mMovies[0]->mpPlayer.reset();
        mMovies[0]->mpDefinition.reset();
    }
    for (cExport& resource : mExports)
        if (resource.mpImage)
            resource.mpImage->Release();
    mExports.clear();
    for (cKitImage* image : mTextFieldImages)
        if (image)
            image->Release();
    mTextFieldImages.clear();
}

// The movie's mpDefinition must be set before this, since the player is built on its library. The
// store hands itself over as the player's host.
void cMovieStore::StartPlayer(cMovie& movie, IImageLoader* images)
{
    movie.mpPlayer = std::make_unique<cMoviePlayer>(movie.mpDefinition->mLibrary, movie.mName,
                                                    static_cast<cMoviePlayer::IHost*>(this), mScriptInstructions,
                                                    mScriptMemory);
    movie.mpPlayer->SetGlyphs(mpGlyphs);
    movie.mpPlayer->SetImages(images);
}

// Replaces the container's content. The player is started before the exports are walked, because
// each export image is bound to it as it is made.
void cMovieStore::UseContainerDefinition(const cMovieDefinition& definition, IImageLoader* images)
{
    DropDefinition();
    if (definition.mVersion == 2 && definition.mLibrary.FindSprite(cMovieLibrary::kRoot))
    {
        // A container of the second version plays too: the calls the container does not make
        // itself (loading and unloading) go to its script, and it draws over the movies.
        cMovie& container = *mMovies[0];
        container.mpDefinition = std::make_shared<const cMovieDefinition>(definition);
        StartPlayer(container, images ? images : mpImages);
    }
    for (const cShape& shape : definition.mShapes)
        mView.AddShape(shape);
    mVariables = definition.mVariables;
    for (const cMovieResource& resource : definition.mExports)
    {
        mExports.push_back(
            cExport{resource, resource.IsImage() ? new cKitImage(resource.mWidth, resource.mHeight) : nullptr, 0});
        // An exported image named as one of the playing container's bitmaps is that bitmap:
        // the picture the game binds to the export is drawn in its place.
        if (mExports.back().mpImage && mMovies[0]->mpPlayer)
            mMovies[0]->mpPlayer->BindExportImage(resource.mName, mExports.back().mpImage);
    }
    for (const cMovieTextField& field : definition.mTextFields)
        if (field.mImageSource.rfind("img://", 0) == 0)
            mTextFieldImages.push_back(images ? images->LoadImage(field.mImageSource.c_str()) : nullptr);
}

// Makes a fixture out of a movie file, so that a movie nobody registered can be loaded. On success
// the new fixture is the last one in mFixtures, and LoadMovie relies on that.
bool cMovieStore::FixtureFromFile(const std::string& file)
{
    // This is the text that gets logged when there is no opener and the loader never runs to write
    // a reason.
    std::string problem = "no file opener";
    cMovieDefinition definition;
    if (mpFiles && LoadMovieDefinition(*mpFiles, file.c_str(), definition, &problem))
    {
        cMovieFixture fixture;
        fixture.mFile = file;
        for (const cShape& shape : definition.mShapes)
            fixture.mClips.push_back(cClipFixture{shape.mName, kValueDisplayObject, shape.mLeft, shape.mTop});
        if (definition.mVersion == 2)
        {
            // Every named instance is a clip of the movie the game can reach by its path.
            auto shared = std::make_shared<const cMovieDefinition>(std::move(definition));
            for (const std::string& path : InstancePaths(shared->mLibrary))
                fixture.mClips.push_back(cClipFixture{path, kValueDisplayObject, 0.0, 0.0});
            mDefinitions[file] = std::move(shared);
        }
        mFixtures.push_back(std::move(fixture));
        return true;
    }
    if (mpLoadLog)
        mpLoadLog->LogMessage(kLogMessage, "Error: the movie \"%s\" cannot be loaded: %s\n", file.c_str(),
                              problem.c_str());
    return false;
}

// Knows a single variable, the container, and only if the definition lists it; everything else is
// undefined.
FlashValue cMovieStore::GetVariable(const char* name)
{
    if (!name || std::string(name) != kContainerName)
        return FlashValue();
    for (const std::string& variable : mVariables)
        if (variable == name)
            return GetContainer();
    return FlashValue();
}

const cMovieStore::cExport* cMovieStore::FindExportEntry(const char* name) const
{
    if (name)
        for (const cExport& resource : mExports)
            if (resource.mResource.mName == name)
                return &resource;
    return nullptr;
}

const cMovieResource* cMovieStore::FindExport(const char* name) const
{
    const cExport* resource = FindExportEntry(name);
    return resource ? &resource->mResource : nullptr;
}

cKitImage* cMovieStore::GetExportImage(const char* name) const
{
    const cExport* resource = FindExportEntry(name);
    return resource ? resource->mpImage : nullptr;
}

// Counts a touch on each export that shares at least one bit with the mask and returns how many
// there were. With a use of 5, mask 4 touches the export and mask 2 does not.
uint32_t cMovieStore::VisitResources(uint32_t mask)
{
    uint32_t touched = 0;
    for (cExport& resource : mExports)
        if (resource.mResource.mUse & mask)
        {
            ++resource.mTouches;
            ++touched;
        }
    return touched;
}

uint32_t cMovieStore::ResourceTouches(const char* name) const
{
    const cExport* resource = FindExportEntry(name);
    return resource ? resource->mTouches : 0;
}

// Gives the topmost shape under the point as a clip of the container. The node is looked up by
// path first, so repeated hits on one shape return the same node instead of adding one each time.
bool cMovieStore::GetTopMostEntity(float xTwips, float yTwips, bool testAll, FlashValue& out)
{
    out.Clear();
    const cShape* shape = mView.TopMostShape(xTwips, yTwips, testAll);
    if (!shape)
        return false;
    const std::string path = std::string(kContainerName) + "/" + shape->mName;
    const cNode* existing = FindPath(path);
    const uint64_t id = existing ? existing->mId : NewNode(0, kValueDisplayObject, path);
    out = FlashValue::Managed(this, kValueDisplayObject, id);
    return true;
}

// Ids only go up and are not used again, which CallSink relies on to find the nodes made during a
// call. The node starts without references, and linking it into a parent is left to the caller.
// Container nodes are not listed per movie, as that list serves only the unload.
uint64_t cMovieStore::NewNode(uint32_t movie, uint32_t kind, const std::string& path)
{
    auto node = std::make_unique<cNode>();
    node->mId = mNextNode++;
    node->mMovie = movie;
    node->mKind = kind;
    node->mPath = path;
    // Taken before the move below, after which node is empty.
    const uint64_t id = node->mId;
    mNodes.emplace(id, std::move(node));
    if (movie != 0)
        mMovies[movie]->mNodeIds.insert(id);
    return id;
}

// The gate for operations from outside: an unknown id or a node of an unloaded movie is reported
// as misuse and gives null. The operation's name is only for the report.
cMovieStore::cNode* cMovieStore::Live(uint64_t node, const char* operation)
{
    const auto found = mNodes.find(node);
    if (found == mNodes.end())
    {
        Misuse(std::string(operation) + " on an unknown node");
        return nullptr;
    }
    cNode* entry = found->second.get();
    if (!mMovies[entry->mMovie]->mAlive)
    {
        Misuse(std::string(operation) + " on " + entry->mPath + " of the unloaded movie " +
               mMovies[entry->mMovie]->mName);
        return nullptr;
    }
    return entry;
}

// Goes through the nodes in order of id and keeps the last match, so when a movie name is loaded
// twice the newer movie's node is found. Nodes of unloaded movies are passed over.
const cMovieStore::cNode* cMovieStore::FindPath(const std::string& path) const
{
    const cNode* best = nullptr;
    for (const auto& [id, node] : mNodes)
        if (node->mPath == path && mMovies[node->mMovie]->mAlive)
            best = node.get();
    return best;
}

FlashValue cMovieStore::GetContainer() { return FlashValue::Managed(this, kValueDisplayObject, mContainerNode); }

// A fixture for a known file replaces the old one in its place. Movies already loaded from that
// file refer to it by index, so their later calls use the new results.
void cMovieStore::RegisterMovie(const cMovieFixture& fixture)
{
    for (auto& existing : mFixtures)
        if (existing.mFile == fixture.mFile)
        {
            existing = fixture;
            return;
        }
    mFixtures.push_back(fixture);
}

// Finishes the loads that were put off. Completing one calls the game, which may load more movies
// and make the vector move, so the loop works by index and reads the size anew; a movie queued by
// such a callback is finished in the same pass. The pending flag is cleared first so that a nested
// Advance does not complete the movie twice.
void cMovieStore::Advance()
{
    for (uint32_t i = 0; i < mMovies.size(); ++i)
        if (mMovies[i]->mAlive && mMovies[i]->mPending)
        {
            mMovies[i]->mPending = false;
            CompleteLoad(i);
        }
}

void cMovieStore::FailNext(eFailure failure, const std::string& name, int32_t count)
{
    mFailures.push_back({failure, {name, count}});
}

// Uses up one planned failure if the first matching entry has any left. An empty name in the entry
// matches every name. With a count of 2 the first call leaves 1 and the second reaches 0 and
// removes the entry; a count of 0 still fails one call.
bool cMovieStore::TakeFailure(eFailure failure, const std::string& name)
{
    for (size_t i = 0; i < mFailures.size(); ++i)
    {
        auto& [kind, entry] = mFailures[i];
        if (kind != failure || (!entry.first.empty() && entry.first != name))
            continue;
        if (--entry.second <= 0)
            mFailures.erase(mFailures.begin() + std::ptrdiff_t(i));
        return true;
    }
    return false;
}

void cMovieStore::AddRef(uint64_t node)
{
    if (cNode* entry = Live(node, "AddRef"))
        ++entry->mRefs;
}

// Looks the node up directly and not through Live, because a node that outlived its movie must
// still accept its last release.
void cMovieStore::Release(uint64_t node)
{
    const auto found = mNodes.find(node);
    if (found == mNodes.end())
    {
        Misuse("Release on an unknown node");
        return;
    }
    cNode& entry = *found->second;
    if (entry.mRefs <= 0)
    {
        Misuse("Release below zero on " + entry.mPath);
        return;
    }
    // A string handed out holds nothing else, and a node kept past its movie's unload has nothing
    // left to hold it: either goes with its last reference.
    if (--entry.mRefs == 0 && (entry.mKind == kValueString || entry.mKind == kValueStringW ||
                               !mMovies[entry.mMovie]->mAlive))
    {
        // UnloadMovie looks up every listed id without checking the outcome, so an id must leave
        // the list together with its node.
        if (entry.mMovie != 0)
            mMovies[entry.mMovie]->mNodeIds.erase(node);
        // Comes last: entry refers into this node and is dead afterwards.
        mNodes.erase(found);
    }
}

// The pointer leads into the node and lasts as long as the node, which for a string is until its
// last release.
const char* cMovieStore::GetString(uint64_t node)
{
    const cNode* entry = Live(node, "GetString");
    return entry ? entry->mText.c_str() : nullptr;
}

const char16_t* cMovieStore::GetStringW(uint64_t node)
{
    const cNode* entry = Live(node, "GetStringW");
    return entry ? entry->mTextW.c_str() : nullptr;
}

// Turns a handed-in value into one the store can keep. Texts are copied, so the caller's buffer
// may go; objects are kept as ids and stay shared. An object of another kit has no node here and
// is stored as undefined after the report, while a null text becomes an empty one.
cMovieStore::cStored cMovieStore::Store(const FlashValue& value)
{
    cStored stored;
    stored.mKind = value.GetKind();
    switch (stored.mKind)
    {
    case kValueBoolean:
        stored.mBool = value.GetBool();
        break;
    case kValueNumber:
        stored.mNumber = value.GetNumber();
        break;
    case kValueString:
        stored.mText = value.GetString() ? value.GetString() : "";
        break;
    case kValueStringW:
        stored.mTextW = value.GetStringW() ? value.GetStringW() : u"";
        break;
    case kValueObject:
    case kValueArray:
    case kValueDisplayObject:
        if (value.GetObjectInterface() != this || !value.IsManaged())
        {
            Misuse("an object value of another kit stored");
            stored.mKind = kValueUndefined;
        }
        else
            stored.mNode = value.GetNode();
        break;
    default:
        break;
    }
    return stored;
}

// The way back from a stored value to one the game can hold. Each string read makes a fresh node
// carrying a copy of the text, so changing or removing the member later does not disturb the
// string handed out. An object whose node is gone or whose movie is unloaded gives undefined.
FlashValue cMovieStore::Load(const cStored& stored, uint32_t movie, const std::string& path)
{
    FlashValue value;
    switch (stored.mKind)
    {
    case kValueNull:
        value.SetNull();
        break;
    case kValueBoolean:
        value.SetBoolean(stored.mBool);
        break;
    case kValueNumber:
        value.SetNumber(stored.mNumber);
        break;
    case kValueString:
    case kValueStringW:
    {
        const uint64_t id = NewNode(movie, stored.mKind, path);
        mNodes[id]->mText = stored.mText;
        mNodes[id]->mTextW = stored.mTextW;
        value = FlashValue::Managed(this, stored.mKind, id);
        break;
    }
    case kValueObject:
    case kValueArray:
    case kValueDisplayObject:
    {
        const auto found = mNodes.find(stored.mNode);
        if (found != mNodes.end() && mMovies[found->second->mMovie]->mAlive)
            value = FlashValue::Managed(this, found->second->mKind, stored.mNode);
        break;
    }
    default:
        break;
    }
    return value;
}

// Makes a plain copy that no longer depends on the nodes. At depth 1 an object's members are
// copied, but objects among them show only their path; the limit also ends the walk when objects
// refer to each other in a circle. Clips are given by path alone at every depth, so the clip tree
// is not copied.
cLoggedValue cMovieStore::LogStored(const cStored& stored, int32_t depth) const
{
    cLoggedValue logged;
    logged.mKind = stored.mKind;
    logged.mBool = stored.mBool;
    logged.mNumber = stored.mNumber;
    if (stored.mKind == kValueString)
        logged.mText = stored.mText;
    else if (stored.mKind == kValueStringW)
        logged.mText = ConvertToString8FromString16(stored.mTextW);
    else if (stored.mNode != 0)
    {
        const auto found = mNodes.find(stored.mNode);
        if (found == mNodes.end())
            return cLoggedValue::Undefined();
        const cNode& node = *found->second;
        logged.mText = node.mPath;
        if (depth <= 0 || node.mKind == kValueDisplayObject)
            return logged;
        for (const auto& element : node.mElements)
            logged.mElements.push_back(LogStored(element, depth - 1));
        for (const auto& [name, member] : node.mMembers)
        {
            logged.mMemberNames.push_back(name);
            logged.mMemberValues.push_back(LogStored(member, depth - 1));
        }
    }
    return logged;
}

// Unlike Store, this reports no misuse for an object of another kit: the node id stays 0 and only
// the kind is kept.
cLoggedValue cMovieStore::LogValue(const FlashValue& value, int32_t depth) const
{
    cStored stored;
    stored.mKind = value.GetKind();
    stored.mBool = value.GetBool();
    stored.mNumber = value.GetNumber();
    if (value.IsString())
        stored.mText = value.GetString() ? value.GetString() : "";
    else if (value.IsStringW())
        stored.mTextW = value.GetStringW() ? value.GetStringW() : u"";
    else if (value.IsManaged() && value.GetObjectInterface() == this)
        stored.mNode = value.GetNode();
    return LogStored(stored, depth);
}

// The opposite of LogValue: makes nodes for a plain value and everything in it. With the path
// "m/list", element 1 gets "m/list/1" and member x "m/list/x". Kinds not handled here, clips among
// them, come out undefined, as a logged clip holds only a path.
FlashValue cMovieStore::Build(const cLoggedValue& value, uint32_t movie, const std::string& path)
{
    FlashValue out;
    switch (value.mKind)
    {
    case kValueNull:
        out.SetNull();
        break;
    case kValueBoolean:
        out.SetBoolean(value.mBool);
        break;
    case kValueNumber:
        out.SetNumber(value.mNumber);
        break;
    case kValueString:
    case kValueStringW:
    {
        cStored stored;
        stored.mKind = value.mKind;
        stored.mText = value.mText;
        // A plain value has its text in mText for both string kinds, so both forms are filled and
        // the kind picks the one that is read.
        stored.mTextW = ConvertToString16FromString8(value.mText);
        out = Load(stored, movie, path);
        break;
    }
    case kValueArray:
    case kValueObject:
    {
        const uint64_t id = NewNode(movie, value.mKind, path);
        for (size_t i = 0; i < value.mElements.size(); ++i)
            mNodes[id]->mElements.push_back(Store(Build(value.mElements[i], movie, path + "/" + std::to_string(i))));
        for (size_t i = 0; i < value.mMemberNames.size() && i < value.mMemberValues.size(); ++i)
            mNodes[id]->mMembers.emplace_back(
                value.mMemberNames[i], Store(Build(value.mMemberValues[i], movie, path + "/" + value.mMemberNames[i])));
        out = FlashValue::Managed(this, value.mKind, id);
        break;
    }
    default:
        break;
    }
    return out;
}

// Builds the movie's nodes from its fixture, starts its player and only then calls OnLoadComplete,
// since the game may use the clips, members and script functions from within that callback. The
// references to the movie stay good if the callback loads others, because mMovies holds pointers.
void cMovieStore::CompleteLoad(uint32_t movieIndex)
{
    cMovie& movie = *mMovies[movieIndex];
    const cMovieFixture& fixture = mFixtures[movie.mFixture];
    movie.mCompleted = true;
    movie.mClip = NewNode(movieIndex, kValueDisplayObject, movie.mName);
    mNodes[movie.mClip]->mDisplay.mX = fixture.mX;
    mNodes[movie.mClip]->mDisplay.mY = fixture.mY;
    movie.mObject = NewNode(movieIndex, kValueObject, movie.mName + "#movie");
    // A clip named "<parent>/<child>" is the member <child> of the clip named <parent> made
    // before it; without such a parent it stays a member of the root under its whole name.
    std::map<std::string, uint64_t> made;
    for (const auto& clip : fixture.mClips)
    {
        const uint64_t id = NewNode(movieIndex, clip.mKind, movie.mName + "/" + clip.mName);
        mNodes[id]->mDisplay.mX = clip.mX;
        mNodes[id]->mDisplay.mY = clip.mY;
        cStored stored;
        stored.mKind = clip.mKind;
        stored.mNode = id;
        uint64_t parent = movie.mClip;
        std::string member = clip.mName;
        // The last slash splits the name: "hud/bar/fill" goes under "hud/bar" as "fill" if that
        // clip was made earlier in the list. The node's own path is the full one either way.
        if (const size_t slash = clip.mName.rfind('/'); slash != std::string::npos)
            if (const auto found = made.find(clip.mName.substr(0, slash)); found != made.end())
            {
                parent = found->second;
                member = clip.mName.substr(slash + 1);
            }
        mNodes[parent]->mMembers.emplace_back(member, stored);
        made[clip.mName] = id;
    }
    // These come after the clips, and GetMember takes the first match, so a clip hides a fixture
    // member of the same name.
    for (const auto& [name, value] : fixture.mMembers)
        mNodes[movie.mClip]->mMembers.emplace_back(name, Store(Build(value, movieIndex, movie.mName + "/" + name)));
    if (const auto found = mDefinitions.find(fixture.mFile); found != mDefinitions.end())
    {
        movie.mpDefinition = found->second;
        StartPlayer(movie, mpImages);
    }
    if (!mpSink)
        return;
    const std::string callback = movie.mName + ".OnLoadComplete";
    FlashValue arguments[2] = {FlashValue::Managed(this, kValueDisplayObject, movie.mClip),
                               FlashValue::Managed(this, kValueObject, movie.mObject)};
    FlashValue result;
    // Whatever the game sets as a result during this callback lands in a local and is dropped. The
    // outer pointer is put back because the load may itself happen inside another callback.
    FlashValue* outer = mpCallResult;
    mpCallResult = &result;
    mpSink->OnMovieCall(callback.c_str(), arguments, 2);
    mpCallResult = outer;
}

// Commands invoked on the container: loading and unloading are done here, other names go to the
// container's script if it defines them. False stands for bad arguments, a failed load, an unknown
// movie or an unknown name.
bool cMovieStore::ContainerCall(const std::string& name, const FlashValue* arguments, uint32_t count)
{
    if (name == "LoadMovie")
    {
        if (count < 2 || !arguments[0].IsString() || !arguments[1].IsString())
            return false;
        const std::string file = arguments[0].GetString();
        const std::string movieName = arguments[1].GetString();
        // A planned failure is taken before anything is made, so the failed load leaves no trace
        // in the movie list.
        if (TakeFailure(eFailure::kLoad, file))
            return false;
        size_t fixture = mFixtures.size();
        for (size_t i = 0; i < mFixtures.size(); ++i)
            if (mFixtures[i].mFile == file)
                fixture = i;
        if (fixture == mFixtures.size())
        {
            if (!FixtureFromFile(file))
                return false;
            fixture = mFixtures.size() - 1;
        }
        // Only reported: the second movie is loaded all the same, and lookups by name then find
        // the one loaded first.
        if (movieName == kContainerName || mAliveMovies.count(movieName) != 0)
            Misuse("the movie " + movieName + " loaded while loaded");
        auto movie = std::make_unique<cMovie>();
        movie->mName = movieName;
        movie->mFixture = fixture;
        const eLoadCompletion completion = mFixtures[fixture].mCompletion;
        movie->mPending = completion == eLoadCompletion::kNextAdvance;
        mMovies.push_back(std::move(movie));
        // The movie is listed by name before it is completed, so the callback of an immediate load
        // can already find it or unload it.
        mAliveMovies.emplace(movieName, uint32_t(mMovies.size() - 1));
        if (completion == eLoadCompletion::kAtOnce)
            CompleteLoad(uint32_t(mMovies.size() - 1));
        return true;
    }
    if (name == "UnloadMovie")
    {
        if (count < 1 || !arguments[0].IsString())
            return false;
        const std::string movieName = arguments[0].GetString();
        const auto alive = mAliveMovies.lower_bound(movieName); // the first loaded of the name
        if (alive != mAliveMovies.end() && alive->first == movieName)
        {
            cMovie& movie = *mMovies[alive->second];
            // The name is taken out before anything that may call the game, so a nested unload of
            // the same name cannot reach this movie a second time.
            mAliveMovies.erase(alive);
            // A field of the movie that has the keyboard gives it back: the game hears the focus
            // go, as it would from a press elsewhere, and stops sending it the keys.
            if (movie.mpPlayer)
                movie.mpPlayer->DropTextFocus();
            // The movie's nodes go with it; one the game still holds stays (and is reported), so
            // that its last release finds it.
            for (const uint64_t id : movie.mNodeIds)
            {
                const auto node = mNodes.find(id);
                if (node->second->mRefs > 0)
                    Misuse("references to " + movieName + " left after its unload: " + node->second->mPath + " (" +
                           std::to_string(node->second->mRefs) + ")");
                else
                    mNodes.erase(node);
            }
            movie.mNodeIds.clear();
            movie.mAlive = false;
            // Textures are given back now even if the player itself has to wait in mRetired.
            if (movie.mpPlayer)
                movie.mpPlayer->ReleaseTextures();
            if (mScriptCalls > 0 && movie.mpPlayer)
                // A script of this movie (or of another one) is inside a call to the game: its
                // player goes once the scripts have returned.
                mRetired.emplace_back(std::move(movie.mpPlayer), std::move(movie.mpDefinition));
            movie.mpPlayer.reset();
            movie.mpDefinition.reset();
            return true;
        }
        return false;
    }
    if (cMoviePlayer* player = mMovies[0]->mpPlayer.get(); player && player->HasFunction(name))
    {
        std::vector<cLoggedValue> values;
        for (uint32_t i = 0; i < count; ++i)
            values.push_back(LogValue(arguments[i], kLogDepth));
        return player->Invoke(name, values, nullptr);
    }
    return false;
}

// A call from the game, tried in this order: the container's commands, a script function of the
// movie, a prepared result of the fixture. A name that nothing answers still returns true, with
// the result cleared. A wrong display-object flag is reported but does not stop the call.
bool cMovieStore::Invoke(uint64_t nodeId, bool isDisplayObject, const char* name, FlashValue* result,
                         const FlashValue* arguments, uint32_t count)
{
    cNode* node = Live(nodeId, "Invoke");
    if (!node || !name)
        return false;
    if (isDisplayObject != (node->mKind == kValueDisplayObject))
        Misuse(std::string("Invoke of ") + name + " on " + node->mPath + " with the wrong display-object test");
    if (TakeFailure(eFailure::kInvoke, name))
        return false;
    // Index and path are copied because the call may unload the movie and take the node with it;
    // node is not used once the call has been made.
    const uint32_t movieIndex = node->mMovie;
    const std::string target = node->mPath;
    std::vector<cLoggedValue> before;
    if (mRecording)
    {
        cLogEntry entry;
        entry.mKind = cLogEntry::kInvoke;
        entry.mTarget = node->mPath;
        entry.mName = name;
        for (uint32_t i = 0; i < count; ++i)
            entry.mArguments.push_back(LogValue(arguments[i], kLogDepth));
        before = entry.mArguments;
        AddLogEntry(std::move(entry));
    }
    std::string playerPath;
    cMoviePlayer* player = PlayerOf(*node, playerPath);

    bool ok = true;
    if (nodeId == mContainerNode)
        ok = ContainerCall(name, arguments, count);
    else if (player && player->HasFunction(name))
    {
        // The movie's script function: its arguments as plain values (after the instance's path
        // when it is not the root), its result back.
        std::vector<cLoggedValue> values;
        // A script function is global, so it is told which clip was meant: SetPercent(50) invoked
        // on "hud/bar" of a movie reaches the script as SetPercent("hud/bar", 50). On the movie's
        // root it gets just 50.
        if (!playerPath.empty())
            values.push_back(cLoggedValue::String(playerPath));
        for (uint32_t i = 0; i < count; ++i)
            values.push_back(LogValue(arguments[i], kLogDepth));
        cLoggedValue answer;
        ok = player->Invoke(name, values, &answer);
        if (result)
            *result = Build(answer, movieIndex, target + "." + name);
    }
    else if (result && movieIndex != 0)
    {
        cMovie& movie = *mMovies[movieIndex];
        const auto& results = mFixtures[movie.mFixture].mResults;
        const auto found = results.find(name);
        result->Clear();
        if (found != results.end() && !found->second.empty())
        {
            size_t& used = movie.mResultsUsed[name];
            // The last result repeats once the list is used up: with results a and b, calls give
            // a, b, b and so on. Calls that ask for no result do not advance the count.
            const size_t index = used < found->second.size() ? used : found->second.size() - 1;
            ++used;
            *result = Build(found->second[index], movieIndex, target + "." + name);
        }
    }
    // Plain strings point into the caller's memory, so their texts are compared with the copies
    // from before the call to notice a change. If recording was switched on during the call,
    // before is empty and nothing is compared.
    if (mRecording)
        for (uint32_t i = 0; i < count && i < before.size(); ++i)
            if ((arguments[i].IsString() || arguments[i].IsStringW()) && !arguments[i].IsManaged() &&
                LogValue(arguments[i], 0).mText != before[i].mText)
                Misuse(std::string("string argument ") + std::to_string(i) + " of " + name +
                       " changed during the call");
    return ok;
}

// Finds the player that plays a node and the node's path within it, empty for the root. For a
// movie "hud", "hud/bar/fill" gives "bar/fill", while "hudson/x" fails the slash test at position
// 3. Container nodes and values made by calls, whose paths have a dot after the movie's name, have
// no player here.
cMoviePlayer* cMovieStore::PlayerOf(const cNode& node, std::string& path) const
{
    path.clear();
    if (node.mMovie == 0 || node.mMovie >= mMovies.size())
        return nullptr;
    const cMovie& movie = *mMovies[node.mMovie];
    if (!movie.mpPlayer || !movie.mAlive)
        return nullptr;
    // "<movie>" and "<movie>#movie" are the root; "<movie>/a/b" the instance "a/b".
    if (node.mPath == movie.mName || node.mPath == movie.mName + "#movie")
        return movie.mpPlayer.get();
    if (node.mPath.size() > movie.mName.size() + 1 && node.mPath.compare(0, movie.mName.size(), movie.mName) == 0 &&
        node.mPath[movie.mName.size()] == '/')
    {
        path = node.mPath.substr(movie.mName.size() + 1);
        return movie.mpPlayer.get();
    }
    return nullptr;
}

// Answers from the members kept on the node and does not ask the player. The output is cleared
// first, so it is undefined after a failure.
bool cMovieStore::GetMember(uint64_t nodeId, bool isDisplayObject, const char* name, FlashValue* out)
{
    if (out)
        out->Clear();
    cNode* node = Live(nodeId, "GetMember");
    if (!node || !name || !out)
        return false;
    if (isDisplayObject != (node->mKind == kValueDisplayObject))
        Misuse(std::string("GetMember of ") + name + " on " + node->mPath + " with the wrong display-object test");
    if (TakeFailure(eFailure::kGetMember, name))
        return false;
    for (const auto& [member, stored] : node->mMembers)
        if (member == name)
        {
            const cStored copy = stored;
            *out = Load(copy, node->mMovie, node->mPath + "." + name);
            return true;
        }
    return false;
}

// Writes twice: to the player, so the change shows, and to the node, so GetMember can read it
// back. The node keeps the value under the name and in the units the game used; only the player's
// copy is translated.
bool cMovieStore::SetMember(uint64_t nodeId, bool isDisplayObject, const char* name, const FlashValue& value)
{
    cNode* node = Live(nodeId, "SetMember");
    if (!node || !name)
        return false;
    if (isDisplayObject != (node->mKind == kValueDisplayObject))
        Misuse(std::string("SetMember of ") + name + " on " + node->mPath + " with the wrong display-object test");
    if (mRecording)
    {
        cLogEntry entry;
        entry.mKind = cLogEntry::kSetMember;
        entry.mTarget = node->mPath;
        entry.mName = name;
        entry.mArguments.push_back(LogValue(value, kLogDepth));
        AddLogEntry(std::move(entry));
    }
    std::string playerPath;
    if (cMoviePlayer* player = PlayerOf(*node, playerPath))
    {
        // The clip properties as the player names them (alpha and scales in percent here).
        static const struct
        {
            const char* mMember;
            const char* mProperty;
            double mScale;
        } kProperties[] = {{"_x", "x", 1},         {"_y", "y", 1},         {"_alpha", "alpha", 0.01},
                           {"_xscale", "sx", 0.01}, {"_yscale", "sy", 0.01}, {"_rotation", "rot", 1},
                           {"_visible", "visible", 1}, {"text", "text", 1},  {"htmlText", "text", 1}};
        // A root variable keeps an array or object two levels down for the script.
        cLoggedValue plain = LogValue(value, playerPath.empty() ? 3 : 1);
        std::string property = name;
        for (const auto& known : kProperties)
            if (property == known.mMember)
            {
                property = known.mProperty;
                // Percentages become fractions, so an _alpha of 50 reaches the player as 0.5.
                // Values that are not numbers, such as a boolean _visible, pass unscaled, and
                // names missing from the table go through as they are.
                if (plain.mKind == kValueNumber)
                    plain.mNumber *= known.mScale;
                break;
            }
        player->SetProperty(playerPath, property, plain);
    }
    cStored stored = Store(value);
    if (std::strcmp(name, "_visible") == 0 && stored.mKind == kValueBoolean)
        node->mDisplay.mVisible = stored.mBool;
    for (auto& [member, existing] : node->mMembers)
        if (member == name)
        {
            existing = std::move(stored);
            return true;
        }
    node->mMembers.emplace_back(name, std::move(stored));
    return true;
}

uint32_t cMovieStore::GetArraySize(uint64_t nodeId)
{
    const cNode* node = Live(nodeId, "GetArraySize");
    return node && node->mKind == kValueArray ? uint32_t(node->mElements.size()) : 0;
}

// Growing fills the new places with undefined elements; shrinking drops those at the end.
bool cMovieStore::SetArraySize(uint64_t nodeId, uint32_t size)
{
    cNode* node = Live(nodeId, "SetArraySize");
    if (!node || node->mKind != kValueArray)
        return false;
    node->mElements.resize(size);
    return true;
}

bool cMovieStore::GetElement(uint64_t nodeId, uint32_t index, FlashValue* out)
{
    if (out)
        out->Clear();
    cNode* node = Live(nodeId, "GetElement");
    if (!node || !out || node->mKind != kValueArray || index >= node->mElements.size())
        return false;
    const cStored copy = node->mElements[index];
    *out = Load(copy, node->mMovie, node->mPath + "/" + std::to_string(index));
    return true;
}

bool cMovieStore::SetElement(uint64_t nodeId, uint32_t index, const FlashValue& value)
{
    cNode* node = Live(nodeId, "SetElement");
    if (!node || node->mKind != kValueArray)
        return false;
    cStored stored = Store(value);
    // Writing past the end grows the array: index 5 in an array of 2 makes it 6 long, with 2 to 4
    // undefined. The index is widened before 1 is added, so that with a 64-bit size_t the largest
    // index does not wrap to 0.
    if (index >= node->mElements.size())
        node->mElements.resize(size_t(index) + 1);
    node->mElements[index] = std::move(stored);
    return true;
}

// Here a wrong kind or flag simply fails, without the report Invoke makes. True means the clip was
// accepted; whether the player knows the label is not passed on.
bool cMovieStore::GotoAndPlay(uint64_t nodeId, bool isDisplayObject, const char* label)
{
    cNode* node = Live(nodeId, "GotoAndPlay");
    if (!node || !label || node->mKind != kValueDisplayObject || !isDisplayObject)
        return false;
    if (mRecording)
    {
        node->mFrames.push_back(label);
        cLogEntry entry;
        entry.mKind = cLogEntry::kGotoAndPlay;
        entry.mTarget = node->mPath;
        entry.mName = label;
        AddLogEntry(std::move(entry));
    }
    std::string playerPath;
    if (cMoviePlayer* player = PlayerOf(*node, playerPath))
        player->GoTo(playerPath, label, true);
    return true;
}

bool cMovieStore::GetDisplayInfo(uint64_t nodeId, cDisplayInfo& info)
{
    const cNode* node = Live(nodeId, "GetDisplayInfo");
    if (!node || node->mKind != kValueDisplayObject)
        return false;
    info = node->mDisplay;
    // An instance a player plays is where its timeline and script put it, so that a change of
    // one field (its visibility) keeps its place.
    std::string playerPath;
    if (const cMoviePlayer* player = PlayerOf(*node, playerPath))
    {
        const cLoggedValue x = player->GetProperty(playerPath, "x");
        const cLoggedValue y = player->GetProperty(playerPath, "y");
        const cLoggedValue visible = player->GetProperty(playerPath, "visible");
        // The player's values are taken only if all three have the expected kind, so the position
        // and visibility do not come from two sources. The remaining fields are those last set on
        // the node.
        if (x.mKind == kValueNumber && y.mKind == kValueNumber && visible.mKind == kValueBoolean)
        {
            info.mX = x.mNumber;
            info.mY = y.mNumber;
            info.mVisible = visible.mBool;
        }
    }
    return true;
}

// The node keeps the whole structure, while the log and the player get position and visibility
// only.
bool cMovieStore::SetDisplayInfo(uint64_t nodeId, const cDisplayInfo& info)
{
    cNode* node = Live(nodeId, "SetDisplayInfo");
    if (!node || node->mKind != kValueDisplayObject)
        return false;
    node->mDisplay = info;
    if (mRecording)
    {
        cLogEntry entry;
        entry.mKind = cLogEntry::kSetDisplayInfo;
        entry.mTarget = node->mPath;
        entry.mArguments = {cLoggedValue::Number(info.mX), cLoggedValue::Number(info.mY),
                            cLoggedValue::Boolean(info.mVisible)};
        AddLogEntry(std::move(entry));
    }
    std::string playerPath;
    if (cMoviePlayer* player = PlayerOf(*node, playerPath))
    {
        player->SetProperty(playerPath, "x", cLoggedValue::Number(info.mX));
        player->SetProperty(playerPath, "y", cLoggedValue::Number(info.mY));
        player->SetProperty(playerPath, "visible", cLoggedValue::Boolean(info.mVisible));
    }
    return true;
}

// The transform is not kept on the node: without a player its only trace is the log entry,
// multipliers first and then the added parts.
bool cMovieStore::SetColorTransform(uint64_t nodeId, const cColorTransform& transform)
{
    cNode* node = Live(nodeId, "SetColorTransform");
    if (!node || node->mKind != kValueDisplayObject)
        return false;
    if (mRecording)
    {
        cLogEntry entry;
        entry.mKind = cLogEntry::kSetColorTransform;
        entry.mTarget = node->mPath;
        for (float value : transform.mMultiply)
            entry.mArguments.push_back(cLoggedValue::Number(double(value)));
        for (float value : transform.mAdd)
            entry.mArguments.push_back(cLoggedValue::Number(double(value)));
        AddLogEntry(std::move(entry));
    }
    std::string playerPath;
    if (cMoviePlayer* player = PlayerOf(*node, playerPath))
        player->SetColourTransform(playerPath, transform);
    return true;
}

bool cMovieStore::SetDisplayMatrix3D(uint64_t nodeId, const float matrix[16])
{
    cNode* node = Live(nodeId, "SetDisplayMatrix3D");
    if (!node || !matrix || node->mKind != kValueDisplayObject)
        return false;
    // The size is taken from the member, because the array parameter is really a pointer and its
    // sizeof would be a pointer's size.
    std::memcpy(node->mMatrix, matrix, sizeof node->mMatrix);
    node->mHasMatrix = true;
    // The movie's clip placed in 3D draws its player there (a matrix on one of its instances is
    // kept for the tests but draws nothing different).
    std::string playerPath;
    if (cMoviePlayer* player = PlayerOf(*node, playerPath); player && playerPath.empty())
        player->SetPlacement3D(matrix);
    if (mRecording)
    {
        cLogEntry entry;
        entry.mKind = cLogEntry::kSetMatrix;
        entry.mTarget = node->mPath;
        for (int32_t i = 0; i < 16; ++i)
            entry.mArguments.push_back(cLoggedValue::Number(double(matrix[i])));
        AddLogEntry(std::move(entry));
    }
    return true;
}

// Objects and arrays made by the game belong to the container and so outlive every movie's unload.
// They share one counter, so an array followed by an object are named array1 and object2. Here a
// planned failure matches only if it was entered without a name.
bool cMovieStore::CreateArray(FlashValue& out)
{
    out.Clear();
    if (TakeFailure(eFailure::kCreateArray, ""))
        return false;
    const uint64_t id = NewNode(0, kValueArray, std::string(kContainerName) + "/array" + std::to_string(++mMovies[0]->mCreated));
    out = FlashValue::Managed(this, kValueArray, id);
    return true;
}

bool cMovieStore::CreateObject(FlashValue& out)
{
    out.Clear();
    const uint64_t id = NewNode(0, kValueObject, std::string(kContainerName) + "/object" + std::to_string(++mMovies[0]->mCreated));
    out = FlashValue::Managed(this, kValueObject, id);
    return true;
}

// The class is only noted in the log with its arguments; what comes back is an empty object node,
// whatever the class. A null argument array is accepted and logs none.
bool cMovieStore::CreateObject(FlashValue& out, const char* className, const FlashValue* arguments, uint32_t count)
{
    out.Clear();
    if (!className || !*className)
        return false;
    const std::string path = std::string(kContainerName) + "/object" + std::to_string(++mMovies[0]->mCreated);
    if (mRecording)
    {
        cLogEntry entry;
        entry.mKind = cLogEntry::kCreateObject;
        entry.mTarget = path;
        entry.mName = className;
        for (uint32_t i = 0; arguments && i < count; ++i)
            entry.mArguments.push_back(LogValue(arguments[i], kLogDepth));
        AddLogEntry(std::move(entry));
    }
    out = FlashValue::Managed(this, kValueObject, NewNode(0, kValueObject, path));
    return true;
}

void cMovieStore::AddLogEntry(cLogEntry entry)
{
    compat::TrimCallLog(mLog, kLogLimit);
    mLog.push_back(std::move(entry));
}

// Switching off throws away what was gathered, the log as well as the labels on the nodes, and
// asks for the memory back. LogTexts and FramesPlayed are empty after that.
void cMovieStore::SetRecording(bool on)
{
    mRecording = on;
    if (!on)
    {
        mLog.clear();
        mLog.shrink_to_fit();
        for (auto& [id, node] : mNodes)
        {
            node->mFrames.clear();
            node->mFrames.shrink_to_fit();
        }
    }
}

// Kept for players started later and passed on to those already running.
void cMovieStore::SetGlyphs(IKitGlyphs* glyphs)
{
    mpGlyphs = glyphs;
    for (auto& movie : mMovies)
        if (movie->mpPlayer)
            movie->mpPlayer->SetGlyphs(glyphs);
}

void cMovieStore::SetImages(IImageLoader* images)
{
    mpImages = images;
    for (auto& movie : mMovies)
        if (movie->mpPlayer)
        {
            // Images of the loader that goes are given back now.
            movie->mpPlayer->ReleaseTextures();
            movie->mpPlayer->SetImages(images);
        }
}

// Must not destroy a player while a script is still on the call stack, so it waits until no script
// call is counted. The callers run it at the start of each pass over the players.
void cMovieStore::DropRetired()
{
    if (mScriptCalls > 0)
        return;
    // The player is reset by hand because a pair destroys its second part first, which would take
    // the definition away before the player built on it.
    for (auto& [player, definition] : mRetired)
        player.reset();
    mRetired.clear();
}

void cMovieStore::AdvancePlayers(float seconds)
{
    DropRetired();
    // A script may load or unload movies while it runs: by index, and the list read anew.
    for (size_t i = 0; i < mMovies.size(); ++i)
        if (mMovies[i]->mAlive && mMovies[i]->mpPlayer)
            mMovies[i]->mpPlayer->Advance(seconds);
}

void cMovieStore::DrawPlayers(IRenderer& renderer, uint32_t width, uint32_t height)
{
    DropRetired();
    // The movies in load order, then the container's own content over them.
    for (size_t i = 1; i <= mMovies.size(); ++i)
    {
        const auto& movie = mMovies[i % mMovies.size()];
        if (!movie->mAlive || !movie->mpPlayer)
            continue;
        cMoviePlayer& player = *movie->mpPlayer;
        cRenderMatrix placement;
        if (!player.Stage().mNoScale && player.Stage().mWidth > 0 && player.Stage().mHeight > 0 && width > 0 &&
            height > 0)
        {
            // Stretches the stage to the display: a stage 1280 wide on a display of 1920 is scaled
            // by 1.5. Width and height are scaled apart, so the shape may change; an empty stage
            // or display skips the division and keeps the default placement.
            placement.m[0][0] = float(width) / player.Stage().mWidth;
            placement.m[1][1] = float(height) / player.Stage().mHeight;
        }
        player.SetPlacement(placement);
        player.SetDisplaySize(float(width), float(height));
        player.Draw(renderer);
    }
}

void cMovieStore::ReleasePlayerTextures()
{
    for (auto& movie : mMovies)
        if (movie->mpPlayer)
            movie->mpPlayer->ReleaseTextures();
}

bool cMovieStore::PlayerMouse(uint32_t type, float x, float y)
{
    DropRetired();
    bool taken = false;
    // Goes from the last movie to the first, so later movies get the first chance at a press. The
    // decrement inside the test lets the unsigned index reach 0 and stop.
    for (size_t i = mMovies.size(); i-- > 0;)
    {
        if (!mMovies[i]->mAlive || !mMovies[i]->mpPlayer)
            continue;
        cMoviePlayer& player = *mMovies[i]->mpPlayer;
        // Every movie hears the mouse (its buttons leave their over state); the first that
        // has a button under it takes the press.
        if (type == kEventMouseDown && !taken)
            taken = player.MouseDown(x, y);
        else if (type == kEventMouseDown)
            player.DropTextFocus();
        else if (type == kEventMouseUp)
            taken = player.MouseUp(x, y) || taken;
        else
            taken = player.MouseMove(x, y) || taken;
        if (i >= mMovies.size())
            break;
    }
    return taken;
}

// A character goes to one movie only, the latest with text focus. False tells that no field wanted
// it.
bool cMovieStore::PlayerCharacter(char32_t character)
{
    DropRetired();
    for (size_t i = mMovies.size(); i-- > 0;)
        if (mMovies[i]->mAlive && mMovies[i]->mpPlayer && mMovies[i]->mpPlayer->HasTextFocus())
            return mMovies[i]->mpPlayer->TypeCharacter(character);
    return false;
}

bool cMovieStore::PlayersHit(float x, float y) const
{
    for (const auto& movie : mMovies)
        if (movie->mAlive && movie->mpPlayer && movie->mpPlayer->HitTest(x, y))
            return true;
    return false;
}

// Null also for a loaded movie that has no player, such as one still waiting to be completed or
// one backed only by a registered fixture.
cMoviePlayer* cMovieStore::FindPlayer(const std::string& movieName) const
{
    if (movieName == kContainerName)
        return mMovies[0]->mpPlayer.get();
    const auto alive = mAliveMovies.lower_bound(movieName); // the first loaded of the name
    return alive != mAliveMovies.end() && alive->first == movieName ? mMovies[alive->second]->mpPlayer.get()
                                                                    : nullptr;
}

cLoggedValue cMovieStore::CallGame(const std::string& name, std::vector<cLoggedValue>& arguments)
{
    if (!mpSink)
        return cLoggedValue::Null();
    // Objects and arrays become nodes of the container for the call, read back after it and
    // then dropped; an instance the script hands over as a clip reaches the game as its node.
    const cCallForm form{"/movieArgument", true, true, true, 3};
    return CallSink(name, arguments, &arguments, form);
}

// Calls the game with plain values turned into FlashValues and returns its answer as a plain
// value. The form sets how: whether clip paths become clips, whether the call counts as a
// script's, how deep to copy and whether the argument nodes are removed afterwards.
cLoggedValue cMovieStore::CallSink(const std::string& name, const std::vector<cLoggedValue>& arguments,
                                   std::vector<cLoggedValue>* objectsBack, const cCallForm& form)
{
    // Plain strings point at texts that live for the call, as the kit's own arguments do.
    const uint64_t firstNode = mNextNode;
    const std::string prefix = std::string(kContainerName) + form.mArgumentPath;
    // Each text is allocated on its own because the values point at its characters; a short string
    // stored directly in the vector would move its characters when the vector grows.
    std::vector<std::unique_ptr<std::string>> texts;
    std::vector<std::unique_ptr<std::u16string>> textsW;
    std::vector<FlashValue> values;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const cLoggedValue& argument = arguments[i];
        if (argument.mKind == kValueString)
        {
            texts.push_back(std::make_unique<std::string>(argument.mText));
            values.emplace_back(texts.back()->c_str());
        }
        else if (argument.mKind == kValueStringW)
        {
            textsW.push_back(std::make_unique<std::u16string>(ConvertToString16FromString8(argument.mText)));
            values.emplace_back(textsW.back()->c_str());
        }
        else if (const std::string clipPath = form.mClipPaths ? cMoviePlayer::ClipPathOf(argument) : std::string();
                 !clipPath.empty())
        {
            FlashValue value;
            // A clip that cannot be found reaches the game as null.
            if (const cNode* clip = FindPath(clipPath))
                value = FlashValue::Managed(this, clip->mKind, clip->mId);
            else
                value.SetNull();
            values.push_back(std::move(value));
        }
        else
            values.push_back(Build(argument, 0, prefix + std::to_string(i)));
    }
    FlashValue result;
    if (mpSink)
    {
        FlashValue* outer = mpCallResult;
        mpCallResult = &result;
        // While this is above zero, UnloadMovie sets players aside instead of destroying them,
        // since the script that made this call still has to return into its player.
        if (form.mScriptCall)
            ++mScriptCalls;
        mpSink->OnMovieCall(name.c_str(), values.data(), uint32_t(values.size()));
        if (form.mScriptCall)
            --mScriptCalls;
        mpCallResult = outer;
    }
    // Changes the game made to objects and arrays are copied back now, before their nodes are
    // dropped below.
    if (objectsBack)
        for (size_t i = 0; i < values.size() && i < objectsBack->size(); ++i)
            if (values[i].IsObject())
                (*objectsBack)[i] = LogValue(values[i], form.mLogDepth);
    cLoggedValue answer = LogValue(result, form.mLogDepth);
    if (form.mDropArguments)
    {
        // The values go first: the sweep spares nodes with references, and the answer has already
        // been copied out.
        values.clear();
        result.Clear();
        // The argument nodes the call made that nobody kept go (nodes the game made meanwhile, a
        // movie it loaded among them, stay).
        for (auto it = mNodes.lower_bound(firstNode); it != mNodes.end();)
            it = it->second->mRefs == 0 && it->second->mMovie == 0 &&
                         it->second->mPath.compare(0, prefix.size(), prefix) == 0
                     ? mNodes.erase(it)
                     : std::next(it);
    }
    return answer;
}

void cMovieStore::Problem(const std::string& line)
{
    if (mpLoadLog)
        mpLoadLog->LogMessage(kLogScriptError, "%s\n", line.c_str());
}

// The plain form of the call: clip paths stay ordinary values, the argument nodes stay in the
// container afterwards and nothing is copied back to the caller.
cLoggedValue cMovieStore::CallFromMovie(const std::string& name, const std::vector<cLoggedValue>& arguments)
{
    const cCallForm form{"/argument", false, false, false, kLogDepth};
    return CallSink(name, arguments, nullptr, form);
}

// Sets the answer of the innermost call to the game that is under way; CallSink and CompleteLoad
// point mpCallResult at a local for its duration.
void cMovieStore::SetCallbackResult(const FlashValue& value)
{
    if (!mpCallResult)
    {
        Misuse("a callback result set outside a call");
        return;
    }
    // The kit keeps its own copy: a string result may point at a text that dies with the
    // callback.
    const cStored stored = Store(value);
    *mpCallResult = Load(stored, 0, std::string(kContainerName) + "/result");
}

std::vector<std::string> cMovieStore::LogTexts() const
{
    std::vector<std::string> texts;
    for (const auto& entry : mLog)
        texts.push_back(entry.Text());
    return texts;
}

std::vector<std::string> cMovieStore::LogTextsOf(const std::string& name) const
{
    std::vector<std::string> texts;
    for (const auto& entry : mLog)
        if (entry.mName == name)
            texts.push_back(entry.Text());
    return texts;
}

// True once at least one movie of the name is completed; one still waiting for Advance does not
// count.
bool cMovieStore::IsMovieLoaded(const std::string& name) const
{
    if (name == kContainerName)
        return true; // the container is loaded from the start
    const auto [first, last] = mAliveMovies.equal_range(name);
    for (auto alive = first; alive != last; ++alive)
        if (mMovies[alive->second]->mCompleted)
            return true;
    return false;
}

// The container's list comes first, then those of completed movies in load order. The pointers
// lead into mFixtures, whose entries may move when a fixture is added, so they should be used
// before the next load or registration.
std::vector<const cDisplayList*> cMovieStore::DisplayLists() const
{
    std::vector<const cDisplayList*> lists{&mContainerDisplay};
    for (size_t i = 1; i < mMovies.size(); ++i)
        if (mMovies[i]->mAlive && mMovies[i]->mCompleted && mMovies[i]->mFixture < mFixtures.size())
            lists.push_back(&mFixtures[mMovies[i]->mFixture].mDisplay);
    return lists;
}

cLoggedValue cMovieStore::ReadMember(const std::string& path, const std::string& member) const
{
    const cNode* node = FindPath(path);
    if (!node)
        return {};
    for (const auto& [name, stored] : node->mMembers)
        if (name == member)
            return LogStored(stored, kLogDepth);
    return {};
}

// -1 tells a missing node from one that exists without references.
int32_t cMovieStore::References(const std::string& path) const
{
    const cNode* node = FindPath(path);
    return node ? node->mRefs : -1;
}

// On false the caller's matrix is left untouched, so a clip that was never given one can be told
// from one set to zeros.
bool cMovieStore::GetMatrix(const std::string& path, float matrix[16]) const
{
    const cNode* node = FindPath(path);
    if (!node || !node->mHasMatrix)
        return false;
    std::memcpy(matrix, node->mMatrix, sizeof node->mMatrix);
    return true;
}

std::vector<std::string> cMovieStore::FramesPlayed(const std::string& path) const
{
    const cNode* node = FindPath(path);
    return node ? node->mFrames : std::vector<std::string>{};
}

// Adds up all nodes, including those kept past their movie's unload because the game still holds
// them.
int32_t cMovieStore::TotalReferences() const
{
    int32_t total = 0;
    for (const auto& [id, node] : mNodes)
        total += node->mRefs;
    return total;
}

} // namespace FlashKit
