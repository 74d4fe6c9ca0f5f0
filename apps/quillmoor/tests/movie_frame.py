#!/usr/bin/env python3
# Checks that a captured frame shows a frame of the sample movie: Debian's ffmpeg decodes the
# movie (its VP6 frames wrapped in AVI), each frame is converted to RGB with the studio-range
# ITU-R BT.601 formula (chroma shared by each 2 x 2 block), and the capture is sampled at the
# centre of every movie pixel where the movie is fitted to the screen (scale min(W / w, H / h),
# centred, corners truncated to whole pixels). Only pixels whose four neighbours have nearly
# their colour are compared, so that the screen's filtering between pixels does not count.
#   movie_frame.py <capture.png> <movie.avi> <width> <height>
# Prints the best matching frame and the largest difference there; exits 1 above 3.
import os, subprocess, sys, tempfile
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_pixels import read_png

def clamp(v):
    return 0 if v < 0 else 255 if v > 255 else int(v + 0.5)

def frames_rgb(avi, w, h):
    with tempfile.TemporaryDirectory() as folder:
        yuv = os.path.join(folder, 'movie.yuv')
        subprocess.run(['ffmpeg', '-hide_banner', '-loglevel', 'error', '-y', '-skip_loop_filter', 'all', '-i', avi,
                        '-f', 'rawvideo', '-pix_fmt', 'yuv420p', yuv], check=True)
        data = open(yuv, 'rb').read()
    size = w * h * 3 // 2
    out = []
    for at in range(0, len(data) - size + 1, size):
        Y = data[at:at + w * h]
        U = data[at + w * h:at + w * h + w * h // 4]
        V = data[at + w * h + w * h // 4:at + size]
        rgb = []
        for y in range(h):
            for x in range(w):
                c = 1.164 * (Y[y * w + x] - 16)
                u = U[(y // 2) * (w // 2) + x // 2] - 128
                v = V[(y // 2) * (w // 2) + x // 2] - 128
                rgb.append((clamp(c + 1.596 * v), clamp(c - 0.391 * u - 0.813 * v), clamp(c + 2.018 * u)))
        out.append(rgb)
    return out

def main():
    png, avi, w, h = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    W, H, pixel = read_png(png)
    scale = min(W / w, H / h)
    ox, oy = max(0.0, W - w * scale) * 0.5, max(0.0, H - h * scale) * 0.5
    x0, y0 = int(ox), int(oy)
    x1, y1 = int(w * scale + ox), int(h * scale + oy)
    frames = frames_rgb(avi, w, h)
    best = None
    for n, rgb in enumerate(frames):
        worst, compared = 0, 0
        for j in range(h):
            for i in range(w):
                c = rgb[j * w + i]
                near = [rgb[b * w + a] for a, b in ((i - 1, j), (i + 1, j), (i, j - 1), (i, j + 1)) if 0 <= a < w and 0 <= b < h]
                if any(max(abs(p - q) for p, q in zip(c, o)) > 3 for o in near):
                    continue
                sx = int(x0 + (i + 0.5) * (x1 - x0) / w)
                sy = int(y0 + (j + 0.5) * (y1 - y0) / h)
                got = pixel(sx, sy)
                worst = max(worst, max(abs(p - q) for p, q in zip(got, c)))
                compared += 1
        if compared and (best is None or worst < best[1]):
            best = (n, worst, compared)
    if best is None:
        print('no frame to compare')
        return 1
    print('frame %d, largest difference %d over %d pixels' % best)
    return 0 if best[1] <= 3 and best[2] >= w * h // 8 else 1

sys.exit(main())
