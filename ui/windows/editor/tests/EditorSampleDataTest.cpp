// The editor's sample data in the default data folder: the random-name configuration with its
// name texts, the swatch tuning list and the reaction choices, read from the packages as the
// program reads them.
#include "ui/windows/editor/RandomNameGenerator.h"

#include "app/kernel/PropertyList.h"
#include "app/resources/IDatabase.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "audio/patches/Clock.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

using OV::Editor::cRandomNameGenerator;

namespace {

// Opens one package of the build's data folder for reading and hands out its records as raw bytes
// or as property lists. The constructor does not report failure itself: mOpen holds the result,
// and a test asserts it before it reads.
class cPackage
{
public:
    explicit cPackage(const char* name)
    {
        mpPackage = new DatabasePackedFile();
        // The destructor gives this reference back after closing the package.
        mpPackage->AddRef();
        mpPackage->Init();
        const std::string path = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/" + name;
        mpPackage->SetPath(ConvertToString16FromString8(path).c_str());
        mOpen = mpPackage->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false);
    }
    ~cPackage()
    {
        mpPackage->Close();
        mpPackage->Release();
    }
    // Fails when the key has no record, the record has no stream, or fewer bytes arrive than the
    // stream's size promises. An empty record succeeds and leaves an empty string.
    bool Read(const Zo::ResourceKey& key, std::string& bytes)
    {
        IDatabaseRecord* record = nullptr;
        if (!mpPackage->OpenRecord(key, &record, Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, true,
                                   nullptr) ||
            !record)
            return false;
        Zo::IO::IStream* stream = record->GetStream();
        const uint32_t size = stream ? stream->GetSize() : 0;
        bytes.resize(size);
        const bool ok = stream && (size == 0 || stream->Read(bytes.data(), size) == size);
        // The result is worked out before this point, so the record is closed and released after a
        // failed read too.
        record->Close();
        record->Release();
        return ok;
    }
    // Returns a list with one reference that the caller must release, or null when the record is
    // missing or does not parse.
    cPropertyList* List(uint32_t instance, uint32_t group)
    {
        std::string bytes;
        IDatabaseRecord* record = nullptr;
        if (!mpPackage->OpenRecord({instance, kPropertyListTypeId, group}, &record, Zo::IO::kAccessFlagRead,
                                   Zo::IO::kDispositionDefault, true, nullptr) ||
            !record)
            return nullptr;
        auto* list = new cPropertyList;
        list->AddRef();
        const bool ok = list->Read(record->GetStream());
        record->Close();
        record->Release();
        if (!ok) {
            // Drops the only reference taken here, so a list that failed to parse is not leaked.
            list->Release();
            return nullptr;
        }
        return list;
    }
    bool mOpen = false;

private:
    DatabasePackedFile* mpPackage = nullptr;
};

} // namespace

TEST(EditorSampleData, RandomNamesComeFromTheSampleLists)
{
    cPackage properties("AppProperties.package");
    cPackage names("EditorNames.package");
    ASSERT_TRUE(properties.mOpen);
    ASSERT_TRUE(names.mOpen);
    cPropertyList* config = properties.List(cRandomNameGenerator::kConfigInstance, cRandomNameGenerator::kConfigGroup);
    ASSERT_NE(config, nullptr);
    // Seeded before the generator is loaded or used, so that choices drawn from this random source
    // repeat from run to run.
    ZoPd::SetRandomSeed(77);
    cRandomNameGenerator generator;
    // The configuration comes from one package and the name texts it refers to from the other,
    // through this callback. The callback captures names by reference, so that package must
    // outlive its use.
    generator.Load(config, [&](const Zo::ResourceKey& key, std::string& bytes) { return names.Read(key, bytes); });
    config->Release();

    // One random name would prove little about the blocked word, so twenty are drawn.
    for (int i = 0; i < 20; ++i) {
        const std::u16string creature = generator.Generate(0x07E1310Au);
        ASSERT_GE(creature.size(), 3u);
        // BAD_DATA has eight characters and would pass the length check above.
        ASSERT_NE(creature, u"BAD_DATA");
        EXPECT_EQ(creature.find(u"Mossgrub"), std::u16string::npos); // blocked
    }
    // The parts category: "<first> <second><third>", a space after the first part only.
    const std::u16string parts = generator.Generate(0x51AA76BBu);
    const size_t space = parts.find(u' ');
    // Asserted because npos + 1 wraps to 0, which would make the next search start from the
    // beginning again.
    ASSERT_NE(space, std::u16string::npos) << ConvertToString8FromString16(parts);
    EXPECT_EQ(parts.find(u' ', space + 1), std::u16string::npos);
    EXPECT_TRUE(parts.ends_with(u"side") || parts.ends_with(u"shire"));
}

TEST(EditorSampleData, SwatchTuningAndReactionChoices)
{
    cPackage properties("AppProperties.package");
    ASSERT_TRUE(properties.mOpen);
    cPropertyList* tuning = properties.List(0x2AB48ADDu, 0x97097E36u);
    ASSERT_NE(tuning, nullptr);
    // Both start at zero, so a getter that returns true without writing its value fails the
    // comparisons below.
    int32_t grid = 0;
    float popup = 0;
    EXPECT_TRUE(cPropertyList::GetInt32(tuning, 0xD29675EBu, grid));
    EXPECT_TRUE(cPropertyList::GetFloat(tuning, 0xD29675EAu, popup));
    EXPECT_EQ(grid, 5);
    EXPECT_FLOAT_EQ(popup, 160.0f);
    tuning->Release();
    // Both reaction choices must hold exactly one event key and an animation value. Which key and
    // which value they hold is left open, so the sample data can change them.
    for (uint32_t instance : {0x0A11ED11u, 0x0A11ED12u}) {
        cPropertyList* choice = properties.List(instance, 0x40606300u);
        ASSERT_NE(choice, nullptr) << instance;
        uint32_t count = 0;
        const Zo::ResourceKey* events = nullptr;
        EXPECT_TRUE(cPropertyList::GetArrayKey(choice, 0xF150FFB0u, count, events));
        EXPECT_EQ(count, 1u);
        uint32_t animation = 0;
        EXPECT_TRUE(cPropertyList::GetUInt32(choice, 0x029EB123u, animation));
        choice->Release();
    }
}
