// Handlers of the network lobby: items ask for a network status and the lobby
// step moves toward it; the lobby's title and choices follow the status.
#include "engine/core/error.h"
#include "game/shell/d_menu/menu_handlers.h"
#include "game/shell/message_texts.h"
#include "game/shell/network_game.h"

i16 DWantedStatusFamily(DMenuItem *item, i16, i16 message, char *outText, i32 wanted) {
    if (message == DM_TEXT) DItemText(item, outText, "");
    if (message != DM_ACTIVATE) return 0;
    // Leaving asks for nothing while the network is closed.
    if (wanted == NGS_Connected && NetworkGame.status == NGS_Inactive) return 0;
    NetworkGame.wanted = wanted;
    return (i16)wanted;
}

i16 DNetworkMenuControl(DMenuItem *item, i16, i16 message, char *outText, i32) {
    if (message == DM_TEXT) DItemText(item, outText, "");
    if (message == DM_ENTER) {
        Printf("Network menu entered\n");
        if (NetworkGame.status == NGS_Inactive) NetworkGame.wanted = NGS_Connected;
    } else if (message == DM_LEAVE) {
        Printf("Network menu exited\n");
        NetworkGameClose();
    }
    return 0;
}

i16 DLobbyTitleControl(DMenuItem *item, i16, i16 message, char *outText, i32) {
    if (message == DM_TEXT) DItemText(item, outText, "s", ClassText(LobbyRowFor(&NetworkGame)->title));
    return 0;
}

i16 DLobbyChoiceFamily(DMenuItem *item, i16, i16 message, char *outText, i32 choice) {
    const LobbyChoice &c = LobbyRowFor(&NetworkGame)->choice[choice & 1];
    if (message == DM_TEXT) DItemText(item, outText, "s", c.text ? ClassText(c.text) : "");
    if (message == DM_ACTIVATE && c.wanted != NGS_NoRequest) NetworkGame.wanted = c.wanted;
    return 0;
}
