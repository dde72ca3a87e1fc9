// Stand-ins until the messages and panel (Present 2), the replay (Present 3)
// and the computer drivers (Race 5) arrive: each message keeps its slot's priority, time and text as
// the real one will, so tests read the same fields.
#include "game/race/pending_rules.h"
#include <cstdio>
#include "engine/core/keys.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/messages.h"
#include "game/presentation/pending_present.h"
#include "game/race/race_state.h"
#include "game/shell/message_texts.h"



