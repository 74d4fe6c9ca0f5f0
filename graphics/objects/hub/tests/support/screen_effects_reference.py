#!/usr/bin/python3
"""Reference sequences for the screen-effect tests, modelled apart from our code in double
precision: the screen fade (mode 1 in, 2 out) and the red tinge (a held pulse and a decaying
flash) over 40 frames of 0.05 s. Each frame prints what is published (None: nothing) and
whether the stage is on. Plain Python."""
import math

def fade(mode, duration, frames, dt):
    elapsed, stage, out = 0.0, False, []
    for _ in range(frames):
        if mode == 0:
            out.append((None, stage)); continue
        if elapsed == 0.0:
            stage, level = True, 0.0
        elif elapsed > duration:
            if mode == 1:
                mode, stage = 0, False
                out.append((None, stage)); continue
            level = 1.0
        else:
            level = elapsed / duration
        if mode == 2:
            level = 1.0 - level
        out.append((level, stage))
        elapsed += dt
    return out

def tinge(pulse, flash, frames, dt):
    phase, stage, out = 0.0, False, []
    for _ in range(frames):
        m = max(pulse, flash)
        block = None
        if m > 0:
            stage = True
            g = 0.8 * m + 0.2
            if pulse > 0:
                phase += dt
                while phase > 0.9:
                    phase -= 0.9
                beat = min(int(phase / 0.3), 2)
                c = phase - beat * 0.3
                f = math.sin(c / 0.3 * math.pi) * (1.0, 0.5, 0.0)[beat]
                block = (0.25 * f, g, g, 0.25 * f)
            else:
                block = (0.3, g, g, 0.0)
        else:
            stage = False
        out.append((block, stage))
        if flash > 0:
            flash -= 0.5 * dt
    return out

if __name__ == "__main__":
    print("fade out 1.0 s:", [(round(l, 6) if l is not None else None, s) for l, s in fade(2, 1.0, 40, 0.05)])
    print("fade in 1.0 s:", [(round(l, 6) if l is not None else None, s) for l, s in fade(1, 1.0, 40, 0.05)])
    print("pulse 1:", [(tuple(round(v, 6) for v in b) if b else None, s) for b, s in tinge(1.0, 0.0, 40, 0.05)])
    print("flash 1:", [(tuple(round(v, 6) for v in b) if b else None, s) for b, s in tinge(0.0, 1.0, 45, 0.05)])
