/*
 * Surrounds the client feedback with a scripted world and recorders, so that tests read back what
 * it did as lines of text. The world's lookups copy from maps the test fills, while calls that
 * would act on the game only append a line to mCalls. SetUp installs the text source, message
 * server, recorder and world before it fetches the feedback, and TearDown destroys the feedback
 * before taking them away. Messages sent through the server reach cRecorder, which writes them
 * into the fixture's mMessages.
 */
#include "client/tests/support/FeedbackFixture.h"

#include "app/kernel/FrontEndText.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstdio>

bool cFakeFeedbackWorld::FindPlayer(uint8_t index, cFeedbackPlayer& out)
{
    auto found = mPlayers.find(index);
    if (found == mPlayers.end())
        return false;
    out = found->second;
    return true;
}

bool cFakeFeedbackWorld::FindObject(uint32_t handle, cFeedbackObject& out)
{
    auto found = mObjects.find(handle);
    // Handle 0 means no object, even if the test has put an entry under it.
    if (handle == 0 || found == mObjects.end())
        return false;
    out = found->second;
    return true;
}

bool cFakeFeedbackWorld::GetPersonaName(uint64_t userId, std::u16string& out)
{
    auto found = mNames.find(userId);
    if (found == mNames.end())
        return false;
    out = found->second;
    return true;
}

int32_t cFakeFeedbackWorld::GetOptionValue(uint32_t optionId)
{
    auto found = mOptions.find(optionId);
    // An option the test never set reads as 0, the same as one set to hidden.
    return found == mOptions.end() ? 0 : found->second;
}

float cFakeFeedbackWorld::GetTuningValue(uint32_t propertyId)
{
    auto found = mTuning.find(propertyId);
    return found == mTuning.end() ? 0.0f : found->second;
}

void cFakeFeedbackWorld::SetObjectVisible(uint32_t handle, bool visible)
{
    mCalls.push_back("visible " + std::to_string(handle) + (visible ? " 1" : " 0"));
}

void cFakeFeedbackWorld::StartSplineCameraChain(uint32_t handle)
{
    mCalls.push_back("chain " + std::to_string(handle));
}

cFeedbackPlayer& cFakeFeedbackWorld::AddPlayer(uint8_t index, uint8_t team, uint32_t creature, uint64_t userId)
{
    // Finds or creates the entry, so adding an index again overwrites the fields below and keeps
    // the rest. The map does not move its entries, so the returned reference survives later adds.
    cFeedbackPlayer& player = mPlayers[index];
    player.mIndex = index;
    player.mTeam = team;
    player.mCreature = creature;
    player.mUserId = userId;
    player.mLivingDeckCreatures = 3;
    if (creature)
    {
        cFeedbackObject& object = AddObject(creature, team);
        object.mPlayerIndex = index;
        object.mPlayerControlled = true;
        object.mHitPoints = 100.0f;
        object.mMaxHitPoints = 100.0f;
    }
    return player;
}

cFeedbackObject& cFakeFeedbackWorld::AddObject(uint32_t handle, uint8_t team)
{
    cFeedbackObject& object = mObjects[handle];
    object.mHandle = handle;
    object.mTeam = team;
    return object;
}

class FeedbackFixture::cRecorder final : public Zo::Messaging::IHandler
{
public:
    explicit cRecorder(std::vector<std::string>& lines) : mLines(lines) {}
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
        if (!basic)
            return false;
        char text[32];
        if (id == cClientFeedback::kMsgSwitchAppMode)
        {
            std::snprintf(text, sizeof text, "mode %08x", basic->GetUInt32(0));
            mLines.push_back(text);
        }
        else
        {
            // The recorder is registered for two ids only, so this is a chat line: parameter 0 is
            // the channel and 2 the text. A null text is replaced, since appending a null pointer
            // to a string is undefined.
            const char* line = basic->GetStringParam(2);
            mLines.push_back(std::to_string(basic->GetInt32(0)) + " " + (line ? line : "(null)"));
        }
        return true;
    }
    std::vector<std::string>& mLines;
};

std::map<std::pair<uint32_t, uint32_t>, std::u16string>& FeedbackFixture::Texts()
{
    // Shared by all tests, because the text source is a plain function with no fixture to reach;
    // SetUp empties it so that texts do not carry over.
    static std::map<std::pair<uint32_t, uint32_t>, std::u16string> texts;
    return texts;
}

namespace {

bool FixtureTexts(uint32_t table, uint32_t id, std::u16string& text)
{
    auto found = FeedbackFixture::Texts().find({table, id});
    if (found == FeedbackFixture::Texts().end())
        return false;
    text = found->second;
    return true;
}

} // namespace

void FeedbackFixture::SetUp()
{
    Texts().clear();
    SetFrontEndTextSource(&FixtureTexts);
    mServer.Init();
    mPreviousServer = Zo::Messaging::SetMessageServer(&mServer);
    mRecorder = new cRecorder(mMessages);
    mServer.AddHandler(mRecorder, cClientFeedback::kMsgChatLine);
    mServer.AddHandler(mRecorder, cClientFeedback::kMsgSwitchAppMode);
    SetFeedbackWorld(&mWorld);
    mFeedback = cClientFeedback::Get();
    // Drops whatever was logged during setup, so tests see only their own lines.
    mFakes.mLog.Clear();
}

void FeedbackFixture::TearDown()
{
    cClientFeedback::Destroy();
    SetFeedbackWorld(nullptr);
    mServer.RemoveHandler(mRecorder, cClientFeedback::kMsgChatLine, Zo::Messaging::kPriorityAny);
    mServer.RemoveHandler(mRecorder, cClientFeedback::kMsgSwitchAppMode, Zo::Messaging::kPriorityAny);
    Zo::Messaging::SetMessageServer(mPreviousServer);
    mServer.Shutdown();
    // Deleted only after both removals, as the server was given this raw pointer.
    delete mRecorder;
    SetFrontEndTextSource(nullptr);
}

void FeedbackFixture::SetOption(const char* name, bool shown)
{
    mWorld.mOptions[Zo::StdC::FNV1HashString8NoCase(name)] = shown ? 1 : 0;
}

std::vector<std::string> FeedbackFixture::Alerts() const
{
    std::vector<std::string> out;
    for (const auto& [text, kind] : mFakes.mUI.mAlerts)
        out.push_back(std::to_string(kind) + " " + ConvertToString8FromString16(text));
    return out;
}

std::vector<std::string> FeedbackFixture::LogLines(const std::string& prefix) const
{
    std::vector<std::string> out;
    // rfind from position 0 can match only at the start, which makes it a prefix test; an empty
    // prefix takes every line.
    for (const std::string& line : mFakes.mLog.Lines())
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}

size_t FeedbackFixture::Started(uint32_t sound) const
{
    char text[48];
    // The sound is padded to eight hex digits, so 0x1A2B is looked up as 00001a2b. Text after it
    // on the line does not matter.
    std::snprintf(text, sizeof text, "sound.command 03475365 03475381=%08x", sound);
    size_t count = 0;
    for (const std::string& line : mFakes.mLog.Lines())
        count += line.rfind(text, 0) == 0;
    return count;
}
