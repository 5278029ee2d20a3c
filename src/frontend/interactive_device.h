#pragma once
// What the desktop and the browser share as devices: the page they are to show, the pointer,
// buttons and keyboard, the times the program's sounds are meant for, and the waits (timed,
// within a waiting loop, and for input) with their latching of presses. Each front end gives
// only what talks to its window or page: taking its events, presenting, sleeping, and its
// sound.

#include <cstdint>

#include "frontend/intended_time.h"
#include "frontend/pc_keyboard.h"
#include "platform/device.h"

namespace frontend {

// The page a front end is to show, and which of its generations it shows.
struct PageBook {
    const Page* page = nullptr;
    uint64_t shownGeneration = 0;
    uint64_t pendingGeneration = 0;
    bool havePicture = false;
};

// The program hands on page at generation.
void pageOffered(PageBook& book, const Page& page, uint64_t generation);
// The page handed on differs from the picture shown.
bool pictureWanted(const PageBook& book);
// The picture now shows the page handed on.
void pictureShown(PageBook& book);

// A wait for input or a deadline has ended when the deadline is within a microsecond (the
// clocks' sums and differences round in their last places).
bool deadlineReached(double now_s, double deadline_s);

class InteractiveDevice : public Device {
public:
    PointerReading readPointer() override;
    void movePointer(int x, int y) override;
    void setPointerVisible(bool visible) override;
    KeyPress takeKey() override;
    bool insertToggle() override;
    void startTone(double start_s, double frequency_hz, double length_s) override;
    void silenceTone(double at_s) override;
    void showPage(const Page& page, uint64_t generation) override;
    void idle(double deadline_s) override;
    void idleWithinLoop(double deadline_s) override;
    void awaitInput(double deadline_s) override;
    // The clock as the program reads it: right after a timed wait that woke late, the wait's
    // deadline (so that what the program counts from there keeps its time).
    double clockSeconds() final;

protected:
    // A timed wait to deadline_s: what waits is served; outside a waiting loop the presses that
    // came before it are taken, and those begun in it are none.
    void timedWait(double deadline_s, bool withinLoop);

    // What the front end gives.
    // Its clock as it runs, in program seconds.
    virtual double clockNow() = 0;
    // Takes the events due (the program reads its input).
    virtual void pollEvents() = 0;
    // Takes every event waiting now.
    virtual void takeWaitingEvents() = 0;
    // Before a wait, or in place of one whose deadline has come: presents what is due and
    // keeps the sound going.
    virtual void serve() = 0;
    // Sleeps to deadline_s, exactly, serving meanwhile; may end early for an end asked for.
    virtual void sleepTo(double deadline_s) = 0;
    // A waiting loop's pause from now_s: sleeps until an event or deadline_s (infinity: none),
    // and serves what came.
    virtual void pauseForInput(double now_s, double deadline_s) = 0;
    // The program is to end, or to be asked to: its waits end at once.
    virtual bool endAsked() { return false; }
    // The pointer moved or its visibility changed.
    virtual void pointerChanged() {}
    // The program moved the pointer to (pointerX_, pointerY_).
    virtual void pointerPlaced() {}
    virtual void playTone(double asked_s, double placed_s, double frequency_hz, double length_s) = 0;
    virtual void playSilence(double placed_s) = 0;

    // Input that a waiting loop's pause ends for: a key, the pointer or a button moved.
    void inputCame() { inputArrived_ = true; }

    PageBook book_;
    int pointerX_ = kScreenWidth / 2, pointerY_ = kScreenHeight / 2;
    bool pointerVisible_ = false;
    ButtonState buttons_;
    PcKeyboard keyboard_;

private:
    IntendedTimes intended_;     // the times the program's sounds are meant for
    bool inputArrived_ = false;  // since the last pause of a waiting loop ended
};

}  // namespace frontend
