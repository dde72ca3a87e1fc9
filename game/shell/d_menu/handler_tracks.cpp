// Handlers of the track screen and the current track: the track stepped among
// the usable ones, the shown track taken, its thumbnail, length, race distance
// and best lap.
#include <cstdio>
#include "engine/display2d/font.h"
#include "game/presentation/track_files.h"
#include "game/shell/d_menu/front_end_setups.h"
#include "game/shell/d_menu/menu_handlers.h"
#include "game/shell/d_menu/menu_screen.h"
#include "game/shell/front_end_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "game/shell/message_texts.h"
#include "game/shell/text_numbers.h"
#include "game/track/track_list.h"
#include "game/track/track_records.h"

namespace {

// Checked against the whole track list, not the usable count, so a current track beyond the usable
// ones still shows its name.
const char *NameOf(i16 track) {
    return track >= 0 && track < (i16)TRACK_LIST_ENTRIES ? TrackList[track].RealName : "";
}

// Repairs shownTrack in place through the reference, so later reads of the field see the corrected
// value. With 10 usable tracks, a shown track of 12 becomes the current track if that is 3, but 0
// if that is 15.
i16 Shown() {
    i16 usable = DCountUsableTracks();
    i16 &shown = FrontEnd.tracks.shownTrack;
    if (shown < 0 || shown >= usable) shown = GameConfig.Track;
    // The current track may be out of range as well, or no track usable at all; 0 then keeps the
    // result a valid start of the list.
    if (shown < 0 || shown >= usable) shown = 0;
    return shown;
}

// Metres as kilometres (or miles) with two decimals.
void Distance(char *out, u32 size, i64 metres) {
    bool miles = UserData.Language == 0;
    // Multiplying before dividing keeps the two decimals in whole numbers. 5000 metres give 500,
    // shown as 5.00 km, or 500000 / 1609 = 310, shown as 3.10 miles.
    i64 hundredths = miles ? metres * 100 / 1609 : metres / 10;
    snprintf(out, size, "%lld.%02lld %s", (long long)(hundredths / 100), (long long)(hundredths % 100),
             GameText(miles ? TEXT_MILES : TEXT_KM));
}

} // namespace

// Shows and changes the current track itself, unlike the name, step and thumbnail handlers, which
// work on the shown track that DTrackSelectControl later makes current.
i16 DTrackControl(DMenuItem *item, i16 param, i16 message, char *outText, i32) {
    i16 usable = DCountUsableTracks();
    i16 track = GameConfig.Track;
    if (message == DM_TEXT) {
        DItemText(item, outText, "s", NameOf(track));
        return track;
    }
    if (message != DM_ACTIVATE || usable == 0) return 0;
    if (track < 0 || track >= usable) track = 0;
    // Down and up stop at the ends, while any other parameter moves on and wraps. With 16 usable
    // tracks, DP_UP at track 15 stays there but a plain activation goes to 0.
    if (param == DP_DOWN)
        track = track > 0 ? (i16)(track - 1) : track;
    else if (param == DP_UP)
        track = track < usable - 1 ? (i16)(track + 1) : track;
    else
        track = (i16)((track + 1) % usable);
    DSelectTrack(track);
    return track;
}

i16 DTrackNameControl(DMenuItem *item, i16, i16 message, char *outText, i32) {
    if (message == DM_TEXT) DItemText(item, outText, "s", NameOf(Shown()));
    return 0;
}

// The step argument is -1 or 1 from the handler table. Only the shown track moves; the current
// track stays until it is selected.
i16 DTrackStepControl(DMenuItem *item, i16, i16 message, char *outText, i32 step) {
    if (message == DM_TEXT) DItemText(item, outText, "");
    if (message != DM_ACTIVATE) return 0;
    i16 usable = FrontEnd.tracks.usableTracks;
    i16 shown = Shown();
    // Adding usable before the remainder keeps the value from going negative: from track 0 of 10,
    // a step of -1 gives 9 % 10 = 9. The test also avoids a remainder by zero.
    if (usable > 0) FrontEnd.tracks.shownTrack = (i16)((shown + step + usable) % usable);
    return FrontEnd.tracks.shownTrack;
}

// Makes the track that the step handlers browsed to the current one, passing through Shown so that
// a stale index is corrected first.
i16 DTrackSelectControl(DMenuItem *item, i16, i16 message, char *outText, i32) {
    if (message == DM_TEXT) DItemText(item, outText, "");
    if (message != DM_ACTIVATE) return 0;
    i16 shown = Shown();
    DSelectTrack(shown);
    return shown;
}

i16 DTrackThumbnailControl(DMenuItem *item, i16, i16 message, char *outText, i32) {
    if (message != DM_TEXT) return 0;
    i16 track = Shown();
    u8 glyph = (u8)(TrackList[track].Icon & 0xFF);
    u16 font = DFont(DF_PICTURES);
    // The picture is a character of the pictures font. If the font is missing, the code is 0 or
    // the character has no width, a text is written in its place.
    if (font == 0xFFFF || !glyph || CharCellWidth(glyph, font) == 0) {
        snprintf(outText, DMENU_OUT_BYTES, "No Track Thumbnail");
        return 0;
    }
    // A coordinate the menu file did not give is -1, which chooses the default position; 0 is a
    // real coordinate.
    DrawChar(glyph, item->x >= 0 ? item->x : 420, item->y >= 0 ? item->y : 160, font, 0);
    return 0;
}

// The facts concern the current track, not the one being browsed.
i16 DTrackFactFamily(DMenuItem *item, i16, i16 message, char *outText, i32 fact) {
    if (message != DM_TEXT) return 0;
    char value[96];
    // Held as i64 so the race distance is multiplied without overflow: 5000 metres over 20 laps is
    // 100000, or 100.00 km.
    i64 length = CurrentTrackInformation.LapLengthInMetres;
    if (fact == TF_LENGTH)
        Distance(value, sizeof value, length);
    else if (fact == TF_DISTANCE)
        Distance(value, sizeof value, length * GetNumberOfRaceLaps());
    else
        FormatBestLapEntry(value, GameConfig.Track);
    DItemText(item, outText, "s", value);
    return 0;
}
