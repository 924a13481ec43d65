// What the model's own files share beyond the hooks of piriform.h: the schedule's sizing
// and the thread team of the step.
#pragma once

#include <cstdint>

namespace model {

// tIn and tSn for the time step dt (floor(0.2 / dt) + 1 and floor(0.3 / dt) + 1, in
// double, then truncated); the slot arrays are made again when tSn changes. Draws no
// random number.
void SizeSchedule(double dt);

// The step's flat, sorted copy of mTo (SetGlobals makes it once mTo is drawn).
void MakeMitralRows();

// The run's thread team: the count asked for or the automatic one (BeforeRun).
void SetUpTeam();

}  // namespace model
