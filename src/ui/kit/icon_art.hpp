#pragma once

#include <QImage>

#include "ui/icon_choice.hpp"

class QPainter;

// The application icon's artwork: the mark in one style on a transparent canvas, filling its
// central 824/1024 and casting a soft shadow downwards.
namespace velmora::IconArt {

double markSize(double size);
double shadowRadius(double size);
double shadowDrop(double size);

// Paints the icon of `size` into (0, 0, size, size) of the painter's coordinates.
void paint(QPainter& painter, double size, AppIcon style);
// The icon `pixels` wide at scale 1; null when the image cannot be made.
QImage render(AppIcon style, int pixels);

} // namespace velmora::IconArt
