// The in-process network hub: a single-threaded transport whose other machines
// are played by a test (see net_hub.h).
#include "platform/host/net/net_hub.h"
#include <cstring>

namespace {

// Answers the host network calls from one global state, with no sockets, threads or clocks. Two
// flags gate the machine's calls: Init sets endpoint, Create and Join need it and set inSession,
// and CreatePlayer, Leave and Send need that. The NetHub functions work the other side: they fill
// the queue and session list that Receive and Enumerate read, and hand back the recorded sends and
// call counts. Entry i of waitingFrom is the sender of entry i of waiting, so dropping or
// reordering one queue means doing the same to the other.
struct HubState {
    std::vector<std::vector<u8>> waiting;
    std::vector<u32> waitingFrom;
    std::vector<HostNetSession> sessions;
    std::vector<NetHubSent> sends;
    std::function<void(const NetHubSent &)> responder;
    NetHubCounts calls{};
    u32 nextId = 1;
    u32 joinError = 0;
    u32 failSends = 0;
    u16 stamp = 0;
    bool inSession = false;
    bool endpoint = false;
    bool open = false;
};
HubState H;

HostStatus Open() {
    H.open = true;
    return HOST_OK;
}

void Close() {
    H.open = false;
    H.endpoint = false;
    H.inSession = false;
}

// The hub offers what a machine of ours offers: IPX and TCP/IP, no serial link.
u32 ProviderCount() {
    return 2;
}

HostStatus Provider(u32 index, u32 *kind, char *name, u32 nameSize) {
    static const char *const names[] = {"IPX Connection For DirectPlay",
                                        "Internet TCP/IP Connection For DirectPlay"};
    // A zero nameSize must stop here: nameSize - 1 below would wrap to a huge length.
    if (index >= 2 || nameSize == 0) return HOST_FAILED;
    *kind = index == 0 ? HOSTNET_IPX : HOSTNET_TCPIP;
    strncpy(name, names[index], nameSize - 1);
    // strncpy writes no terminator when the name fills the space: with nameSize 4 it copies "IPX"
    // and this ends it.
    name[nameSize - 1] = 0;
    return HOST_OK;
}

HostStatus Init(u32 kind) {
    ++H.calls.init;
    if (kind != HOSTNET_IPX && kind != HOSTNET_TCPIP) return HOST_UNAVAILABLE;
    H.endpoint = true;
    return HOST_OK;
}

// Queued messages, listed sessions and call counts outlive a release; a reset clears them.
void Release() {
    ++H.calls.release;
    H.endpoint = false;
    H.inSession = false;
}

u32 Enumerate(HostNetSession *list, u32 capacity) {
    ++H.calls.enumerate;
    u32 n = 0;
    for (const HostNetSession &s : H.sessions)
        if (n < capacity) list[n++] = s;
    return n;
}

// Nothing is added to the listed sessions, so Enumerate does not show a session created here.
HostStatus Create(const char *, u32) {
    ++H.calls.create;
    if (!H.endpoint) return HOST_FAILED;
    H.inSession = true;
    return HOST_OK;
}

HostStatus Join(const u8 *, u32 *error) {
    ++H.calls.join;
    // A missing endpoint takes precedence over the test's refusal code, which stays in force for
    // later joins until it is changed or reset.
    if (!H.endpoint || H.joinError) {
        *error = H.endpoint ? H.joinError : 0x80004005u;
        return HOST_FAILED;
    }
    H.inSession = true;
    return HOST_OK;
}

HostStatus CreatePlayer(const char *, u32 *id, u32 *error) {
    ++H.calls.createPlayer;
    if (!H.inSession) {
        *error = 0x80004005u;
        return HOST_FAILED;
    }
    *id = H.nextId++;
    return HOST_OK;
}

void DestroyPlayer(u32) {}

HostStatus Leave() {
    ++H.calls.leave;
    if (!H.inSession) return HOST_FAILED;
    H.inSession = false;
    return HOST_OK;
}

HostStatus Send(u32 to, const void *data, u32 size, u32 guaranteed) {
    ++H.calls.send;
    // Checked before the session and size, so a send that would fail anyway still uses up one
    // planned failure.
    if (H.failSends) {
        --H.failSends;
        return HOST_FAILED;
    }
    if (!H.inSession || size > HOSTNET_MESSAGE_BYTES) return HOST_FAILED;
    const u8 *bytes = (const u8 *)data;
    H.sends.push_back({to, guaranteed, std::vector<u8>(bytes, bytes + size)});
    // The responder runs before Send returns, so replies it injects are already waiting when the
    // machine next receives.
    if (H.responder) {
        // A copy: the responder may clear the record of sends.
        const NetHubSent sent = H.sends.back();
        H.responder(sent);
    }
    return HOST_OK;
}

HostStatus Receive(u32 *from, void *data, u32 capacity, u32 *size) {
    ++H.calls.receive;
    if (H.waiting.empty()) return HOST_FAILED;
    std::vector<u8> message = std::move(H.waiting.front());
    *from = H.waitingFrom.front();
    H.waiting.erase(H.waiting.begin());
    H.waitingFrom.erase(H.waitingFrom.begin());
    u32 kept = (u32)message.size() < capacity ? (u32)message.size() : capacity;
    // An empty message may have a null data pointer, which memcpy must not be given.
    if (kept) memcpy(data, message.data(), kept);
    *size = kept;
    // The message has already left the queue, so its tail is lost: 10 bytes into a capacity of 4
    // deliver 4 and drop 6.
    return kept < message.size() ? HOST_BUFFER_TOO_SMALL : HOST_OK;
}

// The wait time is ignored: the answer comes at once, from what is queued now.
i32 Ready(u32) {
    if (!H.endpoint) return -1;
    return H.waiting.empty() ? 0 : 1;
}

u16 Session() {
    return H.inSession ? H.stamp : 0;
}

HostNet Hub = {
    .name = "hub",
    .open = Open,
    .close = Close,
    .providerCount = ProviderCount,
    .provider = Provider,
    .init = Init,
    .release = Release,
    .enumerate = Enumerate,
    .create = Create,
    .join = Join,
    .createPlayer = CreatePlayer,
    .destroyPlayer = DestroyPlayer,
    .leave = Leave,
    .send = Send,
    .receive = Receive,
    .ready = Ready,
    .session = Session,
};

} // namespace

HostNet *HubNet() {
    return &Hub;
}

void NetHubReset() {
    H = HubState();
    // An explicit selection wins over QEN_NET, which is read only while no transport is chosen.
    HostNetSelect(&Hub);
}

void NetHubInject(u32 from, const void *data, u32 size) {
    const u8 *bytes = (const u8 *)data;
    H.waiting.emplace_back(bytes, bytes + size);
    H.waitingFrom.push_back(from);
}

void NetHubInjectSystem(u32 kind, u32 id, const char *name) {
    HostNetSystem message{};
    message.kind = kind;
    message.id = id;
    // The zeroed struct and the size less one keep the name terminated even when it is cut.
    if (name) strncpy(message.name, name, sizeof message.name - 1);
    NetHubInject(0, &message, sizeof message);
}

std::vector<std::vector<u8>> &NetHubWaiting() {
    return H.waiting;
}

std::vector<u32> &NetHubWaitingFrom() {
    return H.waitingFrom;
}

void NetHubListSession(const char *name, u32 players) {
    HostNetSession s{};
    // Numbers the sessions from 1 in listing order, so their instances differ in this byte.
    s.instance[0] = (u8)(H.sessions.size() + 1);
    strncpy(s.name, name, sizeof s.name - 1);
    s.players = players;
    s.maxPlayers = HOSTNET_MAX_PLAYERS;
    H.sessions.push_back(s);
}

void NetHubSetNextId(u32 id) {
    H.nextId = id;
}

void NetHubRefuseJoins(u32 error) {
    H.joinError = error;
}

const std::vector<NetHubSent> &NetHubSends() {
    return H.sends;
}

void NetHubClearSends() {
    H.sends.clear();
}

void NetHubSetResponder(std::function<void(const NetHubSent &)> responder) {
    H.responder = std::move(responder);
}

void NetHubSetSession(u16 stamp) {
    H.stamp = stamp;
}

void NetHubFailSends(u32 n) {
    H.failSends = n;
}

NetHubCounts NetHubCalls() {
    return H.calls;
}

bool NetHubInSession() {
    return H.inSession;
}

bool NetHubEndpointOpen() {
    return H.endpoint;
}
