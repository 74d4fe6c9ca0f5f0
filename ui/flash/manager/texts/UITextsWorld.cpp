/*
 * Keeps the world pointer without owning it; replacing it deletes nothing.
 */
#include "ui/flash/manager/texts/UITextsWorld.h"

namespace {
IUITextsWorld* sWorld = nullptr;
}

IUITextsWorld* GetUITextsWorld() { return sWorld; }

void SetUITextsWorld(IUITextsWorld* world) { sWorld = world; }
