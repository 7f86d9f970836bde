// What the renderer needs of the host, in one place: the GL context counter,
// the window's device and framebuffer sizes, whole text files and decoded
// images. Everything else in the renderer reaches the host only through here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The host's count of GL contexts made so far; a renderer object made under
// another count belongs to a context that no longer exists.
int32_t bb_render_GraphicsSeq();

int32_t bb_render_DeviceWidth();
int32_t bb_render_DeviceHeight();
int32_t bb_render_FramebufferWidth();
int32_t bb_render_FramebufferHeight();

// The whole text file at path (data path rules of the host); "" when it
// cannot be read.
std::string bb_render_LoadString(const std::string& path);

// A path without a scheme made a data path (the host's rule).
std::string bb_render_FixDataPath(const std::string& path);

// Decodes the image file at path (taken as given) into RGBA8 pixels, rows
// from the top, not premultiplied. False when the file cannot be opened or
// decoded.
bool bb_render_LoadImagePixels(const std::string& path, std::vector<uint8_t>& pixels, int32_t& width, int32_t& height);
