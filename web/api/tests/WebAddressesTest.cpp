/*
 * Checks which addresses the registry gives out with the built-in hosts and with a host property.
 * The registry and the property list outlive a single test, so each test clears the registry at
 * its start and end. The order is clear, install the property list if one is used, register, then
 * look up.
 */
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/assets/WebAddressRegistry.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "web/api/WebAddresses.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An unknown id marks the test as failed but does not stop it; the text then stays empty.
std::string Url(uint32_t id)
{
    std::string url;
    EXPECT_TRUE(GetWebURL(id, url)) << std::hex << id;
    return url;
}

TEST(WebAddresses, BuiltInHostsGiveHttpsAddresses)
{
    ClearWebAddresses();
    SetAppPropertyList(nullptr);
    EXPECT_TRUE(RegisterWebPagePaths());
    EXPECT_TRUE(RegisterWebApiPaths());
    EXPECT_EQ(Url(kWebApiGamePath), "https://webapi.dev.quillmoor.net/game/api?version=1");
    EXPECT_EQ(Url(kWebApiBootstrapPath), "https://webapi.dev.quillmoor.net/bootstrap/api?version=1");
    EXPECT_EQ(Url(kWebApiCreaturePngPath), "https://webapi.dev.quillmoor.net/game/service/png?version=1");
    EXPECT_EQ(Url(kWebApiSurveyPathAlias), Url(kWebApiSurveyPath));
    EXPECT_EQ(Url(kWebApiBugsPage), "https://webapi.dev.quillmoor.net/bugs/choosepath.php");
    EXPECT_EQ(Url(0x0B222571), "https://www.dev.quillmoor.net/web/orveltarngame/creatureprofile");
    EXPECT_EQ(Url(0x0AC68867), "https://www.dev.quillmoor.net/web/orveltarn/resetpassword");
    ClearWebAddresses();
}

TEST(WebAddresses, HostPropertiesReplaceTheBuiltInHostsOnlyWhenPlain)
{
    const struct
    {
        const char* property;
        const char* apiUrl;
    } cases[] = {
        {"api.example.net:8443", "https://api.example.net:8443/game/api?version=1"},
        {"api.example.net:", "https://api.example.net/game/api?version=1"},
        {"api.example.net/evil", "https://webapi.dev.quillmoor.net/game/api?version=1"},
        {"user@api.example.net", "https://webapi.dev.quillmoor.net/game/api?version=1"},
        {"api.example.net:99999", "https://webapi.dev.quillmoor.net/game/api?version=1"},
    };
    for (const auto& c : cases) {
        ClearWebAddresses();
        KernelTest::Held<cDirectPropertyList> app(8u);
        SetAppPropertyList(app.get());
        const std::string text = c.property;
        app->SetProperty(kWebApiHost, ZoVariant().SetString8(&text));
        EXPECT_TRUE(RegisterWebApiPaths()) << c.property;
        EXPECT_EQ(Url(kWebApiGamePath), c.apiUrl) << c.property;
        // The list is uninstalled before app goes out of scope at the end of this pass.
        SetAppPropertyList(nullptr);
    }
    ClearWebAddresses();
}

TEST(WebAddresses, PathOfAnUnknownHostOrWithoutSlashIsRefused)
{
    ClearWebAddresses();
    std::string url = "kept";
    // No host is registered yet, so even a well-formed path is refused, and the failed lookup
    // leaves url as it was.
    EXPECT_FALSE(AddWebPageURL(kWebApiGamePath, kWebApiHost, "/game/api?version=1"));
    EXPECT_FALSE(GetWebURL(kWebApiGamePath, url));
    EXPECT_EQ(url, "kept");
    ASSERT_TRUE(RegisterWebApiPaths());
    // The host is known now, so the missing leading slash alone causes this refusal.
    EXPECT_FALSE(AddWebPageURL(0x12345678, kWebApiHost, "game/api"));
    EXPECT_FALSE(GetWebURL(0x12345678, url));
    ClearWebAddresses();
}

} // namespace
