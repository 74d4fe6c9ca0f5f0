/*
 * Shows one text label while the component runs and animates its size, colour and alpha over a
 * life fraction. AttachDrawing has to supply the label interface before Start, otherwise no label
 * is made and the component stays inactive. Start and SetObjectParam both build the label through
 * CreateLabel, and Stop releases it. A label of -1 means there is none. SetTransforms and
 * SetVisible store their values, so they also count for a label made later.
 */
#include "graphics/objects/game_components/TextComponent.h"

#include "graphics/core/maths/Transform.h"

#include "effects/core/EffectMaths.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include <new>

namespace GameComponents
{

cTextComponent::~cTextComponent()
{
    if (mOverride)
        mOverride->Release();
}

void cTextComponent::AttachDrawing(Plexa::IEffectsDraw* draw, const Plexa::EffectViewData*)
{
    mLabels = dynamic_cast<Plexa::IEffectsTextLabels*>(draw);
}

void cTextComponent::CreateLabel()
{
    if (!mLabels || !mDescription)
        return;
    const cTextDescription& d = *mDescription;
    // A text object set from outside wins, then the description's own text when it has no key,
    // then the localized string. A null result is shown as empty text.
    const char16_t* text = nullptr;
    if (mOverride)
        text = mOverride->GetText();
    else if (d.mTextKey == Plexa::kNoResource)
        text = d.mText.c_str();
    else
        text = mLocalized.GetText();
    const uint32_t space = (d.mFlags & cTextDescription::kFlagScreen) ? 0 : 1;
    if (!mLabels->CreateTextLabel(text ? text : u"", d.mFontKey, d.mPointSize, space, d.AlignmentCode(), mLabel)) {
        mLabel = -1;
        return;
    }
    // A new label takes the stored visibility, since SetVisible may have been called before it
    // existed.
    mLabels->SetTextLabelVisible(mLabel, mVisible);
}

void cTextComponent::Start(int32_t)
{
    if (mRunning || !mDescription)
        return;
    const cTextDescription& d = *mDescription;
    // The 64-bit key is split into its high and low halves, so 0x0000000500000007 gives 5 and 7.
    // This must precede CreateLabel, which reads the localized text.
    if (d.mTextKey != Plexa::kNoResource)
        mLocalized.Set(uint32_t(d.mTextKey >> 32), uint32_t(d.mTextKey), d.mText.c_str());
    CreateLabel();
    mRunning = mLabel >= 0;
}

void cTextComponent::Stop(int32_t)
{
    if (!mRunning)
        return;
    mRunning = false;
    if (mLabel >= 0 && mLabels)
        mLabels->ReleaseTextLabel(mLabel);
    mLabel = -1;
}

void cTextComponent::Update(float dt, float, Plexa::FrameStatistics*)
{
    if (!mRunning || !mDescription)
        return;
    const cTextDescription& d = *mDescription;
    const float size = d.mSizeCurve.empty() ? mScale : mScale * Plexa::SampleCurve(d.mSizeCurve, mLifeFraction);
    const Plexa::Float3 color =
        d.mColorCurve.empty() ? Plexa::Float3{1.0f, 1.0f, 1.0f} : Plexa::SampleColorCurve(d.mColorCurve, mLifeFraction);
    const float alpha = d.mAlphaCurve.empty() ? 1.0f : Plexa::SampleCurve(d.mAlphaCurve, mLifeFraction);
    if (mLabels && mLabel >= 0)
        mLabels->SetTextLabelPlacement(mLabel, mPosition, size, color[0], color[1], color[2], alpha, d.mOffset[0],
                                       d.mOffset[1]);
    // The fraction advances after the placement, so a frame shows the curves at the value reached
    // before it.
    mLifeFraction += d.mLifeRate * dt;
    // Sustain is tested first and wins if both flags are set. Looping keeps the remainder, so 2.25
    // continues at 0.25.
    if (mLifeFraction >= 1.0f) {
        if (d.mFlags & cTextDescription::kFlagSustain)
            mLifeFraction = 1.0f;
        else if (d.mFlags & cTextDescription::kFlagLoop)
            mLifeFraction -= float(int32_t(mLifeFraction));
        else
            Stop(1);
    }
}

void cTextComponent::SetTransforms(const Transform& local, const Transform& parent)
{
    float p[3] = {local.mPosition[0], local.mPosition[1], local.mPosition[2]};
    parent.ApplyToPoint(p);
    mPosition[0] = p[0], mPosition[1] = p[1], mPosition[2] = p[2];
    // Without the parent scale flag mScale keeps its initial 1.
    if (mDescription && (mDescription->mFlags & cTextDescription::kFlagParentScale))
        mScale = local.mScale * parent.mScale;
}

bool cTextComponent::SetObjectParam(int32_t id, void* object)
{
    if (id != 8)
        return false;
    auto* text = static_cast<IEffectText*>(object);
    zostl::IntrusivePtrAssign(mOverride, text);
    // An existing label is made again to show the new text. With no label the text waits for the
    // next Start, and a failed rebuild leaves the component inactive.
    if (mLabel >= 0 && mLabels) {
        mLabels->ReleaseTextLabel(mLabel);
        mLabel = -1;
        CreateLabel();
        mRunning = mLabel >= 0;
    }
    return false;
}

void cTextComponent::SetVisible(bool visible)
{
    mVisible = visible;
    if (mRunning && mLabels && mLabel >= 0)
        mLabels->SetTextLabelVisible(mLabel, visible);
}

Plexa::IComponent* CreateTextComponent(Plexa::cDescription* description)
{
    // A description of another type becomes null, and Start then does nothing.
    auto* text = new (std::nothrow) cTextComponent(dynamic_cast<cTextDescription*>(description));
    if (text)
        text->AddRef();
    return text;
}

} // namespace GameComponents
