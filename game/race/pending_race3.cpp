// Stand-ins until the handling model arrives (Race 3): the model takes the
// set-up's position, heading and gearbox choice only, and its step writes
// the model's place back into the car at rest.
#include "game/race/car_control.h"
#include "game/race/car_model.h"
#include "game/race/car_setup.h"
#include "game/race/cars.h"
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

void StepCarModel(u16 car, CarModel *model) {
    CarControl *c = CarTable[car];
    c->xp = model->xp;
    c->zp = model->zp;
    c->angleY = model->yag;
    c->speed = 0;
    model->kv = 0;
}
