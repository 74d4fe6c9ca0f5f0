/*
 * Fills a buffer from getrandom, looping because one call may deliver fewer bytes than asked; an
 * interrupted call is repeated and other errors end the process.
 */
#include "AxlNetwork/KeldSDK/KeldRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

void KeldRandomBytes(void* buffer, size_t length)
{
    unsigned char* p = static_cast<unsigned char*>(buffer);
    while (length > 0) {
        const ssize_t got = getrandom(p, length, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            std::abort(); // no secure randomness: nothing safe to hand out
        }
        p += got;
        length -= size_t(got);
    }
}
