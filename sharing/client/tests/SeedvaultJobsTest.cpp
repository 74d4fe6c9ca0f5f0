// The request jobs against the document server over TLS: the telemetry upload, the postcards,
// the video sign-in and upload, their cancelled forms, and the safe forms (https only, the
// bounded sign-in reply scan).

#include "support/SeedvaultTestSupport.h"

#include "sharing/client/PostcardJobs.h"
#include "sharing/client/SeedvaultEndpoints.h"
#include "sharing/client/TelemetryUploadJob.h"
#include "sharing/client/VideoUploadJobs.h"

#include "AxlNetwork/Axlssl/source/AppSSLServices.h"
#include "AxlNetwork/tests/support/AxlDocTestServer.h"
#include "AxlNetwork/tests/support/AxlTlsTestPki.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "app/resources/AppDatabases.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/assets/WebAddressRegistry.h"
#include "web/telemetry/TelemetryRecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

using namespace SeedvaultTest;

namespace {

// The literals hold zero bytes and CR LF pairs, so the strings below are built with an explicit
// length; sizeof less one drops the literal's closing zero. Finding these bytes unchanged in a
// form body shows that they travel as binary.
constexpr char kJpegBytes[] = "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\r\n\xFF\xD9";
// Split after the last escape because a hex escape takes as many hex digits as follow, and the A
// of AVI would be read as one.
constexpr char kMovieBytes[] = "RIFF\x20\x00\x00\x00" "AVI LIST\r\n\x00\x01\x02";
const std::string kJpeg(kJpegBytes, sizeof kJpegBytes - 1);
const std::string kMovie(kMovieBytes, sizeof kMovieBytes - 1);
constexpr uint32_t kPictureInstance = 0x12345678;
constexpr uint32_t kMovieInstance = 0x0BADF00D;

// Stands in for the resource lookup. It returns a stream carrying one reference for the caller, or
// null when the database and instance match neither fixture; the key's other two parts are not
// looked at.
Zo::IO::IStream* FixtureReader(uint32_t database, const Zo::ResourceKey& key)
{
    const std::string* bytes = nullptr;
    if (database == 0 && key.mInstance == kPictureInstance) {
        bytes = &kJpeg;
    } else if (database == kAppDatabaseMovies && key.mInstance == kMovieInstance) {
        bytes = &kMovie;
    }
    if (bytes == nullptr) {
        return nullptr;
    }
    // The cast only suits the constructor's parameter; the fixture strings are constants that last
    // for the whole run.
    auto* stream = new Zo::IO::MemoryStream(const_cast<char*>(bytes->data()), uint32_t(bytes->size()), false);
    stream->AddRef();
    return stream;
}

class SeedvaultJobs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order counts: the test authority must be loaded before TLS connections can be
        // verified, and the server must run before its port can go into mHost. The client starts
        // last, when the catcher and the resource reader are in place.
        const AxlTest::tTlsPki& pki = AxlTest::TlsPki();
        ASSERT_TRUE(pki.mReady) << pki.mError;
        bool loaded = false;
        InitAppSSLManager(nullptr, pki.Pem("ca").c_str(), &loaded);
        ASSERT_TRUE(loaded);
        const uint16_t port = mDocs.Start(pki.Pem("good"), pki.Key());
        ASSERT_NE(port, 0);
        mHost = "localhost:" + std::to_string(port);
        mServer.Catch(mCatcher, {SeedvaultMsg::kVideoSignInResult, SeedvaultMsg::kVideoUploadResult,
                                 cTelemetryUploadJob::kType, cPostcardJob::kType, cTextPostcardJob::kType,
                                 cVideoLoginJob::kType, cVideoUploadJob::kType});
        mOldReader = SetSeedvaultResourceReader(&FixtureReader);
        ASSERT_TRUE(mClient.Init());
    }
    void TearDown() override
    {
        // The client goes first, since its jobs may still use the reader, the addresses, the
        // document server and the SSL manager. GoogleTest calls TearDown even after a failed
        // ASSERT in SetUp, so a step here can meet something that was never started.
        mClient.Shutdown();
        SetSeedvaultResourceReader(mOldReader);
        ClearWebAddresses();
        mDocs.Stop();
        ShutdownAppSSLManager();
    }
    // The endpoint id points at the document server (as its App property would).
    void Endpoint(uint32_t id, const char* path)
    {
        // Host and page are registered under the same id, so one id is enough to find the full
        // address. Tests that leave this out see the client without an endpoint.
        ASSERT_TRUE(SetWebHost(id, mHost.c_str()));
        ASSERT_TRUE(AddWebPageURL(id, id, path));
    }
    void Route(const std::string& path, const std::string& response)
    {
        AxlTest::tDocRoute route;
        route.mResponse = response;
        mDocs.Route(path, route);
    }
    bool WaitFor(uint32_t id, size_t count = 1)
    {
        // Counts from the start of the test, not from this call: after one message has been seen,
        // waiting for a second needs a count of 2.
        return TickUntil(mClient, [&] { return mCatcher.Count(id) >= count; });
    }
    // Position of a header line in a request head (npos when absent).
    static size_t HeaderAt(const std::string& head, const std::string& line)
    {
        // The line break on both sides demands a whole header line, so "Content-Length: 1" does
        // not match "Content-Length: 15". The offset returned also lets a test compare the order
        // of headers.
        return head.find("\r\n" + line + "\r\n");
    }

    // Members are destroyed in reverse order, so the client declared last goes first and the
    // message server last.
    cServerScope mServer;
    cCatcher mCatcher;
    AxlTest::cDocTestServer mDocs;
    std::string mHost;
    SeedvaultResourceReader mOldReader = nullptr;
    cSeedvaultClient mClient;
};

TEST_F(SeedvaultJobs, TelemetryPostsTheBlockWithItsThreeHeaders)
{
    Endpoint(SeedvaultUrl::kTelemetry, "/seedvault/telemetry");
    Route("/seedvault/telemetry", Respond(200, "ignored"));
    // Large enough to need 64 bits; it must appear in the header as plain decimal digits.
    mClient.SetGameSessionId(193586733000000ull);
    // The explicit length 8 keeps the zero bytes that would otherwise end the string. With the 7
    // letters of "records" the block is 15 bytes, which is the Content-Length expected below.
    const std::string block = std::string("\x00\x00\x00\x0E\x2A\x05\x00\x00", 8) + "records";
    auto* flushed = new OV::MessageBasicRC(SeedvaultMsg::kTelemetryFlushed, 2);
    flushed->AddRef();
    // Slot 0 carries the address of the block and slot 1 its size. The same message is sent twice,
    // with only the size changed in between.
    flushed->SetPointer(0, const_cast<char*>(block.data()));
    flushed->SetUInt32(1, 0);
    mServer.Server().Send(SeedvaultMsg::kTelemetryFlushed, flushed); // an empty block: nothing
    EXPECT_EQ(mClient.RunningCount() + mClient.WaitingCount(), 0u);
    flushed->SetUInt32(1, uint32_t(block.size()));
    mServer.Server().Send(SeedvaultMsg::kTelemetryFlushed, flushed);
    flushed->Release();
    ASSERT_TRUE(WaitFor(cTelemetryUploadJob::kType));
    const std::vector<AxlTest::tDocRequest> requests = mDocs.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mMethod, "POST");
    EXPECT_EQ(requests[0].mPath, "/seedvault/telemetry");
    EXPECT_EQ(requests[0].mBody, block);
    const std::string& head = requests[0].mHead;
    const size_t type = HeaderAt(head, "Content-Type: application/octet-stream");
    const size_t length = HeaderAt(head, "Content-Length: 15");
    const size_t session = HeaderAt(head, "Game-Session-ID: 193586733000000");
    ASSERT_NE(type, std::string::npos) << head;
    ASSERT_NE(length, std::string::npos) << head;
    ASSERT_NE(session, std::string::npos) << head;
    // The offsets show the order of the headers: type, then length, then session.
    EXPECT_LT(type, length);
    EXPECT_LT(length, session);
    // The 200 is enough for success; the reply's text plays no part.
    EXPECT_EQ(mCatcher.Last(cTelemetryUploadJob::kType)->mSlots[kSeedvaultJobDoneSlotSuccess], 1u);

    // A stream the recorder left at its end goes from position 0.
    auto* stream = new Zo::IO::MemoryStream(const_cast<char*>(block.data()), uint32_t(block.size()), false);
    stream->AddRef();
    ASSERT_TRUE(stream->SetPosition(0, Zo::IO::kPositionTypeEnd));
    auto* job = new cTelemetryUploadJob(stream, 7);
    // Gives up the test's reference, so from here the stream lives by the one the job took.
    stream->Release();
    ASSERT_TRUE(mClient.AddJob(job));
    // The count of 2 includes the upload from the first half of the test.
    ASSERT_TRUE(WaitFor(cTelemetryUploadJob::kType, 2));
    EXPECT_EQ(mDocs.Requests().at(1).mBody, block);
}

// The recorder and the client each name this id in their own header. Should the two drift apart,
// the build stops here instead of flushes going unheard.
static_assert(SeedvaultMsg::kTelemetryFlushed == kMsgTelemetryRecorderFlushed, "one message for both ends");

// The real recorder's flush, through its message, into the client's upload.
TEST_F(SeedvaultJobs, RecorderFlushIsUploaded)
{
    Endpoint(SeedvaultUrl::kTelemetry, "/seedvault/telemetry");
    Route("/seedvault/telemetry", Respond(200, ""));
    Zo::Messaging::MessageServer* previous = GetMessageManager();
    // The recorder sends its flush through the message manager, so the fixture's server takes that
    // place until Flush has returned.
    SetMessageManager(&mServer.Server());
    cTelemetryRecorder recorder(42, u"/nonexistent-folder/");
    cTelemetryRecorder::cRecord* record = recorder.AddRecord(2, 0x01020304);
    ASSERT_NE(record, nullptr);
    // Set before the record is serialised, so the expected bytes and the flushed ones hold the
    // same time.
    record->mTime = DateTime(63349419933);
    std::vector<uint8_t> expected;
    // The expected body comes from the recorder's own serialiser. The test therefore compares what
    // was flushed with what was uploaded, and of the layout it pins just the size.
    cTelemetryRecorder::AppendRecord(expected, 2, *record);
    recorder.Flush(-1);
    SetMessageManager(previous);
    ASSERT_TRUE(WaitFor(cTelemetryUploadJob::kType));
    EXPECT_EQ(mDocs.Requests().at(0).mBody, std::string(expected.begin(), expected.end()));
    // 16 bytes: time, category, value (big-endian), as the recorder's own header describes.
    EXPECT_EQ(expected.size(), 16u);
}

const std::string kB = "ZO_HTTP_REQUEST_SIMPLE_BOUNDARY";
// A part begins with its own line break and ends without one; the next part or the closing
// boundary supplies it. A form body built this way thus starts with an empty line before the first
// boundary.
std::string Field(const std::string& name, const std::string& value)
{
    return "\r\n--" + kB + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value;
}

cPostcardRequestMessage* Card(uint32_t picture)
{
    auto* card = new cPostcardRequestMessage();
    // The caller receives this one reference and must release it. The instance chooses the case: 0
    // for a card without a picture, kPictureInstance for one FixtureReader can serve, another
    // value for a missing resource.
    card->AddRef();
    card->mImage = Zo::ResourceKey{picture, 0x2F7D0004, 0x40620100};
    card->mSenderEmail = "me@example.test";
    card->mRecipientEmail = "you@example.test";
    // The ampersand and percent sign must come through unescaped, because multipart fields are not
    // URL-encoded.
    card->mMessageText = "Look & see: 100%";
    card->mLocale = "en-gb";
    return card;
}

TEST_F(SeedvaultJobs, PostcardsPostTheirForms)
{
    Endpoint(SeedvaultUrl::kPostcard, "/seedvault/postcard");
    Endpoint(SeedvaultUrl::kTextPostcard, "/seedvault/postcard/text");
    Route("/seedvault/postcard", Respond(200, "<r/>"));
    Route("/seedvault/postcard/text", Respond(200, "<r/>"));
    // Both kinds of card send these four fields in this order; the picture card adds its image
    // part after them.
    const std::string fields = Field("locale", "en-gb") + Field("myEmail", "me@example.test") +
                               Field("destEmail", "you@example.test") + Field("msgTxt", "Look & see: 100%");

    cPostcardRequestMessage* text = Card(0);
    mClient.HandleMessage(SeedvaultMsg::kTextPostcard, text);
    // Released before the upload is awaited, so the job cannot lean on the test's reference to the
    // card.
    text->Release();
    ASSERT_TRUE(WaitFor(cTextPostcardJob::kType));
    // Not judged: the type reads as failed.
    EXPECT_EQ(mCatcher.Last(cTextPostcardJob::kType)->mSlots[kSeedvaultJobDoneSlotSuccess], 0u);

    // A picture key that names no resource sends nothing.
    cPostcardRequestMessage* missing = Card(0x0DEAD);
    mClient.HandleMessage(SeedvaultMsg::kPostcard, missing);
    missing->Release();
    cPostcardRequestMessage* picture = Card(kPictureInstance);
    mClient.HandleMessage(SeedvaultMsg::kPostcard, picture);
    picture->Release();
    ASSERT_TRUE(WaitFor(cPostcardJob::kType));
    // Still one, although two picture cards were handed in: the card with the unknown key gave no
    // completion message either.
    EXPECT_EQ(mCatcher.Count(cPostcardJob::kType), 1u);

    const std::vector<AxlTest::tDocRequest> requests = mDocs.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].mPath, "/seedvault/postcard/text");
    EXPECT_EQ(requests[0].mBody, fields + "\r\n--" + kB + "--\r\n");
    EXPECT_NE(HeaderAt(requests[0].mHead, "Content-Type: multipart/form-data; boundary=" + kB), std::string::npos);
    EXPECT_EQ(requests[1].mPath, "/seedvault/postcard");
    // The image follows its headers as raw bytes, so the CR LF inside kJpeg must not be taken for
    // the end of the part.
    EXPECT_EQ(requests[1].mBody, fields + "\r\n--" + kB +
                                     "\r\nContent-Disposition: form-data; name=\"imagedata\"; filename=\"postcard.tmp\"\r\n"
                                     "Content-Type: image/jpeg\r\n\r\n" +
                                     kJpeg + "\r\n--" + kB + "--\r\n");
}

// What urllib.parse.parse_qsl makes of a form body.
std::string PythonFormFields(const std::string& body)
{
    // A writable array, because mkstemp replaces the six X letters in place with the name it
    // created.
    char path[] = "/tmp/formXXXXXX";
    const int fd = mkstemp(path);
    // A short write counts as a failure too. The text returned cannot equal an expected field
    // list, so the comparison fails and shows the reason.
    if (fd < 0 || write(fd, body.data(), body.size()) != static_cast<ssize_t>(body.size())) {
        return "cannot write " + std::string(path);
    }
    close(fd);
    // The path stands after the quoted program, which makes it sys.argv[1] in Python.
    const std::string command = std::string("python3 -c 'import sys, urllib.parse; "
                                            "print(urllib.parse.parse_qsl(open(sys.argv[1]).read()))' ") + path;
    std::string out;
    // If the pipe cannot be opened the result stays empty, and the caller's comparison fails.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            out.append(buffer, got);
        }
        pclose(pipe);
    }
    unlink(path);
    return out;
}

cVideoSignInRequestMessage* SignIn(uint8_t flag)
{
    auto* message = new cVideoSignInRequestMessage();
    message->AddRef();
    message->mEmail = "player@example.test";
    // The ampersand and the space would break the form apart if they were sent unescaped.
    message->mPassword = "p&ss word";
    message->mSource = "Quillmoor-Movies-1";
    // The client hands this value back in slot 1 of the result message.
    message->mFlag = flag;
    return message;
}

TEST_F(SeedvaultJobs, VideoSignInReadsTokenAndUser)
{
    Endpoint(SeedvaultUrl::kVideoSignIn, "/accounts/ClientLogin");
    Route("/accounts/ClientLogin", Respond(200, "Auth=DQAAAGgA7Zg\nYouTubeUser=creaturefan\n"));
    cVideoSignInRequestMessage* message = SignIn(1);
    mClient.HandleMessage(SeedvaultMsg::kVideoSignIn, message);
    message->Release();
    ASSERT_TRUE(WaitFor(SeedvaultMsg::kVideoSignInResult));
    const cCatcher::Seen* result = mCatcher.Last(SeedvaultMsg::kVideoSignInResult);
    // In a successful result, slot 0 is the success, slot 1 the flag from the request, text 2 the
    // token and text 3 the user name.
    EXPECT_EQ(result->mSlots[0], 1u);
    EXPECT_EQ(result->mSlots[1], 1u);
    EXPECT_EQ(result->mTexts[2], "DQAAAGgA7Zg");
    EXPECT_EQ(result->mTexts[3], "creaturefan");
    const AxlTest::tDocRequest request = mDocs.Requests().at(0);
    EXPECT_EQ(request.mMethod, "POST");
    // Python's urllib.parse.parse_qsl reads the form back into its four fields, in order.
    EXPECT_EQ(PythonFormFields(request.mBody),
              "[('Email', 'player@example.test'), ('Passwd', 'p&ss word'), ('service', 'youtube'), "
              "('source', 'Quillmoor-Movies-1')]\n");

    // A 200 that does not match the pattern still succeeds, with empty texts.
    Route("/accounts/ClientLogin", Respond(200, "Error=BadAuthentication\n"));
    // Flag 0 this time, so slot 1 shows that the value follows the request and is not fixed.
    message = SignIn(0);
    mClient.HandleMessage(SeedvaultMsg::kVideoSignIn, message);
    message->Release();
    ASSERT_TRUE(WaitFor(SeedvaultMsg::kVideoSignInResult, 2));
    // Fetched again, since the earlier pointer stood for the first result.
    result = mCatcher.Last(SeedvaultMsg::kVideoSignInResult);
    EXPECT_EQ(result->mSlots[0], 1u);
    EXPECT_EQ(result->mSlots[1], 0u);
    EXPECT_EQ(result->mTexts[2], "");
    EXPECT_EQ(result->mTexts[3], "");
}

TEST_F(SeedvaultJobs, SignInAndUploadNeedAnHttpsAddress)
{
    // No endpoint is registered: the address is not https and nothing is sent.
    cVideoSignInRequestMessage* message = SignIn(1);
    mClient.HandleMessage(SeedvaultMsg::kVideoSignIn, message);
    message->Release();
    // Checked without a tick: the failure is reported while HandleMessage is still running.
    ASSERT_EQ(mCatcher.Count(SeedvaultMsg::kVideoSignInResult), 1u);
    EXPECT_EQ(mCatcher.Last(SeedvaultMsg::kVideoSignInResult)->mSlots[0], 0u);
    // On failure slot 3 holds the reason, where a success puts the user name.
    EXPECT_EQ(mCatcher.Last(SeedvaultMsg::kVideoSignInResult)->mTexts[3], "The address is not https");

    cVideoUploadJob* upload = new cVideoUploadJob(cVideoUploadFields{"name", "client", "token", "key", "slug",
                                                                      Zo::ResourceKey{kMovieInstance, 0, 0}, "<entry/>"});
    upload->AddRef();
    HTTPRequest* request = nullptr;
    // Called directly, without a client. With no upload endpoint registered yet, it must return
    // false, leave the request pointer null and send the failed result itself.
    EXPECT_FALSE(upload->BuildRequest(&request));
    EXPECT_EQ(request, nullptr);
    ASSERT_EQ(mCatcher.Count(SeedvaultMsg::kVideoUploadResult), 1u);
    EXPECT_EQ(mCatcher.Last(SeedvaultMsg::kVideoUploadResult)->mSlots[0], 0u);
    upload->Release();

    // With an https endpoint, a user name from the service's reply cannot leave its segment.
    Endpoint(SeedvaultUrl::kVideoUpload, "/feeds/api/users");
    // These two names hold nothing that percent-encoding would change, yet as path segments they
    // mean the parent and the current folder. They are therefore refused instead of escaped.
    for (const char* name : {"..", "."}) {
        cVideoUploadJob* odd = new cVideoUploadJob(cVideoUploadFields{name, "c", "t", "k", "s",
                                                                       Zo::ResourceKey{kMovieInstance, 0, 0}, "<entry/>"});
        odd->AddRef();
        EXPECT_FALSE(odd->BuildRequest(&request)) << name;
        odd->Release();
    }
    cVideoUploadJob* slashed = new cVideoUploadJob(cVideoUploadFields{"a/../../admin?x=1", "c", "t", "k", "s",
                                                                       Zo::ResourceKey{kMovieInstance, 0, 0}, "<entry/>"});
    slashed->AddRef();
    ASSERT_TRUE(slashed->BuildRequest(&request));
    // Slash, question mark and equals sign become %2F, %3F and %3D. The whole name stays one
    // segment between users and uploads, and the only query is the client's own.
    EXPECT_EQ(request->GetURLText(), "https://" + mHost + "/feeds/api/users/a%2F..%2F..%2Fadmin%3Fx%3D1/uploads?client=c");
    // A successful BuildRequest leaves the caller a reference to release.
    request->Release();
    slashed->Release();
    EXPECT_TRUE(mDocs.Requests().empty());
}

cVideoUploadRequestMessage* Upload()
{
    auto* message = new cVideoUploadRequestMessage();
    message->AddRef();
    message->mUserName = "creaturefan";
    message->mClientId = "ytapi-quillmoor";
    message->mAuthToken = "DQAAAGgA7Zg";
    message->mDeveloperKey = "AI39si";
    message->mSlug = "My creature.avi";
    // The instance is the one for which FixtureReader returns kMovie. The user name and client id
    // above are equally fixed, as they make up the path that the routes below expect.
    message->mMovie = Zo::ResourceKey{kMovieInstance, 0x0376C3DA, kAppDatabaseMovies};
    message->mAtomEntry = "<entry xmlns='http://www.w3.org/2005/Atom'><title>Mine</title></entry>";
    return message;
}

TEST_F(SeedvaultJobs, VideoUploadPostsEntryAndMovie)
{
    Endpoint(SeedvaultUrl::kVideoUpload, "/feeds/api/users");
    // The query string is part of the route's key, just as it is part of the recorded path. The
    // reply is a 201, which must count as success like a 200.
    Route("/feeds/api/users/creaturefan/uploads?client=ytapi-quillmoor",
          Respond(201, "<?xml version='1.0'?><entry xmlns='http://www.w3.org/2005/Atom'>"
                       "<id>tag:video.example,2008:video:Zx9</id><Id>1</Id></entry>"));
    cVideoUploadRequestMessage* message = Upload();
    mClient.HandleMessage(SeedvaultMsg::kVideoUpload, message);
    message->Release();
    ASSERT_TRUE(WaitFor(SeedvaultMsg::kVideoUploadResult));
    const AxlTest::tDocRequest request = mDocs.Requests().at(0);
    EXPECT_EQ(request.mMethod, "POST");
    EXPECT_EQ(request.mPath, "/feeds/api/users/creaturefan/uploads?client=ytapi-quillmoor");
    // These need only be present as whole lines; their order is not checked, unlike the telemetry
    // headers.
    for (const char* line : {"Authorization: GoogleLogin auth=DQAAAGgA7Zg", "X-GData-Key: key=AI39si",
                             "Slug: My creature.avi", "Content-Type: multipart/related; boundary=ZO_HTTP_REQUEST_SIMPLE_BOUNDARY"}) {
        EXPECT_NE(HeaderAt(request.mHead, line), std::string::npos) << line << "\n" << request.mHead;
    }
    // The Atom entry comes first and the movie second, both under the same boundary, with the
    // movie's bytes unencoded.
    EXPECT_EQ(request.mBody, "\r\n--" + kB + "\r\nContent-Type: application/atom+xml; charset=UTF-8\r\n\r\n"
                                 "<entry xmlns='http://www.w3.org/2005/Atom'><title>Mine</title></entry>"
                                 "\r\n--" + kB + "\r\nContent-Type: video/avi\r\nContent-Transfer-Encoding: binary\r\n\r\n" +
                                 kMovie + "\r\n--" + kB + "--\r\n");
    // The end is told twice: once in the upload's result message and once in the message sent
    // under the job's type.
    EXPECT_EQ(mCatcher.Last(SeedvaultMsg::kVideoUploadResult)->mSlots[0], 1u);
    EXPECT_EQ(mCatcher.Last(cVideoUploadJob::kType)->mSlots[kSeedvaultJobDoneSlotSuccess], 1u);
}

TEST_F(SeedvaultJobs, VideoUploadTimesOutAfter120SecondsWithoutProgress)
{
    Endpoint(SeedvaultUrl::kVideoUpload, "/feeds/api/users");
    Route("/feeds/api/users/creaturefan/uploads?client=ytapi-quillmoor", Stalled());
    // Monotonic time starts at 0 and moves only when the test says so, while wall time starts from
    // the real one.
    Zo::Time::cManualClock clock(0, Zo::Time::SystemClock().WallTimeMicroseconds());
    {
        Zo::Time::cScopedClock scoped(clock);
        cVideoUploadRequestMessage* message = Upload();
        mClient.HandleMessage(SeedvaultMsg::kVideoUpload, message);
        message->Release();
        // The clock may jump only after the server has seen the request; before that there would
        // be no stalled transfer to time.
        ASSERT_TRUE(TickUntil(mClient, [&] { return mDocs.Requests().size() == 1; }));
        // The body stalls: 119 seconds keep the request waiting. The worker's last send may
        // still count as progress after the server has seen the request (its deadline then
        // moves with the clock's jump), so the next step goes past 120 seconds from either.
        clock.AdvanceMilliseconds(119'000);
        // Some 200 ms of real time, so that the worker has a chance to notice the new clock and
        // report a timeout too early.
        for (int i = 0; i < 40; ++i) {
            mClient.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(mCatcher.Count(SeedvaultMsg::kVideoUploadResult), 0u);
        // The clock now reads 241 seconds. A deadline counted from the start is at 120, and one
        // moved by progress noted after the first jump is at 239, so both have passed.
        clock.AdvanceMilliseconds(122'000);
        ASSERT_TRUE(WaitFor(SeedvaultMsg::kVideoUploadResult));
    }
    const cCatcher::Seen* result = mCatcher.Last(SeedvaultMsg::kVideoUploadResult);
    EXPECT_EQ(result->mSlots[0], 0u);
    // The text names result 6, the one this timeout gives, so a transfer that failed in another
    // way would not match.
    EXPECT_EQ(result->mTexts[2], "HTTP call failed, HTTPClient::JobResult 6");
}

TEST_F(SeedvaultJobs, CancelledJobsOfEveryKindTouchNoReply)
{
    // Null streams and empty fields will do, because cancelling a waiting job must not need a
    // request or a response.
    ISeedvaultJob* jobs[] = {
        new cTelemetryUploadJob(nullptr, 0),
        new cPostcardJob(Zo::ResourceKey{kPictureInstance, 0, 0}, {}),
        new cTextPostcardJob({}),
        new cVideoLoginJob("a", "b", "c", 1),
        new cVideoUploadJob(cVideoUploadFields{}),
    };
    for (ISeedvaultJob* job : jobs) {
        // The test's own references keep the jobs alive after the client has dropped them; they
        // are released at the end.
        job->AddRef();
    }
    // The exclusive job cancels them while they wait (none has built a request).
    cSeedvaultClient waiting; // not started: jobs wait
    for (ISeedvaultJob* job : jobs) {
        waiting.AddJob(job);
    }
    // A null exclusive job still cancels the queue but adds nothing itself, hence the count of 0.
    waiting.AddExclusiveJob(nullptr);
    EXPECT_EQ(waiting.WaitingCount(), 0u);
    const cCatcher::Seen* signIn = mCatcher.Last(SeedvaultMsg::kVideoSignInResult);
    ASSERT_NE(signIn, nullptr);
    EXPECT_EQ(signIn->mSlots[0], 0u);
    // A cancelled sign-in has no token, and its reason stands in text 3. The upload's result has
    // its reason in text 2.
    EXPECT_EQ(signIn->mSlots[2], 0u);
    EXPECT_EQ(signIn->mTexts[3], "Cancelled by Seedvault");
    const cCatcher::Seen* upload = mCatcher.Last(SeedvaultMsg::kVideoUploadResult);
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->mSlots[1], 0u);
    EXPECT_EQ(upload->mTexts[2], "Cancelled by Seedvault");
    for (ISeedvaultJob* job : jobs) {
        job->Release();
    }
}

TEST(SeedvaultSignInReply, ScanIsBounded)
{
    struct Case
    {
        std::string mText;
        bool mMatched;
        std::string mToken;
        std::string mUser;
    };
    // Both are longer than the limits, so the expected values below are cut to
    // kMaxVideoAuthTokenLength and kMaxVideoUserNameLength. Cutting the token must not keep the
    // user name after it from being found.
    const std::string longToken(5000, 'T');
    const std::string longUser(900, 'u');
    // A match means that a token was read; the user may still be missing. In the third case the
    // token abc is read, then SID=x stands where YouTubeUser= is wanted, so the scan reports true
    // with an empty user.
    const Case cases[] = {
        {"Auth=abc\nYouTubeUser=me\n", true, "abc", "me"},
        {"Auth=abc YouTubeUser=me", true, "abc", "me"},    // the pattern's line feed is any white space
        {"Auth=abc\nSID=x\nYouTubeUser=me", true, "abc", ""},
        {"SID=x\nAuth=abc\nYouTubeUser=me", false, "", ""}, // the pattern starts the text
        {"Auth=\n\nYouTubeUser=me", true, "YouTubeUser=me", ""}, // "%s" skips the blank lines
        {"Auth=" + longToken + "\nYouTubeUser=" + longUser, true, std::string(kMaxVideoAuthTokenLength, 'T'),
         std::string(kMaxVideoUserNameLength, 'u')},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        // The old values show that both outputs are overwritten, with empty text when nothing
        // matches.
        std::string token = "old";
        std::string user = "old";
        // The failure message is cut to 40 characters because one case runs to thousands.
        EXPECT_EQ(ScanVideoSignInReply(c.mText, token, user), c.mMatched) << c.mText.substr(0, 40);
        EXPECT_EQ(token, c.mToken);
        EXPECT_EQ(user, c.mUser);
    }
}

} // namespace
