#include "LTKGreetingFormUnit.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <utility>

TLTKGreetingForm* LTKGreetingForm = nullptr;

namespace {
constexpr double SplashOpacity = 200.0 / 255.0;
}

TLTKGreetingForm::TLTKGreetingForm(QWidget* Owner)
    : QWidget(Owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("LTKGreetingForm"));
    setWindowTitle(QStringLiteral("LTKGreetingForm"));
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowOpacity(SplashOpacity);

    // Read straight into an image: a QPixmap loaded by file name would stay
    // in the pixmap cache (almost 3 MB) long after the splash is gone. The
    // mask comes from the same image, so the picture is decoded once and
    // never copied; all of it goes with the splash.
    QImage picture(QStringLiteral(":/splash/LTKGreeting.png"), "PNG");
    const QSize size = picture.size();
    // Without a compositor a translucent window shows black where the
    // picture is clear; the shape keeps only the picture's card.
    if (!picture.isNull()) setMask(QBitmap::fromImage(picture.createAlphaMask(Qt::ThresholdAlphaDither)));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap::fromImage(std::move(picture)));
    Image1->move(0, 0);
    Image1->resize(size);
    setFixedSize(size);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

TLTKGreetingForm::~TLTKGreetingForm() = default;
