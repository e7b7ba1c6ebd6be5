#pragma once

#include <QFrame>

#include "Graphics.h"

// A plain container; no bevel, optionally filled with a colour.
class TPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent);
    void SetColor(TColor color);
};
