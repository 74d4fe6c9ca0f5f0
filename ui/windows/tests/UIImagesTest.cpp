// The UI image atlas and the image handler over a texture manager of a few textures.

#include "ui/windows/render/UIImageAtlas.h"
#include "ui/windows/render/UIImageHandler.h"
#include "ui/windows/widgets/UIButtons.h"

#include "app/kernel/render/ITextureManager.h"
#include "ui/controls/button/ButtonDrawables.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/framework/Drawables.h"
#include "ui/controls/framework/SerializationTypes.h"
#include "ui/windows/core/WindowCreation.h"
#include "ui/windows/root/UILayoutsService.h"
#include "ui/windows/testing/SizedTexture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using namespace OV::UI;

namespace {

// The fake manager below answers for this type and no other. A load whose key carries type 0 or
// 0x00B1B104 can therefore succeed only if the code under test puts this type in first.
constexpr uint32_t kPng = 0x2F7D0004u;

// Written by Python's struct ('>I' version 1, then '>6I4f2I' per record): image 0x11 at
// (0, 0.5)-(0.25, 1) of texture 0x99, 64 x 32; image 0x12 at (0.5, 0)-(1, 0.5) of 0x99,
// 128 x 128; image 0x11 again (texture 0x77); then 20 bytes, a record cut short. All keys of
// type 0x2F7D0004, group 0x40.
const std::vector<uint8_t> kAtlas = {
    0x00, 0x00, 0x00, 0x01, 0x2F, 0x7D, 0x00, 0x04, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x11,
    0x2F, 0x7D, 0x00, 0x04, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x99, 0x00, 0x00, 0x00, 0x00,
    0x3F, 0x00, 0x00, 0x00, 0x3E, 0x80, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40,
    0x00, 0x00, 0x00, 0x20, 0x2F, 0x7D, 0x00, 0x04, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x12,
    0x2F, 0x7D, 0x00, 0x04, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x99, 0x3F, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80,
    0x00, 0x00, 0x00, 0x80, 0x2F, 0x7D, 0x00, 0x04, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x11,
    0x2F, 0x7D, 0x00, 0x04, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x77, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x05,
    0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x05,
};

using cFakeTexture = UIWindowsTesting::cSizedTexture;

// Stands in for the texture manager and owns its textures. It keeps them at the use count they are
// built with, so a count above 1 after a test means that an image still holds its texture.
class cFakeTextureManager final : public ITextureManager
{
public:
    ::ITexture* GetTexture(Zo::ResourceKey key, uint32_t) override
    {
        // The map is keyed by instance alone, so type and group are compared here. A key with the
        // right instance but another type or group falls through to null.
        for (auto& [instance, texture] : mTextures)
            if (key.mInstance == instance && key.mType == kPng && key.mGroup == 0x40) {
                // The caller receives a use of its own and must give it back. Without this line,
                // releasing an image would take away the texture's own use, and the closing checks
                // for a count of 1 would fail.
                texture->AddUse();
                return texture.get();
            }
        // Instance 0x66 ends here in the fixture's tests, which is how they reach the
        // missing-texture paths.
        return nullptr;
    }
    std::map<uint32_t, std::unique_ptr<cFakeTexture>> mTextures;
};

TEST(UIImageAtlasTest, RecordsLoadToTheEndAndTheFirstOfARepeatedKeyStays)
{
    UIImageAtlas atlas;
    // The stream is 4 + 3 * 48 + 20 = 168 bytes. The result counts entries added, not records
    // read: the third record repeats a key and the last 20 bytes are less than one record, so 2 is
    // left.
    EXPECT_EQ(atlas.Read(kAtlas.data(), kAtlas.size()), 2u);
    EXPECT_EQ(atlas.Size(), 2u);
    const UIImageAtlasEntry* first = atlas.Find({0x11, kPng, 0x40});
    ASSERT_NE(first, nullptr);
    // Had the later record replaced the first, the texture would be 0x77 and the size 1 x 1.
    EXPECT_EQ(first->mTexture, (Zo::ResourceKey{0x99, kPng, 0x40})) << "the first record of 0x11 stays";
    // The rectangle is kept as left, top, right, bottom. Its values are exact binary fractions, so
    // they can be compared without a tolerance.
    EXPECT_EQ(first->mRect[1], 0.5f);
    EXPECT_EQ(first->mRect[2], 0.25f);
    EXPECT_EQ(first->mWidth, 64u);
    EXPECT_EQ(first->mHeight, 32u);
    // Both keys differ from a stored one in a single word, which shows that the lookup compares
    // the type and the group as well as the instance.
    EXPECT_EQ(atlas.Find({0x11, kPng + 1, 0x40}), nullptr) << "the type word counts";
    EXPECT_EQ(atlas.Find({0x11, kPng, 0x41}), nullptr);

    // Another version loads nothing; a stream shorter than a record after the version adds
    // nothing either.
    for (uint32_t version : {0u, 2u}) {
        std::vector<uint8_t> other = kAtlas;
        // The version is stored big-endian, so byte 3 is its low byte. Changing that byte alone
        // turns version 1 into 0 or 2 and leaves the records intact.
        other[3] = uint8_t(version);
        UIImageAtlas empty;
        EXPECT_EQ(empty.Read(other.data(), other.size()), 0u) << version;
    }
    UIImageAtlas cut;
    // 47 bytes after the version are one short of a record. The next call passes 3 bytes, too few
    // even for the version word.
    EXPECT_EQ(cut.Read(kAtlas.data(), 4 + 47), 0u);
    EXPECT_EQ(cut.Read(kAtlas.data(), 3), 0u);
}

TEST(UIImageAtlasTest, TheWriterGivesTheStoredForm)
{
    const std::vector<UIImageAtlasEntry> entries = {
        {{0x11, kPng, 0x40}, {0x99, kPng, 0x40}, {0.0f, 0.5f, 0.25f, 1.0f}, 64, 32},
        {{0x12, kPng, 0x40}, {0x99, kPng, 0x40}, {0.5f, 0.0f, 1.0f, 0.5f}, 128, 128},
    };
    // The expected bytes are the version word and the first two records, 4 + 2 * 48 = 100 bytes.
    // The writer thus has to produce the version itself and the big-endian order that the reader
    // takes.
    EXPECT_EQ(WriteImageAtlasRecord(entries), std::vector<uint8_t>(kAtlas.begin(), kAtlas.begin() + 4 + 2 * 48));
}

// Installs the fake texture manager and fills the shared image atlas around each test. Both are
// reached through global functions, so TearDown has to undo them.
class UIImageHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Image 0x12 covers half of this 256 x 64 texture each way, which is 128 x 32 texels, yet
        // its record says 128 x 128. The tests expect the recorded size, so it is not worked out
        // from the rectangle.
        mTextures.mTextures[0x99] = std::make_unique<cFakeTexture>(256, 64);
        mTextures.mTextures[0x55] = std::make_unique<cFakeTexture>(40, 30);
        SetUITextureManager(&mTextures);
        GetImageAtlas().Read(kAtlas.data(), kAtlas.size());
    }
    void TearDown() override
    {
        // The atlas outlives the fixture. Entries left in it would be found by later tests.
        ClearImageAtlas();
        // The installed pointer refers to a member of this fixture, which is destroyed after
        // TearDown, so it must not stay set.
        SetUITextureManager(nullptr);
    }
    cFakeTextureManager mTextures;
};

TEST_F(UIImageHandlerTest, ImagesTakeTheAtlasRectangleOrTheWholeTexture)
{
    struct Case
    {
        uint32_t mInstance;
        int32_t mAskedWidth, mAskedHeight;
        bool mHandled;
        int32_t mWidth, mHeight;
        // The atlas stores corners while an image keeps an origin and an extent. For 0x11 the
        // corners (0, 0.5)-(0.25, 1) become the origin (0, 0.5) and the extent 0.25 - 0 = 0.25 by
        // 1 - 0.5 = 0.5.
        float mRect[4]; // u, v origin and extent
        bool mTextured;
    };
    // An asked size of -1 x -1 means the picture's own size. An atlas entry overrides the asked
    // size, which is why 500 x 500 still gives 64 x 32, while a plain texture is taken at the size
    // asked.
    const Case cases[] = {
        {0x11, 500, 500, true, 64, 32, {0.0f, 0.5f, 0.25f, 0.5f}, true},  // the atlas wins
        {0x12, -1, -1, true, 128, 128, {0.5f, 0.0f, 0.5f, 0.5f}, true},
        {0x55, -1, -1, true, 40, 30, {0.0f, 0.0f, 1.0f, 1.0f}, true},     // the texture's size
        {0x55, 10, 20, true, 10, 20, {0.0f, 0.0f, 1.0f, 1.0f}, true},     // the size asked
        {0x66, -1, -1, false, 1, 1, {0.0f, 0.0f, 1.0f, 1.0f}, false},     // no texture
    };
    for (const Case& c : cases) {
        // Set to true beforehand, so the 0x66 row passes only if the reader writes false itself.
        bool handled = true;
        Zo::IClassObject* object =
            ReadImageProperty(Zo::AxlWin::kTypeImage, {c.mInstance, kPng, 0x40}, c.mAskedWidth, c.mAskedHeight, handled);
        auto* image = Zo::AxlWin::AsImage(object);
        // This holds for 0x66 too: a missing texture gives an untextured 1 x 1 placeholder image,
        // and the failure shows in the handled flag rather than in a null result.
        ASSERT_NE(image, nullptr) << c.mInstance;
        EXPECT_EQ(handled, c.mHandled) << c.mInstance;
        int32_t width = 0, height = 0;
        image->GetPixelSize(width, height);
        EXPECT_EQ(width, c.mWidth) << c.mInstance;
        EXPECT_EQ(height, c.mHeight) << c.mInstance;
        const Zo::AxlWin::ImageFields& f = image->Fields();
        EXPECT_EQ(f.mUOrigin, c.mRect[0]) << c.mInstance;
        EXPECT_EQ(f.mVOrigin, c.mRect[1]) << c.mInstance;
        EXPECT_EQ(f.mUExtent, c.mRect[2]) << c.mInstance;
        EXPECT_EQ(f.mVExtent, c.mRect[3]) << c.mInstance;
        EXPECT_EQ(image->GetTexture() != nullptr, c.mTextured) << c.mInstance;
        if (c.mTextured) {
            EXPECT_NE(image->GetTexture()->GetRaster(), nullptr);
        }
        // The reader hands over a reference. Releasing it lets the image go and with it the
        // image's use of the texture, which the counts after the loop rely on.
        object->Release();
    }
    // Every use the images took went back with them.
    EXPECT_EQ(mTextures.mTextures[0x99]->GetUseCount(), 1);
    // The count of 1 is the texture's own use, the one it had before any image was made.
    EXPECT_EQ(mTextures.mTextures[0x55]->GetUseCount(), 1);
}

TEST_F(UIImageHandlerTest, TexturePropertiesAndTheLayoutReadersSlots)
{
    bool handled = false;
    Zo::IClassObject* texture = ReadImageProperty(Zo::AxlWin::kTypeTexture, {0x55, kPng, 0x40}, -1, -1, handled);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(handled);
    EXPECT_NE(texture->AsInterface(Zo::AxlWin::kIID_ITexture), nullptr);
    texture->Release();
    // A texture property has no placeholder. A missing texture gives null and false, unlike the
    // image property, which gives an object and false.
    EXPECT_EQ(ReadImageProperty(Zo::AxlWin::kTypeTexture, {0x66, kPng, 0x40}, -1, -1, handled), nullptr);
    EXPECT_FALSE(handled);
    // The key names an existing texture, so it is the property type that is turned down here.
    EXPECT_EQ(ReadImageProperty(Zo::AxlWin::kTypeString, {0x55, kPng, 0x40}, -1, -1, handled), nullptr);

    // The handler fills the reader's slot and holds the object until the read ends.
    UIImageHandler* handler = UIImageHandler::Create();
    handler->AddRef();
    Zo::IClassObject* slot = nullptr;
    Zo::AxlWin::ValueRef value;
    // The handler writes its result through this address, as it would into a property slot of a
    // layout being read.
    value.mpAddress = &slot;
    EXPECT_TRUE(handler->ResolveKey(value, Zo::AxlWin::kTypeImage, {0x11, kPng, 0x40}));
    ASSERT_NE(slot, nullptr);
    // False tells the reader that the key was not resolved, although the slot still receives an
    // image that can be used.
    EXPECT_FALSE(handler->ResolveKey(value, Zo::AxlWin::kTypeImage, {0x66, kPng, 0x40})) << "a placeholder";
    EXPECT_NE(slot, nullptr);
    EXPECT_FALSE(handler->ResolveKey(value, Zo::AxlWin::kTypeString, {0x11, kPng, 0x40}));
    // The two are the image of 0x11 and the placeholder for 0x66. The string request added
    // nothing.
    EXPECT_EQ(handler->GetHeldCount(), 2u);
    // The test never releases the slot's object itself; the handler's hold ends here. The slot
    // must not be read afterwards, because nothing in the test keeps its object alive.
    handler->EndLoad();
    EXPECT_EQ(handler->GetHeldCount(), 0u);
    EXPECT_EQ(mTextures.mTextures[0x99]->GetUseCount(), 1);
    handler->Release();

    Zo::AxlWin::Image* image = nullptr;
    EXPECT_TRUE(LoadUIImage({0x55, 0, 0x40}, image)) << "the type is always the png type";
    ASSERT_NE(image, nullptr);
    image->Release();
    // The variable still has the address of the image just released, so the null check that
    // follows proves that a failed load clears its output.
    EXPECT_FALSE(LoadUIImage({0x66, 0, 0x40}, image));
    EXPECT_EQ(image, nullptr);
    EXPECT_FALSE(LoadUIImage({0, kPng, 0x40}, image));
}


// Image buttons over the fixture's images: 0x55 is a 40 x 30 texture, 0x11 and 0x12 the atlas's
// 64 x 32 and 128 x 128 images; 0x66 has no texture.
TEST_F(UIImageHandlerTest, ImageButtonsTakeTheirDrawablesNaturalSize)
{
    using namespace Zo::AxlWin;
    IWindow* parent = CreateUIWindow(nullptr);
    parent->AddRef();
    const float at[2] = {5.0f, 6.0f};
    struct Case
    {
        uint32_t mType;
        float mWidth; // a standard face is one of four cells across its image, a radio one of six
    };
    // The image is 40 x 30. Type 1 divides the width by four, 40 / 4 = 10, and type 3 by six, 40 /
    // 6 = 6.67. The height is not divided and stays 30.
    for (const Case& c : {Case{1, 10.0f}, Case{3, 40.0f / 6.0f}}) {
        WinButton* button = CreateImageButton({0x55, 0, 0x40}, c.mType, 7, at, parent);
        ASSERT_NE(button, nullptr) << c.mType;
        IWindow* window = button->GetWindow();
        EXPECT_EQ(button->GetButtonType(), c.mType);
        ASSERT_NE(button->GetButtonDrawable(), nullptr);
        float size[2] = {};
        EXPECT_TRUE(button->GetButtonDrawable()->GetDimensions(size, 0, 0));
        EXPECT_FLOAT_EQ(window->GetArea().Width(), c.mWidth) << c.mType;
        EXPECT_EQ(window->GetArea().Height(), 30.0f);
        EXPECT_EQ(window->GetArea().mLeft, 5.0f);
        EXPECT_EQ(window->GetArea().mTop, 6.0f);
        EXPECT_EQ(window->GetControlID(), 7u);
        EXPECT_EQ(window->GetShadeColor(), 0xFFFFFFFFu);
        EXPECT_EQ(window->GetFillColor(), 0u);
        for (uint32_t state = 0; state < 8; ++state)
            EXPECT_EQ(button->GetCaptionColor(state), 0xFF000000u) << state;
        // The button has joined the parent, so the test does not release it; it goes with the
        // parent at the end.
        EXPECT_EQ(window->GetParent(), parent);
    }
    EXPECT_EQ(CreateImageButton({0x66, 0, 0x40}, 1, 8, at, parent), nullptr) << "no image, no button";

    // Eight state images: the first gives the size; a missing one leaves its state empty.
    OV::UI::StateImageButtonDescription description;
    // The three keys cover an image that sets the size, one of another size and one that cannot be
    // loaded. The remaining states keep their default keys.
    description.mImages[0] = {0x11, 0, 0x40};
    description.mImages[1] = {0x12, 0, 0x40};
    description.mImages[2] = {0x66, 0, 0x40};
    WinButton* states = CreateStateImageButton(description, 3, 9, at, nullptr);
    ASSERT_NE(states, nullptr);
    // This button has no parent to hold it, so the test takes a reference and drops it once the
    // checks are done.
    states->AddRef();
    auto* drawable = static_cast<StdDrawable*>(states->GetWindow()->GetDrawable()->AsInterface(kIID_IStdDrawable));
    ASSERT_NE(drawable, nullptr);
    int32_t width = 0, height = 0;
    ASSERT_NE(drawable->GetImage(1), nullptr);
    drawable->GetImage(1)->GetPixelSize(width, height);
    // State 1 keeps its own 128 pixels although the window is 64 wide. The size of the first image
    // applies to the window, not to the other images.
    EXPECT_EQ(width, 128);
    EXPECT_EQ(drawable->GetImage(2), nullptr);
    // The type is 3 again, but the width is the full 64 and not a sixth of it: here an image is
    // one whole face, not a strip of cells.
    EXPECT_EQ(states->GetWindow()->GetArea().Width(), 64.0f);
    EXPECT_EQ(states->GetWindow()->GetArea().Height(), 32.0f);
    EXPECT_EQ(drawable->GetHitMask(), nullptr) << "no resource manager, no hit mask";
    states->Release();

    // A state's image is loaded at the window's size, rounded: 10.4 x 19.6 asks for 10 x 20.
    IWindow* plain = CreateUIWindow(parent);
    // The two fractions tell rounding from its neighbours: cutting off would give 10 x 19 and
    // rounding up 11 x 20.
    plain->SetSize(10.4f, 19.6f);
    EXPECT_TRUE(OV::UI::SetButtonStateImageFromKey(plain, {0x55, 0, 0x40}, 2));
    auto* sized = static_cast<StdDrawable*>(plain->GetDrawable()->AsInterface(kIID_IStdDrawable));
    ASSERT_NE(sized, nullptr);
    ASSERT_NE(sized->GetImage(2), nullptr);
    sized->GetImage(2)->GetPixelSize(width, height);
    EXPECT_EQ(width, 10);
    EXPECT_EQ(height, 20);
    EXPECT_FALSE(OV::UI::SetButtonStateImageFromKey(plain, {0x66, 0, 0x40}, 3));
    // A null window is refused with false even though the image itself exists.
    EXPECT_FALSE(OV::UI::SetButtonStateImageFromKey(nullptr, {0x55, 0, 0x40}, 3));

    // A layout window's view takes a picture by its key at the window's size, whatever the
    // key's type: 24 x 16.
    IWindow* shown = CreateUIWindow(parent);
    shown->SetSize(24.0f, 16.0f);
    auto* view = new cUIWindowView(shown);
    view->AddRef();
    // The picture goes into state 0, as the GetImage(0) check below shows. The fake manager has
    // nothing under type 0x00B1B104, so success means that the type was replaced.
    EXPECT_TRUE(view->SetImageFromKey({0x55, 0x00B1B104, 0x40}));
    auto* pictured = static_cast<StdDrawable*>(shown->GetDrawable()->AsInterface(kIID_IStdDrawable));
    ASSERT_NE(pictured, nullptr);
    ASSERT_NE(pictured->GetImage(0), nullptr);
    pictured->GetImage(0)->GetPixelSize(width, height);
    EXPECT_EQ(width, 24);
    EXPECT_EQ(height, 16);
    EXPECT_FALSE(view->SetImageFromKey({0x66, 0x2F7D0004, 0x40})) << "a key without a picture";
    view->Release();
    // Releasing the parent takes its child windows and their drawables with it. It must come
    // before the use count check, since those drawables still hold images of 0x55.
    parent->Release();
    // Every texture use the images took went back with them.
    EXPECT_EQ(mTextures.mTextures[0x55]->GetUseCount(), 1);
}

} // namespace
