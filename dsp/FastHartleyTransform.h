#pragma once

// In-place unscaled discrete Hartley transform of n floats; n a power of two from 4 to 131072.
// Does nothing for n <= 0. Safe to call from several threads at once.
void fastHartleyTransform (float* data, int n);
