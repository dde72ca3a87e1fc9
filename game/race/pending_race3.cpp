// Stand-ins until the handling model arrives (Race 3): the model takes the
// set-up's position, heading and gearbox choice only, and its step keeps the
// model and the car together at rest.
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

// The model does not move yet: it stands where the car was placed, and the
// car takes its (unchanged) place back at rest.
void StepCarModel(u16 car, CarModel *model) {
    CarControl *c = CarTable[car];
    model->xp = c->xp;
    model->yp = c->yp;
    model->zp = c->zp;
    model->yag = c->angleY;
    model->kv = 0;
    c->speed = 0;
}

double SteerResponseCurveEx(double value, double, double) { return value; }
