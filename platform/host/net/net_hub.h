// Control of the in-process network hub: the process is one machine of a
// session and the test plays the others, putting messages and session events
// in front of it and reading everything it sends.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "engine/core/qtypes.h"
#include "platform/host/net/host_net.h"

// Puts the hub in force, empty: no sessions listed, nothing waiting, next
// player id 1.
void NetHubReset();

// A message waiting for the machine (from 0: a system message).
void NetHubInject(u32 from, const void *data, u32 size);
void NetHubInjectSystem(u32 kind, u32 id, const char *name);
// The waiting messages, in order of arrival; a test may drop, duplicate or
// reorder them before the machine drains.
std::vector<std::vector<u8>> &NetHubWaiting();
std::vector<u32> &NetHubWaitingFrom();

// A session that enumerations list from now on (as another machine hosts it).
void NetHubListSession(const char *name, u32 players);
// Ids the next created players get; a join refused with this code (0: accepted).
void NetHubSetNextId(u32 id);
void NetHubRefuseJoins(u32 error);

struct NetHubSent {
    u32 to;
    u32 guaranteed;
    std::vector<u8> data;
};
const std::vector<NetHubSent> &NetHubSends();
void NetHubClearSends();
// Runs after every recorded send: a test plays the other machines' answers
// from here (injecting replies), as they would arrive (empty: none).
void NetHubSetResponder(std::function<void(const NetHubSent &)> responder);
// The stamp of the session the machine is in (0 until a test sets one).
void NetHubSetSession(u16 stamp);
// The next n sends fail (HOST_FAILED) without being recorded.
void NetHubFailSends(u32 n);

// Calls the machine made into the hub since the reset.
struct NetHubCounts {
    u32 send, receive, enumerate, create, join, createPlayer, leave, init, release;
};
NetHubCounts NetHubCalls();
// The hub's own state: a session created or joined, and the endpoint made.
bool NetHubInSession();
bool NetHubEndpointOpen();
