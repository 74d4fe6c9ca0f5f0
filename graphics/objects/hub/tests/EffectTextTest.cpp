#include "graphics/objects/hub/EffectText.h"

#include "graphics/objects/game_components/TextComponent.h"
#include "graphics/objects/game_components/TextDescription.h"

#include "effects/tests/support/FakeEffectsDraw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The labels a text effect asks for, by their texts.
class LabelTexts final : public Plexa::Testing::cFakeEffectsDraw, public Plexa::IEffectsTextLabels
{
public:
    bool CreateTextLabel(const char16_t* text, uint64_t, float, uint32_t, uint32_t, int32_t& handle) override
    {
        mTexts.emplace_back(text);
        handle = int32_t(mTexts.size() - 1);
        return true;
    }
    void ReleaseTextLabel(int32_t) override {}
    void SetTextLabelVisible(int32_t, bool) override {}
    void SetTextLabelPlacement(int32_t, const float*, float, float, float, float, float, float, float) override {}
    std::vector<std::u16string> mTexts;
};

// A server event's text ("- 90") and an effects object's text reach the text component as the
// hub's holder, handed over as the effect's object parameter 8 the way the hub hands it.
TEST(EffectText, TheHubsTextHolderIsTheTextATextEffectShows)
{
    for (const char* shown : {"- 90", "Dodge", ""}) {
        SCOPED_TRACE(shown);
        GameComponents::cTextDescription description;
        description.mText = u"own";
        Plexa::IComponent* text = GameComponents::CreateTextComponent(&description);
        ASSERT_NE(text, nullptr);
        LabelTexts labels;
        text->AttachDrawing(&labels, nullptr);
        auto* holder = new cEffectText();
        holder->AddRef();
        holder->mText = shown;
        text->SetObjectParam(8, static_cast<Zo::COM::IRefCount*>(holder));
        holder->Release();
        text->Start(0);
        ASSERT_EQ(labels.mTexts.size(), 1u);
        EXPECT_EQ(labels.mTexts[0], std::u16string(shown, shown + std::char_traits<char>::length(shown)));
        text->Stop(0);
        text->Release();
    }
}

} // namespace
