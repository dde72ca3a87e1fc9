// Fuzz target: the input as datagrams into the UDP transport's receive path
// (framing, the guaranteed channel, discovery, admission), first as one
// datagram, then as a run of two-byte-length-prefixed ones, at a host and at a
// client of a session of instance 0x5A x 16.
// Seeds: net/frame_*.bin
#include <cstdint>
#include "fuzz/fuzz_support.h"
#include "platform/host/net/udp_wire.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 8192) return 0;
    UdpFuzzFrames(data, (u32)size);
    ClearFuzzRecords();
    return 0;
}
