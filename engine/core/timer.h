// Engine timer over the platform's game clock: rate, reading and the hooks used
// while the engine timer is not installed.
#pragma once
#include "engine/core/qtypes.h"

extern u32 TimerRate;
extern float TimerInverse;
extern u32 TimerTicks;

typedef u32 (*TimerRateHookRoutine)();
typedef void (*TimerSetRateHookRoutine)(u32 rate);
typedef u32 (*TimerReadHookRoutine)();

void OpenTimer(u32 rate);
void RestartTimer(u32 rate);
i32 RestoreTimer();
void CheckTimerInstalled();
u32 ReadTimer();
void SetTimerFrequency(u32 rate);
i32 GetTimerFrequency();
i32 SetTimerHooks(TimerRateHookRoutine rate, TimerSetRateHookRoutine setRate,
                  TimerReadHookRoutine read);
void ClearTimerHooks();
u32 TimerInstalled();
u32 IncrementTimer();
void ResetTimerCount();
void PauseTimer();
void ResumeTimer();
i32 DefaultFrameRate();
void WaitFrame();
