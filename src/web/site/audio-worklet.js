// Plays the samples the program renders: each message is {start, samples}, the 16-bit samples
// for the context's frames from start on. A frame with no sample is silent.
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
    this.port.onmessage = (e) => {
      const late = Math.min(e.data.samples.length, Math.max(0, currentFrame - e.data.start));
      this.late += late;
      this.chunks.push({ start: e.data.start, samples: e.data.samples });
    };
  }
  process(inputs, outputs) {
    const out = outputs[0][0];
    const first = currentFrame;
    while (this.chunks.length && this.chunks[0].start + this.chunks[0].samples.length <= first) this.chunks.shift();
    out.fill(0);
    for (const c of this.chunks) {
      if (c.start >= first + out.length) break;
      const from = Math.max(first, c.start), to = Math.min(first + out.length, c.start + c.samples.length);
      for (let f = from; f < to; ++f) {
        const v = c.samples[f - c.start];
        out[f - first] = v / 32768;
        if (v !== 0) ++this.sounded;
      }
    }
    // A tenth of a second after a change at the latest; in silence the page is not woken.
    if (currentFrame - this.reported >= sampleRate / 10 && (this.late !== this.lateSent || this.sounded !== this.soundedSent)) {
      this.reported = currentFrame;
      this.lateSent = this.late;
      this.soundedSent = this.sounded;
      this.port.postMessage({ late: this.late, sounded: this.sounded });
    }
    for (let ch = 1; ch < outputs[0].length; ++ch) outputs[0][ch].set(out);
    return true;
  }
}
registerProcessor("korvex-speaker", KorvexSpeaker);
