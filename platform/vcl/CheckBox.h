#pragma once

#include <QCheckBox>

#include "EventHandler.h"

// A change of Checked from code runs OnClick at once (an error it raises goes
// to the caller); a user's click runs it from the event loop.
class TCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TCheckBox(QWidget* parent);
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked);

    TNotifyEvent OnClick;
};
