/*
 * A push button whose OnClick is read at each click, so it can be attached or replaced after
 * construction.
 */
#pragma once

#include <QPushButton>

#include "EventHandler.h"

class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(QWidget* parent);
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }

    TNotifyEvent OnClick;
};
