#!/usr/bin/python3
"""A screenshot as a player without colour sees it: turned to grayscale, and as someone
with deuteranopia sees it (the simulation of Machado, Oliveira and Fernandes, 2009, at full
severity). Writes NAME-gray.png and NAME-deutan.png beside each PNG given.

    tools/colour-views.py shot.png [more.png ...]
"""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.image as mpimg
import numpy as np

DEUTAN = np.array([[0.367322, 0.860646, -0.227968],
                   [0.280085, 0.672501, 0.047413],
                   [-0.011820, 0.042940, 0.968881]])


def linear(c):
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)


def encoded(c):
    c = np.clip(c, 0, 1)
    return np.where(c <= 0.0031308, c * 12.92, 1.055 * c ** (1 / 2.4) - 0.055)


for path in sys.argv[1:]:
    img = mpimg.imread(path)[..., :3].astype(np.float64)
    lin = linear(img)
    gray = encoded(lin @ np.array([0.2126, 0.7152, 0.0722]))
    mpimg.imsave(path[:-4] + "-gray.png", np.dstack([gray] * 3))
    mpimg.imsave(path[:-4] + "-deutan.png", encoded(lin @ DEUTAN.T))
    print(path[:-4] + "-gray.png", path[:-4] + "-deutan.png")
