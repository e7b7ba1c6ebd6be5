#pragma once

#include <QObject>
#include <functional>

// A VCL-style event property: empty means detached.
using TNotifyEvent = std::function<void(QObject* Sender)>;

// Runs an event at the boundary of Qt's event loop. An exception it raises is
// shown in the error box with its message, never passed on to Qt.
void RunGuarded(const std::function<void()>& body);
void DispatchEvent(const TNotifyEvent& handler, QObject* sender);
