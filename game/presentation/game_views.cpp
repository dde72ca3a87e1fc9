// The game views table, its lookups and file, the look-back quick views and
// the viewport placement of a camera for its view.
#include "game/presentation/game_views.h"
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "engine/render3d/horizon.h"
#include "engine/render3d/viewport.h"
#include "engine/core/trig.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/race_camera.h"
#include "game/race/car_objects.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/checksummed_file.h"
#include "game/shell/game_settings.h"
#include "game/track/track_geometry.h"
#include "game/track/track_list.h"
#include "game/track/track_records.h"

// Holds the table of camera views and works out from it where a camera's picture lies, which view
// comes next and what a look-back switches to. The table is filled at start-up from the built-in
// rows and can be replaced whole from the views file. Searches walk it by flag words and read it
// through wrapped numbers, so a large view number still lands on an entry. The two quick views are
// results of such searches kept in QuickViews, so they follow a changed table only when
// SetQuickViews runs again with NO_QUICK_VIEW.
GameView GameViews[NUM_GAME_VIEWS];
u16 QuickViews[2] = {NO_QUICK_VIEW, NO_QUICK_VIEW};

namespace {

// Holds just the fields that differ between views; ResetGameViews gives every view the same
// projection values.
struct InitialView {
    i16 eye[3], lookAt[3];
    u16 zoom;
    u32 flags;
};

// The row's position is its view number, so rows can't be reordered without changing what saved
// view numbers mean. The flags combine VF_ bits: 0x00024000 is VF_DEMO_VIEW with VF_SELECTABLE,
// and 0x0000C004 is VF_DRIVING_VIEW, VF_SELECTABLE and VF_SPEED_ZOOM. Rows with flags 0 are passed
// over by any search that wants a flag.
constexpr InitialView INITIAL_VIEWS[NUM_GAME_VIEWS] = {
    {{0, 78, -44}, {0, 102, 300}, 250, 0x0004C60B},
    {{0, 117, 364}, {0, 152, 0}, 250, 0x0000C004},
    {{0, 214, 552}, {0, 144, 0}, 250, 0x0000C004},
    {{-500, 200, 700}, {0, 0, 0}, 250, 0x00024000},
    {{-718, 244, -14}, {0, 0, 0}, 250, 0x00024000},
    {{0, 142, -716}, {0, 72, -8}, 250, 0x00024000},
    {{350, 100, -350}, {0, 64, 0}, 250, 0x00024000},
    {{500, 200, 700}, {0, 0, 0}, 250, 0x00024000},
    {{-1000, 8000, 0}, {0, 90, 0}, 250, 0x00024000},
    {{-308, 442, -526}, {-184, 280, 0}, 250, 0x00024000},
    {{-284, 114, -476}, {16, 96, 32}, 250, 0x00024000},
    {{0, 202, 254}, {0, 168, 344}, 250, 0x00024000},
    {{-72, 93, 20}, {0, 48, 320}, 250, 0x00024000},
    {{-800, 280, 0}, {0, 0, 0}, 250, 0x00024000},
    {{800, 280, 0}, {0, 0, 0}, 1200, 0x00024000},
    {{0, 0, 0}, {0, 0, 0}, 250, 0},
    {{0, 0, 0}, {0, 0, 0}, 250, 0},
    {{0, 0, 0}, {0, 0, 0}, 250, 0},
    {{0, 0, 0}, {0, 0, 0}, 250, 0},
    {{0, 0, 0}, {0, 0, 0}, 700, 0},
    {{0, 0, 0}, {0, 0, 0}, 700, 0},
    {{0, 0, 0}, {0, 0, 0}, 250, 0},
};

// Its constructor fills the table during static initialisation, so lookups made once main runs
// never see a table of zeros. The rows are constexpr and are therefore ready before it.
struct ViewsTableInit {
    ViewsTableInit() { ResetGameViews(); }
} viewsTableInit;

const GameView &View(u16 view) { return GameViews[WrapViewNumber(view)]; }

// Starts one past the given view and goes once round the table, so the given view itself is tested
// last. All wanted bits must be set and no unwanted one. When nothing matches it returns the
// starting view, which a caller can't tell from a match.
u16 NextViewWhere(u16 view, u32 wanted, u32 unwanted) {
    u16 v = WrapViewNumber(view);
    for (u16 tries = 0; tries < NUM_GAME_VIEWS; ++tries) {
        v = (u16)((v + 1) % NUM_GAME_VIEWS);
        const u32 f = GameViews[v].Flags;
        if ((f & wanted) == wanted && !(f & unwanted)) return v;
    }
    return WrapViewNumber(view);
}

// Tests a section against a range that may cross the start line, by measuring forward from low.
// With 100 sections and a range of 98 to 102, section 1 gives 1 - 98 = -97, wrapped to 3, and the
// span is 4, so it is inside; section 5 gives 7 and is outside.
bool SectionInWindow(i32 section, i32 low, i32 high) {
    const i32 n = NumSections();
    if (n <= 0) return false;
    i32 s = section - low;
    s %= n;
    // C++ remainders keep the sign of the dividend, so a negative one is moved up into 0..n-1.
    if (s < 0) s += n;
    i32 span = (high - low) % n;
    if (span < 0) span += n;
    return s <= span;
}

}  // namespace

// Clearing first leaves the adjustments and reserved bytes at zero, and those bytes go into the
// views file too. Edits made to the table are lost.
void ResetGameViews() {
    memset(GameViews, 0, sizeof GameViews);
    for (u16 v = 0; v < NUM_GAME_VIEWS; ++v) {
        GameView &g = GameViews[v];
        for (int i = 0; i < 3; ++i) {
            g.Eye[i] = INITIAL_VIEWS[v].eye[i];
            g.LookAt[i] = INITIAL_VIEWS[v].lookAt[i];
        }
        g.Zoom = INITIAL_VIEWS[v].zoom;
        g.ProjectionDistance = 400;
        g.VerticalProjection = 300;
        g.VerticalCentre = -41;
        g.Flags = INITIAL_VIEWS[v].flags;
    }
}

// Car records, settings and the views file all carry view words above 21.
u16 WrapViewNumber(u32 view) { return (u16)(view % NUM_GAME_VIEWS); }

u32 ViewFlags(u16 view) { return View(view).Flags; }

u16 ViewIsTrackCam(u16 view) { return (ViewFlags(view) & VF_TRACKCAM) ? 1 : 0; }

u16 NextViewWithFlags(u16 view, u32 flags) { return NextViewWhere(view, flags, 0); }

u16 NextViewMatching(u16 view, u32 wanted, u32 unwanted) {
    return NextViewWhere(view, wanted, unwanted);
}

// The z difference is taken the other way round from the x one; CarsInViewDirection adds half a
// turn to its angle to match.
u16 ViewDirection(u16 view) {
    const GameView &g = View(view);
    return ArcTan2((i32)g.LookAt[0] - g.Eye[0], (i32)g.Eye[2] - g.LookAt[2]);
}

// Turns the view's direction into an angle against the track's heading, then counts cars in the
// sections on that side. The followed car stands in its own section and is counted as well, so a
// result of 2 means one other car.
u16 CarsInViewDirection(u16 car, u16 view) {
    if (!CarIsValid((i16)car) || !TrackSections || NumSections() <= 0) return 0;
    const CarControl *c = CarTable[car];
    const i16 s = WrapSection(c->TrackSection);
    const u16 a = (u16)((((i32)ViewDirection(view) + (u16)c->angleY - TrackSections[s].Heading) & 4095) +
                        2048);
    const u16 size = AngleAbs(a);
    i32 low = s, high = s;
    // Angles are 4096ths of a turn. Under 512 (45 degrees) the range is the car's section and the
    // four after it, from 1536 (135 degrees) the four before it, and in between its own section
    // alone.
    if (size < 512) {
        high = s + 4;
    } else if (size >= 1536) {
        low = s - 4;
    }
    u16 count = 0;
    for (i16 k = 0; k < NumCars; ++k)
        if (CarIsValid(k) && SectionInWindow(CarTable[k]->TrackSection, low, high)) ++count;
    return count;
}

bool ActionViewLacksCars(u16 car, u16 view) {
    return (ViewFlags(view) & VF_ACTION_ONLY_VIEW) && CarsInViewDirection(car, view) < 2;
}

// Unlike the flag searches, this reports failure with NO_QUICK_VIEW, so the caller must test for
// it before using the result.
u16 NextActionView(CameraControl *camera) {
    u16 v = WrapViewNumber(camera->View);
    for (u16 tries = 0; tries < NUM_GAME_VIEWS; ++tries) {
        v = (u16)((v + 1) % NUM_GAME_VIEWS);
        if ((GameViews[v].Flags & VF_ACTION_ONLY_VIEW) && CarsInViewDirection(camera->FollowedCar, v) >= 2)
            return v;
    }
    return NO_QUICK_VIEW;
}

// The view's distance suits a 320 x 240 race screen; a split half keeps its
// pixels square. A zero divisor leaves the view's own distance.
void ScaleViewForScreen(i16 *outDistance, i16 *outVertical, u16 view, i32 width, i32 height) {
    const GameView &g = View(view);
    const i32 distance = (i32)g.ProjectionDistance + g.DistanceAdjust;
    const i64 h = SplitScreen ? height / 2 : height;
    i64 out = distance;
    // Computed in 64 bits so the products can't overflow. For distance 400, a 640 x 480 view and a
    // 320 x 240 race screen: 400 * 640 * 240 / 480 / 320 = 400. In split screen h is 240 and the
    // result is 800.
    if (h != 0 && RaceScreenWidth != 0)
        out = (i64)distance * width * RaceScreenHeight / h / RaceScreenWidth;
    // Clamped to the i16 range before narrowing, where a larger value would change sign.
    if (out > 32767) out = 32767;
    if (out < -32768) out = -32768;
    *outDistance = (i16)out;
    *outVertical = (i16)(g.VerticalProjection + g.VerticalAdjust);
}

// Turns the percentage into lines. A centre of -41 with no camera offset and a view height of 240
// gives -98, and half of that, -49, in split screen.
i32 ViewCentreOffset(const CameraControl *camera) {
    const GameView &g = View(camera->View);
    i32 y = ((i32)g.VerticalCentre + camera->CentreOffset) * RaceViewHeight / 100;
    if (SplitScreen) y /= 2;
    return y;
}

void PlaceViewCamera(CameraControl *camera) {
    if (!camera || camera->ViewPort == NO_HANDLE) return;
    // The calls below that take no handle act on the current viewport, so if selecting it fails
    // nothing more is done; otherwise another camera's viewport would be changed.
    if (SetCurrentViewPort(camera->ViewPort) != 0) return;
    SetViewPortCentre(0, (i16)ViewCentreOffset(camera));
    SetHorizonCurve(camera->ViewPort, 24576, 0);
    ViewPortOn();
    // Cleared before each frame: the scene leaves pixels undrawn wherever no
    // sky and ground lie under it (a view past the world's edge, the high
    // cameras of a replay), and there the last frame's HUD and menus would
    // stay under this frame's and run their changing digits into blocks.
    SetViewPortClear(0);
    SetHorizonOffset(camera->ViewPort, (i16)camera->HorizonOffset);
    const u16 *r = camera->ViewPortRect;
    SetViewPort(0, 0, 0, (i16)r[0], (i16)r[1], (i16)r[2], (i16)r[3], (i16)camera->ProjectionScales[0],
                (i16)camera->ProjectionScales[1], (i16)camera->Zoom, 20, 130000, 150000, 0, 20000, 0,
                RaceWindow);
    SetCarsDetailForView(camera);
    // Both cases are written, so a camera that leaves matrix mode doesn't keep the flag from an
    // earlier frame.
    if (camera->Flags & CCF_MATRIX_MODE)
        SetViewPortFlags(VPF_MATRIX_MODE);
    else
        MaskViewPortFlags((u16)~VPF_MATRIX_MODE);
}

u16 ViewReducesDetail(const CameraControl *camera) {
    return (ViewFlags(camera->View) & VF_FULL_DETAIL_ALWAYS) ? 0 : 1;
}

void SetCarsDetailForView(const CameraControl *camera) {
    const bool reduce = ViewReducesDetail(camera) != 0;
    for (i16 car = 0; car < NumCars; ++car)
        if (CarIsValid(car)) SetCarDetailLevels((u16)car, reduce, NO_CAMERA_DETAIL);
    SetCarRomFrames(camera, false);
}

// With an install path of "C:\game\" the name is "C:\game\z\misc\OWcam.bin"; the path must already
// end in its separator.
void GameViewsFileName(char *out, size_t size) {
    snprintf(out, size, "%sz%cmisc%c%scam.bin", GetZInstallPath(), '\\', '\\', "OW");
}

// Writes the table as raw memory, so any change to GameView's layout or to the number of views
// changes the file format.
i16 SaveGameViews() {
    char name[300];
    GameViewsFileName(name, sizeof name);
    return SaveChecksummedFile(name, GameViews, sizeof GameViews);
}

i16 LoadGameViews() {
    char name[300];
    GameViewsFileName(name, sizeof name);
    return LoadChecksummedFile(name, GameViews, sizeof GameViews);
}

// A given view replaces the first slot only and leaves the second alone. NO_QUICK_VIEW asks for
// both to be searched for by their look-back flags.
void SetQuickViews(u16 view) {
    if (view != NO_QUICK_VIEW) {
        QuickViews[0] = view;
        return;
    }
    QuickViews[0] = NextViewWithFlags(0, VF_LOOK_BACK_ON_BIKE);
    QuickViews[1] = NextViewWithFlags(0, VF_LOOK_BACK_OFF_BIKE);
    if (GameConfig.Debug) Printf("Quick views are %d %d\n", QuickViews[0], QuickViews[1]);
}

void ResetQuickViews() { SetQuickViews(NO_QUICK_VIEW); }

// Brings the car's view into line with its ReverseViewFlag. It acts only when the two disagree, so
// calling it repeatedly is harmless: a held flag with a quick view showing, or neither, returns
// early.
void FindQuickView(u16 car) {
    if (!CarIsValid((i16)car)) return;
    if (QuickViews[0] == NO_QUICK_VIEW) SetQuickViews(NO_QUICK_VIEW);
    if (QuickViews[0] == NO_QUICK_VIEW || QuickViews[1] == NO_QUICK_VIEW) {
        Error(ERR_MINOR, EC_TABLES, "Cannot find QuickViewNumber %d %d\n", QuickViews[0], QuickViews[1]);
        return;
    }
    CarControl *c = CarTable[car];
    if (c->Flags & CF_VIEW_LOCKED) return;
    const u16 view = WrapViewNumber(c->PreferredView);
    const bool quick = view == QuickViews[0] || view == QuickViews[1];
    u16 next;
    if (!c->ReverseViewFlag && quick) {
        next = c->SavedView;
    } else if (c->ReverseViewFlag && !quick) {
        // A view that shows the faring or hides the car takes the second quick view, and others
        // take the first.
        next = (ViewFlags(view) & (VF_SHOW_FARING | VF_HIDE_CAR)) ? QuickViews[1] : QuickViews[0];
    } else {
        return;
    }
    // The second camera is considered only in split screen. The view being left is stored in
    // SavedView, which is where the release of the look-back returns to.
    for (u16 k = 0; k < (SplitScreen ? 2 : 1); ++k) {
        CameraControl *camera = CameraControls[k];
        if (!camera || camera->FollowedCar != car) continue;
        camera->ViewChangeState = 2;
        SetCameraView(camera, next);
        c->SavedView = view;
    }
}
