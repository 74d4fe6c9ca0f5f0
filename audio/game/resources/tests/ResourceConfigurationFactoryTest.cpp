/*
 * Checks how the factory reads binary records into configurations and writes configurations out as
 * text. FactoryTest makes its own manager and cache the global ones, so a parent key in a record
 * resolves to an object the test put into cCache. cRecord supplies the bytes to read or collects
 * the text written, and Held keeps a configuration alive during a test. In the hand-written
 * records counts, ids, types and the header's key have the high byte first, while the payload of a
 * key property has the low byte first.
 */
#include "audio/game/layer/ResourceConfigurationFactory.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/ResourceConfiguration.h"

#include "app/kernel/AppServiceTables.h"
#include "app/resources/DatabaseDirectoryFiles.h"
#include "app/resources/ResourceManager.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Audio;

namespace
{

constexpr uint32_t kConfigurationType = 0x02B9F662;
constexpr uint32_t kAudioGroup = 0x021407EE;

// A record over a memory stream, from the database the test names (or none: a packed one).
class cRecord : public IDatabaseRecord
{
public:
    cRecord(const Zo::ResourceKey& key, IDatabase* database) : mKey(key), mDatabase(database)
    {
        // The stream starts empty and has to grow while WriteResource adds its text.
        mStream.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    }
    cRecord(const Zo::ResourceKey& key, const std::vector<uint8_t>& bytes) : mKey(key), mBytes(bytes)
    {
        // mBytes is declared before mStream, so the bytes are there before the stream is set on
        // them and are destroyed after it.
        mStream.SetData(mBytes.data(), uint32_t(mBytes.size()), true, false, nullptr);
    }
    // The records live on the stack of a test, so the counts are constants and Release deletes
    // nothing.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    int32_t GetRefCount() override { return 1; }
    const Zo::ResourceKey& GetKey() override { return mKey; }
    void SetKey(const Zo::ResourceKey& key) override { mKey = key; }
    Zo::IO::IStream* GetStream() override { return &mStream; }
    IDatabase* GetDatabase() override { return mDatabase; }
    bool Reopen() override { return true; }
    bool Close() override { return true; }
    void Detach() override {}

    std::string Text()
    {
        return std::string(static_cast<const char*>(mStream.GetData()), mStream.GetSize());
    }

    Zo::ResourceKey mKey;
    IDatabase* mDatabase = nullptr;
    std::vector<uint8_t> mBytes;
    Zo::IO::MemoryStream mStream;
};

// A cache the test fills with configurations.
class cCache : public IResourceCache
{
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    int32_t GetRefCount() override { return 1; }
    bool Init() override { return true; }
    bool Shutdown() override { return true; }
    uint32_t GetType() override { return 0; }
    // Gives the first held object with an equal key, with a reference added for the caller. When
    // the object pointer is null, it only tells whether the key is present.
    bool FindResource(const Zo::ResourceKey& key, IResourceObject** object) override
    {
        for (IResourceObject* held : mObjects)
            if (held->GetResourceKey() == key)
            {
                if (object)
                {
                    held->AddRef();
                    *object = held;
                }
                return true;
            }
        return false;
    }
    bool AddResource(IResourceObject*, bool) override { return false; }
    uint32_t ListResources(std::vector<IResourceObject*>*, IResourceFilter*) override { return 0; }
    void Flush(IResourceFilter*) override {}
    // Bare pointers without a reference; the Held objects in the test bodies own the
    // configurations.
    std::vector<IResourceObject*> mObjects;
};

// Owns one reference to a new configuration and drops it at the end of the scope, also when an
// ASSERT leaves the test early.
struct Held
{
    explicit Held(const Zo::ResourceKey& key = {}) : mConfiguration(new ResourceConfiguration)
    {
        mConfiguration->AddRef();
        mConfiguration->SetResourceKey(key);
    }
    ~Held() { mConfiguration->Release(); }
    ResourceConfiguration* operator->() const { return mConfiguration; }
    ResourceConfiguration* mConfiguration;
};

// Puts a private resource manager with mCache in place of the global one and restores the earlier
// one afterwards, so that later tests do not see a destroyed fixture.
class FactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = GetResourceManager();
        mResources.RegisterCache(true, &mCache, 0);
        SetResourceManager(&mResources);
        mFactory = new ResourceConfigurationFactory(&mNames);
        mFactory->AddRef();
    }
    void TearDown() override
    {
        mFactory->Release();
        SetResourceManager(mPrevious);
        mResources.RegisterCache(false, &mCache, 0);
    }

    ResourceManager* mPrevious = nullptr;
    ResourceManager mResources;
    cCache mCache;
    AudioSystem mNames;
    ResourceConfigurationFactory* mFactory = nullptr;
};

} // namespace

TEST(ConfigurationKeys, EachIdIsTheLowerCasedHashOfItsName)
{
    ASSERT_EQ(kConfigurationKeyCount, 52u);
    for (uint32_t i = 0; i < kConfigurationKeyCount; ++i)
    {
        const ConfigurationKey& key = kConfigurationKeys[i];
        // The id has to equal the hash of the lower-cased name, so a key that is added or renamed
        // needs its id computed anew.
        EXPECT_EQ(Zo::StdC::FNV1HashString8(key.mName, Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower), key.mId)
            << key.mName;
    }
    ResourceConfigurationFactory* factory = new ResourceConfigurationFactory;
    factory->AddRef();
    // The top bit marks an array and the rest is the element type. Here that is type 32, the
    // number a single key property carries in the record bytes further down.
    EXPECT_EQ(factory->GetKeyType(0x701ED91E), 0x80000000u | 32) << "samples: an array of keys";
    EXPECT_EQ(factory->GetKeyType(0x1F6EF3D1), 19u);
    EXPECT_EQ(factory->GetKeyType(0x12345678), 0u);
    uint32_t types[2] = {};
    EXPECT_EQ(factory->GetTypeIds(nullptr, 0), 2u);
    EXPECT_EQ(factory->GetTypeIds(types, 2), 2u);
    EXPECT_EQ(types[0], 0x02B9F662u);
    EXPECT_EQ(types[1], 0x02C9EFF2u);
    EXPECT_EQ(factory->GetFactoryId(), 0x02B23D7Fu);
    factory->Release();
}

// The record's stream is empty, so the values can only be those already in the configuration. The
// read still resolves the parent key found there and sets the derived values, and yet it returns
// false.
TEST_F(FactoryTest, ALooseFileRecordKeepsItsValuesGetsItsParentAndFails)
{
    Held parent({0x1234, kConfigurationType, kAudioGroup});
    parent->SetValue(0x25DF0108, ZoVariant(0.5f));
    mCache.mObjects = {parent.mConfiguration};

    Held child({0x99, kConfigurationType, kAudioGroup});
    child->SetValue(0x71BC3009, ZoVariant(2.0f));
    // The cache compares whole keys, so the parent is found only if type 0 and group 0xFFFFFFFF
    // are replaced by the configuration type and the audio group.
    ZoVariant::Key parentKey{{0x1234, 0, 0xFFFFFFFF}}; // type and group left to the defaults
    ZoVariant value;
    value.SetKey(parentKey);
    child->SetValue(0x5F6317D5, value);
    child->SetValue(0x5A32A0CE, ZoVariant(true));

    DatabaseDirectoryFiles folder(u"/nonexistent");
    cRecord record({0x99, kConfigurationType, kAudioGroup}, &folder);
    EXPECT_FALSE(mFactory->ReadResource(&record, child.mConfiguration, nullptr, kConfigurationType));
    EXPECT_EQ(child->GetParent(), parent.mConfiguration);
    float pitch = 0.0f, gain = 0.0f;
    EXPECT_TRUE(child->GetFloat(0x71BC3009, pitch));
    EXPECT_EQ(pitch, 2.0f);
    EXPECT_TRUE(child->HasCachedGain()) << "derived values are set";
    // The child has no gain of its own; the 0.5 is inherited from the parent.
    EXPECT_TRUE(child->GetFloat(0x25DF0108, gain));
    EXPECT_EQ(gain, 0.5f);
}

// The good record reads as count 1, id 0xBAF7F4F9, type 10, two zero bytes and the value 3.
// Success hands the caller the only reference; failure must leave the out pointer as it was.
TEST_F(FactoryTest, CreatedFromAPackedRecordOrNotAtAll)
{
    // One uint32 "polyphony" of 3.
    cRecord good({0x77, kConfigurationType, kAudioGroup},
                 std::vector<uint8_t>{0, 0, 0, 1, 0xBA, 0xF7, 0xF4, 0xF9, 0, 10, 0, 0, 0, 0, 0, 3});
    IResourceObject* made = nullptr;
    ASSERT_TRUE(mFactory->CreateResource(&good, &made, nullptr, kConfigurationType));
    auto* configuration = dynamic_cast<ResourceConfiguration*>(made);
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(configuration->GetReferenceCount(), 1);
    EXPECT_EQ(configuration->GetResourceKey(), Zo::ResourceKey({0x77, kConfigurationType, kAudioGroup}));
    uint32_t polyphony = 0;
    EXPECT_TRUE(configuration->GetUInt32(0xBAF7F4F9, polyphony));
    EXPECT_EQ(polyphony, 3u);
    made->Release();

    // The count promises one property, but the data ends after one byte of its id.
    cRecord truncated({0x78, kConfigurationType, kAudioGroup}, std::vector<uint8_t>{0, 0, 0, 1, 0xBA});
    // A marker address, only compared and not dereferenced, shows whether a failed call writes to
    // the out pointer.
    IResourceObject* untouched = reinterpret_cast<IResourceObject*>(uintptr_t(0x10));
    EXPECT_FALSE(mFactory->CreateResource(&truncated, &untouched, nullptr, kConfigurationType));
    EXPECT_EQ(untouched, reinterpret_cast<IResourceObject*>(uintptr_t(0x10)));
}

// b already has a as its parent. If a took b as well, the chain would run a, b, a and a walk up
// the parents would not end, so the read has to refuse and leave a without a parent.
TEST_F(FactoryTest, ACycleThroughTheParentKeyFailsTheRead)
{
    Held a({0xA, kConfigurationType, kAudioGroup});
    Held b({0xB, kConfigurationType, kAudioGroup});
    ASSERT_TRUE(b->SetParent(a.mConfiguration));
    // With b in the cache the parent key can be resolved, so the failure is due to the cycle and
    // not to a missing parent.
    mCache.mObjects = {b.mConfiguration};
    // One record: "parent" as a single key, its 16-byte payload in the writer's order.
    cRecord record({0xA, kConfigurationType, kAudioGroup},
                   std::vector<uint8_t>{0, 0, 0, 1, 0x5F, 0x63, 0x17, 0xD5, 0, 32, 0, 0,    //
                                        0x0B, 0, 0, 0, 0x62, 0xF6, 0xB9, 0x02, 0xEE, 0x07, //
                                        0x14, 0x02, 0, 0, 0, 0});
    // The payload 0B 00 00 00, 62 F6 B9 02, EE 07 14 02 is instance 0xB, type 0x02B9F662 and group
    // 0x021407EE, filled up with four zero bytes.
    EXPECT_FALSE(mFactory->ReadResource(&record, a.mConfiguration, nullptr, kConfigurationType));
    EXPECT_EQ(a->GetParent(), nullptr);
    b->SetParent(nullptr);
}

// The properties are set in a different order than they are written, which is by ascending id. An
// array takes the plural type word, floats get three decimals, and a line ends in CR LF.
TEST_F(FactoryTest, TextFormHasOneLinePerOwnPropertyInIdOrder)
{
    mNames.RegisterName(0x12D2A4D4, "is3d");
    mNames.RegisterName(0x25DF0108, "gain");
    mNames.RegisterName(0x701ED91E, "samples");
    const Zo::ResourceKey sample{0x5A5A, kConfigurationType, kAudioGroup};
    // The name belongs to the full key, while the key stored below has zero for type and group.
    // Writing has to fill these in to find the name, and it drops the extension: footstep_a.vt
    // becomes footstep_a.
    mResources.SetKeyName(sample, u"footstep_a.vt");

    Held parent;
    parent->SetValue(0x71BC3009, ZoVariant(2.0f)); // inherited: not written
    Held c;
    ASSERT_TRUE(c->SetParent(parent.mConfiguration));
    c->SetValue(0x25DF0108, ZoVariant(0.5f));
    c->SetValue(0x12D2A4D4, ZoVariant(true));
    const Zo::ResourceKey stored{0x5A5A, 0, 0};
    ZoVariant samples;
    samples.Assign(kVariantTypeKey, kVariantFlagArray | kVariantFlagHeap, &stored, 12, 1);
    c->SetValue(0x701ED91E, samples);

    cRecord record({}, nullptr);
    ASSERT_TRUE(mFactory->WriteResource(c.mConfiguration, &record, nullptr, kConfigurationType));
    EXPECT_EQ(record.Text(), "prop bool is3d true\r\nprop float gain 0.500\r\nprop keys samples footstep_a\r\n");
    uint32_t count = 0;
    const Zo::ResourceKey* keys = nullptr;
    ASSERT_TRUE(c->GetKeyArray(0x701ED91E, count, keys));
    EXPECT_EQ(keys[0], stored) << "the stored key is not changed by writing";
    EXPECT_FALSE(c->IsRecomputing());

    cRecord other({}, nullptr);
    EXPECT_FALSE(mFactory->WriteResource(c.mConfiguration, &other, nullptr, 0x02C9EFF2)) << "only one type is written";
}

TEST_F(FactoryTest, TextFormOfNumbersAndItsFailures)
{
    mNames.RegisterName(0xBAF7F4F9, "polyphony");
    mNames.RegisterName(0x1E4DB1EB, "attenuation");
    Held c;
    // All 32 bits are set, and the number is printed as signed, which gives -1.
    c->SetValue(0xBAF7F4F9, ZoVariant(uint32_t(4294967295u)));
    const float curve[3] = {0.0f, 0.25f, 1.0f};
    ZoVariant attenuation;
    attenuation.Assign(kVariantTypeFloat, kVariantFlagArray | kVariantFlagHeap, curve, 4, 3);
    c->SetValue(0x1E4DB1EB, attenuation);
    cRecord record({}, nullptr);
    ASSERT_TRUE(mFactory->WriteResource(c.mConfiguration, &record, nullptr, kConfigurationType));
    EXPECT_EQ(record.Text(), "prop floats attenuation 0.000 0.250 1.000\r\nprop uint polyphony -1\r\n");

    // A property without a name stops the writing; the lines before it stay.
    c->SetValue(0x1F000000, ZoVariant(1.0f)); // between the two ids
    // 0x1F000000 sorts after 0x1E4DB1EB and before 0xBAF7F4F9, so attenuation is already written
    // and polyphony is not reached.
    cRecord partial({}, nullptr);
    EXPECT_FALSE(mFactory->WriteResource(c.mConfiguration, &partial, nullptr, kConfigurationType));
    EXPECT_EQ(partial.Text(), "prop floats attenuation 0.000 0.250 1.000\r\n");

    // A key with no file name fails too.
    Held keyed;
    mNames.RegisterName(0x51997DB2, "soundtype");
    ZoVariant key;
    key.SetKey(ZoVariant::Key{{0x4444, 0, 0}});
    keyed->SetValue(0x51997DB2, key);
    cRecord unnamed({}, nullptr);
    EXPECT_FALSE(mFactory->WriteResource(keyed.mConfiguration, &unnamed, nullptr, kConfigurationType));
    // Not even the start of the line is there, so the file name has to be found before any text of
    // the property goes out.
    EXPECT_EQ(unnamed.Text(), "");
}

// A lookup of "parent" that includes inherited values would find key 0x6 in the header's parent
// and move the child to the grandparent. Only the child's own property may replace the parent, so
// it has to stay with 0x5.
TEST_F(FactoryTest, AParentFromTheHeaderStaysWhenTheConfigurationNamesNone)
{
    // The header's parent has a "parent" of its own; the child names none.
    Held grandparent({0x6, kConfigurationType, kAudioGroup});
    Held parent({0x5, kConfigurationType, kAudioGroup});
    ZoVariant key;
    key.SetKey(ZoVariant::Key{{0x6, kConfigurationType, kAudioGroup}});
    parent->SetValue(0x5F6317D5, key);
    ASSERT_TRUE(parent->SetParent(grandparent.mConfiguration));
    mCache.mObjects = {parent.mConfiguration, grandparent.mConfiguration};

    // The top bit of the first word announces a parent key, and the remaining bits give zero
    // properties. The key that follows is instance 5, type 0x02B9F662 and group 0x021407EE.
    cRecord record({0x7, kConfigurationType, kAudioGroup},
                   std::vector<uint8_t>{0x80, 0, 0, 0, 0, 0, 0, 5, 0x02, 0xB9, 0xF6, 0x62, 0x02, 0x14, 0x07, 0xEE});
    IResourceObject* made = nullptr;
    ASSERT_TRUE(mFactory->CreateResource(&record, &made, nullptr, kConfigurationType));
    auto* child = dynamic_cast<ResourceConfiguration*>(made);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetParent(), parent.mConfiguration);
    made->Release();
}
