/*
 * Holds the fixed table that ties each picture slot to its free area on the screen, its stretch of
 * imageBuffer and its background colour, and hands out one row by slot number. A row sets two
 * separate limits: the width and height in pixels, and the range from start up to end in buffer
 * elements, the unit that blockWords counts in. The table is constant, so lookups need no setup
 * and share no changing state.
 */
#include "pictures/slots.h"

namespace {

// One past the last element, because end is exclusive: a block may fill element 20000 but not
// reach 20001.
constexpr int kBufferEnd = 20001;  // imageBuffer holds elements 0..20000

// Row n - 1 must hold slot n, since the lookup goes by position and does not read the slot field.
// Keeping to the size limits does not ensure that the block fits: slot 13 at its full 230 x 228
// would take 2 + 2 * 228 * 29 = 13226 elements, yet its block must stay below 5500. Slots with the
// same start, such as 18 and 19, overwrite each other when loaded; slot 12 ends where these two
// begin, so it can stay loaded beside either.
constexpr SlotLimits kSlots[kSlotCount] = {
    {1, 382, 140, 1, kBufferEnd, 0, "title screen at (10, 10), left of the publisher's lines, above picture 4"},
    {2, 635, 32, 1, kBufferEnd, 0, "title screen at (5, 290), drawn with XOR, above the version line"},
    {3, 540, 50, 1, kBufferEnd, 0, "title screen at (100, 100), drawn with XOR, above picture 4"},
    {4, 640, 124, 1, kBufferEnd, 0, "title screen at (0, 150) and the test announcements at (0, 224)"},
    {5, 80, 145, 1, 16000, 11, "listening at (0, 0) and intervals at (0, 165), left of the staff"},
    {6, 370, 92, 1, 16000, 11, "listening at (270, 258), right of the reference button"},
    {7, 244, 212, 1, 16000, 11, "listening: the mascot's blink at (396, 46)"},
    {8, 180, 300, 1, 13500, 10, "pitch contour: the mascot at (460, 50)"},
    {9, 180, 320, 1, 13500, 10, "pitch contour: the mascot's hop at (460, 30)"},
    {10, 190, 293, 1, 16050, 15, "rhythm: the mascot at (10, 10), left of the rhythm boxes"},
    {11, 190, 293, 1, 16050, 15, "rhythm: the mascot's blink at (10, 10)"},
    {12, 185, 190, 1, 15000, 14, "wrong note: the mascot at (449, 160), which jumps 6 pixels right"},
    {13, 230, 228, 1, 5500, 13, "bar lines: the mascot at (0, 122), left of staves 2 to 4"},
    {14, 165, 205, 1, 5500, 13, "bar lines: the patch over the mascot's eyes at (65, 145)"},
    {15, 200, 224, 1, kBufferEnd, 0, "test announcements at (440, 0), right of the results"},
    {16, 365, 83, 1, kBufferEnd, 11, "final screen at (275, 217), standing on the ground at y = 300"},
    {17, 95, 91, 1, kBufferEnd, 11, "final screen: the figure placed by the grade (on the podium or beside it)"},
    {18, 70, 100, 15000, 17500, 14, "wrong note: the heading of both staves (4 beats) at (0, 14) and (0, 114)"},
    {19, 70, 100, 15000, 17500, 14, "wrong note: the heading of both staves (3 beats) at (0, 14) and (0, 114)"},
    {20, 65, 78, 5500, 17500, 13, "bar lines: the heading of the four staves (4 beats) at (0, 14) and (230, 92)"},
    {21, 65, 78, 5500, 17500, 13, "bar lines: the heading of the four staves (3 beats) at (0, 14) and (230, 92)"},
    {22, 227, 281, 1, kBufferEnd, 11, "intervals at (413, 69), its top left corner under the list"},
    {23, 221, 227, 1, kBufferEnd, 15, "key signatures at (419, 123), below the clef"},
    {24, 65, 123, 1, kBufferEnd, 15, "key signatures: the clef at (405, 0), left of the signature"},
    {25, 248, 210, 1, 16000, 11, "listening: the mascot at (392, 48)"},
    {26, 540, 50, 1, kBufferEnd, 0, "title screen in English: picture 3's place"},
    {27, 635, 32, 1, kBufferEnd, 0, "title screen in English: picture 2's place"},
    {28, 540, 50, 1, kBufferEnd, 0, "title screen in German: picture 3's place"},
    {29, 635, 32, 1, kBufferEnd, 0, "title screen in German: picture 2's place"},
    {30, 540, 50, 1, kBufferEnd, 0, "title screen in Spanish: picture 3's place"},
    {31, 635, 32, 1, kBufferEnd, 0, "title screen in Spanish: picture 2's place"},
    {32, 540, 50, 1, kBufferEnd, 0, "title screen in Italian: picture 3's place"},
    {33, 635, 32, 1, kBufferEnd, 0, "title screen in Italian: picture 2's place"},
    {34, 540, 50, 1, kBufferEnd, 0, "title screen in Dutch: picture 3's place"},
    {35, 635, 32, 1, kBufferEnd, 0, "title screen in Dutch: picture 2's place"},
};

}  // namespace

// The range test comes before the index is formed, so 0 and negative numbers give nullptr. The
// pointer leads into the static table: it stays valid for the whole run and must not be freed.
const SlotLimits* slotLimits(int n) {
    if (n < 1 || n > kSlotCount) return nullptr;
    return &kSlots[n - 1];
}
