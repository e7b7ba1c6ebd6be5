#pragma once

// The values of the adaptation model that depend only on the white level and
// the ambient level, and so are shared by the three rows of one evaluation.
struct AmbientModelParameters {
    double whiteLevel = 0;     // L after its clamps
    double ambientLevel = 0;   // E after its clamps
    float logAmbient = 0;      // s = log10(E), kept as a 32-bit float
    float exponent = 0;        // gamma of the luma curve, kept as a 32-bit float
    float chromaGain = 0;      // kappa, kept as a 32-bit float
    double lumaReduction = 0;  // 1 - 0.1 (L - 100) / 100
    double chromaScale = 0;    // f = kappa (1 - 0.08 (L - 100) / 100)
    double tilt = 0;           // k = s / 12.72
};

AmbientModelParameters ComputeAmbientModelParameters(double whiteLevel, double ambientLevel);
