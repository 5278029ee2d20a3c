#pragma once
// Korvi, the program's mascot: a round little bird whose crest is an eighth note's stem and
// flag, so that its body reads as the note's head. Every exercise screen shows it, each time
// busy with that exercise's music.

#include "pictures/canvas.h"
#include "platform/context.h"

enum class Eyes { Open, Shut, HappyShut, WinkRight };
enum class Beak { Closed, Singing };

struct Korvi {
    double x = 0, y = 0;  // the centre of its body on the screen
    double size = 40;     // the body's radius across, in pixels
    Eyes eyes = Eyes::Open;
    double lookU = 0, lookV = 0;  // where the pupils look, -1..1 each
    Beak beak = Beak::Closed;
    // The wings: 0 hangs down along the body, 90 points straight out, 170 is raised high.
    double leftWing = 10, rightWing = 10;
    bool wingsBehind = false;  // raised wings are drawn behind the body
    bool feet = true;
    bool tuckedFeet = false;  // in the air: the feet drawn as if the bird were hopping
    bool crest = true;
    double crestTop = -2.0;  // how high the crest's stem rises (units above the centre)
    int outline = 0;         // the colour of its outlines
    int crestColour = 0;
    int body = 1, belly = 9, beakColour = 14, feetColour = 6, cheek = 12;
    double aspect = 4.0 / 3.0 * 350.0 / 640.0;  // of the screen's pixels (1 for square ones)
};

void drawKorvi(Context& ctx, const Korvi& k);

// The units of the bird (body radius 1, v downwards), mapped to the screen.
View korviView(const Korvi& k);
// The tip of a wing (side -1 left, +1 right) on the screen, to put something in it.
Point korviWingTip(const Korvi& k, int side);

// A small eighth note or pair of beamed eighths floating about, in a colour, with an outline.
void drawFloatingNote(Context& ctx, double x, double y, double height, int colour, bool pair = false, double tilt = 0,
                      int outline = 0);
