#include "exercises/exercises.h"

// Not built yet: returns at once.
void pitchContourExercise(Context&, int) {}
