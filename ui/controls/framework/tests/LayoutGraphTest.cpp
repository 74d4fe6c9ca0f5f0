/*
 * Checks how a layout document becomes a graph of live objects and how that graph follows changes
 * to its resource. A LayoutGraph asks the resource manager for the record of its key and has the
 * service's reader plugin fill it. A watcher plugin collects change notices and, after a delay,
 * makes watched graphs load again. The fixtures use a real resource manager over a scratch folder
 * and a manual clock, so the delay passes in virtual time. Scripted readers and counted objects
 * stand in where reference counts and failures must be exact.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "app/kernel/ResourceKeyText.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"
#include "graphics/core/pixor/CodecRegistry.h"
#include "testing/paths/TestPaths.h"
#include "ui/controls/framework/AnimationCurves.h"
#include "ui/controls/framework/CascadeEffect.h"
#include "ui/controls/framework/Drawables.h"
#include "ui/controls/framework/EffectBase.h"
#include "ui/controls/framework/HitMask.h"
#include "ui/controls/framework/HitMaskKeyResolver.h"
#include "ui/controls/framework/ImageCursorProvider.h"
#include "ui/controls/framework/Layouts.h"
#include "ui/controls/framework/Navigators.h"
#include "ui/controls/framework/TransformEffects.h"
#include "ui/controls/framework/LayoutGraph.h"
#include "ui/controls/framework/ResourceReloadWatcher.h"
#include "ui/controls/framework/SerializationService.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/XmlLayoutReaderPlugin.h"
#include "ui/controls/framework/tests/TestPictures.h"

namespace Zo::AxlWin {
namespace {

// The environment variable wins over the source tree's data folder. Binary mode keeps the bytes as
// they are. A file that cannot be opened gives an empty string, so a wrong folder shows up as a
// failing load in the test and not here.
std::string Fixture(const std::string& name)
{
    const char* folder = std::getenv("QM_TEST_DATA");
    const std::string data = folder ? std::string(folder)
                                    : QmTest::TestPath("QM_SOURCE_DIR") + "/ui/controls/framework/tests/data";
    std::ifstream in(data + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The error callback is a plain function without a context pointer, so the codes are gathered in a
// global. SetUp clears it, or codes from an earlier test would be seen in the next.
std::vector<uint32_t> gReported;

void RecordError(uint32_t code, const char16_t*, int32_t, int32_t, uint32_t)
{
    gReported.push_back(code);
}

// A counted object that tells when it is destroyed.
class cTracked final : public IClassObject
{
public:
    // The count starts at zero: whoever adds the first reference owns the object, and the test
    // itself holds none. The counter lives outside the object so that it can be read after the
    // deletion.
    explicit cTracked(int* destroyed) : mpDestroyed(destroyed) {}
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override
    {
        // The count is copied first because the member may not be read once the object has deleted
        // itself.
        const int32_t count = --mCount;
        if (count == 0)
        {
            ++*mpDestroyed;
            delete this;
        }
        return count;
    }
    void* AsInterface(uint32_t) override { return nullptr; }

private:
    int32_t mCount = 0;
    int* mpDestroyed;
};

// A reader that adds its objects to the graph and answers its result.
class cScriptedReader final : public ILayoutReader
{
public:
    // The count starts at one and reaching zero deletes nothing, since the reader lives on the
    // test's stack.
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    void* AsInterface(uint32_t id) override { return id == kIID_ILayoutReader ? this : nullptr; }
    // Adds its objects whatever the result will be. With a nonzero mResult this plays a read that
    // fails after it has already made some objects, which the graph then has to discard.
    uint32_t Read(IO::IStream*, const char16_t*, ILayoutGraph* graph, const std::vector<ISerializationProvider*>&,
                  LayoutErrorCallback, uint32_t) override
    {
        graph->Clear();
        for (IClassObject* object : mAdd)
            graph->Add(object);
        return mResult;
    }

    int32_t mCount = 1;
    std::vector<IClassObject*> mAdd;
    uint32_t mResult = 0;
};

class cCountingListener final : public IResourceListener
{
public:
    void OnResourceChanged() override { ++mCalls; }
    int mCalls = 0;
};

// The folder gets a file for the first key and none for the second, which therefore stands for a
// resource that cannot be found.
constexpr ResourceKey kLayoutKey{0x50, 0x2F7D0004u, 0};
constexpr ResourceKey kOtherKey{0x51, 0x2F7D0004u, 0};
// The name spells kLayoutKey with its last member first: 0, then 0x50, then 0x2F7D0004.
const char* const kLayoutFile = "layouts/0x00000000!0x00000050.0x2F7D0004";

// The real resource manager over a folder of loose files holding one layout, a service with
// the XML reader, and a window manager on virtual time to run the watcher's flushes.
class LayoutGraphTest : public ::testing::Test
{
protected:
    // The registry is swapped before the classes register, so they land in mRegistry and vanish
    // with it. The layout file is written before the folder is opened. Tests that need another
    // document overwrite the same file later.
    void SetUp() override
    {
        gReported.clear();
        mpRegistryBefore = SetClassFactoryRegistry(&mRegistry);
        ASSERT_TRUE(RegisterFadeEffect());
        ASSERT_TRUE(RegisterInflateEffect());
        ASSERT_TRUE(RegisterCoreClasses());
        for (bool (*registration)() : {&RegisterRotateEffect, &RegisterSimpleLayout, &RegisterProportionalLayout,
                                       &RegisterExplicitNavigator, &RegisterRelativeNavigator,
                                       &RegisterPerspectiveEffect, &RegisterCascadeEffect, &RegisterModulateEffect,
                                       &RegisterGlideEffect, &RegisterImageCursorProvider})
            ASSERT_TRUE(registration());
        mParser = GetKeyTextParser();
        mPrinter = GetKeyTextPrinter();
        SetKeyTextFunctions(&DefaultParseKeyText, &DefaultPrintKeyText);
        mpResourcesBefore = ResourceManager::Set(&mResources);
        mScratch.WriteFile(kLayoutFile, Fixture("graph_effects.xml"));
        ASSERT_TRUE(mLoose.SetPath(mScratch.Wide("layouts").c_str()));
        ASSERT_TRUE(mLoose.Init());
        ASSERT_TRUE(mLoose.Open(1, 6, false));
        ASSERT_TRUE(mResources.RegisterDatabase(true, &mLoose, 10));
        mService.AddPlugin(XmlLayoutReaderPlugin::Create(nullptr));
        mService.SetErrorCallback(&RecordError, 7);
    }

    void TearDown() override
    {
        // Plugins go first: the watcher hears of changes through the resource manager and must be
        // gone before the folder and the manager are taken apart.
        mService.RemoveAllPlugins();
        mResources.RegisterDatabase(false, &mLoose, 0);
        mLoose.Close();
        ResourceManager::Set(mpResourcesBefore);
        SetKeyTextFunctions(mParser, mPrinter);
        SetClassFactoryRegistry(mpRegistryBefore);
    }

    // Writing the file alone reaches nobody; the explicit notice is what carries the change to a
    // watcher. A reload does not happen inside this call but in the flush, so a test has to run
    // ProcessMessages afterwards.
    void Rewrite(const std::string& text)
    {
        mScratch.WriteFile(kLayoutFile, text);
        const std::vector<ResourceKey> keys{kLayoutKey};
        mResources.NotifyRecordsChanged(&mLoose, &keys);
    }

    // The service holds the watcher's only reference.
    ResourceReloadWatcher* AddWatcher()
    {
        ResourceReloadWatcher* watcher = ResourceReloadWatcher::Create(&mManager);
        mService.AddPlugin(watcher);
        return watcher;
    }

    // Declaration order matters here. The clock and its scope come before the window manager, so
    // the manager is built and destroyed while the manual clock is in force.
    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScope{mClock};
    ClassFactoryRegistry mRegistry;
    ClassFactoryRegistry* mpRegistryBefore = nullptr;
    KeyTextParser mParser = nullptr;
    KeyTextPrinter mPrinter = nullptr;
    ResourceManager mResources;
    ResourceManager* mpResourcesBefore = nullptr;
    Zo::Test::ScratchDirectory mScratch;
    DatabaseDirectoryFiles mLoose;
    WindowManager mManager;
    SerializationService mService;
};

TEST_F(LayoutGraphTest, AGraphWithoutServiceAnswersFalseWithoutReport)
{
    LayoutGraph graph;
    // Without a service there is neither a reader nor an error callback, so the load just answers
    // false. The three stars are the name of a graph whose resource has none.
    EXPECT_FALSE(graph.SetKeyAndLoad(kLayoutKey));
    EXPECT_TRUE(gReported.empty());
    EXPECT_EQ(graph.GetName(), u"***");
}

TEST_F(LayoutGraphTest, LoadsTheEffectsOfItsDocument)
{
    LayoutGraph graph;
    graph.SetService(&mService, 0);
    ASSERT_TRUE(graph.SetKeyAndLoad(kLayoutKey)) << (gReported.empty() ? 0 : gReported[0]);
    ASSERT_EQ(graph.GetObjects().size(), 2u);
    // AsInterface returns an untyped pointer, so the cast must name exactly the interface that
    // belongs to the id. Casting to another base of the object would compile and read the wrong
    // table.
    auto* fade = static_cast<IEffectParameters*>(graph.GetObjects()[0]->AsInterface(kIID_EffectParameters));
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->GetPeriod(), 0.5f);
    EXPECT_EQ(fade->GetInterpolationType(), kInterpolateEase);
    float in = 0.0f, out = 0.0f;
    fade->GetEase(in, out);
    EXPECT_NEAR(in, 0.571f, 1e-3f);
    EXPECT_NEAR(out, 0.429f, 1e-3f);
    auto* inflate = static_cast<IInflateParameters*>(graph.GetObjects()[1]->AsInterface(kIID_InflateParameters));
    ASSERT_NE(inflate, nullptr);
    EXPECT_EQ(inflate->GetScale(), 0.0f);
    auto* inflateEffect = static_cast<IEffectParameters*>(graph.GetObjects()[1]->AsInterface(kIID_EffectParameters));
    EXPECT_EQ(inflateEffect->GetTriggerType(), 3);
    EXPECT_EQ(inflateEffect->GetDamping(), 2.5f);
    // The folder names its records by their files.
    EXPECT_EQ(graph.GetName(), u"0x00000000!0x00000050.0x2F7D0004");
    EXPECT_FALSE(graph.IsWatching());
    EXPECT_TRUE(gReported.empty());
}

TEST_F(LayoutGraphTest, WindowsComeWithTheirProcedures)
{
    // Replaces the default document after SetUp. No change notice is needed, because the record is
    // read at load time and nothing has been loaded yet.
    mScratch.WriteFile(kLayoutFile, Fixture("procedures.xml"));
    LayoutGraph graph;
    graph.SetService(&mService, 0);
    ASSERT_TRUE(graph.SetKeyAndLoad(kLayoutKey)) << (gReported.empty() ? 0 : gReported[0]);
    ASSERT_EQ(graph.GetObjects().size(), 2u);
    auto* first = static_cast<IWindow*>(graph.GetObjects()[0]->AsInterface(kIID_IWindow));
    auto* second = static_cast<IWindow*>(graph.GetObjects()[1]->AsInterface(kIID_IWindow));
    ASSERT_TRUE(first && second);
    std::vector<uint32_t> classes;
    IExplicitNavigatorTarget* target = nullptr;
    ICascadeEffect* cascade = nullptr;
    // Passing null asks for the first procedure and passing a procedure asks for the one after it;
    // null ends the walk.
    for (IWinProc* p = first->GetNextWinProc(nullptr); p; p = first->GetNextWinProc(p))
    {
        classes.push_back(static_cast<ISerializable*>(p->AsInterface(kIID_ISerializable))->GetClassID());
        if (!target && classes.back() == kCID_ExplicitNavigator)
            target = static_cast<IExplicitNavigatorTarget*>(p->AsInterface(kIID_INavigatorTarget));
        // Every procedure is asked until one answers the cascade interface, so this does not
        // depend on where the effect stands in the list.
        if (!cascade)
            cascade = static_cast<ICascadeEffect*>(p->AsInterface(kIID_CascadeParameters));
    }
    // All at priority 0: the list keeps the document's order.
    EXPECT_EQ(classes, (std::vector<uint32_t>{kCID_FadeEffect, kCID_SimpleLayout, kCID_RelativeNavigator,
                                              kCID_ExplicitNavigator, kCID_RotateEffect, kCID_CascadeEffect}));
    ASSERT_NE(target, nullptr);
    // The navigator refers to the other window of the same document. It must point to the very
    // object the graph holds, not to a second copy.
    EXPECT_EQ(target->GetTarget(), second);
    ASSERT_NE(cascade, nullptr);
    // A negative delay is raised to zero.
    EXPECT_EQ(cascade->GetDelay(), 0.0f); // -1 in the document
    uint32_t count = 0;
    for (IWinProc* p = second->GetNextWinProc(nullptr); p; p = second->GetNextWinProc(p))
        ++count;
    EXPECT_EQ(count, 4u);
}

TEST_F(LayoutGraphTest, ACursorTableOfSeventyLoads)
{
    mScratch.WriteFile(kLayoutFile, Fixture("cursors.xml"));
    LayoutGraph graph;
    graph.SetService(&mService, 0);
    ASSERT_TRUE(graph.SetKeyAndLoad(kLayoutKey)) << (gReported.empty() ? 0 : gReported[0]);
    ASSERT_EQ(graph.GetObjects().size(), 4u);
    auto* provider = static_cast<ICursorProvider*>(graph.GetObjects()[3]->AsInterface(kIID_ICursorProvider));
    ASSERT_NE(provider, nullptr);
    auto* cursors = static_cast<ImageCursorProvider*>(provider);
    EXPECT_EQ(cursors->GetCursorCount(), 70u);
    EXPECT_TRUE(provider->HasCursor(1));
    EXPECT_TRUE(provider->HasCursor(70));
    EXPECT_FALSE(provider->HasCursor(71)); // its record has no image
}

TEST_F(LayoutGraphTest, CurvesAndPathsLoadTheirKeysInOrder)
{
    mScratch.WriteFile(kLayoutFile, Fixture("curves.xml"));
    LayoutGraph graph;
    graph.SetService(&mService, 0);
    ASSERT_TRUE(graph.SetKeyAndLoad(kLayoutKey)) << (gReported.empty() ? 0 : gReported[0]);
    ASSERT_EQ(graph.GetObjects().size(), 2u);
    auto* curve = static_cast<AnimationCurve*>(graph.GetObjects()[0]->AsInterface(kIID_IAnimationCurve));
    ASSERT_NE(curve, nullptr);
    // The times are deliberately out of order in the document, so a curve that sorted its keys on
    // loading would fail the first check.
    CurveKey keys[3];
    ASSERT_EQ(curve->GetKeys(keys, 3), 3u);
    EXPECT_EQ(keys[0].mTime, 0.5f); // not sorted by time
    EXPECT_EQ(keys[1].mValue, -1.0f);
    EXPECT_EQ(keys[2].mValue, 4.25f);
    EXPECT_EQ(curve->GetMode(), 3);
    auto* path = static_cast<AnimationPath2D*>(graph.GetObjects()[1]->AsInterface(kIID_IAnimationPath2D));
    ASSERT_NE(path, nullptr);
    PathKey points[2];
    ASSERT_EQ(path->GetKeys(points, 2), 2u);
    EXPECT_EQ(points[1].mPosition[0], -5.0f);
    EXPECT_EQ(points[1].mPosition[1], 7.5f);
    EXPECT_EQ(path->GetMode(), 1);
}

TEST_F(LayoutGraphTest, FailuresAreReportedByCode)
{
    LayoutGraph graph;
    graph.SetService(&mService, 0);
    // No database has this key. The load fails before any reader runs, and exactly one code is
    // reported.
    EXPECT_FALSE(graph.SetKeyAndLoad(kOtherKey));
    EXPECT_EQ(gReported, (std::vector<uint32_t>{kGraphNoDatabase}));
    SerializationService bare;
    // A service without plugins answers that it has no reader, even though the stream passed here
    // is null.
    EXPECT_EQ(bare.ReadLayout(nullptr, u"x", &graph), kServiceNoReader);
}

TEST_F(LayoutGraphTest, ANamedResourceNamesTheGraph)
{
    // A name set by hand takes the place of the one the folder derives from the file name.
    ASSERT_TRUE(mResources.SetKeyName(kLayoutKey, u"MainMenu"));
    LayoutGraph graph;
    graph.SetService(&mService, 0);
    ASSERT_TRUE(graph.SetKeyAndLoad(kLayoutKey));
    EXPECT_EQ(graph.GetName(), u"MainMenu");

    // Removal leaves the key without any name: the folder's file name does not come back, so the
    // next graph falls back to the stars.
    mResources.RemoveKeyName(kLayoutKey);
    LayoutGraph unnamed;
    unnamed.SetService(&mService, 0);
    ASSERT_TRUE(unnamed.SetKeyAndLoad(kLayoutKey));
    EXPECT_EQ(unnamed.GetName(), u"***");
}

TEST_F(LayoutGraphTest, WithoutTheWatchFlagAChangeReloadsNothing)
{
    // A watcher is present on purpose. The graph's flag of 0 is then the one thing that keeps the
    // change from reaching it.
    AddWatcher();
    LayoutGraph graph;
    graph.SetService(&mService, 0);
    ASSERT_TRUE(graph.SetKeyAndLoad(kLayoutKey));
    const uint64_t before = mClock.Nanoseconds();
    Rewrite(Fixture("graph_single.xml"));
    mManager.ProcessMessages();
    EXPECT_EQ(mClock.Nanoseconds(), before); // no flush was posted
    // The new document has one object, so a count of two shows that the old content is still
    // there.
    EXPECT_EQ(graph.GetObjects().size(), 2u);
}

TEST_F(LayoutGraphTest, AWatchedGraphReloadsAndKeepsItsObjectsWhenAReloadFails)
{
    AddWatcher();
    LayoutGraph graph;
    graph.SetService(&mService, kGraphWatch);
    ASSERT_TRUE(graph.SetKeyAndLoad(kLayoutKey));
    ASSERT_TRUE(graph.IsWatching());
    // The pointers are copied, so the later comparison shows that the same objects survived, not
    // equal ones made anew.
    const std::vector<IClassObject*> first = graph.GetObjects();

    // Neither element is closed, so the reader fails. The graph must go on watching after that, or
    // the corrected file written next would never be picked up.
    Rewrite("<graph><object clsid=\"0x6F2B6D2C\">"); // cut short
    mManager.ProcessMessages();
    EXPECT_EQ(graph.GetObjects(), first);
    EXPECT_TRUE(graph.IsWatching());
    EXPECT_FALSE(gReported.empty());

    Rewrite(Fixture("graph_single.xml"));
    mManager.ProcessMessages();
    ASSERT_EQ(graph.GetObjects().size(), 1u);
    auto* fade = static_cast<IEffectParameters*>(graph.GetObjects()[0]->AsInterface(kIID_EffectParameters));
    ASSERT_NE(fade, nullptr);
    // The first document's fade had a period of 0.5, so 0 shows that this object comes from the
    // new one.
    EXPECT_EQ(fade->GetPeriod(), 0.0f);
    EXPECT_TRUE(graph.IsWatching());
    graph.Reset();
    EXPECT_FALSE(graph.IsWatching());
    EXPECT_TRUE(graph.GetObjects().empty());
}

TEST_F(LayoutGraphTest, AReloadReleasesTheEarlierObjectsOnlyAfterReadingTheNewOnes)
{
    cScriptedReader reader;
    // A service of its own, not the fixture's, so that the scripted reader is the one that gets
    // the document.
    SerializationService service;
    service.AddPlugin(&reader);
    service.SetErrorCallback(&RecordError, 0);
    int destroyed = 0;
    auto* shared = new cTracked(&destroyed);
    auto* old = new cTracked(&destroyed);
    // After the first load the graph holds the sole reference to both objects, so the destroyed
    // counter follows the graph's behaviour exactly.
    reader.mAdd = {shared, old};
    LayoutGraph graph;
    graph.SetService(&service, 0);
    ASSERT_TRUE(graph.SetKeyAndLoad(kLayoutKey));

    // The new document holds the shared object again: it survives the swap.
    reader.mAdd = {shared};
    // If the graph let go of its objects before reading, shared would drop to zero and be deleted
    // before the reader could add it again. Read first and release after, it goes from one
    // reference to two and back to one.
    ASSERT_TRUE(graph.Load());
    EXPECT_EQ(destroyed, 1); // old only
    EXPECT_EQ(graph.GetObjects(), (std::vector<IClassObject*>{shared}));

    // A failed read: what it made goes, the earlier objects stay.
    auto* partial = new cTracked(&destroyed);
    reader.mAdd = {partial};
    reader.mResult = 0x2FC50002u;
    // The nonzero result marks the read as failed. The counter goes from 1 to 2 for partial, while
    // shared stays until Clear makes it 3.
    EXPECT_FALSE(graph.Load());
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(graph.GetObjects(), (std::vector<IClassObject*>{shared}));
    graph.Clear();
    EXPECT_EQ(destroyed, 3);
    service.RemoveAllPlugins();
}

TEST_F(LayoutGraphTest, PluginsAreFoundInOrderAndProvidersFollowRemoval)
{
    // Counts references and does nothing else. It starts at one for the test, so a count of one
    // after removal means the service gave back exactly what it took.
    struct cProvider final : ISerializationProvider
    {
        int32_t AddRef() override { return ++mCount; }
        int32_t Release() override { return --mCount; }
        void* AsInterface(uint32_t id) override { return id == kIID_ISerializationProvider ? this : nullptr; }
        bool ResolveKey(const ValueRef&, uint32_t, const ResourceKey&) override { return false; }
        void EndLoad() override {}
        bool GetHandler(uint32_t, ValueRef&) override { return false; }
        int32_t mCount = 1;
    } first, second;
    SerializationService service;
    service.AddPlugin(&first);
    EXPECT_EQ(service.GetProviders().size(), 1u);
    service.RemovePlugin(&first);
    EXPECT_TRUE(service.GetProviders().empty());
    EXPECT_EQ(first.mCount, 1);
    service.AddPlugin(&first);
    service.AddPlugin(&second);
    // Both plugins answer this id, and the one added first is found. An id that no plugin answers
    // gives null.
    EXPECT_EQ(service.FindPlugin(kIID_ISerializationProvider), static_cast<void*>(&first));
    EXPECT_EQ(service.FindPlugin(kIID_ILayoutReader), nullptr);
    service.RemoveAllPlugins();
    EXPECT_EQ(first.mCount + second.mCount, 2);
}

TEST_F(LayoutGraphTest, ChangesWithinTheDelayMakeOneFlush)
{
    ResourceReloadWatcher* watcher = AddWatcher();
    cCountingListener one, two;
    // The key is passed by address and each pair of key and listener is a registration of its own.
    // Here two listens to both keys and one to the first.
    watcher->Watch(&kLayoutKey, &one);
    watcher->Watch(&kLayoutKey, &two);
    watcher->Watch(&kOtherKey, &two);
    const uint64_t before = mClock.Nanoseconds();
    watcher->OnRecordChanged(kLayoutKey);
    watcher->OnRecordChanged(kOtherKey);
    // This key is already pending, so the third notice adds nothing: two distinct keys wait for
    // the flush. That gives one a single call and two a call for each key.
    watcher->OnRecordChanged(kLayoutKey);
    mManager.ProcessMessages();
    // The manual clock moves when ProcessMessages waits for the flush. A step of exactly 100 ms
    // therefore proves a single delay; separate flushes for the three changes would have to show
    // as more waiting or more calls.
    EXPECT_EQ(mClock.Nanoseconds() - before, 100'000'000u); // one flush, one sleep
    EXPECT_EQ(one.mCalls, 1);
    EXPECT_EQ(two.mCalls, 2); // once per pending key it watches
    watcher->Unwatch(&kLayoutKey, &one);
    watcher->Unwatch(&kLayoutKey, &two);
    watcher->Unwatch(&kOtherKey, &two);
}

TEST_F(LayoutGraphTest, AnUnwatchedChangePostsNothingAndEachRegistrationCounts)
{
    ResourceReloadWatcher* watcher = AddWatcher();
    cCountingListener listener;
    const uint64_t before = mClock.Nanoseconds();
    watcher->OnRecordChanged(kLayoutKey);
    mManager.ProcessMessages();
    // Nobody watches the key yet, so no flush was posted and there was nothing to wait for.
    EXPECT_EQ(mClock.Nanoseconds(), before);

    watcher->Watch(&kLayoutKey, &listener);
    watcher->Watch(&kLayoutKey, &listener);
    Rewrite(Fixture("graph_effects.xml")); // through the resource manager
    mManager.ProcessMessages();
    // Registering the same listener twice gives two calls per change. Unwatch then removes one
    // registration, not both, so the next change adds one call: 2 + 1 = 3.
    EXPECT_EQ(listener.mCalls, 2);
    watcher->Unwatch(&kLayoutKey, &listener);
    Rewrite(Fixture("graph_effects.xml"));
    mManager.ProcessMessages();
    EXPECT_EQ(listener.mCalls, 3);
    watcher->Unwatch(&kLayoutKey, &listener);
}

TEST_F(LayoutGraphTest, AChangeAfterTheWatcherIsGoneReachesNothing)
{
    cCountingListener listener;
    ResourceReloadWatcher* watcher = AddWatcher();
    watcher->Watch(&kLayoutKey, &listener);
    mService.RemoveAllPlugins(); // the last reference: the watcher is destroyed
    // The resource manager still sends its notice. The destroyed watcher must have signed off from
    // it, or this call would reach a deleted object.
    Rewrite(Fixture("graph_effects.xml"));
    mManager.ProcessMessages();
    EXPECT_EQ(listener.mCalls, 0);
}

// The same folder also holds the 4 x 2 mask picture as record 0x70, made into masks by the
// real hit-mask factory; the service has the hit-mask key resolver after the XML reader.
class LayoutGraphHitMaskTest : public LayoutGraphTest
{
protected:
    // The picture is written before the base SetUp, which opens the folder, so both files are
    // there from the start. The factory and the resolver come after it, because they need the
    // manager and the service that it prepares.
    void SetUp() override
    {
        Pixor::RegisterBuiltInCodecs();
        const std::vector<uint8_t> png = Testing::PictureBytes("mask4x2.png");
        ASSERT_FALSE(png.empty());
        mScratch.WriteFile("layouts/0x00000000!0x00000070.0x2F7D0004", std::string(png.begin(), png.end()));
        LayoutGraphTest::SetUp();
        mpFactory = new HitMaskFactory;
        ASSERT_TRUE(mResources.RegisterFactory(true, mpFactory, 0));
        mService.AddPlugin(HitMaskKeyResolver::Create());
    }

    void TearDown() override
    {
        // The base part runs first and destroys the resolver along with the other plugins.
        // mResources is a member and outlives both steps, so the factory can still be taken out
        // afterwards.
        LayoutGraphTest::TearDown();
        mResources.RegisterFactory(false, mpFactory, 0);
    }

    HitMaskFactory* mpFactory = nullptr;
};

TEST_F(LayoutGraphHitMaskTest, AHitMaskKeyGivesTheDrawableTheMaskOfItsPicture)
{
    mScratch.WriteFile(kLayoutFile, Fixture("hitmask_window.xml"));
    LayoutGraph graph;
    graph.SetService(&mService, 0);
    ASSERT_TRUE(graph.SetKeyAndLoad(kLayoutKey)) << (gReported.empty() ? 0 : gReported[0]);
    EXPECT_TRUE(gReported.empty());
    ASSERT_EQ(graph.GetObjects().size(), 1u);
    auto* window = static_cast<IWindow*>(graph.GetObjects()[0]->AsInterface(kIID_IWindow));
    ASSERT_NE(window, nullptr);
    IDrawable* drawable = window->GetDrawable();
    ASSERT_NE(drawable, nullptr);
    auto* standard = static_cast<StdDrawable*>(drawable->AsInterface(kIID_IStdDrawable));
    ASSERT_NE(standard, nullptr);
    // The document names the picture by key alone. That a mask is set at all shows that the
    // resolver was asked during the load and that its result reached the drawable.
    HitMaskResource* mask = standard->GetHitMask();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetSize()[0], 4);
    EXPECT_EQ(mask->GetSize()[1], 2);
    // The first transition Pillow found starts a solid run, the second ends it.
    const std::vector<uint32_t> transitions = Testing::ReadTransitions("mask4x2");
    ASSERT_GE(transitions.size(), 2u);
    // These checks guard the arithmetic below: there has to be a pixel before the first solid one,
    // and the solid run must be longer than one pixel.
    ASSERT_GT(transitions[0], 0u);
    ASSERT_LT(transitions[0] + 1, transitions[1]);
    // An index becomes a point by the picture's width of 4. With the list 1 3 7, index 1 is (1, 0)
    // and solid, index 3 is (3, 0) and clear again, and index 0, just before the run, is (0, 0)
    // and clear.
    EXPECT_TRUE(mask->TestPixel(int32_t(transitions[0] % 4), int32_t(transitions[0] / 4)));
    EXPECT_FALSE(mask->TestPixel(int32_t(transitions[1] % 4), int32_t(transitions[1] / 4)));
    EXPECT_FALSE(mask->TestPixel(int32_t((transitions[0] - 1) % 4), int32_t((transitions[0] - 1) / 4)));
    // The load is over: the drawable holds the mask's only reference.
    EXPECT_EQ(mask->RefCount(), 1);
}

} // namespace
} // namespace Zo::AxlWin
