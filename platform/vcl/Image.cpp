/*
 * Keeps the original pixmap and rescales from it on every resize, so shrinking and growing again
 * loses no detail.
 */
#include "Image.h"

TImage::TImage(QWidget* parent) : QLabel(parent) { setAlignment(Qt::AlignCenter); }

void TImage::SetPicture(const QPixmap& picture, bool proportional) {
    picture_ = picture;
    proportional_ = proportional;
    Fit();
}

void TImage::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Fit();
}

void TImage::Fit() {
    // With an empty size there is nothing to scale to yet; the next resize fits the picture.
    if (picture_.isNull() || size().isEmpty()) return;
    setPixmap(
        picture_.scaled(size(), proportional_ ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
