// A picture of the formula line, the integral sign or "dydx =": a small black-on-white
// pixel drawing kept as an image file, painted as its outline (BitmapOutline.h). At
// scale 1 it shows exactly the drawing's pixels, at 1.5, 2 or any other scale sharp
// edges instead of a blurred enlargement; in two colours at every scale.
#pragma once

#include <QPainterPath>
#include <QSize>
#include <QString>
#include <QWidget>

class FormulaPicture : public QWidget {
    Q_OBJECT

  public:
    explicit FormulaPicture(QWidget* parent = nullptr);

    // The drawing from an image (a resource): its black pixels are the picture. The
    // widget takes the image's size.
    void SetPicture(const QString& file);

    const QPainterPath& Outline() const { return outline_; }
    QSize sizeHint() const override { return size_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPainterPath outline_;
    QSize size_;
};
