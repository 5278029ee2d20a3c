#pragma once
// Intervals: the list of interval names and the questions of each level.

#include <cstdint>
#include <string>

#include "platform/context.h"

constexpr int kIntervalEntries = 25;

// The values drawn for one question. Steps are staff steps (0 = C4), accidentals -2..2 once
// the question fits on the staff.
struct IntervalQuestion {
    int16_t kindIndex = 0;     // 0 second .. 6 octave
    int16_t qualityIndex = 0;  // position of the quality among the kind's qualities
    int16_t lowerStep = 0;
    int16_t lowerAccidental = 0;
    int16_t upperStep = 1;
    int16_t upperAccidental = 0;
    int16_t answerEntry = 1;  // 1..25 in the list
};

// The number of list entries a level lets the pupil pick (the others never highlight).
int enabledEntries(int level);

// The list entry (1..25) of a kind and a quality; 0 when there is no such interval.
int intervalAnswerEntry(int kindIndex, int qualityIndex);

// The label of a list entry (1..25) in UTF-8: "Quinte juste" in French, "Perfect Fifth" in
// English, "reine Quinte" in German. Empty for any other number.
std::string intervalLabel(int entry, Language language);

// One round of the level's draws, in their fixed order, with the upper note worked out. Its
// upper accidental may lie beyond a double sharp or double flat.
IntervalQuestion drawIntervalCandidate(Context& ctx, int level);

// True when both accidentals can be drawn (-2..2).
bool fitsOnStaff(const IntervalQuestion& question);

// A question that fits: the draws are made again, all of them in the same order, until one does.
IntervalQuestion intervalQuestion(Context& ctx, int level);
