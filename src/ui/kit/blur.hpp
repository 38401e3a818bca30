#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

// Soft edges, shadows and blurs painted in software on images: shader effects draw nothing on the
// software scene graph, and every backend (and a test) sees the same picture.
namespace velmora::Blur {

// The standard deviation of a blur whose radius a drawing names (a shadow's or a layer's blur
// radius spans about two standard deviations).
constexpr double sigmaOf(double radius)
{
    return radius / 2;
}

// Device pixels per logical unit of what `painter` paints now (its transform only scales and moves).
double deviceScale(const QPainter& painter);

// Blurs `image` in place, close to a Gaussian of standard deviation `sigma` pixels (three box
// blurs each way), treating everything outside it as transparent. Nothing changes when sigma is not
// positive. Takes Format_ARGB32_Premultiplied or Format_Alpha8; other formats are converted to the
// first.
void gaussian(QImage& image, double sigma);

// `image` enlarged to `size` with bilinear filtering: the quick way to draw a soft picture larger
// than it was painted. Format_RGB32 stays so; anything else becomes Format_ARGB32_Premultiplied.
QImage enlarged(const QImage& image, QSize size);

// A transparent offscreen picture over `rect` (in the logical coordinates `target` paints in),
// in the target's device pixels: what is painted on it composites back pixel for pixel. Assumes
// the target's transform only scales and moves.
class Layer {
public:
    Layer(const QPainter& target, const QRectF& rect, QImage::Format format = QImage::Format_ARGB32_Premultiplied);
    // A coarser layer: `detail` (up to 1) of the target's pixels each way, drawn back smoothly
    // enlarged. Fit for what a wide blur softens anyway.
    Layer(const QPainter& target, const QRectF& rect, QImage::Format format, double detail);
    // A fresh layer over the same pixels as `like`.
    Layer(const Layer& like, QImage::Format format);

    // The layer's pixels (begin() paints on them in the target's coordinates).
    QImage& image() { return image_; }
    // Opens a painter on the layer, antialiased, in the target's logical coordinates.
    void begin(QPainter& painter);
    // Device pixels per logical unit.
    double scale() const { return scale_; }
    // Where a point of the target's logical coordinates lies among the layer's pixels.
    QPointF pixel(QPointF logical) const { return (logical - origin_) * scale_; }
    // Blurs the layer by a radius in logical units.
    void blur(double radius);
    // Turns the layer into `color` wherever it has coverage (its alpha times the colour's).
    void tint(const QColor& color);
    // Draws the layer back onto `target` at an offset in logical units.
    void drawOnto(QPainter& target, QPointF offset = {}) const;

private:
    QImage image_;
    bool coarse_ = false;
    QPointF origin_;  // the layer's top-left corner in the target's logical coordinates
    double scale_ = 1;
};

} // namespace velmora::Blur
