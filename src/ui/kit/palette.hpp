#pragma once

#include <array>
#include <cstdint>

#include <QColor>

namespace velmora {

// The interface's named colours in one appearance. The first eleven are the theme's own; the rest
// stand in for the desktop colours that the views around them need (window, button face, popover,
// tertiary label, text on the accent colour, the shade behind a sheet).
struct Palette {
    QColor card;         // a quaternary system fill: group boxes
    QColor fill;         // a tertiary system fill
    QColor border;       // separators
    QColor foreground;   // the label colour
    QColor muted;        // the secondary label colour
    QColor primary;      // the accent colour
    QColor success;      // system green
    QColor destructive;  // system red
    QColor warning;      // system orange
    QColor hover;        // the label colour at 0.06: a hovered item
    QColor active;       // the label colour at 0.1: a pressed or selected item

    QColor tertiary;       // the tertiary label colour
    QColor window;         // the window's background
    QColor control;        // the face of a bordered button
    QColor controlBorder;  // its rim
    QColor popover;        // a popover's or menu's background
    QColor onPrimary;      // text and symbols on an accent fill
    QColor focusRing;      // the keyboard focus ring: the accent at 0.5
    QColor dim;            // the shade over the window behind a modal sheet
    QColor blue;           // system blue and purple: the delivery cards' icons
    QColor purple;
    QColor pink;           // system pink and indigo: the home page's Shortcuts and last-answer tiles
    QColor indigo;
    QColor gray;           // system gray: the help page's command-line tool

    static Palette of(bool dark);
};

// The four two-stop step gradients, top colour first, as 0xRRGGBB.
namespace Tints {
using Stops = std::array<std::uint32_t, 2>;
inline constexpr Stops account{0x38BDF8, 0x2563EB};
inline constexpr Stops bot{0x34D399, 0x0D9488};
inline constexpr Stops shortcut{0xF472B6, 0xC026D3};
inline constexpr Stops phone{0xA1A1AA, 0x3F3F46};
} // namespace Tints

} // namespace velmora
