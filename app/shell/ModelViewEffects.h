#pragma once
// The program's effects for model views: each view given an effect id gets an effects renderer
// of its own drawing through the view's viewer, an effects world of the effects manager under
// the view's world id whose effects draw through that renderer, and the effect played there,
// owned by the view's model world. Main thread only.

#include "ui/windows/IModelViewEffects.h"

// Fills the window layer's maker slot.
void InstallModelViewEffects();
// The maker itself (null while the effects manager or the renderer system is not running).
OV::UI::IModelViewEffects* MakeModelViewEffects(IViewer* viewer, ILightingEnvironment* lighting);
