#pragma once
// The trigger volumes a level object carries from its data: the one of its noun (made when the
// object manager sets the object up), the trigger component of its marker's shared component
// data (kept in the same member, which the component's hook releases when the object goes)
// and, in a server, the spawn trigger of the level director.

class cGameObject;

// The volume of the noun's trigger definition at the object's position and orientation, owned
// by the object, into its trigger-volume member; nothing without a definition. Called by the
// object manager while it sets a new object up.
void CreateNounTriggerVolume(cGameObject& object);

// The component hooks (the marker is the create data). A volume the member already holds is
// released before another takes its place.
bool OnTriggerComponentCreated(cGameObject& object, const void* marker);
void OnTriggerComponentDestroyed(cGameObject& object);
bool OnSpawnTriggerCreated(cGameObject& object, const void* marker);
void OnSpawnTriggerDestroyed(cGameObject& object);
