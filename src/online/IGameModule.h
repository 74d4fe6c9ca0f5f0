#pragma once
// The game module: its start-up (once per process: type descriptors, asset catalog,
// simulator, online object, game client) and its teardown.

class IGameModule
{
public:
    // Runs the start-up on its first call; later calls run only the activation body.
    virtual void Start() = 0;
    // Destroys the game client and the online object and releases the caches; the pools and
    // package references are released in every case.
    virtual void Teardown() = 0;

protected:
    ~IGameModule() = default;
};
