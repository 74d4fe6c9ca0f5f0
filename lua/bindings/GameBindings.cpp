/*
 * Gathers the simulator's script tables behind one call. Each Add function enters its own entries
 * in the shared registration list, and the objective hook is installed last. No Lua state is
 * touched here; a simulator picks the list up later, when it registers its namespaces.
 */
#include "lua/bindings/GameBindings.h"

#include "lua/bindings/AIScriptBindings.h"
#include "lua/bindings/AffixBindings.h"
#include "lua/bindings/AttributeBindings.h"
#include "lua/bindings/BehaviorTreeBindings.h"
#include "lua/bindings/BitBindings.h"
#include "lua/bindings/EventBindings.h"
#include "lua/bindings/GameDirectorBindings.h"
#include "lua/bindings/GameObjectAIBindings.h"
#include "lua/bindings/GameObjectAnimationBindings.h"
#include "lua/bindings/GameObjectHealthBindings.h"
#include "lua/bindings/GameObjectIdentityBindings.h"
#include "lua/bindings/GameObjectPlacementBindings.h"
#include "lua/bindings/GameObjectSpatialBindings.h"
#include "lua/bindings/GameSimulatorBindings.h"
#include "lua/bindings/LocomotionBindings.h"
#include "lua/bindings/MathBindings.h"
#include "lua/bindings/MathUtilBindings.h"
#include "lua/bindings/ObjectManagerBindings.h"
#include "lua/bindings/ObjectiveBindings.h"
#include "lua/bindings/PhysicsBindings.h"
#include "lua/bindings/PlayerBindings.h"
#include "lua/bindings/SimulatorSmallTables.h"
#include "lua/bindings/ThreadControlBindings.h"
#include "lua/bindings/TimeManagerBindings.h"
#include "lua/bindings/TuningBindings.h"
#include "lua/bindings/UtilBindings.h"

// Has to run before a simulator registers its namespaces, or that simulator's Lua state goes
// without these tables. A new binding group needs a call in this function as well as its include,
// because including a header registers nothing.
void AddGameBindingNamespaces()
{
    AddMathNamespace();
    AddTimeManagerNamespace();
    AddThreadControlNamespace();
    AddUtilNamespace();
    AddBitNamespace();
    AddGameObjectPlacementNamespace();
    AddGameObjectSpatialNamespace();
    AddGameObjectAnimationNamespace();
    AddGameObjectHealthNamespace();
    AddLocomotionNamespace();
    // The entries added here go under the name "nGameObject", not under a table name of their own,
    // so their names share one script table with other object functions.
    AddGameObjectAINamespace();
    AddAIScriptNamespaces();
    AddObjectManagerNamespace();
    AddMathUtilNamespace();
    AddTuningNamespace();
    AddGameObjectIdentityNamespace();
    AddAttributeNamespace();
    AddEventNamespace();
    AddPhysicsNamespace();
    AddGameDirectorNamespace();
    AddGameSimulatorNamespace();
    AddPlayerNamespace();
    AddObjectiveNamespace();
    AddAffixNamespace();
    AddSimulatorSmallTables();
    AddBehaviorTreeNamespace();
    // Server-mode simulators send their objective events to the instances' script threads.
    InstallObjectiveScripts();
}
