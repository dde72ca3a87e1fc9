// Picks the network transport once from QEN_NET: "hub" for the in-process hub,
// anything else (or nothing) for UDP.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "platform/host/net/host_net.h"

namespace {

struct SelectState {
    HostNet *chosen;
};
SelectState S;

} // namespace

HostNet *CurrentHostNet() {
    if (S.chosen) return S.chosen;
    const char *wanted = getenv("QEN_NET");
    if (wanted && strcmp(wanted, "hub") == 0) S.chosen = HubNet();
    else {
        if (wanted && *wanted && strcmp(wanted, "udp") != 0)
            fprintf(stderr, "QEN_NET=%s: no such transport; using udp.\n", wanted);
        S.chosen = UdpNet();
    }
    return S.chosen;
}

void HostNetSelect(HostNet *net) {
    S.chosen = net;
}
