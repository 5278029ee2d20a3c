#!/usr/bin/env python3
# The listening check of the speaker's two voices: one rhythm (the rhythm exercise at menu level
# 9, its rhythm and the sound of an answer) played by the real program, headless, once in each
# voice, written as WAV files beside the tone log into a folder that is kept to be listened to:
#   voices_listening.py KORVEX FOLDER
# Both voices are judged against the tone log: the same tones (the logs are equal), each tone
# that follows a silence begins on the very sample its start names, and from 1 ms after each
# tone's end (its fade) to the next onset every sample is silent, in the square and in the soft
# voice alike; and the two voices do sound different.
import os
import subprocess
import sys
import wave

RATE = 48000
FADE = RATE // 1000  # the 1 ms fade after a tone's end
SCRIPT = """\
wait 0.5
key Enter
wait 0.5
click 423 15
wait 0.5
click 150 314
wait 3
click 500 63
wait 3
"""


def play(korvex, folder, voice):
    tones = os.path.join(folder, f"rhythm-{voice}.csv")
    wav = os.path.join(folder, f"rhythm-{voice}.wav")
    subprocess.run([korvex, "--headless", "--script", os.path.join(folder, "rhythm.script"), "--seed", "7",
                    "--voice", voice, "--tones", tones, "--wav", wav], check=True, cwd=folder)
    with open(tones) as f:
        log = [tuple(float(x) for x in line.split(",")) for line in f if line.strip()]
    with wave.open(wav, "rb") as w:
        assert (w.getframerate(), w.getnchannels(), w.getsampwidth()) == (RATE, 1, 2), wav
        frames = w.readframes(w.getnframes())
    samples = [int.from_bytes(frames[i:i + 2], "little", signed=True) for i in range(0, len(frames), 2)]
    return log, samples


# The onsets as the sound measures find them: the first sound after at least 5 ms of silence.
def onsets(samples):
    found, zeros = [], RATE
    for i, s in enumerate(samples):
        if s != 0:
            if zeros >= RATE // 200:
                found.append(i)
            zeros = 0
        else:
            zeros += 1
    return found


def check(voice, log, samples):
    problems = []
    spans = [(round(start * RATE), round((start + length) * RATE)) for start, _, length in log]
    expected = [a for i, (a, _) in enumerate(spans) if i == 0 or a >= spans[i - 1][1] + FADE - 1 + RATE // 200]
    found = onsets(samples)
    if found != expected:
        problems.append(f"{voice}: onsets {found[:8]}... against the log's {expected[:8]}...")
    for i, (_, end) in enumerate(spans):
        until = spans[i + 1][0] if i + 1 < len(spans) else len(samples)
        loud = [n for n in range(end + FADE - 1, until) if samples[n] != 0]
        if loud:
            problems.append(f"{voice}: tone {i + 1} sounds at sample {loud[0]}, after its end {end} and fade")
    return problems


def main():
    korvex, folder = os.path.abspath(sys.argv[1]), sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "rhythm.script"), "w") as f:
        f.write(SCRIPT)
    square_log, square = play(korvex, folder, "square")
    soft_log, soft = play(korvex, folder, "soft")
    problems = []
    if square_log != soft_log:
        problems.append("the two voices played different tones")
    if len(square_log) < 10:
        problems.append(f"only {len(square_log)} tones: the script no longer reaches the rhythm")
    problems += check("square", square_log, square)
    problems += check("soft", soft_log, soft)
    if len(square) != len(soft) or square == soft:
        problems.append("the soft voice's file is not the square's tones in another voice")
    for p in problems:
        print(p)
    print(f"{len(square_log)} tones in {folder}/rhythm-square.wav and rhythm-soft.wav")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
