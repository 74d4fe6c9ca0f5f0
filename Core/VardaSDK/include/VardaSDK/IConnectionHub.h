#pragma once
// IConnectionHub: what a connection needs of the hub that owns it: the job scheduler, the
// idler list that the SDK's idle runs, the number of local users and the log.

#include <cstdint>

namespace Varda {

class Idler;
class JobScheduler;

class IConnectionHub
{
public:
    virtual ~IConnectionHub() = default;
    virtual JobScheduler& getScheduler() = 0;
    // Adding an idler twice is reported to the assertion hook.
    virtual void addIdler(Idler* idler) = 0;
    virtual void removeIdler(Idler* idler) = 0;
    virtual uint32_t getUserCount() const = 0;
    // Hands a line to the game's log (nothing by default).
    virtual void log(const char*) const {}
};

} // namespace Varda
