#!/usr/bin/python3
"""Reference values for the effect map tests, worked out with numpy apart from our code:
bilinear and channel sampling of small images, the surface normal of byte heights and the
cube texel a direction picks. Prints the values the tests hold."""
import numpy as np

# A 3 x 3 8-bit image over -1..1 (scale 1 cell per unit), rows top to bottom.
img = np.array([[0, 50, 100], [150, 200, 250], [30, 60, 90]], dtype=float)
w = h = 3
minx = miny = -1.0
sx = (w - 1) / 2.0
sy = (h - 1) / 2.0

def cell(x, y):
    fx, fy = (x - minx) * sx, (y - miny) * sy
    c, r = int(np.floor(fx)), int(np.floor(fy))
    return c, r, fx - c, fy - r

def at(a, c, r):
    return a[min(max(r, 0), h - 1), min(max(c, 0), w - 1)]

def bilinear(a, x, y):
    c, r, u, v = cell(x, y)
    top = at(a, c, r) * (1 - u) + at(a, c + 1, r) * u
    bot = at(a, c, r + 1) * (1 - u) + at(a, c + 1, r + 1) * u
    return top * (1 - v) + bot * v

print("value", bilinear(img, -0.5, 0.25) / 255.0, bilinear(img, 0.4, -0.3) / 255.0)

def normal(a, x, y, top):
    c, r, u, v = cell(x, y)
    dx = lambda c, r: at(a, min(c + 1, w - 1), r) - at(a, max(c - 1, 0), r)
    dy = lambda c, r: at(a, c, min(r + 1, h - 1)) - at(a, c, max(r - 1, 0))
    gx = (dx(c, r) * (1 - u) + dx(c + 1, r) * u) * (1 - v) + (dx(c, r + 1) * (1 - u) + dx(c + 1, r + 1) * u) * v
    gy = (dy(c, r) * (1 - v) + dy(c, r + 1) * v) * (1 - u) + (dy(c + 1, r) * (1 - v) + dy(c + 1, r + 1) * v) * u
    n = np.array([-0.5 * sx * gx, -0.5 * sy * gy, top])
    return n / np.sqrt(n @ n + 1e-8)

print("normal", normal(img, -0.5, 0.25, 255.0).tolist())
n = normal(img, -0.5, 0.25, 255.0)
m = np.array([2 * n[0], 2 * n[1], n[2]])
print("multiply direction", (m / np.sqrt(m @ m + 1e-8)).tolist())

# A 2 x 2 32-bit image, bytes blue, green, red, alpha per pixel.
px = np.array([[[10, 20, 30, 40], [50, 60, 70, 80]], [[90, 100, 110, 120], [130, 140, 150, 160]]], dtype=float)
def bil4(x, y, minv=-1.0, scale=0.5):
    fx, fy = (x - minv) * scale, (y - minv) * scale
    c, r = int(np.floor(fx)), int(np.floor(fy))
    u, v = fx - c, fy - r
    g = lambda c, r: px[min(max(r, 0), 1), min(max(c, 0), 1)]
    return (g(c, r) * (1 - u) + g(c + 1, r) * u) * (1 - v) + (g(c, r + 1) * (1 - u) + g(c + 1, r + 1) * u) * v
b = bil4(0.0, 0.5)
print("red channel", b[2] / 255.0)
print("colour", [b[2] / 255.0, b[1] / 255.0, b[0] / 255.0, b[3] / 255.0])
rgb = np.array([b[2], b[1], b[0]]) / 255.0 * 2 - 1
print("vector", (rgb / np.sqrt(rgb @ rgb + 1e-8) * b[3] / 255.0).tolist())

def cube_texel(d, n):
    x, y, z = d
    ax, ay, az = abs(x), abs(y), abs(z)
    if az >= ax and az >= ay:
        face = 0 if z >= 0 else 2; a, bb = -x / z, y / az
    elif ay >= ax:
        face = 3 if y >= 0 else 1; a, bb = x / ay, z / y
    elif x >= 0:
        face = 4; a, bb = -z / ax, -y / x
    else:
        face = 5; a, bb = z / ax, y / x
    u, v = (a + 1) / 2, (bb + 1) / 2
    col = min(int(np.floor(n * u)), n - 1)
    row = n * face + min(int(np.floor(n * v)), n - 1)
    return row * n + col

print("cube", [cube_texel(d, 2) for d in ((0.1, 0.2, 1.0), (-1.0, 0.5, 0.2), (0.3, -1.0, 0.5), (0.2, 0.1, -1.0))])
