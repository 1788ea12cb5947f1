#!/usr/bin/env python3
"""Clicks in the game's window on the X display: waits for a WIDTHxHEIGHT
window, lets the game settle, then presses and releases the left button at
(X, Y) in window coordinates, through the XTEST extension as a person's
mouse would. It clicks TIMES times, 1.5 s apart, for a loaded machine where
the screen under the spot may not be up yet at the first one.
  x_click.py WIDTH HEIGHT X Y [SETTLE_SECONDS] [TIMES]"""
import ctypes
import sys
import time

w_want, h_want, cx, cy = (int(a) for a in sys.argv[1:5])
settle = float(sys.argv[5]) if len(sys.argv) > 5 else 2.0
times = int(sys.argv[6]) if len(sys.argv) > 6 else 1

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                             ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                             ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint),
                             ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("x_click: no X display")
root = x11.XDefaultRootWindow(display)


def find_window():
    r, p, n = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_uint()
    kids = ctypes.POINTER(ctypes.c_ulong)()
    if not x11.XQueryTree(display, root, ctypes.byref(r), ctypes.byref(p), ctypes.byref(kids), ctypes.byref(n)):
        return None
    found = None
    for i in range(n.value):
        gr, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        w, h, b, d = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        x11.XGetGeometry(display, kids[i], ctypes.byref(gr), ctypes.byref(x), ctypes.byref(y), ctypes.byref(w),
                         ctypes.byref(h), ctypes.byref(b), ctypes.byref(d))
        if (w.value, h.value) == (w_want, h_want):
            found = (x.value, y.value)
    if kids:
        x11.XFree(kids)
    return found


deadline = time.time() + 60
at = None
while at is None and time.time() < deadline:
    at = find_window()
    if at is None:
        time.sleep(0.1)
if at is None:
    sys.exit(f"x_click: no {w_want}x{h_want} window appeared")
time.sleep(settle)
for i in range(times):
    if i:
        time.sleep(0.9)
    xtst.XTestFakeMotionEvent(display, -1, at[0] + cx, at[1] + cy, 0)
    x11.XFlush(display)
    time.sleep(0.3)
    xtst.XTestFakeButtonEvent(display, 1, 1, 0)
    x11.XFlush(display)
    time.sleep(0.3)
    xtst.XTestFakeButtonEvent(display, 1, 0, 0)
    x11.XFlush(display)
print(f"x_click: clicked ({cx}, {cy}) {times} times in the window at {at}")
