#pragma once
// The creature animation manager in the running program: made after the graphics start,
// published in the UI service table (and as the game client's animation lookup), started with
// the App property "demo", updated once a frame and shut down with the App.

class IFrameObject;

// The manager as the App's frame object, or null (and nothing published) when it did not
// start. Logs the outcome.
IFrameObject* StartCreatureAnimation(bool demo);
