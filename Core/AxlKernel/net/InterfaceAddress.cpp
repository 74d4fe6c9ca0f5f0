#include "Core/AxlKernel/net/InterfaceAddress.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <initializer_list>

bool GetInterfaceAddress(sockaddr_in& out, uint32_t index, InterfaceOrder order)
{
    constexpr uint32_t kMaxInterfaces = 20;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    in_addr_t addresses[kMaxInterfaces];
    uint32_t count = 0;
    for (const bool loopback : {false, true})
    {
        if (order == InterfaceOrder::kSystem && loopback)
            break;
        for (const ifaddrs* entry = list; entry && count < kMaxInterfaces; entry = entry->ifa_next)
        {
            if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !(entry->ifa_flags & IFF_UP))
                continue;
            if (order == InterfaceOrder::kReachableFirst && ((entry->ifa_flags & IFF_LOOPBACK) != 0) != loopback)
                continue;
            addresses[count++] = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
        }
    }
    freeifaddrs(list);
    if (index >= count)
        return false;
    out.sin_family = AF_INET;
    out.sin_addr.s_addr = addresses[index];
    return true;
}
