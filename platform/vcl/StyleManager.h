#pragma once

#include <QString>
#include <functional>

// Named visual styles (VCL's TStyleManager). The program registers how a
// style is applied (for instance a Qt style sheet); applying the style that
// is already active does no work. With nothing registered under a name,
// TrySetStyle does nothing and returns false.
class TStyleManager {
public:
    using StyleApplier = std::function<bool()>;  // true when the style took effect

    static void RegisterStyle(const QString& name, StyleApplier applier);
    static bool TrySetStyle(const QString& name, bool showErrorDialog = true);
    static QString ActiveStyleName();
    // Forgets every registration and the active style (tests).
    static void Reset();
};
