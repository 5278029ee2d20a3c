#pragma once
// When the audio context's frames are played, on the program's clock. The page reads the
// frame the context renders next, but the context renders a chunk at a time (up to 20 ms in
// one go) and the reading says where it stood at its last chunk: a reading is late by up to a
// chunk, never early. So the program time of frame 0 is the earliest any reading gives,
// allowed to creep later as slowly as two quartz clocks drift apart.

struct FrameClock {
    bool started = false;
    double origin_s = 0;       // the program time of frame 0
    double lastReading_s = 0;  // the program time of the last reading
};

// A reading: at program time now_s, the context renders frame next (rate_hz frames a second).
void frameClockRead(FrameClock& clock, double now_s, double frame, int rate_hz);
// The program time at which frame is rendered.
double frameClockTime(const FrameClock& clock, double frame, int rate_hz);
