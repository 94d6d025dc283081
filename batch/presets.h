// The presets of varnholt-batch: --presets lists them, --save-preset keeps a line's steps
// and --preset runs a kept list, in the folder the window keeps them in too. Each returns
// the exit status, 0 where the program goes on.
#pragma once

namespace varnholt::batch {

struct Options;

// The presets' names, one a line.
int listPresets();

// Keeps the line's steps, and its --pattern where given, under the name --save-preset
// gave; one of that name is replaced, which is said.
int savePreset(const Options& options);

// Puts the steps of the preset --preset names into `options`, and its pattern unless
// --pattern was given. A preset that cannot be read or used is said, with its file.
int takePreset(Options& options);

} // namespace varnholt::batch
