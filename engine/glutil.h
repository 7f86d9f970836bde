// Small GL helpers: one-slot save and restore of the texture and framebuffer
// bindings, and compiling and linking shader programs.
#pragma once

#include <cstdint>
#include <string>

// The one scratch slot of the push/pop pairs below: pushes do not nest.
extern int32_t bb_glutil_tmpi;

void bb_glutil_glPushTexture2d(int32_t texture);
void bb_glutil_glPopTexture2d();
void bb_glutil_glPushFramebuffer(int32_t framebuffer);
void bb_glutil_glPopFramebuffer();

// Compiles one shader stage. On failure the driver's log and the numbered
// source are printed, "Compile fragment shader failed" (or vertex) is logged
// as an error and 0 is returned: a broken shader must not take the game down,
// its draws are skipped instead.
int32_t bb_glutil_glCompile(int32_t type, const std::string& source);
// Links a program; on failure logs "Failed to link program:" with the
// driver's log and returns false.
bool bb_glutil_glLink(int32_t program);
