#!/usr/bin/python3
"""Eight frames of the followed creature's walk in the sample replay, side by side.

Runs the release client headless on the sample replay with -captureReplayAt at eight moments a
tenth of a second apart while player 0's creature walks (it goes from (2, 2) to (0.5, 3) between
1.35 and 2.4 s of the replay), cuts the same box out of each frame (the camera follows that
creature, so it stays at the same place on the screen while the level moves under it), and
writes the cells side by side, enlarged three times without smoothing.

  make_walk_strip.py <quillmoor executable> <built data folder> <output png>

Needs Pillow (/usr/bin/python3 has it).
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image

MOMENTS = ["1.6", "1.7", "1.8", "1.9", "2", "2.1", "2.2", "2.3"]
# The box around the followed creature and its overhead bar, from the middle of the frame: it
# stands a little left of and above the middle (its body 0.4 to 0.8 m above its feet).
LEFT, TOP, RIGHT, BOTTOM = -29, -49, 46, 16
ENLARGE = 3


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    exe, data, out = sys.argv[1:]
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ)
        env["XDG_RUNTIME_DIR"] = os.path.join(work, "run")
        env["XDG_DATA_HOME"] = os.path.join(work, "share")
        os.makedirs(env["XDG_RUNTIME_DIR"])
        frames = os.path.join(work, "walk.png")
        command = [exe, "-headless", "-nolauncher", "-noBackground", "-multipleInstances",
                   "-userDataDir:" + os.path.join(work, "user"), "-redirector:127.0.0.1:1",
                   "-dataDir:" + data, "-replay:" + os.path.join(data, "Replays", "Sample.replay"),
                   "-quitAtReplayEnd", "-capturePng:" + frames, "-captureReplayAt:" + ",".join(MOMENTS)]
        run = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, timeout=180)
        if run.returncode != 0:
            sys.exit("the client ended with %d" % run.returncode)
        cells = []
        for moment in MOMENTS:
            path = os.path.join(work, "walk-%ss.png" % moment)
            if not os.path.exists(path):
                sys.exit("no frame was captured at %s s" % moment)
            image = Image.open(path).convert("RGB")
            cx, cy = image.width // 2, image.height // 2
            cells.append(image.crop((cx + LEFT, cy + TOP, cx + RIGHT, cy + BOTTOM)))
        width, height = cells[0].size
        strip = Image.new("RGB", (width * len(cells), height))
        for i, cell in enumerate(cells):
            strip.paste(cell, (i * width, 0))
        strip = strip.resize((strip.width * ENLARGE, strip.height * ENLARGE), Image.NEAREST)
        strip.save(out)
        for line in run.stderr.decode("utf-8", "replace").splitlines():
            if "the followed creature's" in line:
                print(line.split("replay state: ", 1)[-1].split(", from its root")[0])


if __name__ == "__main__":
    main()
