/*
 * Carries the program's requests to a front end and evens out the times it gives. Tones, silences
 * and clock readings pass through one shared IntendedTimes, where each wait leaves word whether
 * the next request belongs to a deadline or to input. showPage only notes the page in the book;
 * pictureWanted then tells whether it needs drawing, until pictureShown marks it done.
 */
#include "frontend/interactive_device.h"

#include <algorithm>

namespace frontend {

namespace {

constexpr double kReached_s = 1e-6;

}  // namespace

// A different page object discards the shown picture, since its generation may happen to equal the
// old page's. Only the address is kept, so the page must live as long as the book refers to it.
void pageOffered(PageBook& book, const Page& page, uint64_t generation) {
    if (book.page != &page) book.havePicture = false;
    book.page = &page;
    book.pendingGeneration = generation;
}

bool pictureWanted(const PageBook& book) {
    return book.page && (!book.havePicture || book.shownGeneration != book.pendingGeneration);
}

void pictureShown(PageBook& book) {
    book.shownGeneration = book.pendingGeneration;
    book.havePicture = true;
}

bool deadlineReached(double now_s, double deadline_s) {
    return deadline_s - now_s <= kReached_s;
}

PointerReading InteractiveDevice::readPointer() {
    pollEvents();
    return {pointerX_, pointerY_, buttons_.read()};
}

void InteractiveDevice::movePointer(int x, int y) {
    // Events already waiting go first, so that an older position does not undo this one.
    takeWaitingEvents();
    pointerX_ = std::clamp(x, 0, kScreenWidth - 1);
    pointerY_ = std::clamp(y, 0, kScreenHeight - 1);
    pointerPlaced();
}

void InteractiveDevice::setPointerVisible(bool visible) {
    if (visible == pointerVisible_) return;
    pointerVisible_ = visible;
    pointerChanged();
}

KeyPress InteractiveDevice::takeKey() {
    pollEvents();
    return keyboard_.take();
}

bool InteractiveDevice::insertToggle() {
    return keyboard_.insertToggle();
}

void InteractiveDevice::startTone(double start_s, double frequency_hz, double length_s) {
    playTone(start_s, intendedToneStart(intended_, start_s, length_s), frequency_hz, length_s);
}

void InteractiveDevice::silenceTone(double at_s) {
    playSilence(intendedSilence(intended_, at_s));
}

void InteractiveDevice::showPage(const Page& page, uint64_t generation) {
    pageOffered(book_, page, generation);
}

void InteractiveDevice::idle(double deadline_s) {
    timedWait(deadline_s, false);
    // Noted after the wait, so that the next tone, silence or clock reading measures the thread's
    // lateness from this deadline.
    timedWaitEnded(intended_, deadline_s);
}

void InteractiveDevice::idleWithinLoop(double deadline_s) {
    // The loop polls next: what it asks for then may answer input.
    timedWait(deadline_s, true);
    inputAwaited(intended_);
}

// Only the program gets the moved reading; the waits below compare deadlines with clockNow itself.
double InteractiveDevice::clockSeconds() {
    return intendedReading(intended_, clockNow());
}

void InteractiveDevice::timedWait(double deadline_s, bool withinLoop) {
    // Which wait this is is decided on entry: one whose deadline passes while the front end
    // serves is over.
    const double now = clockNow();
    if (deadline_s <= now) {
        serve();
        return;
    }
    timedWaitBegins(buttons_, withinLoop, [this] { takeWaitingEvents(); });
    sleepTo(deadline_s);
}

void InteractiveDevice::awaitInput(double deadline_s) {
    inputAwaited(intended_);
    serve();
    pollEvents();
    for (double now = clockNow(); !inputArrived_ && !endAsked() && !deadlineReached(now, deadline_s);
         now = clockNow())
        pauseForInput(now, deadline_s);
    // Cleared on leaving, not on entry: input noted before the call ends this wait at once, but
    // does not end the next one too.
    inputArrived_ = false;
}

}  // namespace frontend
