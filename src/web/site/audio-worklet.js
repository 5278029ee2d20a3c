// Plays the samples the program renders: each message is {start, samples}, the 16-bit samples
// for the context's frames from start on. A frame with no sample is silent.
class KorvexSpeaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.port.onmessage = (e) => this.chunks.push({ start: e.data.start, samples: e.data.samples });
  }
  process(inputs, outputs) {
    const out = outputs[0][0];
    const first = currentFrame;
    while (this.chunks.length && this.chunks[0].start + this.chunks[0].samples.length <= first) this.chunks.shift();
    out.fill(0);
    for (const c of this.chunks) {
      if (c.start >= first + out.length) break;
      const from = Math.max(first, c.start), to = Math.min(first + out.length, c.start + c.samples.length);
      for (let f = from; f < to; ++f) out[f - first] = c.samples[f - c.start] / 32768;
    }
    for (let ch = 1; ch < outputs[0].length; ++ch) outputs[0][ch].set(out);
    return true;
  }
}
registerProcessor("korvex-speaker", KorvexSpeaker);
