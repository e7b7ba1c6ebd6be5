#pragma once

#include <array>

#include "ColorConversions.h"

// Row i: the adapted primary with a gain of one (ltk::GainOfOne) on channel i;
// element j: output channel j.
using GainRow = std::array<double, 3>;
using GainMatrix = std::array<GainRow, 3>;

int ComputeGainRow(ColorTriple& primary, double sensorRed, double sensorGreen, double sensorBlue, double whiteLevel,
                   double ambientLevel, double* outRed, double* outGreen, double* outBlue);
int AdaptPrimary(ColorTriple& primary, double ratioRed, double ratioGreen, double ratioBlue, double whiteLevel,
                 double ambientLevel, double* outRed, double* outGreen, double* outBlue);

// The three rows for one set of light values, as the diagnostics page's Get
// computes them (primaries of a gain of one on one channel).
GainMatrix ComputeGainMatrix(double sensorRed, double sensorGreen, double sensorBlue, int whiteLevel, int ambientLevel);
