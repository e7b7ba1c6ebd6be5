#pragma once

#include <QByteArray>
#include <QWidget>

// The splash picture, painted straight from its PNG data a band of rows at a
// time: the picture's pixels (almost 3 MB) are never all in memory at once,
// beside the window's own copy of them.
class TSplashPicture : public QWidget {
    Q_OBJECT
public:
    TSplashPicture(QByteArray png, QWidget* parent);
    QSize PictureSize() const { return size_; }
    // The picture's pixels at least half opaque (1 = shown), for the window's
    // shape.
    QImage OpaquePart() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QByteArray png_;
    QSize size_;
};

// The splash: the greeting picture alone (990 x 712), borderless and
// translucent, centred on the primary screen. No behaviour of its own.
class TLTKGreetingForm : public QWidget {
    Q_OBJECT
public:
    explicit TLTKGreetingForm(QWidget* Owner = nullptr);
    ~TLTKGreetingForm() override;

    TSplashPicture* Image1 = nullptr;
};

// Holds the splash while it exists.
extern TLTKGreetingForm* LTKGreetingForm;
