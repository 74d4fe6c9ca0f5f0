#pragma once
// The per-object hooks of the gravity force component: an object whose noun names gravity data
// (or that has no noun) gets a zeroed record from the gravity force pool, holding its own
// handle and its owner's object handle, so its radius is 0 (no force) until a script or the
// server sets values. The record goes back to the pool with the object. A full pool leaves
// the object without the component.

class cGameObject;

void GravityForceObjectCreated(cGameObject& object, const void* createData);
void GravityForceObjectDestroyed(cGameObject& object);
