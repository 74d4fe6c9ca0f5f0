#pragma once
// cClientNetworkAdapter: the game's network mesh adapter. The game talks to its game server
// on its own connection, so the adapter's three operations do nothing.

#include "Core/VardaSDK/include/VardaSDK/gamemanager/NetworkMeshAdapter.h"

namespace nOrvelNet {

class cClientNetworkAdapter final : public Varda::VardaNetworkAdapter::NetworkMeshAdapter
{
public:
    void sendToEndpoint(const Varda::VardaNetworkAdapter::MeshEndpoint*, const void*, size_t, const uint32_t*) override {}
    void sendToMesh(const Varda::VardaNetworkAdapter::Mesh*, const void*, size_t, const uint32_t*) override {}
    void setupReplay(const Varda::VardaNetworkAdapter::Mesh*) override {}
};

} // namespace nOrvelNet
