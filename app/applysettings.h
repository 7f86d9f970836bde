// Applying settings to the running game: the keys with an effect of their
// own (frame rate, volumes, resolution, logging, the pride colours).
#pragma once

// Makes every settings change apply at once; the application calls this
// before it reads its settings.
void bb_applysettings_Install();
