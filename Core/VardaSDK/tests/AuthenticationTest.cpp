/*
 * Checks the authentication component and its records without a server: requests go into a fake
 * connection that stores them, and replies are handed back as raw payload bytes. Tests on the
 * fixture call the component, inspect the stored component, command, payload and time-out, then
 * inject a reply and read what the callback left in the fixture's members. The remaining tests
 * work on records alone: encoded defaults, decoding with a member absent, wiping of passwords,
 * keys and tokens when memory is freed, and redaction in printed text. Expected bytes are written
 * out by hand, so a changed tag, type or default shows up here.
 */
#include "Core/VardaSDK/include/VardaSDK/AuthenticationComponent.h"
#include "Core/VardaSDK/include/VardaSDK/AuthenticationTypes.h"
#include "Core/VardaSDK/include/VardaSDK/ComponentManager.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Decoder.h"
#include "Core/VardaSDK/include/VardaSDK/Heat2Encoder.h"
#include "Core/VardaSDK/include/VardaSDK/StatsTypes.h"
#include "Core/VardaSDK/include/VardaSDK/TdfPrinter.h"
#include "Core/VardaSDK/include/VardaSDK/TdfWalker.h"
#include "Core/VardaSDK/include/VardaSDK/UtilTypes.h"
#include "support/FakeRpcConnection.h"
#include "support/RpcTestServer.h"
#include "support/ScanningAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

using namespace Varda;
using namespace Varda::Authentication;
using namespace VardaTest;

namespace {

// True if needle occurs at any offset. This proves that a field's bytes are present, but says
// nothing about their place or order, so needles carry the full tag and type to make a chance
// match unlikely.
bool Contains(const Bytes& haystack, const Bytes& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// The manager is bound to the address of mConnection, so mConnection is declared first and is
// destroyed after the manager. The callbacks store their arguments in the members below, and the
// tests compare those afterwards.
class AuthenticationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager.bind(&mConnection, 0);
        mManager.addComponent(AuthenticationComponent::kComponentId, &MakeComponent<AuthenticationComponent>);
    }
    AuthenticationComponent& auth()
    {
        // The downcast is valid because SetUp registers this id with the factory for exactly this
        // class.
        return *static_cast<AuthenticationComponent*>(mManager.getComponent(AuthenticationComponent::kComponentId));
    }
public:
    // The callbacks must be public: each TEST_F body belongs to a class derived from the fixture,
    // and C++ does not let a derived class form &AuthenticationTest::onVoid from a protected
    // member.
    void onVoid(uint32_t error, JobId)
    {
        ++mCalls;
        mError = error;
    }
    // Takes either outcome of a login. A null failure is stored as -1, which differs both from the
    // initial 0 and from the id 77 used in the test, so a value left over from an earlier call
    // can't pass for a fresh one.
    void onLogin(const LoginResponse* reply, const CreateAccountResponse* failure, uint32_t error, JobId)
    {
        ++mCalls;
        mError = error;
        mHadReply = reply != nullptr;
        mPendingAccount = failure ? failure->mAccountId : -1;
        if (reply)
            mToken = reply->mLoginToken.c_str();
    }
    void onDocument(const GetLegalDocContentResponse* reply, uint32_t error, JobId)
    {
        ++mCalls;
        mError = error;
        // A missing reply gives length 0, so a failed request can't be mistaken for one that
        // delivered a document.
        mContentLength = reply ? reply->mContent.length() : 0;
    }

protected:
    FakeRpcConnection mConnection;
    ComponentManager mManager;
    int mCalls = 0;
    uint32_t mError = 0;
    bool mHadReply = false;
    int64_t mPendingAccount = 0;
    std::string mToken;
    size_t mContentLength = 0;
};

// Names are looked up by command number or by full error code; a number without a name gives an
// empty string, not null, which EXPECT_STREQ would tell apart. The unnamed commands are chosen
// next to or between named ones, such as 9 before 10 and 301 after 300.
TEST_F(AuthenticationTest, NameTables)
{
    struct Case
    {
        uint16_t command;
        const char* name;
    } commands[] = {
        {0, ""},           {9, ""},           {10, "createAccount"},   {40, "login"},   {41, "acceptTos"},
        {49, ""},          {110, "loginPersona"}, {141, "disablePersona"}, {230, "createWalUserSession"},
        {300, "deviceLoginGuest"}, {301, ""},
    };
    for (const Case& c : commands)
        EXPECT_STREQ(auth().getCommandName(c.command), c.name) << c.command;

    // An error code holds the component id in its low 16 bits and the component's own error number
    // above them: 0x2a0001 is error 0x2a of component 1. 0x20009 has the same upper half as
    // 0x20001 but belongs to component 9, so this component must not name it.
    struct ErrorCase
    {
        uint32_t code;
        const char* name;
    } errors[] = {
        {0x10001, ""},
        {0x20001, "AUTH_ERR_TOS_REQUIRED"},
        {0x120001, "AUTH_ERR_PERSONA_NOT_FOUND"},
        {0x2a0001, "AUTH_ERR_PENDING"},
        {0xd30001, "AUTH_ERR_FIELD_TOO_YOUNG"},
        {0x12c0001, "AUTH_ERR_TOO_MANY_PERSONA_FOR_NAMESPACE"},
        {0x20009, ""}, // the code of another component
    };
    for (const ErrorCase& e : errors)
        EXPECT_STREQ(auth().getErrorName(e.code), e.name) << std::hex << e.code;
    // The manager is given only the code, so it has to find the component from the low half, here
    // 1, before the name can be looked up.
    EXPECT_STREQ(mManager.getErrorName(0xc0001), "AUTH_ERR_INVALID_PASSWORD");
    EXPECT_STREQ(auth().getComponentName(), "AuthenticationComponent");
    EXPECT_STREQ(auth().getNotificationName(1), "");
}

TEST_F(AuthenticationTest, CommandsWithoutRequestSendAnEmptyPayload)
{
    // Inside a TEST_F body, this points to the test's generated subclass. The cast gives the
    // callback the class in which the member function is declared.
    const auto done = AuthenticationComponent::Callback<void>::make(static_cast<AuthenticationTest*>(this), &AuthenticationTest::onVoid);
    auth().logout(done, 10000);
    auth().logoutPersona(done, 10000);
    // An empty callback is accepted: the request is sent all the same, as the count below
    // confirms.
    auth().listPersonas({}, 10000);
    auth().getAccount({}, 10000);
    auth().getPasswordRules({}, 10000);
    auth().getAuthToken({}, 10000);
    auth().createWalUserSession({}, 10000);
    // Command numbers in the order of the calls above; reordering either list breaks the match by
    // index.
    const uint16_t expected[] = {70, 120, 100, 30, 38, 36, 230};
    // A fatal check, because the loop indexes mSent by the length of expected and would read past
    // its end if fewer requests had been sent.
    ASSERT_EQ(mConnection.mSent.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(mConnection.mSent[i].component, 1u);
        EXPECT_EQ(mConnection.mSent[i].command, expected[i]);
        EXPECT_TRUE(mConnection.mSent[i].payload.empty()) << expected[i];
        EXPECT_EQ(mConnection.mSent[i].timeoutMs, 10000u);
    }
}

// One callback type serves both outcomes. The error reply is decoded as a CreateAccountResponse
// and arrives as failure with a null reply; the success is decoded as a LoginResponse and arrives
// with a null failure.
TEST_F(AuthenticationTest, LoginReplyAndPendingErrorRecord)
{
    LoginRequest request(kMemoryGroupSdk);
    request.mEmail.set("a@b.c");
    const auto callback = AuthenticationComponent::ErrorCallback<LoginResponse, CreateAccountResponse>::make(
        static_cast<AuthenticationTest*>(this), &AuthenticationTest::onLogin);
    auth().login(request, callback, 10000);
    ASSERT_EQ(mConnection.mSent.size(), 1u);
    EXPECT_EQ(mConnection.mSent[0].command, 40u);
    // The e-mail: tag 0xB61A6C00, a string (type 1), length 6 with its NUL.
    EXPECT_TRUE(Contains(mConnection.mSent[0].payload, {0xB6, 0x1A, 0x6C, 0x01, 0x06, 'a', '@', 'b', '.', 'c', 0}));

    // AUTH_ERR_PENDING brings the pending account's id: tag 0xD6990000, integer 77.
    ASSERT_TRUE(mConnection.reply(1, 0x2a0001, {0xD6, 0x99, 0x00, 0x00, 0x80 | (77 & 63), 77 >> 6}));
    EXPECT_EQ(mCalls, 1);
    EXPECT_EQ(mError, 0x2a0001u);
    EXPECT_FALSE(mHadReply);
    // The value was sent as two bytes, 0x8D and 0x01. The first has the continuation bit 0x80 and
    // the low six bits 13, the second counts 64s: 13 + 1 * 64 = 77.
    EXPECT_EQ(mPendingAccount, 77);

    auth().login(request, callback, 10000);
    LoginResponse reply(kMemoryGroupSdk);
    reply.mLoginToken.set("tok");
    // The first argument selects the request being answered, counted from 1, so 2 is the second
    // login.
    ASSERT_TRUE(mConnection.reply(2, 0, Encode(reply)));
    EXPECT_EQ(mCalls, 2);
    EXPECT_EQ(mError, 0u);
    EXPECT_TRUE(mHadReply);
    // The failure pointer was null this time, so the 77 of the first login has been replaced.
    EXPECT_EQ(mPendingAccount, -1);
    EXPECT_EQ(mToken, "tok");
}

TEST_F(AuthenticationTest, LegalDocumentsShareOneRequestAndTakeAnyLength)
{
    GetLegalDocContentRequest request(kMemoryGroupSdk);
    const auto callback = AuthenticationComponent::Callback<GetLegalDocContentResponse>::make(
        static_cast<AuthenticationTest*>(this), &AuthenticationTest::onDocument);
    auth().getTermsAndConditionsContent(request, callback, 10000);
    auth().getPrivacyPolicyContent(request, callback, 10000);
    ASSERT_EQ(mConnection.mSent.size(), 2u);
    EXPECT_EQ(mConnection.mSent[0].command, 46u);
    EXPECT_EQ(mConnection.mSent[1].command, 47u);
    // Only the command number tells the two documents apart; the same request record must encode
    // to the same bytes for both.
    EXPECT_EQ(mConnection.mSent[0].payload, mConnection.mSent[1].payload);

    GetLegalDocContentResponse reply(kMemoryGroupSdk);
    const std::string text(120001, 'x');
    reply.mContent.set(text.c_str());
    ASSERT_TRUE(mConnection.reply(1, 0, Encode(reply)));
    EXPECT_EQ(mError, 0u);
    EXPECT_EQ(mContentLength, 120001u);
}

// Members nobody has set are still written, including those whose default is 0, so the receiver
// sees the declared default and not an absent field.
TEST(AuthenticationTypesTest, FreshRecordsEncodeTheirDeclaredDefaults)
{
    struct Case
    {
        const char* what;
        Bytes field;
    };
    AccountInfo account(kMemoryGroupSdk);
    const Bytes accountBytes = Encode(account);
    // Integers: first byte 0x40 sign, low six bits magnitude; -1 is 0x41.
    const Case accountCases[] = {
        {"mFlagA -1", {0x9E, 0xFC, 0x34, 0x00, 0x41}},
        {"mFlagB -1", {0xD3, 0x0B, 0xF4, 0x00, 0x41}},
        {"mAccountType BAD", {0xCF, 0x48, 0x74, 0x00, 0x00}},
    };
    for (const Case& c : accountCases)
        EXPECT_TRUE(Contains(accountBytes, c.field)) << c.what;

    UpdateAccountRequest update(kMemoryGroupSdk);
    const Bytes updateBytes = Encode(update);
    // The same two tags appear in the create record below with another default: -1 (0x41) here, 0
    // there. Sharing one default between the two records would change what one of them sends.
    EXPECT_TRUE(Contains(updateBytes, {0xBF, 0x0D, 0x11, 0x00, 0x41}));
    EXPECT_TRUE(Contains(updateBytes, {0xBF, 0x0D, 0x13, 0x00, 0x41}));

    CreateAccountParameters create(kMemoryGroupSdk);
    const Bytes createBytes = Encode(create);
    EXPECT_TRUE(Contains(createBytes, {0xBF, 0x0D, 0x11, 0x00, 0x00}));
    EXPECT_TRUE(Contains(createBytes, {0xBF, 0x0D, 0x13, 0x00, 0x00}));
}

TEST(AuthenticationTypesTest, SessionWithoutPersonaKeepsPersonaDefaults)
{
    FullLoginResponse sent(kMemoryGroupSdk);
    sent.mSessionInfo.mUserId = 42;
    Bytes bytes = Encode(sent);
    // Cut the persona struct out: find its header (tag 0xC24D2C00, struct type 3) and drop
    // everything from there to its terminating zero byte.
    const Bytes header = {0xC2, 0x4D, 0x2C, 0x03};
    auto at = std::search(bytes.begin(), bytes.end(), header.begin(), header.end());
    ASSERT_NE(at, bytes.end());
    // Despite its name, end is the first byte after the four header bytes, where the struct's
    // members start.
    auto end = at + 4;
    // The default persona: display name "" (1 byte length 1, NUL) and five integers of 0.
    const Bytes persona = {0x93, 0x3B, 0xAD, 0x01, 0x01, 0x00, 0xB2, 0x1C, 0xF4, 0x00, 0x00, 0xC2, 0x99, 0x00,
                           0x00, 0x00, 0xCF, 0x48, 0x73, 0x00, 0x00, 0xE3, 0x29, 0x66, 0x00, 0x00, 0xE3, 0x4E,
                           0x70, 0x00, 0x00, 0x00};
    // Confirms the bytes before they are cut. The expected persona is 32 bytes: 6 for the name, 5
    // for each of the five integers and 1 for the terminator. If its layout changes, the test
    // stops here and does not erase part of another field.
    ASSERT_TRUE(std::equal(persona.begin(), persona.end(), end));
    bytes.erase(at, end + persona.size());

    FullLoginResponse received(kMemoryGroupSdk);
    // A non-default value set beforehand: if the decoder reset members that are absent from the
    // input, 9 would turn into 0.
    received.mSessionInfo.mPersonaDetails.mPersonaId = 9;
    Heat2Decoder decoder;
    EXPECT_EQ(decoder.decode(bytes.data(), bytes.size(), received), 0u);
    EXPECT_EQ(received.mSessionInfo.mUserId, 42);
    EXPECT_EQ(received.mSessionInfo.mPersonaDetails.mPersonaId, 9);
    EXPECT_STREQ(received.mSessionInfo.mPersonaDetails.mDisplayName.c_str(), "");
}

TEST(AuthenticationTypesTest, PasswordsAreWipedWhenTheRecordGoes)
{
    constexpr MemoryGroupId kGroup = 7;
    // Lives outside the inner block because its record of freed memory is read after the block has
    // closed. Inside, the scope object comes before the records, so they are destroyed first,
    // while the group still uses this allocator.
    ScanningAllocator allocator;
    {
        ScopedGroupAllocator scoped(kGroup, allocator);
        LoginRequest login(kGroup);
        login.mPassword.set("hunter2-login");
        login.mEmail.set("kept@example.com");
        ExpressLoginRequest express(kGroup);
        express.mPassword.set("hunter2-express");
        CreateAccountParameters create(kGroup);
        create.mPassword.set("hunter2-create");
        UpdateAccountRequest update(kGroup);
        update.mPassword.set("hunter2-update");
        update.mCurrentPassword.set("hunter2-current");
    }
    EXPECT_NE(allocator.mFreed.find("kept@example.com"), std::string::npos); // the scan sees texts
    // All five passwords start with the same text, so one search covers every record above. A new
    // password member needs a value with this prefix to be covered too.
    EXPECT_EQ(allocator.mFreed.find("hunter2"), std::string::npos);
    EXPECT_TRUE(allocator.mSizes.empty());
}

TEST(AuthenticationTypesTest, PrinterRedactsPasswordsAndTokens)
{
    LoginRequest login(kMemoryGroupSdk);
    login.mPassword.set("hunter2");
    login.mToken.set("secret-token");
    login.mEmail.set("a@b.c");
    RawBuffer buffer(size_t(256));
    std::string text;
    // The lambda captures nothing, so it can be passed as a plain function pointer; the string
    // travels through the context argument instead. All output is gathered first and searched
    // afterwards.
    TdfPrinter printer(
        buffer, [](void* context, const char* line) { *static_cast<std::string*>(context) += line; }, &text);
    EXPECT_TRUE(printer.print(login));
    EXPECT_NE(text.find("a@b.c"), std::string::npos);
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    EXPECT_EQ(text.find("secret-token"), std::string::npos);
}

// Covers secrets held directly in a record as well as one inside a nested record, the session
// within the full login response. The values share the prefix "secret-", and the e-mail shows that
// ordinary text does stay visible in freed memory.
TEST(AuthenticationTypesTest, SessionKeysTokensAndTheTickerKeyAreWipedWhenTheRecordGoes)
{
    constexpr MemoryGroupId kGroup = 7;
    ScanningAllocator allocator;
    {
        ScopedGroupAllocator scoped(kGroup, allocator);
        SessionInfo session(kGroup);
        session.mSessionKey.set("secret-session-info");
        session.mEmail.set("kept@example.com");
        LoginResponse login(kGroup);
        login.mSessionKey.set("secret-login-key");
        login.mLoginToken.set("secret-login-token");
        FullLoginResponse full(kGroup);
        full.mLoginToken.set("secret-full-token");
        full.mSessionInfo.mSessionKey.set("secret-full-session");
        GetAuthTokenResponse token(kGroup);
        token.mAuthToken.set("secret-auth-token");
        SilentLoginRequest silent(kGroup);
        silent.mAuthToken.set("secret-silent-token");
        LoginRequest request(kGroup);
        request.mToken.set("secret-request-token");
        UpdateAccountResponse update(kGroup);
        update.mLoginToken.set("secret-update-token");
        Util::GetTickerServerResponse ticker(kGroup);
        ticker.mKey.set("secret-ticker-key");
    }
    EXPECT_TRUE(allocator.freedContains("kept@example.com")); // the scan sees texts
    EXPECT_FALSE(allocator.freedContains("secret-"));
    EXPECT_TRUE(allocator.mSizes.empty());
}

TEST(AuthenticationTypesTest, DecodedRepliesLeaveNoSessionKeyInTheirStringBlock)
{
    constexpr MemoryGroupId kGroup = 7;
    // Belongs to another memory group than the scanned one, so the secrets in the sender and its
    // encoded bytes stay out of the search.
    FullLoginResponse sent(kMemoryGroupSdk);
    sent.mSessionInfo.mSessionKey.set("secret-decoded-key");
    sent.mLoginToken.set("secret-decoded-token");
    const Bytes bytes = Encode(sent);
    ScanningAllocator allocator;
    {
        ScopedGroupAllocator scoped(kGroup, allocator);
        FullLoginResponse received(kGroup);
        Heat2Decoder decoder(true);
        ASSERT_EQ(decoder.decode(bytes.data(), bytes.size(), received), 0u);
        // Relocation moves the decoded texts into a block held by the record, as hasStringBlock
        // confirms below. The key then sits in shared storage and not in a string of its own, so
        // wiping has to reach it there as well.
        ASSERT_TRUE(RelocateStrings(received, decoder.getReferencedBytes()));
        ASSERT_STREQ(received.mSessionInfo.mSessionKey.c_str(), "secret-decoded-key");
        ASSERT_TRUE(received.hasStringBlock());
    }
    EXPECT_FALSE(allocator.freedContains("secret-"));
    EXPECT_TRUE(allocator.mSizes.empty());
}

TEST(AuthenticationTypesTest, PrinterRedactsSessionKeysTicketsAndServiceKeys)
{
    FullLoginResponse full(kMemoryGroupSdk);
    full.mLoginToken.set("secret-full-token");
    full.mSessionInfo.mSessionKey.set("secret-session-key");
    full.mSessionInfo.mEmail.set("shown@example.com");
    LoginResponse login(kMemoryGroupSdk);
    login.mSessionKey.set("secret-login-key");
    ConsoleCreateAccountRequest console(kMemoryGroupSdk);
    // The ticket is binary data with an explicit length: 13 is the number of characters in the
    // literal, without its NUL.
    console.mTicket.setCopy(reinterpret_cast<const uint8_t*>("secret-ticket"), 13);
    Util::PostAuthResponse postAuth(kMemoryGroupSdk);
    postAuth.mTickerServer.mKey.set("secret-ticker-key");
    postAuth.mTelemetryServer.mKey.set("secret-telemetry-key");
    postAuth.mTickerServer.mAddress.set("ticker.example.com");
    // Records of different classes are printed through their common base, and all output goes into
    // one text, so each search below covers all four.
    Tdf* const records[] = {&full, &login, &console, &postAuth};
    std::string text;
    for (Tdf* record : records) {
        uint8_t memory[1024];
        RawBuffer buffer(memory, sizeof memory);
        TdfPrinter printer(
            buffer, [](void* context, const char* line) { *static_cast<std::string*>(context) += line; }, &text);
        EXPECT_TRUE(printer.print(*record)) << record->getClassName();
    }
    EXPECT_NE(text.find("shown@example.com"), std::string::npos);
    // This address is in the same nested record as a redacted key, which shows that redaction
    // works by member and does not blank the whole record.
    EXPECT_NE(text.find("ticker.example.com"), std::string::npos);
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    // The hex dump of a ticket would show its bytes as characters and as hex ("73 65 63").
    EXPECT_EQ(text.find("73 65 63 72 65 74"), std::string::npos);
}

// Secrecy depends on the record's class together with the tag. A lookup by tag alone would give
// the same answer for both records here and hide harmless key scopes.
TEST(AuthenticationTypesTest, AKeyScopeOfTheStatsIsNoSecret)
{
    // Stats records use the session key's tag for their key scope: only the table's classes
    // are redacted.
    SessionInfo session(kMemoryGroupSdk);
    EXPECT_TRUE(IsSecretMember(session, 0xAE5E4000u));
    Stats::KeyScopedStatValues scoped(kMemoryGroupSdk);
    EXPECT_FALSE(IsSecretMember(scoped, 0xAE5E4000u));
}

} // namespace
