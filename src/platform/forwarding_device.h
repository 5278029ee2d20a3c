#pragma once
// A device that passes every call on to another one. A device that changes a few of the calls
// (a recorder, a test's close at a given time) derives from it and overrides just those.

#include "platform/device.h"

class ForwardingDevice : public Device {
public:
    explicit ForwardingDevice(Device& inner) : inner_(inner) {}

    PointerReading readPointer() override { return inner_.readPointer(); }
    void movePointer(int x, int y) override { inner_.movePointer(x, y); }
    void setPointerVisible(bool visible) override { inner_.setPointerVisible(visible); }
    KeyPress takeKey() override { return inner_.takeKey(); }
    int shiftFlags() override { return inner_.shiftFlags(); }
    bool insertToggle() override { return inner_.insertToggle(); }
    double clockSeconds() override { return inner_.clockSeconds(); }
    void startTone(double start_s, double frequency_hz, double length_s) override {
        inner_.startTone(start_s, frequency_hz, length_s);
    }
    void silenceTone(double at_s) override { inner_.silenceTone(at_s); }
    void chooseVoice(Voice voice) override { inner_.chooseVoice(voice); }
    void awaitSound(double deadline_s) override { inner_.awaitSound(deadline_s); }
    void showPage(const Page& page, uint64_t generation) override { inner_.showPage(page, generation); }
    void idle(double deadline_s) override { inner_.idle(deadline_s); }
    void idleWithinLoop(double deadline_s) override { inner_.idleWithinLoop(deadline_s); }
    void awaitInput(double deadline_s) override { inner_.awaitInput(deadline_s); }
    bool takeCloseRequest() override { return inner_.takeCloseRequest(); }
    bool terminateRequested() override { return inner_.terminateRequested(); }

private:
    Device& inner_;
};
