// Fuzz target of the ProtoHttp client: a fake connection hands the client arbitrary
// response bytes in pieces of chosen sizes (then closes), while the owner pumps and reads
// with chosen sizes. Header parsing, redirects and chunk decoding must stay inside their
// buffers, and every result must be one of the documented ones.
#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldSslTestHooks.h"
#include "AxlNetwork/KeldSDK/ProtoHttp.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Runs one request through a ProtoHttp client whose network side is a tFake, checking each result
// code. The first three input bytes set the piece size, option flags and read size; the rest is
// the response, consumed through the one cursor in tFake. The loop pumps, queries "done", then
// reads, until a result ends it or a step limit does.
struct tFake
{
    const uint8_t* mData;
    size_t mSize;
    size_t mAt;
    size_t mPiece;
};

int Send(void*, const void*, int length) { return length; }

int Recv(void* context, void* buffer, int size)
{
    tFake& f = *static_cast<tFake*>(context);
    if (f.mAt >= f.mSize)
        return -1;
    // The smallest of piece, buffer room and remaining input wins: a piece of 10 with 3 bytes left
    // gives 3.
    size_t n = f.mPiece < size_t(size) ? f.mPiece : size_t(size);
    if (n > f.mSize - f.mAt)
        n = f.mSize - f.mAt;
    std::memcpy(buffer, f.mData + f.mAt, n);
    f.mAt += n;
    return int(n);
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int piece = 1 + data[0] % 97;
    const int flags = data[1];
    // Runs from 1 to 1786, so a read of zero bytes is never asked for.
    const int readSize = 1 + data[2] * 7;
    tFake fake{data + 3, size - 3, 0, size_t(piece)};
    KeldSslTransport transport{Send, Recv, &fake};

    ProtoHttp* client = ProtoHttpNew(4096);
    if (!client)
        return 0;
    // Installed before the start, so the request already runs over the fake. The client is freed
    // before fake and transport leave scope.
    KeldSslSetTransportForTest(ProtoHttpSslForTest(client), &transport);
    ProtoHttpSet(client, KeldFourCC("keep"), flags & 1, 0, nullptr);
    ProtoHttpSet(client, KeldFourCC("hver"), (flags & 2) ? 0 : 1, 0, nullptr);
    ProtoHttpSet(client, KeldFourCC("time"), 1 << 30, 0, nullptr);
    // Bit 7 also selects ReadAll below, so it shifts the kind too: 0x04 gives 1, 0x84 gives 33 % 6
    // = 3.
    const int kind = (flags >> 2) % 6;
    ProtoHttpStart(client, "http://fuzz.example:8080/doc", "body=1", 0, kind);

    static char out[8192];
    int total = 0;
    for (int step = 0; step < 20000; ++step) {
        ProtoHttpPump(client);
        const int done = ProtoHttpQuery(client, KeldFourCC("done"), nullptr, 0);
        Check(done >= -1 && done <= 1);
        int read;
        if (flags & 0x80) {
            read = ProtoHttpReadAll(client, out, readSize < int(sizeof out) ? readSize : int(sizeof out));
            // Strictly below readSize, because the terminating zero checked next needs a byte of
            // its own.
            Check(read >= -5 && read < readSize);
            if (read >= 0) {
                Check(out[read] == 0);
                break;
            }
            if (read == -5 || read == -2 || read == -4)
                break;
        } else {
            read = ProtoHttpRead(client, out, 1, readSize < int(sizeof out) ? readSize : int(sizeof out));
            Check(read >= -4 && read <= readSize && read <= int(sizeof out));
            if (read > 0)
                total += read;
            // Zero and -3 keep the loop going; the other negative codes end it.
            if (read == -1 || read == -2 || read == -4)
                break;
        }
        if (done == -1)
            break;
        // A response that stays unfinished after its last byte gets over 10000 steps before the
        // loop gives up.
        if (fake.mAt >= fake.mSize && done == 0 && step > 10000)
            break;
    }
    const int length = ProtoHttpQuery(client, KeldFourCC("body"), nullptr, 0);
    // Only the piecewise reads add to total, so ReadAll runs are left out. A negative length sets
    // no bound.
    if (ProtoHttpQuery(client, KeldFourCC("done"), nullptr, 0) == 1 && kind != 0 && !(flags & 0x80))
        Check(length < 0 || total <= length);
    char header[1024];
    ProtoHttpQuery(client, KeldFourCC("htxt"), header, sizeof header);
    ProtoHttpQuery(client, KeldFourCC("info"), header, sizeof header);
    ProtoHttpFree(client);
    return 0;
}
