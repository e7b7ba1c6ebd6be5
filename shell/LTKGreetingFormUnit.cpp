#include "LTKGreetingFormUnit.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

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

    const QPixmap picture(QStringLiteral(":/splash/LTKGreeting.png"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(picture);
    Image1->move(0, 0);
    Image1->resize(picture.size());
    setFixedSize(picture.size());
    // Without a compositor a translucent window shows black where the
    // picture is clear; the shape keeps only the picture's card.
    if (!picture.isNull())
        setMask(QBitmap::fromImage(picture.toImage().createAlphaMask(Qt::ThresholdAlphaDither)));

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

TLTKGreetingForm::~TLTKGreetingForm() = default;
