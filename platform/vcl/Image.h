#pragma once

#include <QLabel>
#include <QPixmap>

// A picture, stretched to the control's size, optionally keeping its proportions.
class TImage : public QLabel {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent);
    void SetPicture(const QPixmap& picture, bool proportional);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Fit();

    QPixmap picture_;
    bool proportional_ = false;
};
