#!/usr/bin/env python3
"""How alike a screenshot is to itself turned half a turn about its centre.

Prints the correlation of the picture's fine detail (grey minus a slight
blur) with the same detail turned by 180 degrees, inside a disc around the
centre. Mirrored wedges repeat every 60 degrees (12 wedges) or 30 (24), so
the discs come out point-symmetric and the value is high (0.5 and up);
without mirrors the discs fill one wedge and the value stays near 0. The
backdrop's clouds are too soft to count much either way.
Usage: point_symmetry.py SCREENSHOT
"""
import math
import subprocess
import sys

WIDTH, HEIGHT = 160, 120


def grey_pixels(path, blur):
    args = ["convert", path, "-colorspace", "Gray", "-resize", "%dx%d!" % (WIDTH, HEIGHT)]
    if blur:
        args += ["-blur", "0x4"]
    args += ["-depth", "8", "gray:-"]
    data = subprocess.run(args, check=True, capture_output=True).stdout
    if len(data) != WIDTH * HEIGHT:
        sys.exit("unexpected image size from convert")
    return data


def main():
    sharp = grey_pixels(sys.argv[1], False)
    smooth = grey_pixels(sys.argv[1], True)
    detail = [sharp[i] - smooth[i] for i in range(WIDTH * HEIGHT)]
    cx, cy = (WIDTH - 1) / 2.0, (HEIGHT - 1) / 2.0
    limit = 0.45 * HEIGHT
    here, turned = [], []
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if math.hypot(x - cx, y - cy) > limit:
                continue
            here.append(detail[y * WIDTH + x])
            turned.append(detail[(HEIGHT - 1 - y) * WIDTH + (WIDTH - 1 - x)])
    n = len(here)
    mean_here, mean_turned = sum(here) / n, sum(turned) / n
    cov = sum((a - mean_here) * (b - mean_turned) for a, b in zip(here, turned))
    var_here = sum((a - mean_here) ** 2 for a in here)
    var_turned = sum((b - mean_turned) ** 2 for b in turned)
    if var_here == 0 or var_turned == 0:
        print("0.000")  # a flat picture has no symmetry to speak of
        return
    print("%.3f" % (cov / math.sqrt(var_here * var_turned)))


main()
