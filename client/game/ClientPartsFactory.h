#pragma once
// The makers of the objects the shell owns and the game client drives: its state machine and
// its party manager. The shell installs them (InstallClientParts) before a client is created;
// cGameClient::Create fails with a trace while either is missing.

class IClientStateMachine;
class IClientPartyManager;

struct sClientPartsFactory
{
    IClientStateMachine* (*mMakeStateMachine)() = nullptr;
    IClientPartyManager* (*mMakePartyManager)() = nullptr;
};

inline sClientPartsFactory gClientPartsFactory;
