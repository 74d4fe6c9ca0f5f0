/*
 * Checks how a parsed bootstrap reply becomes a config record and application properties. Each
 * test builds a reply text with Document, parses it through a real cWebApiXmlReader held by Reply,
 * and passes the root to ReadBootstrapConfig. The first test covers a full reply and the second
 * the edge cases of single values.
 */
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "web/api/BootstrapConfig.h"
#include "web/api/WebAddresses.h"
#include "web/api/WebApiXmlReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Owns one reference to a reader that has parsed the whole document. The tree belongs to the
// reader, so the root may be used only while this object lives.
struct Reply
{
    cWebApiXmlReader* reader = new cWebApiXmlReader();
    explicit Reply(const std::string& document)
    {
        reader->AddRef();
        reader->Open();
        reader->Write(document.data(), static_cast<uint32_t>(document.size()));
        // Close also returns false after a failed Open or Write, so this one check covers all
        // three steps and prints the document.
        EXPECT_TRUE(reader->Close()) << document;
    }
    ~Reply() { reader->Release(); }
};

// The config and settings arguments are inner content, but patches is inserted as it stands, so a
// caller can leave that element out altogether.
std::string Document(const std::string& config, const std::string& settings, const std::string& patches)
{
    return "<response><stat>ok</stat><configs><config>" + config + "</config></configs><settings>" + settings +
           "</settings>" + patches + "</response>";
}

std::string Text(cDirectPropertyList* list, const char* name)
{
    // The lookup's result is ignored; the starting text makes an untouched string distinguishable
    // from a property that was read as empty.
    std::string out = "<absent>";
    cPropertyList::GetString8(list, BootstrapPropertyId(name), out);
    return out;
}

TEST(BootstrapConfig, FillsTheRecordAndTheMissingProperties)
{
    KernelTest::Held<cDirectPropertyList> app(8u);
    const std::string preset = "from-command-line";
    // Set before the reply is read, to show that an existing property wins: the reply says "svc",
    // yet the preset text is expected below.
    app->SetProperty(BootstrapPropertyId("VardaServiceName"), ZoVariant().SetString8(&preset));
    Reply reply(Document("<varda_service_name>svc</varda_service_name><varda_secure>Y</varda_secure>"
                         "<varda_env>prod</varda_env><orvelnet_db_host>db.example</orvelnet_db_host>"
                         "<orvelnet_db_port>3306</orvelnet_db_port><orvelnet_db_name>game</orvelnet_db_name>"
                         "<orvelnet_host>api.example</orvelnet_host><orvelnet_port>8080</orvelnet_port>"
                         "<liferay_host>www.example</liferay_host><liferay_port></liferay_port>"
                         "<launcher_action>3</launcher_action><launcher_url>https://news.example/</launcher_url>",
                         "<open>FALSE</open><telemetry-setting>1</telemetry-setting><telemetry-rate>25</telemetry-rate>",
                         "<patches><patch><target>client</target><file_url>https://cdn.example/p1.zip</file_url>"
                         "<archive_size>1234567890123</archive_size><shipping>True</shipping></patch>"
                         "<other><target>data</target><shipping>1</shipping></other></patches>"));
    cBootstrapConfig config;
    ReadBootstrapConfig(reply.reader->Root(), app.get(), config);

    EXPECT_TRUE(config.mReceived);
    EXPECT_FALSE(config.mOpen);
    EXPECT_EQ(config.mTelemetrySetting, 1);
    // The rate arrives as a percentage, so 25 is stored as 0.25.
    EXPECT_FLOAT_EQ(config.mTelemetryRate, 0.25f);
    EXPECT_EQ(config.mLauncherAction, 3);
    EXPECT_EQ(config.mLauncherUrl, "https://news.example/");
    // The second entry is an element named "other", so children of patches count as patches
    // whatever their name.
    ASSERT_EQ(config.mPatches.size(), 2u);
    EXPECT_EQ(config.mPatches[0].mTarget, "client");
    EXPECT_EQ(config.mPatches[0].mFileUrl, "https://cdn.example/p1.zip");
    // Larger than 32 bits can hold, so a narrower read of the size would show here.
    EXPECT_EQ(config.mPatches[0].mArchiveSize, 1234567890123LL);
    EXPECT_TRUE(config.mPatches[0].mShipping);
    EXPECT_EQ(config.mPatches[1].mTarget, "data");
    // "True" counts as shipping in the first patch, but "1" does not count here.
    EXPECT_FALSE(config.mPatches[1].mShipping);

    EXPECT_EQ(Text(app.get(), "VardaServiceName"), "from-command-line");
    EXPECT_EQ(Text(app.get(), "VardaEnvironment"), "prod");
    EXPECT_EQ(Text(app.get(), "DatabaseGameHost"), "db.example");
    EXPECT_EQ(Text(app.get(), "DatabaseGameSchema"), "game");
    EXPECT_EQ(Text(app.get(), "WebApiHost"), "api.example:8080");
    // The reply has an empty liferay_port, and the colon is still written after the host.
    EXPECT_EQ(Text(app.get(), "WebPageHost"), "www.example:");
    int32_t port = 0;
    ASSERT_TRUE(cPropertyList::GetInt32(app.get(), BootstrapPropertyId("DatabaseGamePort"), port));
    EXPECT_EQ(port, 3306);
    bool secure = false;
    ASSERT_TRUE(cPropertyList::GetBool(app.get(), BootstrapPropertyId("VardaSecure"), secure));
    EXPECT_TRUE(secure);
    // Ties the name-based id to the constant, so both reach the same property.
    EXPECT_EQ(BootstrapPropertyId("WebApiHost"), kWebApiHost);
}

TEST(BootstrapConfig, ValueRules)
{
    // Of these texts only a capital "Y" means secure, and only "false" closes. The rate "-1" is
    // expected as the unsigned 32-bit value 4294967295 times 0.01, and an empty rate as 0.
    const struct
    {
        const char* secure;
        const char* open;
        const char* rate;
        bool wantSecure;
        bool wantOpen;
        float wantRate;
    } cases[] = {
        {"y", "no", "100", false, true, 1.0f},
        {"Y", "false", "-1", true, false, 4294967295.0f * 0.01f},
        {"YES", "", "", false, true, 0.0f},
    };
    for (const auto& c : cases) {
        // A new list for each case, because a property that is already set is kept and the first
        // case's value would otherwise remain.
        KernelTest::Held<cDirectPropertyList> app(8u);
        Reply reply(Document(std::string("<varda_secure>") + c.secure + "</varda_secure>",
                             std::string("<open>") + c.open + "</open><telemetry-rate>" + c.rate + "</telemetry-rate>",
                             "<patches/>"));
        cBootstrapConfig config;
        ReadBootstrapConfig(reply.reader->Root(), app.get(), config);
        // Starts as the opposite of the expected value, so the check passes only if the lookup
        // really writes it.
        bool secure = !c.wantSecure;
        ASSERT_TRUE(cPropertyList::GetBool(app.get(), BootstrapPropertyId("VardaSecure"), secure));
        EXPECT_EQ(secure, c.wantSecure) << c.secure;
        EXPECT_EQ(config.mOpen, c.wantOpen) << c.open;
        EXPECT_FLOAT_EQ(config.mTelemetryRate, c.wantRate) << c.rate;
        EXPECT_TRUE(config.mPatches.empty());
    }
    // A missing open element reads as open.
    Reply reply(Document("", "", ""));
    cBootstrapConfig config;
    // Preset to false so that the true expected below has to come from the reader, not from the
    // record's earlier value.
    config.mOpen = false;
    // The property list is null here: the record is still filled without one.
    ReadBootstrapConfig(reply.reader->Root(), nullptr, config);
    EXPECT_TRUE(config.mOpen);
}

} // namespace
