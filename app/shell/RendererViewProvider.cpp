/*
 * Asks an effects renderer for its camera record and copies it into the view and pointer groups of
 * a settings block. The renderer given at construction comes first, else the published one; with
 * neither, the settings stay as they were.
 */
#include "app/shell/RendererViewProvider.h"

#include "app/kernel/AppServiceTables.h"
#include "effects/world/GlobalEffectSettings.h"

#include <algorithm>

void cRendererViewProvider::FillViewSettings(Plexa::GlobalEffectSettings& settings)
{
    Plexa::IEffectsDraw* renderer = mRenderer ? mRenderer : static_cast<Plexa::IEffectsDraw*>(GetEffectsRenderer());
    if (!renderer)
        return;
    // Set before the fill, so that the renderer gets the switch's present value with the record.
    mRecord.mDebugBounds = settings.mDisplay.mShowBounds;
    renderer->FillViewData(mRecord);

    Plexa::GlobalEffectSettings::View& view = settings.mView;
    std::copy(mRecord.mViewProjection, mRecord.mViewProjection + 16, view.mViewer.m);
    for (int row = 0; row < 3; ++row)
        std::copy(mRecord.mCameraRows[row], mRecord.mCameraRows[row] + 3, view.mCameraRows.Row(row));
    // The camera itself, and the point distances are measured from (the override, if any).
    std::copy(mRecord.mCameraRows[3], mRecord.mCameraRows[3] + 3, view.mCameraPosition);
    std::copy(mRecord.mCameraPosition, mRecord.mCameraPosition + 3, view.mLodReference);

    Plexa::GlobalEffectSettings::Pointer& pointer = settings.mPointer;
    pointer.mValid = mRecord.mPointerValid ? 1 : 0;
    // Without a valid pointer just the flag is written; the other pointer fields keep their
    // earlier values and mean nothing.
    if (pointer.mValid) {
        std::copy(mRecord.mPointerOrigin, mRecord.mPointerOrigin + 3, pointer.mOrigin);
        std::copy(mRecord.mPointerDirection, mRecord.mPointerDirection + 3, pointer.mDirection);
        pointer.mButtons = mRecord.mButtons;
        pointer.mButtonsChanged = mRecord.mChangedButtons;
    }
}
