/*
 * Adds logging and scripted answers around the real object manager, whose own create and destroy
 * code still does the work. Creation is observed through a step hooked into the base's list,
 * destruction through an override that records and then passes on.
 */
#include "simulator/core/tests/support/TestObjectManager.h"

#include "simulator/core/GameObject.h"

#include <cstdio>

namespace SimTest {

cTestObjectManager::cTestObjectManager()
{
    // Placed before the blackboard step so that what mSetUp gives the object is there when that
    // step runs. The create line is logged first, ahead of anything mSetUp logs.
    InsertStepBefore(CreatedSteps(), Gameplay::ObjectStep::kBlackboard,
                     {"test", [this](Gameplay::cObjectStepContext& context) {
                          mLog.push_back("create " + std::to_string(context.mObject.mHandle));
                          if (mSetUp)
                              mSetUp(context.mObject);
                      }});
}

void cTestObjectManager::DestroyObject(uint32_t handle)
{
    cGameObject* object = FindObject(handle);
    // Tested before the base call, which may change the object. Unknown handles and repeated
    // destroys are not recorded but still reach the base.
    if (object && !object->mBeingDestroyed) {
        mLog.push_back("destroy " + std::to_string(handle));
        mDestroyed.push_back(handle);
    }
    cObjectManager::DestroyObject(handle);
}

float cTestObjectManager::GetFootprintRadius(const cGameObject& object)
{
    auto it = mFootprints.find(object.mHandle);
    return it == mFootprints.end() ? cObjectManager::GetFootprintRadius(object) : it->second;
}

void cTestObjectManager::LobObject(cGameObject& object, const float target[3], float a, float b)
{
    char text[128];
    std::snprintf(text, sizeof text, "lob %u %g %g %g %g %g", object.mHandle, double(target[0]), double(target[1]),
                  double(target[2]), double(a), double(b));
    mLog.push_back(text);
}

cGameObject* cTestObjectManager::Create(float x, float y, float z)
{
    Gameplay::cObjectCreateRequest request;
    request.mPosition[0] = x;
    request.mPosition[1] = y;
    request.mPosition[2] = z;
    return CreateObject(request);
}

} // namespace SimTest
