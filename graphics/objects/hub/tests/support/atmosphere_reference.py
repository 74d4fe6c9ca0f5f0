#!/usr/bin/python3
"""Reference values for the atmosphere tests, modelled apart from our code in double
precision: a global control G and one local volume V at (10, 0, 0) of radius 10 and
inner_radius 0.5 that blends shadows, bloom, fog and levels, seen from a table of camera
positions. Prints the weight, the bloom weights, the toon values, the fog values and the
shadow block's direction for each. Plain Python."""
import math

def normalised(v):
    n = math.sqrt(sum(x * x for x in v) + 1e-8)
    return [x / n for x in v]

def bloom(p):
    p = 6.0 if p == -1 else p
    return [0.3 ** p / 16, 0.59 ** p / 16, 0.11 ** p / 16, 0.0]

def toon(mins, maxs):
    # mins and maxs in the order corner, adjacent, centre
    out = [0.2 * m for m in mins] + [0.0]
    for lo, hi in zip(mins, maxs):
        band = 0.2 * (hi - lo)
        out.append(1000000.0 if band <= 2 ** -16 else 1.0 / band)
    return out + [0.0]

G = dict(shadow_dir=[1, 2, 2], transparency=0.5, zbias=0.01, bloom=2.0,
         toon_min=[0.1, 0.2, 0.5], toon_max=[0.6, 0.2, 1.0],
         fog_color=[0.2, 0.4, 0.6], fog_density=0.1, fog_dir=[3, 4], fog_rate=2.0, strip=1,
         diffuse=[1.0, 1.0, 1.0, 1.0], emissive=[0.5, 0.5, 0.5, 0.5])
V = dict(centre=[10, 0, 0], radius=10.0, inner=0.5, shadow_dir=[0, 0, -5], transparency=1.0,
         zbias=0.5, bloom=-1.0, fog_color=[1.0, 0.0, 0.0], fog_density=0.5, fog_dir=[0, 1],
         fog_rate=4.0, strip=3, diffuse=[2.0, 3.0, 4.0, 5.0], emissive=[9, 9, 9, 9])

def weight(camera):
    d2 = sum((c - v) ** 2 for c, v in zip(camera, V["centre"]))
    if not d2 < V["radius"] ** 2:
        return None
    r, d = V["radius"], math.sqrt(d2)
    return min(max((r - d) / (r - V["inner"] * r + 0.001), 0.0), 1.0)

def mix(a, b, w):
    return (1 - w) * a + w * b

def frame(camera):
    w = weight(camera)
    sd = normalised(G["shadow_dir"])
    bl = bloom(G["bloom"])
    fog = G["fog_color"] + [G["fog_density"], float(G["strip"])] + [G["fog_rate"] * x for x in normalised(G["fog_dir"])]
    diffuse = list(G["diffuse"])
    if w is not None:
        sd = [mix(a, b, w) for a, b in zip(sd, normalised(V["shadow_dir"]))]
        bl = [mix(a, b, w) for a, b in zip(bl, bloom(V["bloom"]))]
        vf = V["fog_color"] + [V["fog_density"], float(V["strip"])] + [V["fog_rate"] * x for x in normalised(V["fog_dir"])]
        fog = [mix(a, b, w) for a, b in zip(fog, vf)]
        diffuse = [mix(a, b, w) for a, b in zip(diffuse, V["diffuse"])]
    flags = 0x02 if G["strip"] > 1 else 0
    return dict(weight=w, shadow_dir=sd, zbias=G["zbias"], bloom=bl, fog=fog, fog_flags=flags,
                diffuse=diffuse, emissive16=[e * 16 for e in G["emissive"]],
                toon=toon(G["toon_min"], G["toon_max"]))

if __name__ == "__main__":
    for camera in ([10, 0, 0], [16, 0, 0], [19, 0, 0], [20, 0, 0], [10, 0, 8], [40, 0, 0]):
        f = frame(camera)
        print(camera, {k: (float("%.9g" % v) if isinstance(v, float) else [float("%.9g" % x) for x in v] if isinstance(v, list) else v) for k, v in f.items()})
