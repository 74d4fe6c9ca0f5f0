#pragma once
// The makers of the objects the shell owns and the game client drives: its state machine and
// its party manager. The shell installs them (InstallClientParts) before a client is created;
// cGameClient::Create fails with a trace while either is missing. The loot inventory lives with
// the editor, above the client: its maker is installed by the program, and a client without
// it runs with no inventory.

class IClientStateMachine;
class IClientPartyManager;
class ILootInventory;

struct sClientPartsFactory
{
    IClientStateMachine* (*mMakeStateMachine)() = nullptr;
    IClientPartyManager* (*mMakePartyManager)() = nullptr;
    // A new inventory with one reference, or null.
    ILootInventory* (*mMakeLootInventory)() = nullptr;
};

inline sClientPartsFactory gClientPartsFactory;
