// The degree-to-radian factor, named once: pi / 180 rounded to float, the
// value every angle conversion of the game multiplies (or divides) by.
#pragma once

constexpr float bb_angles_D2R = 0.0174532924f;
static_assert(bb_angles_D2R == 0.017453292f, "one float, however it is written");
