// Viewports: opening (fields, handles, lists, a failed port or record), closing
// and the current viewport, setting again in place, the settings table, and
// what a frame update answers for ports that are off, outside or missing.
#include "engine/core/qmalloc.h"
#include "engine/display2d/sprite_port.h"
#include "engine/render3d/camera.h"
#include "engine/world3d/light.h"
#include "tests/engine/render3d/frame_fixture.h"

namespace {

using namespace frame_test;
using ViewPortTest = FrameTest;

// The arguments run: wanted eye, port corner, port size, view size in units, projection distance,
// near and far, camera target, an angle-like 0, window, object list, light list, flags. The
// expected values below are worked out from these numbers.
TEST_F(ViewPortTest, OpeningFillsTheRecord) {
    u16 h = OpenViewPort(10, 20, 30, 8, 4, 160, 120, 80, 40, 100, 5, 5000, 10, 20, 130, 0, window,
                         3, 2, VPF_LAG);
    ASSERT_EQ(h, 0);
    const ViewPort *vp = ViewPortPointer(h);
    ASSERT_NE(vp, nullptr);
    // Opening alone does not make a viewport current. The tests below that call setters straight
    // after OpenView depend on that helper's viewport being the current one.
    EXPECT_EQ(CurrentViewPort, nullptr);
    // Pixels per unit is the port size over the view size, 160 / 80 = 2 across and 120 / 40 = 3
    // down. The scales multiply that by the distance of 100, giving 200 and 300.
    EXPECT_EQ(vp->PixelsPerUnitX, 2.0f);
    EXPECT_EQ(vp->PixelsPerUnitY, 3.0f);
    EXPECT_EQ(vp->ScaleX, 200.0f);
    EXPECT_EQ(vp->ScaleY, 300.0f);
    EXPECT_EQ(vp->Near, 5.0f);
    EXPECT_EQ(vp->Far, 5000.0f);
    EXPECT_EQ(vp->WantedEye.Z, 30.0f);
    EXPECT_EQ(vp->CameraTarget.Z, 130.0f);
    EXPECT_EQ(vp->ObjectList, 3);
    EXPECT_EQ(vp->LightList, 2);
    EXPECT_EQ(vp->Flags, VPF_LAG);
    EXPECT_EQ(vp->ZoneCount, 0);
    for (u16 z = 0; z < DEPTH_ZONES; ++z) {
        // Level 0xFFFF stands for a zone without a shade table, and the identity type map leaves
        // each texture type as it is, so a fresh record changes nothing until a zone is set up.
        EXPECT_EQ(vp->ZoneLevel[z], 0xFFFF);
        for (u16 t = 0; t < ZONE_MAP_TYPES; ++t) EXPECT_EQ(vp->ZoneMap[z][t], t);
    }
    EXPECT_EQ(vp->HorizonUpper, nullptr);
    EXPECT_EQ(vp->AddPolygon, AddPolygonToTree);
    // Looking along z: the view matrix is the identity.
    EXPECT_EQ(vp->ViewMatrix.Row[0][0], 1.0f);
    EXPECT_EQ(vp->ViewMatrix.Row[2][2], 1.0f);
    const Port *p = PortPointer(vp->PortHandle);
    ASSERT_EQ(vp->Port, p);
    EXPECT_EQ(p->X0, 8);
    // Corners are inclusive: 4 + 120 - 1 = 123. The centre adds half the size to the corner, 8 +
    // 80 = 88 and 4 + 60 = 64.
    EXPECT_EQ(p->Y1, 123);
    EXPECT_EQ(p->Owner, h);
    EXPECT_EQ(p->Type, PORT_VIEWPORT);
    EXPECT_EQ(p->CentreX, 88);
    EXPECT_EQ(p->CentreY, 64);
}

TEST_F(ViewPortTest, TheEleventhFindsNoHandleAndTenStay) {
    // Handles are given out from 0 upwards, so ten opens use up the whole table.
    for (u16 i = 0; i < MAXVIEWPORTS; ++i) EXPECT_EQ(OpenView(), i);
    HeadlessClearConsole();
    EXPECT_EQ(OpenViewPort(0, 0, 0, 0, 0, 10, 10, 10, 10, 10, 1, 100, 0, 0, 10, 0, window, 0, 0, 0),
              NO_HANDLE);
    EXPECT_NE(Console().find("Error : No more free viewport handles. \n"), std::string::npos);
    for (u16 i = 0; i < MAXVIEWPORTS; ++i) EXPECT_NE(ViewPortPointer(i), nullptr);
}

// Valid lists are 0 to 9, so 10 is the first value refused. The two opens test the object list and
// the light list in turn.
TEST_F(ViewPortTest, ListsOutsideTheTenAreRefused) {
    const u64 usage = QMallocUsage();
    EXPECT_EQ(
        OpenViewPort(0, 0, 0, 0, 0, 10, 10, 10, 10, 10, 1, 100, 0, 0, 10, 0, window, 10, 0, 0),
        NO_HANDLE);
    EXPECT_EQ(
        OpenViewPort(0, 0, 0, 0, 0, 10, 10, 10, 10, 10, 1, 100, 0, 0, 10, 0, window, 0, 10, 0),
        NO_HANDLE);
    // Equal usage shows that a refused open leaves no port or record allocated.
    EXPECT_EQ(QMallocUsage(), usage);
    EXPECT_EQ(ViewPortPointer(0), nullptr);
    EXPECT_EQ(SetCurrentLightList(10), -1);
    // On success the call answers the list number itself, not 0.
    EXPECT_EQ(SetCurrentLightList(4), 4);
    EXPECT_EQ(CurrentLightList, 4);
    EXPECT_EQ(LightListPointer(10), nullptr);
}

// Without a port, or without memory for the record, nothing is kept.
TEST_F(ViewPortTest, AFailedOpenGivesBackWhatItTook) {
    Warnings = -1;
    const u64 usage = QMallocUsage();
    std::vector<u16> ports;
    // Sprite ports are opened until the handles run out, so the viewport open that follows fails
    // for want of a port while memory is still available.
    for (u16 p; (p = OpenPort(PORT_SPRITE, 0, 0, 0, 9, 9, window)) != NO_HANDLE;)
        ports.push_back(p);
    // Measured with the sprite ports still open, so the comparison after the failed open shows
    // only what that open left behind.
    const u64 full = QMallocUsage();
    EXPECT_EQ(OpenViewPort(0, 0, 0, 0, 0, 10, 10, 10, 10, 10, 1, 100, 0, 0, 10, 0, window, 0, 0, 0),
              NO_HANDLE);
    EXPECT_EQ(QMallocUsage(), full);
    EXPECT_EQ(ViewPortPointer(0), nullptr);
    for (u16 p : ports) ClosePort(p);
    EXPECT_EQ(QMallocUsage(), usage);

    // Running out of memory has to answer null here, since the filler loop ends only on a null
    // block. Fatal mode is put back once the blocks are freed.
    QMallocNotFatal();
    std::vector<void *> blocks;
    while (void *b = QMalloc(1, "filler")) blocks.push_back(b);
    EXPECT_EQ(OpenViewPort(0, 0, 0, 0, 0, 10, 10, 10, 10, 10, 1, 100, 0, 0, 10, 0, window, 0, 0, 0),
              NO_HANDLE);
    EXPECT_EQ(ViewPortPointer(0), nullptr);
    for (void *b : blocks) QFree(b);
    QMallocFatal();
    EXPECT_EQ(QMallocUsage(), usage);
    // The port slot must be empty again as well: a port without its viewport would keep a handle
    // in use.
    EXPECT_EQ(Ports[0], nullptr);
}

// Closing the current viewport leaves none current: its setters fail.
TEST_F(ViewPortTest, SettersFailAfterTheCurrentOneIsClosed) {
    u16 keep = OpenView();
    // The viewport opened last is the current one, so closing h takes away the setters' subject
    // while keep stays open.
    u16 h = OpenView();
    ASSERT_EQ(SetViewPortNear(2.0f), 0);
    ASSERT_EQ(CloseViewPort(h), 0);
    EXPECT_EQ(CurrentViewPort, nullptr);
    EXPECT_EQ(CloseViewPort(h), -1);
    HeadlessClearConsole();
    EXPECT_EQ(SetViewPortFar(10.0f), -1);
    EXPECT_EQ(SetViewPort(0, 0, 0, 0, 0, 10, 10, 10, 10, 10, 1, 10, 0, 0, 1, 0, window), -1);
    // The comparison is exact, so these two setters must each report once and print nothing else.
    EXPECT_EQ(Console(), "Error : Viewport does not exist. \nError : Viewport does not exist. \n");
    EXPECT_EQ(SetViewPortNear(2.0f), -1);
    EXPECT_EQ(SetViewPortLag(1, 1, 1), -1);
    EXPECT_EQ(SetViewPortFlags(1), -1);
    // The two queries answer 0 rather than -1 when no viewport is current, so a caller can't tell
    // that case from no flags set or an eye that is not attached.
    EXPECT_EQ(GetViewPortFlags(), 0);
    EXPECT_EQ(ViewPortEyeAttached(), 0);
    EXPECT_EQ(ViewPortOn(), -1);
    EXPECT_EQ(MoveViewPort(1, 1), -1);
    EXPECT_EQ(DetachViewPortEye(), -1);
    EXPECT_EQ(AttachViewPortTarget("x"), -1);
    // The other one still works once chosen.
    EXPECT_EQ(SetCurrentViewPort(keep), 0);
    EXPECT_EQ(SetViewPortNear(2.0f), 0);
    // Closing every viewport forgets the current one too.
    EXPECT_EQ(CloseAllHorizons(), 0);
    EXPECT_EQ(CurrentViewPort, nullptr);
    EXPECT_EQ(RasterViewPort, nullptr);
}

TEST_F(ViewPortTest, ClearingABadHandleFails) {
    u16 h = OpenView();
    EXPECT_EQ(ClearViewPort(h), 0);
    // h + 1 is a slot within the table that was never opened, while NO_HANDLE is no slot at all;
    // both must fail.
    EXPECT_EQ(ClearViewPort(h + 1), -1);
    EXPECT_EQ(ClearViewPort(NO_HANDLE), -1);
    EXPECT_EQ(DumpViewPort(h + 1), -1);
}

// An update of a port that is off answers 0 and leaves the camera where it
// was; of one outside its window -1; of a missing viewport -1 with the report.
TEST_F(ViewPortTest, WhatAnUpdateAnswers) {
    u16 h = OpenView();
    ViewPort *vp = ViewPortPointer(h);
    // The wanted eye serves as a probe: Eye.X becomes 500 only when an update gets as far as the
    // camera.
    vp->WantedEye.X = 500;
    ASSERT_EQ(ViewPortOff(), 0);
    EXPECT_EQ(UpdateViewPort(h), 0);
    EXPECT_EQ(vp->Eye.X, 0.0f);
    ASSERT_EQ(ViewPortOn(), 0);
    // With its left edge at the window's width, the port has no column left inside the window.
    ASSERT_EQ(MoveViewPort(WIDTH, 0), 0);
    EXPECT_EQ(UpdateViewPort(h), -1);
    EXPECT_EQ(vp->Eye.X, 0.0f);
    ASSERT_EQ(MoveViewPort(0, 0), 0);
    EXPECT_EQ(UpdateViewPort(h), 0);
    EXPECT_EQ(vp->Eye.X, 500.0f);
    HeadlessClearConsole();
    // Three kinds of bad handle: an unopened slot, the first index past the table, and the
    // no-handle value.
    for (u16 bad : {(u16)(h + 1), (u16)MAXVIEWPORTS, NO_HANDLE}) EXPECT_EQ(UpdateViewPort(bad), -1);
    EXPECT_NE(Console().find("Error : Trying to update a viewport which doesn't exist. \n"),
              std::string::npos);
}

// Setting a viewport in place moves its port (corners and size) and its
// projection; a new window takes the port over.
TEST_F(ViewPortTest, SettingAgainMovesThePortAndTheProjection) {
    u16 other = OpenWindow(200, 100, 8, 0, 0);
    u16 h = OpenView();
    ViewPort *vp = ViewPortPointer(h);
    ASSERT_EQ(SetViewPort(1, 2, 3, 20, 10, 100, 50, 50, 25, 10, 4, 400, 1, 2, 50, 0, other), 0);
    const Port *p = PortPointer(vp->PortHandle);
    EXPECT_EQ(p->X0, 20);
    EXPECT_EQ(p->Y0, 10);
    // Inclusive corners again: 20 + 100 - 1 = 119 and 10 + 50 - 1 = 59.
    EXPECT_EQ(p->X1, 119);
    EXPECT_EQ(p->Y1, 59);
    EXPECT_EQ(p->Width, 100);
    EXPECT_EQ(p->Height, 50);
    EXPECT_EQ(p->Window, (i16)other);
    EXPECT_EQ(p->CentreX, 70);
    // The port must leave the old window's list as it joins the new one; on both lists it would
    // belong to two windows.
    EXPECT_EQ(WindowPointer(window)->PortList, nullptr);
    ASSERT_NE(WindowPointer(other)->PortList, nullptr);
    EXPECT_EQ(WindowPointer(other)->PortList->port, p);
    // 100 / 50 = 2 pixels per unit, times the distance of 10, gives 20; down the screen 50 / 25
    // gives the same.
    EXPECT_EQ(vp->ScaleX, 20.0f);
    EXPECT_EQ(vp->ScaleY, 20.0f);
    EXPECT_EQ(vp->Near, 4.0f);
    // The camera update recomputes the eye from the wanted one.
    EXPECT_EQ(vp->Eye.X, 0.0f);
    // No window 9 was opened, so the call fails even though a viewport is current.
    EXPECT_EQ(SetViewPort(1, 2, 3, 20, 10, 100, 50, 50, 25, 10, 4, 400, 1, 2, 50, 0, 9), -1);
}

// The flag, outline, lag and mirror settings on the current viewport.
TEST_F(ViewPortTest, TheSettingsTable) {
    u16 h = OpenView();
    ViewPort *vp = ViewPortPointer(h);
    EXPECT_EQ(PutViewPortFlags(0x0101), 0);
    // Set adds bits and Mask keeps only those given: 0x0101 | 0x0040 = 0x0141, and clearing 0x0100
    // leaves 0x0041.
    EXPECT_EQ(SetViewPortFlags(0x0040), 0);
    EXPECT_EQ(GetViewPortFlags(), 0x0141);
    EXPECT_EQ(MaskViewPortFlags((u16)~0x0100), 0);
    EXPECT_EQ(vp->Flags, 0x0041);
    EXPECT_EQ(SetViewPortOutline(12), 0);
    EXPECT_EQ(vp->OutlineColour, 12);
    EXPECT_TRUE(vp->Flags & VPF_OUTLINE);
    EXPECT_EQ(ClearViewPortOutline(), 0);
    EXPECT_FALSE(vp->Flags & VPF_OUTLINE);
    EXPECT_EQ(SetViewPortLag(1, 2, 3), 0);
    EXPECT_EQ(vp->LagZ, 3.0f);
    EXPECT_TRUE(vp->Flags & VPF_LAG);
    EXPECT_EQ(ViewPortLagOff(), 0);
    EXPECT_FALSE(vp->Flags & VPF_LAG);
    EXPECT_EQ(SetViewPortMirror(), 0);
    // Mirroring and clearing are kept in the port's flags, not the viewport's, so they are read
    // through the port handle.
    EXPECT_TRUE(GetPortFlags(vp->PortHandle) & PF_MIRROR);
    EXPECT_EQ(ClearViewPortMirror(), 0);
    EXPECT_FALSE(GetPortFlags(vp->PortHandle) & PF_MIRROR);
    EXPECT_EQ(ViewPortNoClear(), 0);
    EXPECT_TRUE(GetPortFlags(vp->PortHandle) & PF_NO_CLEAR);
    EXPECT_EQ(SetViewPortClear(5), 0);
    EXPECT_FALSE(GetPortFlags(vp->PortHandle) & PF_NO_CLEAR);
    EXPECT_EQ(SetViewPortCentre(4, -2), 0);
    // The centre is given as an offset from the port's middle: 160 + 4 = 164.
    EXPECT_EQ(vp->Port->CentreX, 164);
    u16 x = 0, y = 0;
    EXPECT_EQ(MoveViewPort(7, 9), 0);
    EXPECT_EQ(GetViewPortPosition(&x, &y), 0);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
    EXPECT_EQ(SetAmbientLight(40), 0);
    EXPECT_EQ(AmbientLight, 40);
    EXPECT_EQ(GetCurrentViewPort(), vp);
    EXPECT_EQ(SetViewPortPointer(MAXVIEWPORTS, vp), -1);
}

// A mirrored port is turned left to right after drawing.
TEST_F(ViewPortTest, AMirroredPortIsTurnedAfterDrawing) {
    Instance(Script{{Quad(1, Tex(TEX_WIREFRAME, 9), 100, 2, 5, 3)}});
    u16 h = OpenView();
    ASSERT_EQ(SetViewPortMirror(), 0);
    ASSERT_EQ(UpdateViewPort(h), 0);
    // Column 2 lands on WIDTH - 1 - 2. The check after it shows that the picture was turned, not
    // copied over the old one.
    EXPECT_EQ(Pixel8(WIDTH - 1 - 2, 5), 9);
    EXPECT_EQ(Pixel8(2, 5), 0);
}

// The target follows a named object of the current list; detaching keeps the
// camera where the object put it, lag or not.
TEST_F(ViewPortTest, AttachingAndDetaching) {
    RamObject *car = Instance(Script{});
    strcpy(car->Name, "car");
    car->Position = FloatVector{100, 0, 200};
    u16 h = OpenView();
    ViewPort *vp = ViewPortPointer(h);
    EXPECT_EQ(AttachViewPortTarget("bus"), -1);
    EXPECT_EQ(DetachViewPortTarget(), -1);
    // While attached, the wanted target is an offset from the object. Zeroing it puts the target
    // exactly on the car, and attaching updates Target without waiting for a frame.
    vp->WantedTarget.X = vp->WantedTarget.Y = vp->WantedTarget.Z = 0;
    ASSERT_EQ(AttachViewPortTarget("car"), 0);
    EXPECT_EQ(vp->TargetObject, car);
    EXPECT_EQ(vp->Target.X, 100.0f);
    EXPECT_EQ(vp->Target.Z, 200.0f);

    vp->Flags |= VPF_EYE_ATTACHED;
    vp->EyeObject = car;
    // The eye is an offset too: the car at (100, 0, 200) plus (0, 50, -100) gives (100, 50, 100).
    vp->WantedEye.X = 0, vp->WantedEye.Y = 50, vp->WantedEye.Z = -100;
    ASSERT_EQ(UpdateViewPort(h), 0);
    EXPECT_EQ(ViewPortEyeAttached(), 1);
    EXPECT_EQ(vp->Eye.Y, 50.0f);
    EXPECT_EQ(vp->Eye.Z, 100.0f);
    for (bool lag : {false, true}) {
        vp->Flags = (u16)((vp->Flags & ~VPF_LAG) | (lag ? VPF_LAG : 0));
        vp->LagX = vp->LagY = vp->LagZ = 1;
        vp->Flags |= VPF_EYE_ATTACHED;
        vp->EyeObject = car;
        // Detaching in the previous pass left the eye standing at a world position, so the offset
        // is set again before the second pass.
        vp->WantedEye = vp->CameraEye = FloatVector4{{0, 50, -100}, 0};
        UpdateCamera(vp);
        ASSERT_EQ(DetachViewPortEye(), 0);
        EXPECT_EQ(ViewPortEyeAttached(), 0);
        EXPECT_EQ(vp->EyeObject, nullptr);
        // Several frames are run because a lagging camera that still had somewhere to go would
        // drift away from this position.
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_EQ(UpdateViewPort(h), 0);
            EXPECT_EQ(vp->Eye.X, 100.0f) << lag;
            EXPECT_EQ(vp->Eye.Y, 50.0f) << lag;
            EXPECT_EQ(vp->Eye.Z, 100.0f) << lag;
        }
    }
    ASSERT_EQ(DetachViewPortTarget(), 0);
    ASSERT_EQ(UpdateViewPort(h), 0);
    EXPECT_EQ(vp->Target.X, 100.0f);
    EXPECT_EQ(vp->TargetObject, nullptr);
}

// The first pixel of the horizon texture's bitmap is its flat colour.
TEST_F(ViewPortTest, TheHorizonTakesItsColourFromItsFirstPixel) {
    Texture *horizon = Tex(TEX_FLAT, 3, "horizon");
    u8 pixels8[1] = {200};
    horizon->Pixels = pixels8, horizon->Bits = 8;
    // The colour is read while opening, so opening and closing at once is enough to set it.
    CloseViewPort(OpenView());
    EXPECT_EQ(horizon->Colour, 200);
    const u32 pixel32 = 0x00112233;
    horizon->Pixels = (u8 *)&pixel32, horizon->Bits = 32;
    u16 h = OpenView();
    // 0x00112233 splits into red 0x11, green 0x22 and blue 0x33, with the top byte unused.
    EXPECT_EQ(horizon->Red, 0x11);
    EXPECT_EQ(horizon->Green, 0x22);
    EXPECT_EQ(horizon->Blue, 0x33);
    EXPECT_EQ(ViewPortPointer(h)->HorizonTexture, horizon);
    EXPECT_EQ(ViewPortPointer(h)->GroundTexture, nullptr);
    // Without pixels there is nothing to read, and the colour already in the texture must survive
    // the open.
    horizon->Pixels = nullptr, horizon->Colour = 5;
    CloseViewPort(h);
    OpenView();
    EXPECT_EQ(horizon->Colour, 5);
}

// A viewport's horizon tables go with it.
TEST_F(ViewPortTest, ClosingFreesTheHorizonTables) {
    // Taken before opening, so the closing check covers the record and its port along with both
    // tables.
    const u64 usage = QMallocUsage();
    u16 h = OpenView();
    ViewPort *vp = ViewPortPointer(h);
    vp->HorizonUpper = (u32 *)QMalloc(HORIZON_TABLE_BYTES, "upper");
    vp->HorizonLower = (u32 *)QMalloc(HORIZON_TABLE_BYTES, "lower");
    ASSERT_EQ(CloseViewPort(h), 0);
    EXPECT_EQ(QMallocUsage(), usage);
}

// Emitting without an update: the lists emptied and the port chosen, then
// the polygons drawn.
TEST_F(ViewPortTest, CallersMayEmitPolygonsThemselves) {
    u16 h = OpenView();
    Texture *t = Tex(TEX_FLAT);
    // The write position is moved off the start of the pool so that the reset by the next call can
    // be seen.
    CoordListNext += 7;
    // NO_HANDLE is accepted here: it empties the lists without choosing a viewport, whereas an
    // unopened handle is an error.
    EXPECT_EQ(BeginViewPortPolygons(NO_HANDLE), 0);
    EXPECT_EQ(CoordListNext, CoordListPool);
    EXPECT_EQ(BeginViewPortPolygons(h + 1), -1);
    EXPECT_EQ(BeginViewPortPolygons(h), 0);
    EXPECT_EQ(RasterViewPort, ViewPortPointer(h));
    const Scripted quads[] = {Quad(1, t, 50), Quad(2, t, 90)};
    for (const Scripted &q : quads) {
        // The order matters: vertices go in at CoordListNext, the polygon globals are set, the
        // node is added, and only then does the pointer move on by four. Without that last step
        // the second quad would overwrite the first.
        memcpy((void *)CoordListNext, q.vertices.data(), 4 * sizeof(ScreenVertex));
        PolygonVertexCount = 4, PolygonTexture = t, PolygonTag = q.id;
        AddPolygonToTree(0, 0);
        CoordListNext += 4;
    }
    EXPECT_EQ(DrawViewPortPolygons(h + 1), -1);
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(DrawViewPortPolygons(h), 0);
    // Farther polygons are drawn first, so the quad at depth 90 comes before the one at 50.
    EXPECT_EQ(DrawnIds(), (std::vector<u8>{2, 1}));
    // An 8-bit window has no device: no scene is opened on it.
    EXPECT_EQ(HardScene.Begins, 0u);
    EXPECT_EQ(HardScene.Ends, 0u);
    // The object list of another viewport's handle, on its own.
    Instance(Script{{Quad(3, t, 10)}}, 4);
    ResetFrameLists();
    EXPECT_EQ(DrawObjectList(4, 0, h), 0);
    // The object's single quad is in the bucket, put there without a frame update.
    EXPECT_EQ(DepthBuckets[0].Count, 1u);
    EXPECT_EQ(DrawObjectList(10, 0, h), -1);
}

} // namespace
