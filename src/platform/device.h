#pragma once
// The device boundary. The program's logic reaches the screen, the pointer, the keyboard,
// the speaker and the clock only through this interface; each front end (desktop, headless, web)
// implements it. Every call is made from the program's one thread.

#include <cstdint>

#include "platform/page.h"
#include "platform/voice.h"

struct PointerReading {
    int x = 0;        // page pixels, 0..639
    int y = 0;        // page pixels, 0..349
    int buttons = 0;  // 1 left, 2 right, 4 middle, summed
};

struct KeyPress {
    bool available = false;  // false when the keyboard buffer was empty
    uint8_t character = 0;   // code page 437 character, or 0 for an extended key
    uint8_t scanCode = 0;    // the extended key's scan code when character is 0
};

constexpr int kRightShiftFlag = 1;  // bit 0 of the Shift flags
constexpr int kLeftShiftFlag = 2;   // bit 1

class Device {
public:
    virtual ~Device() = default;

    // Current pointer position and buttons. Never waits.
    virtual PointerReading readPointer() = 0;

    // Moves the pointer; the device holds it inside 0..639 x 0..349, and the next
    // readPointer reports the held position.
    virtual void movePointer(int x, int y) = 0;

    // Draws the pointer overlay (true) or not (false). The overlay is never part of the page.
    virtual void setPointerVisible(bool visible) = 0;

    // Takes one key from the keyboard buffer without waiting.
    virtual KeyPress takeKey() = 0;

    // The Shift keys held right now (kRightShiftFlag | kLeftShiftFlag).
    virtual int shiftFlags() = 0;

    // The Insert toggle: flips at each press of Insert, starts off.
    virtual bool insertToggle() = 0;

    // Program clock in seconds. Fine resolution, monotonic, never wraps.
    virtual double clockSeconds() = 0;

    // Sounds a tone of frequency_hz in the chosen voice from start_s (program clock, never
    // earlier than the end of the tone before it) for length_s seconds.
    virtual void startTone(double start_s, double frequency_hz, double length_s) = 0;

    // Silences the sounding tone from at_s on (program clock). Nothing sounding: no effect.
    virtual void silenceTone(double at_s) = 0;

    // The voice of the tones from now on (start-up chooses it before the first tone; the
    // square is the voice until then). A wave that sounds keeps its voice to its end.
    virtual void chooseVoice(Voice voice) = 0;

    // A tone is about to start from silence: the front end gets its sound going (an output
    // that rests is woken) and returns once the sound runs, or at deadline_s (program clock),
    // whichever is first, so that the tones that follow are timed from when they can sound.
    // The program reads no buttons during it, as during idle. A front end whose sound runs
    // the moment it is asked to, or that has none, returns at once.
    virtual void awaitSound(double deadline_s) { (void)deadline_s; }

    // Page 0 as it stands now; the front end shows it when it next presents a frame.
    // generation grows at every change, so an unchanged page need not be copied again.
    virtual void showPage(const Page& page, uint64_t generation) = 0;

    // A timed wait: the caller has nothing to do until deadline_s (program clock); the front
    // end may sleep, present the page or handle its events meanwhile and returns at the
    // deadline, exactly. The program reads no buttons during it: a press that begins and ends
    // before its next readPointer is no click. A deadline at or before now returns at once. A
    // close or terminate request ends the wait early.
    virtual void idle(double deadline_s) = 0;

    // A timed wait between two polls of a waiting loop (the mascot's blink): as idle, except
    // that a press begun in it is there for the loop's next poll, as one begun in a pause is.
    // A front end without such a press latch needs nothing more than idle.
    virtual void idleWithinLoop(double deadline_s) { idle(deadline_s); }

    // A waiting loop's pause between two polls: the front end sleeps until input arrives (a
    // key, the pointer or a button moving, a close or terminate request) or deadline_s comes
    // (program clock; infinity: no deadline), whichever is first, and presents the page
    // meanwhile. What happened during it is there for the polls after it (a press begun in it
    // is a click even when already released). A deadline at or before now returns at once.
    virtual void awaitInput(double deadline_s) = 0;

    // True once when the user asked to close the program (the window's close button). The
    // program's logic decides what a close does (the test editor may ask first).
    virtual bool takeCloseRequest() = 0;

    // True from the moment the program was told to end at once (SIGTERM, SIGINT, SIGHUP): it
    // then ends without asking, keeping unsaved work aside. Never false again.
    virtual bool terminateRequested() = 0;
};

// Thrown through the program's logic to end the run at once (window closed, script over,
// told to end).
struct ProgramEnd {
    int exitStatus = 0;
    bool terminated = false;  // told to end at once: unsaved work is kept aside on the way out
};
