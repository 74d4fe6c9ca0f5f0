// The main web view's page as the running program serves it: the default data names the
// resource scheme of the view's address, the data folder's UI package holds the sample page,
// and the resource scheme answers the view's address with its bytes.

#include "web/webkit/MainWebView.h"
#include "web/webkit/ResourceTransportHandler.h"
#include "web/webkit/WebKitHost.h"

#include "app/resources/tests/DefaultPropertyLists.h"

#include "app/resources/PackageDiscovery.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Gathers the body of a transfer. Headers and errors are ignored here, because the test reads the
// outcome from the transfer state and the job's status.
struct cCollectedBytes : ZoWebKit::IWebTransportJobSink
{
    void HeadersReady(ZoWebKit::WebTransportJob&) override {}
    void Data(ZoWebKit::WebTransportJob&, const void* data, size_t length) override
    {
        // Appended, not assigned, since the body may arrive in several pieces; the length is used
        // because the data carries no terminator.
        mBytes.append(static_cast<const char*>(data), length);
    }
    void Error(ZoWebKit::WebTransportJob&, const std::string&, int32_t) override {}
    std::string mBytes;
};

TEST(MainWebViewPageData, TheDefaultDataNamesTheSchemeOfThePagesAddress)
{
    KernelTest::FakePropertyManager properties;
    LoadDefaultPropertyLists(properties, {0u});
    cPropertyList* list = nullptr;
    ASSERT_TRUE(properties.GetPropertyList(kWebEnginePropertyList, 0, list));
    std::u16string scheme;
    EXPECT_TRUE(cPropertyList::GetString16(list, kPropWebResourceScheme, scheme));
    // The scheme is already in a local string, so the list's reference can be given up before the
    // value is checked.
    list->Release();
    EXPECT_EQ(scheme, u"game");
    // Searching backwards from position 0 can only match at the very start, so the result is 0
    // exactly when the address begins with "game:".
    EXPECT_EQ(std::string(cMainWebView::kPageURL).rfind("game:", 0), 0u);
}

TEST(MainWebViewPageData, TheResourceSchemeServesTheSamplePageFromTheUIPackage)
{
    ResourceManager resources;
    ASSERT_TRUE(resources.Initialize());
    // The handler below is built without a manager, so this one is made the current one first.
    ResourceManager* previous = ResourceManager::Set(&resources);
    auto* package = new DatabasePackedFile();
    package->AddRef();
    package->Init();
    const std::string path = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/UI.package";
    package->SetPath(ConvertToString16FromString8(path).c_str());
    ASSERT_TRUE(package->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false)) << path;
    ASSERT_TRUE(resources.RegisterDatabase(true, package, 100));
    resources.SetTypeName(kHtmlType, u"html");

    cResourceTransportHandler handler;
    cCollectedBytes sink;
    ZoWebKit::WebTransportJob job;
    job.uri.text = ConvertToString16FromString8(cMainWebView::kPageURL);
    job.method = ZoWebKit::WebMethod::kGet;
    job.sink = &sink;
    ASSERT_TRUE(handler.Init(job));
    EXPECT_TRUE(handler.Connect(job));
    ZoWebKit::WebTransferState state = ZoWebKit::WebTransferState::kContinue;
    // The limit of 100 rounds turns a transfer that never finishes into a failed check on the
    // state instead of a test that hangs.
    for (int i = 0; state == ZoWebKit::WebTransferState::kContinue && i < 100; ++i)
        state = handler.Transfer(job);
    handler.Shutdown(job);
    EXPECT_EQ(state, ZoWebKit::WebTransferState::kDone);
    EXPECT_EQ(job.status, 200);

    // Read from the source folder, not the package, so the comparison covers the packing as well.
    // Binary mode keeps line ends as they are.
    std::ifstream source(QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/UI/XHTML/Tarn/Setup/mainwebview.html",
                         std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as empty, and an empty expectation would match a transfer
    // that delivered nothing.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(sink.mBytes, expected);

    // The package leaves the manager before it is closed and released. The manager is a local
    // object, so the previous one is made current again at the end.
    resources.RegisterDatabase(false, package, 100);
    package->Close();
    package->Release();
    resources.Shutdown();
    ResourceManager::Set(previous);
}

} // namespace
