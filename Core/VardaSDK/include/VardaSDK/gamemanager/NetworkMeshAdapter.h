#pragma once
// The network mesh adapter: the game's network layer as the game-manager API sees it. A game
// is a mesh and each of its players an endpoint; the game supplies the adapter.

#include <cstddef>
#include <cstdint>

namespace Varda {
namespace VardaNetworkAdapter {

// The face of a game that the adapter sees.
class Mesh
{
public:
    virtual ~Mesh() = default;
    virtual bool localPlayerIsActivePlatformHost() const = 0;
};

// The face of a player that the adapter sees.
class MeshEndpoint
{
public:
    virtual ~MeshEndpoint() = default;
};

class NetworkMeshAdapter
{
public:
    virtual ~NetworkMeshAdapter() = default;
    // options points at the caller's 32-bit send option (1 or 0).
    virtual void sendToEndpoint(const MeshEndpoint* endpoint, const void* data, size_t length,
                                const uint32_t* options) = 0;
    virtual void sendToMesh(const Mesh* mesh, const void* data, size_t length, const uint32_t* options) = 0;
    virtual void setupReplay(const Mesh* mesh) = 0;
};

} // namespace VardaNetworkAdapter
} // namespace Varda
