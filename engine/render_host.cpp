/*
 * Passes the renderer's questions about context, sizes, text files and paths straight on to the
 * host and application modules; only image loading adds a check of its own.
 */
#include "engine/render_host.h"

#include <span>

#include "engine/app.h"
#include "engine/data.h"
#include "engine/host.h"

int32_t bb_render_GraphicsSeq() { return glfwGraphicsSeq; }

int32_t bb_render_DeviceWidth() { return bb_app_DeviceWidth(); }
int32_t bb_render_DeviceHeight() { return bb_app_DeviceHeight(); }
int32_t bb_render_FramebufferWidth() { return bb_app_FramebufferWidth(); }
int32_t bb_render_FramebufferHeight() { return bb_app_FramebufferHeight(); }

std::string bb_render_LoadString(const std::string& path) { return bb_app_LoadString(path); }

std::string bb_render_FixDataPath(const std::string& path) { return bb_data_FixDataPath(path); }

bool bb_render_LoadImagePixels(const std::string& path, std::vector<uint8_t>& pixels, int32_t& width, int32_t& height) {
    pixels.clear();
    int32_t info[2] = {0, 0};
    if (!HostLoadImageData(pixels, path, std::span<int32_t>(info, 2))) return false;
    width = info[0];
    height = info[1];
    // Four bytes a pixel, so a 2 x 3 image needs 24. Multiplying as size_t avoids int32_t
    // overflow. When this check fails, width and height have already been overwritten.
    return width > 0 && height > 0 && pixels.size() >= static_cast<size_t>(width) * static_cast<size_t>(height) * 4u;
}
