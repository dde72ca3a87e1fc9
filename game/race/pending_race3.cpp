// Stand-ins until the handling model's start values arrive (Race 3): the
// model takes the set-up's position, heading and gearbox choice only.
#include "game/race/car_control.h"
#include "game/race/car_model.h"
#include "game/race/car_setup.h"
#include "game/race/pending_race.h"

void InitCarModel(CarModel *model, CarSetup *setup) {
    model->xp = setup->xp;
    model->yp = setup->yp;
    model->zp = setup->zp;
    model->yag = setup->yag;
    model->AutoGear = (u16)setup->AutoGear;
}

void ApplyGearMode(u16) {}

void FinishCarModel(CarControl *, CarModel *) {}
