// Shared set-up of the instance tests: an open 3D layer, shapes made by hand
// in the shape table, and views of the lists, the free chains, the brights
// pool and the name cache.
#pragma once
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include "engine/core/error.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "tests/engine/world3d/world3d_fixture.h"

class InstanceTest : public World3dTest {
  protected:
    void SetUp() override {
        World3dTest::SetUp();
        ASSERT_EQ(Open(), 0);
        HeadlessClearConsole();
    }
    // The layer as each suite wants it.
    virtual i16 Open() { return OpenDefaults(); }

    // A shape of so many points and facets in the tables, all zero.
    static RomObject *Shape(const char *name, u16 points = 4, u16 facets = 2, u16 flags = 0) {
        RomObject *s = AllocRomObject();
        EXPECT_NE(s, nullptr);
        strncpy(s->Name, name, NAMECHARS - 1);
        s->PointCount = points;
        s->FacetCount = facets;
        s->Flags = flags;
        s->Coords = RomCoordNext;
        s->Facets = FacetNext;
        RomCoordNext += points;
        FacetNext += facets;
        return s;
    }

    static std::vector<std::string> Names(u16 list) {
        std::vector<std::string> names;
        for (ObjectListNode *n = ObjectLists[list]; n; n = n->Next)
            names.push_back(n->Object ? n->Object->Name : "(none)");
        return names;
    }
    static i32 FreeNodes() {
        i32 n = 0;
        for (ObjectListNode *node = ObjectListFree; node; node = node->Next) ++n;
        return n;
    }
    static i32 FreeBrightsEntries() {
        i32 n = 0;
        for (i32 i = 0; i < MaxBrights; ++i) n += BrightsFlags[i] == 0;
        return n;
    }
    static i32 HandlesInUse() {
        i32 n = 0;
        for (RamObject *o : RamObjectHandles) n += o != nullptr;
        return n;
    }
    static u8 Bucket(const char *name) {
        u8 sum = 0;
        while (*name) sum = (u8)(sum + (u8)*name++);
        return sum;
    }
    // The slots of a name's bucket: (object, list) in slot order, empty ones too.
    static std::vector<std::pair<RamObject *, u16>> Slots(const char *name) {
        std::vector<std::pair<RamObject *, u16>> slots;
        for (const RamObjectNameSlot &s : RamObjectNameCache[Bucket(name)])
            slots.push_back({s.Object, s.Object ? s.List : (u16)0});
        return slots;
    }
    // Every record and node free again, the brights pool empty.
    static void ExpectAllFree() {
        EXPECT_EQ(CountFreeRamObjects(), MaxRObjects);
        EXPECT_EQ(FreeNodes(), MaxRObjects);
        EXPECT_EQ(FreeBrightsEntries(), MaxBrights);
    }

    // Runs the call in a child that echoes the console, for the exit code and
    // the report.
    template <typename Call> static void Fatal(Call call) {
        ::Console = 0;
        HeadlessSetEcho(true);
        dup2(2, 1);
        call();
    }
};
