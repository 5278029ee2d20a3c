#pragma once
// The drawing of each picture, grouped by the screens that show them. Each draws at the
// picture's place on its screen, over the screen's background.

#include "platform/context.h"

// Title screen.
void drawTitleLogo(Context& ctx);        // 1
void drawGreetingFrench(Context& ctx);   // 2
void drawSubtitleFrench(Context& ctx);   // 3
void drawKeyboardBand(Context& ctx);     // 4
void drawSubtitleEnglish(Context& ctx);  // 26
void drawGreetingEnglish(Context& ctx);  // 27
void drawSubtitleGerman(Context& ctx);   // 28
void drawGreetingGerman(Context& ctx);   // 29
void drawSubtitleSpanish(Context& ctx);  // 30
void drawGreetingSpanish(Context& ctx);  // 31
void drawSubtitleItalian(Context& ctx);  // 32
void drawGreetingItalian(Context& ctx);  // 33
void drawSubtitleDutch(Context& ctx);    // 34
void drawGreetingDutch(Context& ctx);    // 35

// Staff headings and clefs.
void drawWrongNoteHeading4(Context& ctx);  // 18
void drawWrongNoteHeading3(Context& ctx);  // 19
void drawBarLinesHeading4(Context& ctx);   // 20
void drawBarLinesHeading3(Context& ctx);   // 21
void drawKeySignatureClef(Context& ctx);   // 24
void drawIntervalsClef(Context& ctx);      // 5

// The mascot on the exercise screens.
void drawRhythmMascot(Context& ctx);     // 10
void drawRhythmBlink(Context& ctx);      // 11
void drawPitchMascot(Context& ctx);      // 8
void drawPitchHop(Context& ctx);         // 9
void drawBarLinesMascot(Context& ctx);   // 13
void drawBarLinesWink(Context& ctx);     // 14
void drawWrongNoteMascot(Context& ctx);  // 12
void drawListeningMascot(Context& ctx);  // 25
void drawListeningBlink(Context& ctx);   // 7
void drawTuningFork(Context& ctx);       // 6
void drawKeyMascot(Context& ctx);        // 23
void drawIntervalsMascot(Context& ctx);  // 22

// The teacher's tests.
void drawAnnouncementMascot(Context& ctx);  // 15
void drawPodium(Context& ctx);              // 16
void drawPodiumFigure(Context& ctx);        // 17
