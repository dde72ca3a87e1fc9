// The engine's network layer: pipes over the session's players, call-throughs
// to the session routines that refuse to run while the network is closed, the
// network log, and the utilities of the same source.
#pragma once
#include "engine/core/qtypes.h"

constexpr u16 NO_PIPE = 65535;

i32 OpenPipes(i32 ignored, u32 expected, u16 *pipes);
i32 ClosePipes(i32 ignored);
i32 SendPipe(u32 pipe, const char *tag, const void *data, i32 length);
i32 SendPipeToAll(i32 ignored, const char *tag, const void *data, i32 length);
i32 SendPipeSignal(u32 pipe);
i32 ReceivePipe(u32 pipe, const char *tag, void *buffer, i32 length, u32 timeout);
// One buffer per pipe of the list, each of length bytes.
i32 ReceivePipes(const u16 *pipes, const char *tag, void *const *buffers, i32 length,
                 u32 timeout);
i32 ResetPipe(u32 pipe);
i32 PipeIsDead(u32 pipe);
// The player a pipe leads to, and the pipe leading to a player (65535 for the
// local player, a player no pipe leads to, or a pipe not in the list).
u16 GetPipePlayer(u32 pipe);
u16 PipeForPlayer(u32 player);
u16 GetLocalPlayer();
u32 NetworkIsOpen();
void SetNetworkOpen();
void ClearNetworkOpen();

i32 HostGameOpen(const char *session, const char *player, u32 searchTime, u32 flags);
i32 HostGamePoll(u32 time);
i32 HostGameBegin(u16 *pipes);
i32 SendPlayerList();
i32 HostGameClose();
i32 JoinGameOpen(const char *session, const char *player, u32 time);
i32 JoinGamePipes(u16 *pipes);
i32 JoinGameBegin(u32 time);
i32 JoinGameClose();
i32 GetLastPlayerIndex();
const char *GetPlayerName(i32 index);
void PrintPipes(const u16 *pipes);
i32 ListSessions();
const char *GetSessionName(i32 index);
i32 EnquireGameOpen(const char *session, const char *player, u32 time);
i32 EnquireGamePoll(u32 time);
i32 EnquireGameClose();

// Appends to "network.log" in the start directory: %d, %f, %p, %x and %s; a
// '%' before any other character writes nothing.
void NetLog(const char *format, ...);

u16 SwapBytes16(u16 value);
i32 HighestBitIndex(i32 value);
i32 GetDriveDirectory(char letter, char *buffer);
char GetCurrentDrive();
i32 SetCurrentDrive(char letter);
u32 GetSystemFlags();
i32 GetOneThousand();
i32 NullOperation(i32 value);
i32 AlwaysOne();
