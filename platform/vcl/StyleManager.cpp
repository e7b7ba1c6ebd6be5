/*
 * Keeps one process-wide table of appliers by name, together with the name of the style that last
 * took effect.
 */
#include "StyleManager.h"

#include <QHash>

#include "Dialogs.h"

namespace {
struct Styles {
    QHash<QString, TStyleManager::StyleApplier> appliers;
    QString active;
};
Styles& Registry() {
    static Styles styles;
    return styles;
}
}  // namespace

void TStyleManager::RegisterStyle(const QString& name, StyleApplier applier) {
    Registry().appliers.insert(name, std::move(applier));
}

bool TStyleManager::TrySetStyle(const QString& name, bool showErrorDialog) {
    Styles& styles = Registry();
    // active starts out empty, so without the isEmpty test an empty name would count as already
    // applied.
    if (styles.active == name && !name.isEmpty()) return true;
    const auto found = styles.appliers.constFind(name);
    if (found == styles.appliers.constEnd() || !*found) return false;
    if (!(*found)()) {
        if (showErrorDialog) ShowErrorMessage(QStringLiteral("Style '%1' could not be applied.").arg(name));
        return false;
    }
    // Set only after the applier succeeded, so a failed attempt keeps the previous name and can be
    // repeated.
    styles.active = name;
    return true;
}

QString TStyleManager::ActiveStyleName() { return Registry().active; }

void TStyleManager::Reset() { Registry() = Styles{}; }
