/*
 * Hands the parent to QLabel; a non-null one owns the label.
 */
#include "Label.h"

TLabel::TLabel(QWidget* parent) : QLabel(parent) {}
