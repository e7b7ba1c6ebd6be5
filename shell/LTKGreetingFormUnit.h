#pragma once

#include <QWidget>

class QLabel;

// The splash: the greeting picture alone (990 x 712), borderless and
// translucent, centred on the primary screen. No behaviour of its own.
class TLTKGreetingForm : public QWidget {
    Q_OBJECT
public:
    explicit TLTKGreetingForm(QWidget* Owner = nullptr);
    ~TLTKGreetingForm() override;

    QLabel* Image1 = nullptr;
};

// Holds the splash while it exists.
extern TLTKGreetingForm* LTKGreetingForm;
