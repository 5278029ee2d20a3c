#pragma once
// What the program means by the time it gives for a sound.
//
// The program paces a rhythm by timed waits: it waits until an attack is due, then reads the
// clock and asks for the tone to start "now". Its thread wakes from the wait when the machine
// lets it, on a loaded machine milliseconds after the deadline, so "now" is late by as much,
// while the sound path has a latency of its own to spare. So what the program asks for right
// after waking from a timed wait is meant for the wait's deadline:
//
// - the thread's lateness is taken at its first request after the wake: the time that request
//   gives minus the deadline (a request no later than kLatestWake_s after it; a later one
//   is no late wake, and moves nothing);
// - that request, and those that follow it within kSameBreath_s, move back by that lateness,
//   never before the deadline;
// - a tone that begins where the last one ended, as asked, begins where that one was placed to
//   end, so that tones asked for back to back stay joined; a silence asked for later than the
//   wake's breath cuts the last tone as far into it as asked, and one from the tone's end on
//   never falls before the end the tone was placed at;
// - nothing is moved after a wait for input (a click comes when it comes) or before a deadline;
// - the clock, as the program reads it, moves back by the same rule: the program takes its
//   times from a reading (a rhythm counts its beats from the clock read before its first
//   attack), so a reading right after a late wake is meant for the deadline as well; a reading
//   never goes back behind an earlier one.
//
// Every front end with a real clock keeps one of these beside its tone schedule and passes
// each tone and silence through it.

namespace frontend {

constexpr double kLatestWake_s = 0.050;
constexpr double kSameBreath_s = 0.005;

struct IntendedTimes {
    bool afterWait = false;  // the thread last woke from a timed wait...
    double deadline_s = 0;   // ...which ended at this deadline
    bool measured = false;   // its lateness is known: the first request after it came
    double lateness_s = 0;
    double firstAsked_s = 0;  // the time that first request gave
    bool haveTone = false;
    double askedEnd_s = 0;       // the last tone's end, as asked
    double placedEnd_s = 0;      // and as placed
    double lastRead_s = -1e300;  // the last reading of the clock given to the program
};

// A timed wait with this deadline ended (its thread may have woken late).
void timedWaitEnded(IntendedTimes& times, double deadline_s);
// A wait for input ended: what comes next is meant for the moment it is asked for.
void inputAwaited(IntendedTimes& times);
// The start at which the tone asked for at start_s is placed.
double intendedToneStart(IntendedTimes& times, double start_s, double length_s);
// The time at which the silence asked for at at_s is placed.
double intendedSilence(IntendedTimes& times, double at_s);
// What the program reads from the clock when it reads now_s.
double intendedReading(IntendedTimes& times, double now_s);

}  // namespace frontend
