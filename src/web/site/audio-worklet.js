// Plays the samples the program renders: each message is {start, samples}, the 16-bit samples
// for the context's frames from start on. A frame with no sample is silent. A message
// {question} is answered ({answer}) from the next rendering: the context runs. A message
// {record: true} makes it keep what it played: the first and the last frame of each sound
// (non-zero samples with less than 5 ms of silence inside).
class KorvexSpeaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    // What was played, for the page: samples that came too late for their frame, and frames
    // that sounded.
    this.late = 0;
    this.sounded = 0;
    this.reported = 0;
    this.lateSent = 0;
    this.soundedSent = 0;
    this.question = 0;
    this.played = null;  // [first, last] frames of each sound, when recording
    this.lastSounded = -Infinity;
    this.port.onmessage = (e) => {
      if (e.data.question !== undefined) { this.question = e.data.question; return; }
      if (e.data.record) { this.played = []; return; }
      const late = Math.min(e.data.samples.length, Math.max(0, currentFrame - e.data.start));
      this.late += late;
      this.chunks.push({ start: e.data.start, samples: e.data.samples });
    };
  }
  note(frame) {
    if (frame - this.lastSounded > sampleRate * 0.005) this.played.push([frame, frame]);
    else this.played[this.played.length - 1][1] = frame;
    this.lastSounded = frame;
  }
  process(inputs, outputs) {
    const out = outputs[0][0];
    const first = currentFrame;
    if (this.question) {
      this.port.postMessage({ answer: this.question, frame: first });
      this.question = 0;
    }
    while (this.chunks.length && this.chunks[0].start + this.chunks[0].samples.length <= first) this.chunks.shift();
    out.fill(0);
    for (const c of this.chunks) {
      if (c.start >= first + out.length) break;
      const from = Math.max(first, c.start), to = Math.min(first + out.length, c.start + c.samples.length);
      for (let f = from; f < to; ++f) {
        const v = c.samples[f - c.start];
        out[f - first] = v / 32768;
        if (v !== 0) {
          ++this.sounded;
          if (this.played) this.note(f);
        }
      }
    }
    // A tenth of a second after a change at the latest; in silence the page is not woken.
    if (currentFrame - this.reported >= sampleRate / 10 && (this.late !== this.lateSent || this.sounded !== this.soundedSent)) {
      this.reported = currentFrame;
      this.lateSent = this.late;
      this.soundedSent = this.sounded;
      const stats = { late: this.late, sounded: this.sounded };
      if (this.played) stats.played = this.played.map((p) => p.slice());
      this.port.postMessage(stats);
    }
    for (let ch = 1; ch < outputs[0].length; ++ch) outputs[0][ch].set(out);
    return true;
  }
}
registerProcessor("korvex-speaker", KorvexSpeaker);
