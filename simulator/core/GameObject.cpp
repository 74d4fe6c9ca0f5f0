/*
 * Checks the layout that pooled game objects depend on and sets the few defaults that a zero fill
 * cannot give.
 */
#include "simulator/core/GameObject.h"

#include <type_traits>

static_assert(std::is_standard_layout_v<cGameObject> && std::is_trivially_copyable_v<cGameObject>,
              "the pool zero-fills records and the registrations take member offsets");
static_assert(offsetof(cGameObject, mHandle) == 0);

void cGameObject::InitDefaults()
{
    mScale = 1.0f;
    mOrientation = {0.0f, 0.0f, 0.0f, 1.0f};
    mVisible = true;
    mbHasCollision = true;
}
