// What the neuron model asks of the layers above it, answered here: its
// kinds from the cell, channel and synapse script hosts (c_NeuroTypes,
// neuro/neurotypes.h) and the keyboard its keyboard triggers read
// (c_TriggerKeys, neuro/trigger.h). Every program that builds neurons calls
// bb_neurohosts_Install once at start-up, before the first brain: the game,
// the tools, the fuzz targets, the benchmarks and the test programs.
#pragma once

// Installs both answers; calling it again changes nothing.
void bb_neurohosts_Install();
