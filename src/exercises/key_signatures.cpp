#include "exercises/exercises.h"

// Not built yet: returns at once.
void keySignatureExercise(Context&, int) {}
