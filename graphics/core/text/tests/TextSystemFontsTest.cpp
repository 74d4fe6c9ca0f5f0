// The text system started over the real text engine and the default data's Fonts.package: the
// families the Flash UI asks for reach the packaged faces that stand in for them.

#include "graphics/core/text/TextSystem.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/package/DatabasePackedFile.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/textures/TextureManager.h"
#include "platform/src/graphics/core/device/target/dx9/DeviceLifetime.h"
#include "testing/paths/TestPaths.h"
#include "text/TextEngineService.h"
#include "text/layout/StyleManager.h"
#include "text/layout/StyleSheetParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kStyleSheetType = 0x0248F226;

Zo::ResourceKey FontKey(const std::string& name)
{
    return {Zo::StdC::FNV1HashString8(name.c_str(), Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower),
            kGameFontType, kGameFontGroup};
}

// The record's bytes; empty when the package lacks it.
std::string ReadRecord(IDatabase* package, const Zo::ResourceKey& key)
{
    IDatabaseRecord* record = nullptr;
    if (!package->OpenRecord(key, &record, Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, true, nullptr) ||
        !record)
        return {};
    std::string bytes;
    if (Zo::IO::IStream* stream = record->GetStream(); stream && stream->SetPosition(0)) {
        bytes.resize(stream->GetSize());
        bytes.resize(bytes.empty() ? 0 : stream->Read(bytes.data(), uint32_t(bytes.size())));
    }
    record->Close();
    record->Release();
    return bytes;
}

// The record names of the sheet's font directives, cut at their first dot as the UI cuts them.
void CollectFontRecord(uint32_t wordCount, const char16_t* const* words, void* context)
{
    if (wordCount < 2 || std::u16string(words[0]) != u"font")
        return;
    std::u16string value(words[1]);
    value.resize(std::min(value.size(), value.find(u'.')));
    static_cast<std::vector<std::string>*>(context)->push_back(ConvertToString8FromString16(value));
}

class TextSystemFonts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        compat::d3d9::ResetConfig();
        ASSERT_EQ(tz::graphics::Initialize(), 1);
        tz::graphics::DeviceSettings settings{};
        settings.InitForResolution(4);
        ASSERT_EQ(tz::graphics::CreateDevice(settings), 1);
        mTextures = new cTextureManager;
        mTextures->AddRef();
        ASSERT_TRUE(mTextures->Initialize());

        mBeforeResources = ResourceManager::Set(mResources);
        mPackage->AddRef();
        mPackage->Init();
        const std::string path = QmTest::TestPath("QM_BUILD_DATA_DIR") + "/Fonts.package";
        mPackage->SetPath(ConvertToString16FromString8(path).c_str());
        ASSERT_TRUE(mPackage->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionDefault, false)) << path;
        mResources->RegisterDatabase(true, mPackage, 100);
    }
    void TearDown() override
    {
        mSystem.Stop();
        mResources->RegisterDatabase(false, mPackage, 100);
        mPackage->Close();
        mPackage->Release();
        ResourceManager::Set(mBeforeResources);
        mResources->Release();
        mTextures->Shutdown();
        mTextures->Release();
        tz::graphics::Shutdown();
    }

    cTextureManager* mTextures = nullptr;
    ResourceManager* mResources = new ResourceManager;
    ResourceManager* mBeforeResources = nullptr;
    DatabasePackedFile* mPackage = new DatabasePackedFile();
    cTextSystem mSystem;
};

struct Face
{
    std::u16string family;
    float weight;
    int32_t style;
};

bool operator==(const Face& a, const Face& b)
{
    return a.family == b.family && a.weight == b.weight && a.style == b.style;
}

std::ostream& operator<<(std::ostream& out, const Face& face)
{
    return out << ConvertToString8FromString16(face.family) << " " << face.weight << " " << face.style;
}

// The face the server gives a Flash text request (smoothed, 12 points) for family at weight.
Face FaceFor(ZoText::IFontServer* fonts, const char* family, float weight)
{
    ZoText::TextStyle request;
    request.SetFamily(family);
    request.mSize = 12.0f;
    request.mWeight = weight;
    request.mSmooth = 1;
    ZoText::IFont* font = fonts->GetFont(&request, nullptr, 0, u'A', -1, false);
    ZoText::FontDescription d;
    Face face{u"", 0.0f, -1};
    if (font && font->GetDescription(d))
        face = {d.mFamily, d.mWeight, d.mStyle};
    if (font)
        font->Release();
    return face;
}

} // namespace

// The stand-ins' own family names (name table, name 1, as fc-scan gives them): DejaVuSans-Bold
// "DejaVu Sans", NimbusSansNarrow-Bold and -Regular "Nimbus Sans Narrow", DejaVuSansCondensed-
// Bold "DejaVu Sans Condensed"; bold by their head table's bold bit. None of them is named as
// the Flash UI asks, so each request goes to its stand-in's family by alias, and the score
// decides within the family: the regular 400 face loses nothing on weight for a 400 request,
// the bold one 0.25 x 300 = 75.
TEST_F(TextSystemFonts, TheFlashFamiliesFindTheirPackagedStandIns)
{
    // The program's text engine, as its start installs it (no Windows folder: no system fonts).
    ZoText::InstallTextEngine("");
    ZoText::ITextEngine* engine = ZoText::GetTextEngine();
    ASSERT_NE(engine, nullptr);
    cTextSystem::Settings settings;
    settings.textures = mTextures;
    ASSERT_TRUE(mSystem.Start(engine, settings));
    ZoText::IFontServer* fonts = engine->GetCurrentFontServer();
    ASSERT_NE(fonts, nullptr);

    // The game fonts alone: the body family has its bold only.
    EXPECT_EQ(FaceFor(fonts, "ZoHelveticaNeueLT Com 57 Cn DS", 400.0f), (Face{u"Nimbus Sans Narrow", 700.0f, 0}));
    EXPECT_EQ(FaceFor(fonts, "Zo Pirulen Rg DS", 400.0f), (Face{u"DejaVu Sans", 700.0f, 0}));
    // The first family of the map ("dejavu sans") is not the Cyrillic face's.
    EXPECT_EQ(FaceFor(fonts, "Zo HelveticaNeue Con Bold Cyr D", 400.0f),
              (Face{u"DejaVu Sans Condensed", 700.0f, 0}));

    // The UI style sheet's font directives name the body's regular; the UI hands those records
    // to the font server.
    const std::string sheet = ReadRecord(
        mPackage,
        {Zo::StdC::FNV1HashString8("UITextStyles", Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower),
         kStyleSheetType, kGameFontGroup});
    ASSERT_FALSE(sheet.empty());
    ZoText::StyleManager styles;
    ZoText::StyleSheetParser parser(&styles, sheet.data(), sheet.data() + sheet.size());
    std::vector<std::string> records;
    parser.mAtRuleCallback = &CollectFontRecord;
    parser.mAtRuleContext = &records;
    ASSERT_TRUE(parser.Parse());
    ASSERT_EQ(records, std::vector<std::string>{"ZoHelveticaNeueLTCom-CnDS"});
    ASSERT_TRUE(fonts->AddFontResource(FontKey(records[0])));

    EXPECT_EQ(FaceFor(fonts, "ZoHelveticaNeueLT Com 57 Cn DS", 400.0f), (Face{u"Nimbus Sans Narrow", 400.0f, 0}));
    EXPECT_EQ(FaceFor(fonts, "zohelveticaneuelt com 57 cn ds", 400.0f), (Face{u"Nimbus Sans Narrow", 400.0f, 0}));
    EXPECT_EQ(FaceFor(fonts, "ZoHelveticaNeueLT Com 57 Cn DS", 700.0f), (Face{u"Nimbus Sans Narrow", 700.0f, 0}));
    EXPECT_EQ(FaceFor(fonts, "Zo Pirulen Rg DS", 400.0f), (Face{u"DejaVu Sans", 700.0f, 0}));
}
