/*
 * Registers a loader that reads the style sheet only when it is run, and returns false without an
 * application or when the sheet cannot be opened.
 */
#include "VelkStyle.h"

#include <QApplication>
#include <QFile>

#include "LumenToneKeeperFrameUnit.h"  // VelkStyleName
#include "StyleManager.h"

void RegisterVelkStyle() {
    TStyleManager::RegisterStyle(VelkStyleName, [] {
        QFile sheet(QStringLiteral(":/styles/") + VelkStyleName + QStringLiteral(".qss"));
        if (!qApp || !sheet.open(QIODevice::ReadOnly)) return false;
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        return true;
    });
}
