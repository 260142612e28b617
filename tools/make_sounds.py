#!/usr/bin/env python3
"""Writes the game's sound clips as 16-bit PCM mono 22050 Hz WAV files.

Every clip is made here from tones, chirps and noise envelopes, so the sounds are the project's
own and the files can be rebuilt at any time:

    tools/make_sounds.py [OUTPUT_DIR]      (default: content/resources/Sounds)

Only the Python standard library is used; the same script always writes the same bytes.
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def tone(freq, t):
    return math.sin(2.0 * math.pi * freq * t)


def samples(duration):
    return [i / RATE for i in range(int(duration * RATE))]


def env_decay(t, rate):
    return math.exp(-rate * t)


def chirp(t, duration, f0, f1):
    # Phase of a linear sweep from f0 to f1 over `duration`.
    k = (f1 - f0) / duration
    return math.sin(2.0 * math.pi * (f0 * t + 0.5 * k * t * t))


def lowpass(values, alpha):
    out, y = [], 0.0
    for v in values:
        y += alpha * (v - y)
        out.append(y)
    return out


def cardboard_open_box(rng):
    # Crinkly bursts of low-passed noise: the flaps of a box.
    ts = samples(0.38)
    noise = lowpass([rng.uniform(-1, 1) for _ in ts], 0.35)
    bursts = (0.0, 0.09, 0.21)
    out = []
    for t, n in zip(ts, noise):
        e = sum(env_decay(t - b, 30.0) for b in bursts if t >= b)
        out.append(n * e)
    return out


def chime_bell(_rng):
    # A bell on A5 with inharmonic partials, ringing out.
    return [env_decay(t, 6.0) * (tone(880, t) + 0.5 * tone(2204, t) + 0.25 * tone(3528, t))
            for t in samples(0.7)]


def happy_collect(_rng):
    # Rising major arpeggio C6 E6 G6 C7.
    notes = (1046.5, 1318.5, 1568.0, 2093.0)
    step = 0.08
    out = []
    for t in samples(step * len(notes) + 0.15):
        i = min(int(t / step), len(notes) - 1)
        local = t - i * step
        out.append(env_decay(local, 12.0) * (tone(notes[i], t) + 0.3 * tone(2 * notes[i], t)))
    return out


def car_go_on(rng):
    # Engine revving up: a buzzy sweep from 70 Hz to 150 Hz with rumble noise.
    duration = 0.9
    ts = samples(duration)
    noise = lowpass([rng.uniform(-1, 1) for _ in ts], 0.08)
    out = []
    phase = 0.0
    for t, n in zip(ts, noise):
        f = 70.0 + 80.0 * (t / duration)
        phase += f / RATE
        saw = 2.0 * (phase - math.floor(phase + 0.5))
        e = min(1.0, t / 0.1) * (1.0 - 0.3 * t / duration)
        out.append(e * (0.7 * saw + 0.6 * n))
    return out


def car_door(rng):
    # Door slam: a low thud with a short latch click.
    out = []
    for t in samples(0.32):
        thud = env_decay(t, 18.0) * tone(65.0 - 20.0 * t, t)
        click = env_decay(t - 0.03, 120.0) * rng.uniform(-1, 1) if t >= 0.03 else 0.0
        out.append(thud + 0.5 * click)
    return out


def coins(freqs, gap):
    def make(_rng):
        out = []
        for t in samples(gap * len(freqs) + 0.25):
            v = 0.0
            for i, f in enumerate(freqs):
                s = i * gap
                if t >= s:
                    v += env_decay(t - s, 22.0) * (tone(f, t) + 0.4 * tone(f * 1.51, t))
            out.append(v)
        return out
    return make


def ui_click(_rng):
    # A short woody tick.
    return [env_decay(t, 160.0) * (tone(1500, t) + 0.5 * tone(2300, t)) for t in samples(0.06)]


def siren_whistle(_rng):
    # Slide whistle going up, with a wobble.
    duration = 0.8
    out = []
    phase = 0.0
    for t in samples(duration):
        f = 600.0 * (3.0 ** (t / duration)) * (1.0 + 0.03 * tone(9.0, t))
        phase += f / RATE
        e = min(1.0, t / 0.05) * min(1.0, (duration - t) / 0.08)
        out.append(e * math.sin(2.0 * math.pi * phase))
    return out


def rifle_load(rng):
    # Bolt action: two metallic clacks with a resonance.
    out = []
    for t in samples(0.42):
        v = 0.0
        for s, f in ((0.0, 3200.0), (0.22, 2400.0)):
            if t >= s:
                e = env_decay(t - s, 45.0)
                v += e * (0.6 * rng.uniform(-1, 1) + tone(f, t - s))
        out.append(v)
    return out


def voice_scream(rng):
    # A shout: a buzzing voice falling from 320 Hz to 220 Hz with vibrato and breath.
    duration = 0.8
    out = []
    phase = 0.0
    for t in samples(duration):
        f = (320.0 - 100.0 * t / duration) * (1.0 + 0.04 * tone(6.5, t))
        phase += f / RATE
        p = phase - math.floor(phase)
        voice = sum(math.sin(2.0 * math.pi * k * p) / k for k in range(1, 8))
        formant = tone(900.0, t) * 0.3
        e = min(1.0, t / 0.04) * min(1.0, (duration - t) / 0.15)
        out.append(e * (voice * (0.8 + formant) + 0.1 * rng.uniform(-1, 1)))
    return out


def jingle_negative(_rng):
    # Falling minor arpeggio A5 F5 D5 A4.
    notes = (880.0, 698.5, 587.3, 440.0)
    step = 0.14
    out = []
    for t in samples(step * len(notes) + 0.2):
        i = min(int(t / step), len(notes) - 1)
        local = t - i * step
        sq = 1.0 if tone(notes[i], t) >= 0 else -1.0
        out.append(env_decay(local, 7.0) * (0.6 * tone(notes[i], t) + 0.25 * sq))
    return out


def grunt(rng):
    # A short hurt grunt: low square voice falling from 150 Hz to 95 Hz.
    duration = 0.35
    out = []
    phase = 0.0
    for t in samples(duration):
        f = 150.0 - 55.0 * t / duration
        phase += f / RATE
        sq = 1.0 if (phase - math.floor(phase)) < 0.4 else -1.0
        e = min(1.0, t / 0.02) * env_decay(t, 7.0)
        out.append(e * (0.7 * sq + 0.2 * rng.uniform(-1, 1)))
    return lowpass(out, 0.25)


def collect_item(_rng):
    # Quick upward blip followed by a ping.
    out = []
    for t in samples(0.3):
        if t < 0.12:
            out.append(chirp(t, 0.12, 800.0, 1600.0))
        else:
            out.append(env_decay(t - 0.12, 15.0) * tone(2000.0, t))
    return out


def theme_loop(_rng):
    # Four seconds of a sneaky bass line with a plucked melody; loops seamlessly (whole bars).
    beat = 0.25
    bass = (110.0, 110.0, 130.8, 110.0, 98.0, 98.0, 116.5, 98.0) * 2
    melody = (440.0, 0.0, 523.3, 0.0, 493.9, 440.0, 0.0, 392.0,
              440.0, 0.0, 523.3, 587.3, 523.3, 0.0, 493.9, 0.0)
    out = []
    for t in samples(beat * len(bass)):
        i = int(t / beat) % len(bass)
        local = t - int(t / beat) * beat
        b = bass[i]
        tri = 2.0 * abs(2.0 * (b * t - math.floor(b * t + 0.5))) - 1.0
        v = 0.6 * tri * min(1.0, local / 0.01) * env_decay(local, 4.0)
        m = melody[i]
        if m:
            v += 0.35 * env_decay(local, 14.0) * (tone(m, t) + 0.3 * tone(2 * m, t))
        out.append(v)
    return out


CLIPS = {
    "CARDBOARD_Open_Box_01_mono": cardboard_open_box,
    "chime_bell_positive_ring_02": chime_bell,
    "happy_collect_item_10": happy_collect,
    "car_goOn": car_go_on,
    "Car Door (4)": car_door,
    "Coins (21)": coins((2500.0, 3100.0), 0.07),
    "Coins (20)": coins((2200.0, 2900.0, 2600.0), 0.09),
    "ui_menu_button_click_05": ui_click,
    "comedy_siren_whistle_fun_up_03": siren_whistle,
    "gun_rifle_sniper_load_bullet_02": rifle_load,
    "VOICE_Male_41yo_Scream_02_mono": voice_scream,
    "jingle_chime_22_negative": jingle_negative,
    "GRUNT_Male_B_Hurt_Medium_01_mono": grunt,
    "collect_item_07": collect_item,
    "theme_loop": theme_loop,
}

# Clips that must end and start without a fade, so they loop without a click.
LOOPING = {"theme_loop"}


def finish(values, looping):
    peak = max(abs(v) for v in values) or 1.0
    scaled = [0.7 * v / peak for v in values]
    if not looping:
        fade = int(0.005 * RATE)
        n = len(scaled)
        for i in range(min(fade, n)):
            scaled[i] *= i / fade
            scaled[n - 1 - i] *= i / fade
    return scaled


def write_wav(path, values):
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767)))))
                      for v in values)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out_dir = argv[1] if len(argv) > 1 else os.path.join(root, "content", "resources", "Sounds")
    os.makedirs(out_dir, exist_ok=True)
    for index, (name, make) in enumerate(CLIPS.items()):
        values = finish(make(random.Random(1000 + index)), name in LOOPING)
        path = os.path.join(out_dir, name + ".wav")
        write_wav(path, values)
        print(f"{path}: {len(values) / RATE:.2f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
