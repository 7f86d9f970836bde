// The display tests' window, made by the game's host once per process and
// made anew on request (a new GL context, as on a resolution change).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/canvas.h"

// Makes the window on first use; false when there is no display.
bool windowReady();
// Destroys the window and makes a new one (a new GL context).
void windowRecreate();
constexpr int32_t kWindowWidth = 320;
constexpr int32_t kWindowHeight = 240;

struct Rgba {
    int r, g, b, a;
};

// The pixel at (x, y) of a canvas's target in canvas coordinates (y down
// from the top for the window, from the first row for a texture).
Rgba pixelAt(const Ref<c_Canvas>& canvas, int32_t x, int32_t y);
// True when every channel is within tolerance of the wanted value.
bool near(const Rgba& got, const Rgba& want, int tolerance = 2);
std::string show(const Rgba& c);

// Writes a small RGBA PNG (rows from the top) to path.
bool writePng(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgba);
// A fresh empty temporary folder for one test, ending with "/".
std::string tempFolder(const std::string& name);
