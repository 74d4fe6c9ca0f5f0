/*
 * Computes the keyed hashes of SSL 3.0 from MD5 and SHA-1, keeping no state of its own beyond two
 * constant pad blocks. One expansion routine serves both derivations: the pre-master secret gives
 * the master secret, which in turn gives the key block, so they are called in that order. The
 * record MAC and the Finished data share the other scheme, an inner hash over pad 1 wrapped in an
 * outer hash over pad 2.
 */
#include "AxlNetwork/KeldSDK/KeldSsl3Crypto.h"

#include <cstring>

namespace {

uint8_t gPad1[48];
uint8_t gPad2[48];

// The static initialiser fills both blocks once, before the first caller gets a pointer, and
// concurrent first callers wait for it. MD5 takes all 48 bytes, SHA-1 only the first 40.
const uint8_t* Pad(bool second)
{
    static const bool filled = [] {
        std::memset(gPad1, 0x36, sizeof gPad1);
        std::memset(gPad2, 0x5C, sizeof gPad2);
        return true;
    }();
    (void)filled;
    return second ? gPad2 : gPad1;
}

} // namespace

void KeldSsl3Mac(int macLength, const uint8_t* secret, uint64_t sequence, uint8_t type, const uint8_t* data,
                 int length, uint8_t* out)
{
    // The sequence number and length are hashed in big-endian order. The length must fit 16 bits:
    // 300 becomes 0x01, 0x2C.
    uint8_t header[11];
    for (int i = 0; i < 8; ++i)
        header[i] = uint8_t(sequence >> (56 - 8 * i));
    header[8] = type;
    header[9] = uint8_t(length >> 8);
    header[10] = uint8_t(length);
    uint8_t inner[20];
    if (macLength == 16) {
        KeldMd5 md5;
        KeldMd5Init(&md5);
        KeldMd5Update(&md5, secret, 16);
        KeldMd5Update(&md5, Pad(false), 48);
        KeldMd5Update(&md5, header, 11);
        KeldMd5Update(&md5, data, length);
        KeldMd5Final(&md5, inner, 16);
        KeldMd5Init(&md5);
        KeldMd5Update(&md5, secret, 16);
        KeldMd5Update(&md5, Pad(true), 48);
        KeldMd5Update(&md5, inner, 16);
        KeldMd5Final(&md5, out, 16);
        return;
    }
    // Every macLength other than 16 ends up here, so secret must then hold 20 bytes and out must
    // have room for 20.
    KeldSha1 sha;
    KeldSha1Init(&sha);
    KeldSha1Update(&sha, secret, 20);
    KeldSha1Update(&sha, Pad(false), 40);
    KeldSha1Update(&sha, header, 11);
    KeldSha1Update(&sha, data, length);
    KeldSha1Final(&sha, inner, 20);
    KeldSha1Init(&sha);
    KeldSha1Update(&sha, secret, 20);
    KeldSha1Update(&sha, Pad(true), 40);
    KeldSha1Update(&sha, inner, 20);
    KeldSha1Final(&sha, out, 20);
}

namespace {

// MD5(secret, SHA(label, secret, first, second)) for labels 'A', 'BB', ... written to out.
void Expand(const uint8_t secret[48], const uint8_t first[32], const uint8_t second[32], int rounds, uint8_t* out)
{
    for (int round = 0; round < rounds; ++round) {
        uint8_t label[8];
        // Round 0 hashes "A", round 1 "BB", round 2 "CCC". The label buffer holds eight bytes, so
        // rounds must not exceed 8.
        std::memset(label, 'A' + round, size_t(round + 1));
        uint8_t inner[20];
        KeldSha1 sha;
        KeldSha1Init(&sha);
        KeldSha1Update(&sha, label, round + 1);
        KeldSha1Update(&sha, secret, 48);
        KeldSha1Update(&sha, first, 32);
        KeldSha1Update(&sha, second, 32);
        KeldSha1Final(&sha, inner, 20);
        KeldMd5 md5;
        KeldMd5Init(&md5);
        KeldMd5Update(&md5, secret, 48);
        KeldMd5Update(&md5, inner, 20);
        KeldMd5Final(&md5, out + 16 * round, 16);
    }
}

} // namespace

void KeldSsl3MasterSecret(const uint8_t preMaster[48], const uint8_t clientRandom[32], const uint8_t serverRandom[32],
                          uint8_t master[48])
{
    Expand(preMaster, clientRandom, serverRandom, 3, master);
}

void KeldSsl3KeyBlock(const uint8_t master[48], const uint8_t clientRandom[32], const uint8_t serverRandom[32],
                      uint8_t block[128])
{
    // The server random goes first here, the reverse of the master secret; with the order swapped
    // the keys would not match the peer's. Eight rounds of 16 bytes fill the 128.
    Expand(master, serverRandom, clientRandom, 8, block);
}

void KeldSsl3Finished(const KeldMd5& handshakeMd5, const KeldSha1& handshakeSha1, const char* sender,
                      const uint8_t master[48], uint8_t out[36])
{
    uint8_t inner[20];
    // Working on copies leaves the caller's running hashes open, so later handshake messages can
    // still be added to them.
    KeldMd5 md5 = handshakeMd5;
    KeldMd5Update(&md5, sender, 4);
    KeldMd5Update(&md5, master, 48);
    KeldMd5Update(&md5, Pad(false), 48);
    KeldMd5Final(&md5, inner, 16);
    KeldMd5Init(&md5);
    KeldMd5Update(&md5, master, 48);
    KeldMd5Update(&md5, Pad(true), 48);
    KeldMd5Update(&md5, inner, 16);
    KeldMd5Final(&md5, out, 16);
    KeldSha1 sha = handshakeSha1;
    KeldSha1Update(&sha, sender, 4);
    KeldSha1Update(&sha, master, 48);
    KeldSha1Update(&sha, Pad(false), 40);
    KeldSha1Final(&sha, inner, 20);
    KeldSha1Init(&sha);
    KeldSha1Update(&sha, master, 48);
    KeldSha1Update(&sha, Pad(true), 40);
    KeldSha1Update(&sha, inner, 20);
    KeldSha1Final(&sha, out + 16, 20);
}
