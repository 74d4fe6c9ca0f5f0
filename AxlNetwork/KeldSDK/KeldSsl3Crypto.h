#pragma once
// The SSL 3.0 computations (the protocol of RFC 6101): the record MAC, the master secret,
// the key block and the Finished verify data.

#include "AxlNetwork/KeldSDK/KeldMd5.h"
#include "AxlNetwork/KeldSDK/KeldSha1.h"

#include <cstdint>

// MAC of one record: hash(secret, pad2, hash(secret, pad1, sequence, type, length, data))
// with MD5 (macLength 16) or SHA-1 (macLength 20); the MAC is written to out.
void KeldSsl3Mac(int macLength, const uint8_t* secret, uint64_t sequence, uint8_t type, const uint8_t* data,
                 int length, uint8_t* out);
// master = MD5(pre, SHA('A', pre, client, server)) | ... 'BB' | ... 'CCC' (48 bytes).
void KeldSsl3MasterSecret(const uint8_t preMaster[48], const uint8_t clientRandom[32], const uint8_t serverRandom[32],
                          uint8_t master[48]);
// key block = MD5(master, SHA('A', master, server, client)) | ... to 'HHHHHHHH' (128 bytes).
void KeldSsl3KeyBlock(const uint8_t master[48], const uint8_t clientRandom[32], const uint8_t serverRandom[32],
                      uint8_t block[128]);
// The 36 bytes of Finished (MD5 part, then SHA-1 part) over copies of the running hashes;
// sender is "CLNT" or "SRVR".
void KeldSsl3Finished(const KeldMd5& handshakeMd5, const KeldSha1& handshakeSha1, const char* sender,
                      const uint8_t master[48], uint8_t out[36]);
