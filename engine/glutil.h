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

// Compiles one shader stage and returns the shader object. A stage that does
// not compile is a build fault of the game's own shader files, so it ends the
// program: "Failed to compile fragment shader:" (or vertex) with the driver's
// log, every source line numbered, then the fatal error "Compile fragment
// shader failed".
int32_t bb_glutil_glCompile(int32_t type, const std::string& source);
// Links a program; a link failure is the fatal error "Failed to link
// program:" followed by the driver's log.
void bb_glutil_glLink(int32_t program);
