#include "LTKGreetingFormUnit.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QResource>
#include <QScreen>
#include <utility>

#include "PngBands.h"
#include "ProgramIcon.h"
#include "ShellTexts.h"

TLTKGreetingForm* LTKGreetingForm = nullptr;

namespace {

constexpr double SplashOpacity = 200.0 / 255.0;
// Low enough that Qt paints each band on this thread: it splits taller
// paints over a pool of helper threads, which then idle for half a minute.
constexpr int kBandRows = 32;

}  // namespace

TSplashPicture::TSplashPicture(QByteArray png, QWidget* parent)
    : QWidget(parent), png_(std::move(png)), size_(PngSize(png_)) {
    resize(size_);
}

QImage TSplashPicture::OpaquePart() const {
    QImage mask(size_, QImage::Format_MonoLSB);
    mask.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mask.fill(0);
    ForEachPngBand(png_, kBandRows, [&](int top, const QImage& band) {
        for (int y = 0; y < band.height(); ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(band.constScanLine(y));
            uchar* out = mask.scanLine(top + y);
            for (int x = 0; x < band.width(); ++x)
                if (qAlpha(in[x]) >= 128) out[x >> 3] |= uchar(1u << (x & 7));
        }
    });
    return mask;
}

void TSplashPicture::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect wanted = event->rect();
    ForEachPngBand(png_, kBandRows, [&](int top, const QImage& band) {
        if (wanted.intersects(QRect(0, top, band.width(), band.height()))) painter.drawImage(0, top, band);
    });
}

TLTKGreetingForm::TLTKGreetingForm(QWidget* Owner)
    : QWidget(Owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("LTKGreetingForm"));
    // Desktops show the title (a window list, sway's title bar): the
    // program's name, not the form's.
    setWindowTitle(ApplicationTitleText);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowOpacity(SplashOpacity);
    // Otherwise it would carry the application's icon in every size.
    setWindowIcon(SmallProgramIcon());

    // The compiled-in PNG is used where it lies; nothing of it is decoded
    // until it is painted or measured.
    Image1 = new TSplashPicture(QResource(QStringLiteral(":/splash/LTKGreeting.png")).uncompressedData(), this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->move(0, 0);
    const QSize size = Image1->PictureSize();
    // Without a compositor a translucent window shows black where the
    // picture is clear; the shape keeps only the picture's card.
    if (!size.isEmpty()) setMask(QBitmap::fromImage(Image1->OpaquePart()));
    setFixedSize(size);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
}

TLTKGreetingForm::~TLTKGreetingForm() = default;
