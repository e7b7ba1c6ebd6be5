#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

// The components an owner (a frame or form) created, in creation order, as
// VCL's Components[] list: Qt's parent tree follows the layout instead.
class TComponentList {
public:
    // Names the component and appends it; returns it for chaining.
    template <class T>
    T* Add(T* component, const char* name) {
        component->setObjectName(QString::fromLatin1(name));
        items_.emplace_back(component);
        return component;
    }
    int ComponentCount() const { return int(items_.size()); }
    QObject* Components(int index) const { return items_.at(size_t(index)).data(); }

private:
    std::vector<QPointer<QObject>> items_;
};

// The exact VCL class name of a component (a subclass has its own).
inline QString ClassName(const QObject* component) { return QString::fromLatin1(component->metaObject()->className()); }
