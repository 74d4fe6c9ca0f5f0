// The sample effects package of the data folder loads through the resource manager.
#include "effects/components/EffectsRegistration.h"
#include "effects/components/SampleCollection.h"
#include "effects/components/Attach.h"
#include "effects/components/EmitterDescriptions.h"
#include "effects/components/ModelComponent.h"
#include "effects/components/Ribbon.h"
#include "effects/components/ParticlesDescription.h"
#include "effects/components/SmallDescriptions.h"

#include "effects/IGraphicsHost.h"
#include "effects/core/CollectionResource.h"
#include "effects/core/EffectCollection.h"

#include "app/resources/ResourceManager.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "app/resources/tests/ResourceTestSupport.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Plexa;

// Registers a package, a cache and a collection factory with a resource manager, loads the sample
// collection through them, then checks names, description tables and one raw image record. The
// expected numbers mirror what the sample pack contains, so a new effect or description there
// needs its count or index changed here too.
TEST(SampleEffectsPackage, LoadsThroughTheResourceManagerWithTheHubsNames)
{
    RegisterEffectsTypes();
    auto* package = new DatabasePackedFile();
    package->AddRef();
    package->Init();
    // The package is read from the build's data folder, so it has to be built before the test
    // runs; the path is added to the failure text for that case.
    const std::string path = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/Effects/Sample.package";
    package->SetPath(ConvertToString16FromString8(path).c_str());
    ASSERT_TRUE(package->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false)) << path;

    ResourceManager resources;
    ASSERT_TRUE(resources.Initialize());
    KeepingCache cache;
    resources.RegisterDatabase(true, package, 0);
    resources.RegisterCache(true, &cache, 0);
    // The slot yields a maker function, and the second call makes the factory. The test holds a
    // reference to it until the Release at the end.
    IResourceFactory* factory = CollectionFactoryMakerSlot()();
    resources.RegisterFactory(true, factory, 0);

    cEffectCollection* collection = GetEffectCollection(SampleCollectionInstance(), &resources);
    ASSERT_NE(collection, nullptr);
    // A name that isn't found gives a negative index, so 0 or more means present.
    for (const char* name : {"broken_effect", "hazard_blizzard", "cryosfootstep", "puddle_stomp",
                             "diving_water_splash", "wading_water_foam", "overdrive_end", "sample_spark", "sample_banded",
                             "sample_trail", "sample_model", "sample_attach", "sample_embers", "sample_disc",
                             "sample_chime", "sample_sequence"})
        EXPECT_GE(collection->FindEffectIndex(name), 0) << name;
    // Exact counts also catch a description stored twice, which a lookup by index would not show.
    for (uint32_t type : {3u, 6u, 7u, 8u, 9u, 10u, 11u, 14u, 15u})
        EXPECT_EQ(collection->DescriptionCount(type), 1u) << type;
    // Two sequences, sounds and distributes: the splash's and the sample sequence's of the
    // disc (effect 13) and the chime (effect 14).
    for (uint32_t type : {4u, 5u, 13u})
        EXPECT_EQ(collection->DescriptionCount(type), 2u) << type;
    // The arguments are the index within a type, then the type: this is the second description of
    // type 4. The splash's sequence comes first, at index 0.
    const auto* steps = static_cast<const SequenceDescription*>(collection->GetDescription(1, 4));
    // Stops the test here if the steps are missing, since the next lines index into them.
    ASSERT_EQ(steps->mSteps.size(), 2u);
    // Steps refer to effects by index, not by name, so this shows that the stored numbers still
    // point at the right effects after loading.
    EXPECT_EQ(steps->mSteps[0].mEffectIndex, collection->FindEffectIndex("sample_disc"));
    EXPECT_EQ(steps->mSteps[1].mEffectIndex, collection->FindEffectIndex("sample_chime"));
    EXPECT_EQ(collection->FindEffectIndex("sample_disc"), 13);
    EXPECT_EQ(static_cast<const DistributeDescription*>(collection->GetDescription(1, 13))->mByte3, 1);
    // The embers' meta particles (with their death effect and floor quad) and the fast
    // particles they carry beside the blizzard's.
    EXPECT_EQ(collection->DescriptionCount(2), 2u);
    EXPECT_EQ(collection->DescriptionCount(12), 2u);
    const auto* embers = static_cast<const MetaParticlesDescription*>(collection->GetDescription(1, 2));
    EXPECT_EQ(embers->mValue5, 2);
    ASSERT_EQ(embers->mSurfaces.size(), 1u);
    EXPECT_EQ(embers->mSurfaces[0].mSurfaceKey, 0x8E88FAB0u);
    // The attach block stores no bytes per description: it reads back with the defaults.
    EXPECT_EQ(static_cast<const AttachDescription*>(collection->GetDescription(0, 15))->mChildIndex, -1);
    EXPECT_EQ(static_cast<const RibbonDescription*>(collection->GetDescription(0, 14))->mSegments, 30);
    EXPECT_EQ(static_cast<const ModelDescription*>(collection->GetDescription(0, 8))->mModulators.size(), 1u);
    EXPECT_EQ(collection->ResourceDescriptionCount(1), 1u);
    EXPECT_EQ(collection->DescriptionCount(1), 3u); // frost, splash, sparks
    EXPECT_EQ(collection->ResourceDescriptionCount(0), 2u); // the pattern and the height map
    for (const char* name : {"cryosfootstep", "puddle_stomp", "diving_water_splash", "sample_spark"}) {
        const EffectRecord& record = collection->Effects()[size_t(collection->FindEffectIndex(name))];
        // Type 1 is the particles description, and these four effects list it as their last
        // component.
        EXPECT_EQ(record.mComponents.back().mType, 1u) << name;
    }
    // The banded effect: four LOD distances, a flag-conditioned entry and a two-entry group.
    const EffectRecord& banded = collection->Effects()[size_t(collection->FindEffectIndex("sample_banded"))];
    EXPECT_EQ(banded.mLodDistances.size(), 4u);
    ASSERT_EQ(banded.mComponents.size(), 5u);
    // Entry 2 is the flag-conditioned one, tied to the lowest application flag bit.
    EXPECT_EQ(banded.mComponents[2].mAppFlagMask, 1u);
    EXPECT_EQ(banded.mComponents[3].mChoiceGroup, banded.mComponents[4].mChoiceGroup);
    // The weights of the group's two entries share out a whole of 65536 (0x10000), leaving no
    // remainder in which neither is chosen.
    EXPECT_EQ(banded.mComponents[3].mProbability + banded.mComponents[4].mProbability, 65536);

    // The height map's image: an image-data record (all numbers big-endian: version 0, width,
    // height, format 1, byte count) with 16 x 16 bytes of 8 x + 4 y.
    const SampleImage heights = SampleHeightImage();
    // The record is opened from the package itself, past the manager and its factory, so the bytes
    // compared are the stored ones.
    IDatabaseRecord* record = nullptr;
    ASSERT_TRUE(package->OpenRecord({heights.mInstance, 0x03E421EC, heights.mGroup}, &record, Zo::IO::kAccessFlagRead,
                                    6, true, nullptr));
    Zo::IO::IStream* stream = record->GetStream();
    // The bytes are copied out before the record is closed and released, so nothing below depends
    // on its stream.
    std::vector<uint8_t> bytes(size_t(stream->GetSize()));
    ASSERT_EQ(stream->Read(bytes.data(), bytes.size()), bytes.size());
    record->Close();
    record->Release();
    ASSERT_EQ(bytes.size(), 20u + 256u);
    // Five 32-bit numbers: 0, 16, 16, 1 and 256, the last written as the bytes 0, 0, 1, 0. A
    // little-endian writer would fail here.
    const uint8_t header[20] = {0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 16, 0, 0, 0, 1, 0, 0, 1, 0};
    EXPECT_TRUE(std::equal(header, header + 20, bytes.begin()));
    // The pixels follow the 20 header bytes row by row, so cell (x, y) is at 20 + 16 y + x. Here 8
    // * 1 + 4 * 0 = 8.
    EXPECT_EQ(bytes[20 + 1], 8);            // cell (1, 0)
    // The last byte of the record, at 20 + 255 = 275: 8 * 15 + 4 * 15 = 180. Swapped axes would
    // still pass here but fail at cell (1, 0).
    EXPECT_EQ(bytes[20 + 16 * 15 + 15], 180); // cell (15, 15)
    const auto* splash = static_cast<const ParticlesDescription*>(collection->GetDescription(1, 1));
    // The splash finds its height map by the hash of the image's name, so renaming the image
    // breaks the link unless both change.
    EXPECT_EQ(splash->mCollideMapKey, Zo::StdC::FNV1HashString8NoCase("sample_heights"));

    // Teardown undoes the registrations while the factory, the cache on the stack and the package
    // still exist. The manager is shut down before the package is closed.
    resources.RegisterFactory(false, factory, 0);
    factory->Release();
    resources.RegisterCache(false, &cache, 0);
    resources.RegisterDatabase(false, package, 0);
    resources.Shutdown();
    package->Close();
    package->Release();
}
