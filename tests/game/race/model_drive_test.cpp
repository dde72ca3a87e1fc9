// The handling model driven: acceleration, gears, braking, cornering.
#include <cstdio>
#include "game/race/model.h"
#include "game/race/race_state.h"
#include "tests/game/race/model_fixture.h"

class ModelDrive : public ModelTest {};

TEST_F(ModelDrive, Probe) {
    editSetup = [](CarSetup *s, u16) { s->FinalDrive = 3; s->FrntWing = 14000; s->RearWing = 13000; s->Fuel = 30; };
    OpenModelCars(1, 1);
    EngageFirst();
    Drive(4095, 0, 0);
    u32 ticks = 4, at60 = 0;
    i32 best = 0;
    for (u32 f = 0; f < 6000; ++f) {
        Step(4);
        ticks += 4;
        if (!at60 && Car()->speed >= MPH60) at60 = ticks;
        if (Car()->speed > best) best = Car()->speed;
        if (f % 100 == 0) printf("f %u speed %d gear %u rpm %d old %d kv %d yag %d T %d skid %d %d lg %d %d\n", f, Car()->speed, Model()->gear, Model()->rpm, Model()->old_rpm, Model()->kv, Model()->yag, 0, Model()->TSkidFlag[2], Model()->TSkidFlag[3], Model()->TLongGrip[2], Model()->TLatGrip[2]);
    }
    printf("60 at %u ticks, top %d (%d mph)\n", at60, best, best * 60 / MPH60);
}
