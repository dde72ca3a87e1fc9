// UDP transport (placeholder until the socket service lands).
#include "platform/host/net/host_net.h"
#include <cstring>

namespace {
HostStatus Open() { return HOST_OK; }
void Close() {}
u32 ProviderCount() { return 2; }
HostStatus Provider(u32 index, u32 *kind, char *name, u32 nameSize) {
    static const char *const names[] = {"IPX Connection For DirectPlay",
                                        "Internet TCP/IP Connection For DirectPlay"};
    if (index >= 2 || nameSize == 0) return HOST_FAILED;
    *kind = index == 0 ? HOSTNET_IPX : HOSTNET_TCPIP;
    strncpy(name, names[index], nameSize - 1);
    name[nameSize - 1] = 0;
    return HOST_OK;
}
HostStatus Init(u32) { return HOST_UNAVAILABLE; }
void Release() {}
u32 Enumerate(HostNetSession *, u32) { return 0; }
HostStatus Create(const char *, u32) { return HOST_FAILED; }
HostStatus Join(const u8 *, u32 *error) { *error = 0x80004005u; return HOST_FAILED; }
HostStatus CreatePlayer(const char *, u32 *, u32 *error) { *error = 0x80004005u; return HOST_FAILED; }
void DestroyPlayer(u32) {}
HostStatus Leave() { return HOST_FAILED; }
HostStatus Send(u32, const void *, u32, u32) { return HOST_FAILED; }
HostStatus Receive(u32 *, void *, u32, u32 *) { return HOST_FAILED; }
i32 Ready(u32) { return 0; }
HostNet Udp = {"udp", Open, Close, ProviderCount, Provider, Init, Release, Enumerate, Create,
               Join, CreatePlayer, DestroyPlayer, Leave, Send, Receive, Ready};
} // namespace

HostNet *UdpNet() { return &Udp; }
