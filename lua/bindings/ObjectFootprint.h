#pragma once
// The footprint radius of a game object as the current simulator's object manager gives it
// (what the movers stop at); 0 for a null object or without a current simulator.

class cGameObject;

float ObjectFootprintRadius(const cGameObject* object);
