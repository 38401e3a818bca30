/*
 * Maps symbol names to code points in an icon font by searching a fixed table. The table is a
 * constant sorted by name, and codePoint depends on that order for its binary search, while all
 * exposes the same rows for callers that need to walk them. Nothing is built or changed at run
 * time, so lookups need no setup call and no lock. Different names may share a code point, as
 * gearshape and gearshape.fill do, so a code point does not lead back to a single name.
 */
#include "ui/kit/symbol_table.hpp"

#include <algorithm>
#include <array>

namespace velmora::SymbolTable {

namespace {

// One line a symbol, sorted by name (a test checks the order). Where the Material set has no
// close match the nearest meaning is used.
constexpr std::array entries{
    Entry{"arrow.counterclockwise", 0xe042, "replay"},
    Entry{"arrow.down.circle", 0xf181, "arrow_circle_down"},
    Entry{"arrow.triangle.2.circlepath", 0xe627, "sync"},
    Entry{"arrow.up.right", 0xf1e1, "north_east"},
    Entry{"battery.75percent", 0xebd4, "battery_5_bar"},  // upright: rotate by -90 to lie down
    Entry{"bubble.left.and.bubble.right", 0xe0bf, "forum"},
    Entry{"character.bubble", 0xe8e2, "translate"},
    Entry{"chart.bar", 0xe26b, "bar_chart"},
    Entry{"checklist", 0xe6b1, "checklist"},
    Entry{"checkmark", 0xe5ca, "check"},
    Entry{"checkmark.circle.fill", 0xe86c, "check_circle"},
    Entry{"checkmark.seal", 0xef76, "verified"},
    Entry{"checkmark.shield.fill", 0xe8e8, "verified_user"},
    Entry{"chevron.down", 0xe5cf, "expand_more"},
    Entry{"chevron.left", 0xe5cb, "chevron_left"},
    Entry{"chevron.right", 0xe5cc, "chevron_right"},
    Entry{"chevron.up.chevron.down", 0xe5d7, "unfold_more"},
    Entry{"circle.lefthalf.filled", 0xeb37, "contrast"},
    Entry{"clock.fill", 0xe8b5, "schedule"},
    Entry{"cup.and.saucer", 0xefef, "coffee"},
    Entry{"doc", 0xe24d, "insert_drive_file"},
    Entry{"doc.on.doc", 0xe14d, "content_copy"},
    Entry{"doc.zipper", 0xeb2c, "folder_zip"},
    Entry{"dot.radiowaves.up.forward", 0xe1e2, "wifi_tethering"},
    Entry{"ellipsis", 0xe5d3, "more_horiz"},
    Entry{"envelope", 0xe0e1, "mail_outline"},
    Entry{"exclamationmark.circle.fill", 0xe000, "error"},
    Entry{"exclamationmark.triangle.fill", 0xe002, "warning"},
    Entry{"folder", 0xe2c7, "folder"},
    Entry{"gearshape", 0xe8b8, "settings"},
    Entry{"gearshape.fill", 0xe8b8, "settings"},
    Entry{"globe", 0xe894, "language"},
    Entry{"hand.raised.fill", 0xe764, "back_hand"},
    Entry{"homepod", 0xe32d, "speaker"},
    Entry{"house", 0xe88a, "home"},
    Entry{"house.fill", 0xe88a, "home"},
    Entry{"info.circle", 0xe88f, "info_outline"},
    Entry{"info.circle.fill", 0xe88e, "info"},
    Entry{"iphone", 0xe325, "phone_iphone"},
    Entry{"iphone.radiowaves.left.and.right", 0xe0dd, "phonelink_ring"},
    Entry{"key", 0xe73c, "key"},
    Entry{"key.fill", 0xe73c, "key"},
    Entry{"laptopcomputer", 0xe31e, "laptop"},
    Entry{"lightbulb", 0xe90f, "lightbulb_outline"},
    Entry{"link", 0xe157, "link"},
    Entry{"lock.fill", 0xe897, "lock"},
    Entry{"macbook.and.iphone", 0xe1b1, "devices"},
    Entry{"menubar.dock.rectangle", 0xe069, "web_asset"},
    Entry{"menubar.rectangle", 0xe069, "web_asset"},
    Entry{"mic", 0xe02a, "mic_none"},
    Entry{"mic.fill", 0xe029, "mic"},
    Entry{"minus.circle.fill", 0xe15c, "remove_circle"},
    Entry{"moon", 0xe51c, "dark_mode"},
    Entry{"moon.zzz.fill", 0xef44, "bedtime"},
    Entry{"network", 0xe80b, "public"},
    Entry{"paintbrush", 0xe3ae, "brush"},
    Entry{"pencil", 0xe3c9, "edit"},
    Entry{"person.2.wave.2", 0xe91f, "record_voice_over"},
    Entry{"person.crop.circle.badge.checkmark", 0xe174, "how_to_reg"},
    Entry{"plus", 0xe145, "add"},
    Entry{"power", 0xe8ac, "power_settings_new"},
    Entry{"qrcode", 0xef6b, "qr_code"},
    Entry{"questionmark.circle", 0xe8fd, "help_outline"},
    Entry{"sparkle.magnifyingglass", 0xf02f, "manage_search"},
    Entry{"sparkles", 0xe65f, "auto_awesome"},
    Entry{"square.and.arrow.down", 0xe171, "save_alt"},
    Entry{"square.grid.2x2", 0xe9b0, "grid_view"},
    Entry{"sun.max", 0xe518, "light_mode"},
    Entry{"terminal.fill", 0xeb8e, "terminal"},
    Entry{"trash", 0xe872, "delete"},
    Entry{"tray.and.arrow.down", 0xe168, "move_to_inbox"},
    Entry{"waveform", 0xe1b8, "graphic_eq"},
    Entry{"wifi", 0xe63e, "wifi"},
    Entry{"xmark.circle.fill", 0xe5c9, "cancel"},
};

} // namespace

// The span refers to the table itself, which lives as long as the program, so callers may keep it.
// Rows come in name order.
std::span<const Entry> all()
{
    return entries;
}

std::optional<char32_t> codePoint(std::string_view name)
{
    // The order is by character value, where a dot comes before any letter:
    // "sparkle.magnifyingglass" must stand before "sparkles". A row added out of order can make
    // this search miss it, or miss its neighbours, even though they are in the table.
    auto it = std::lower_bound(entries.begin(), entries.end(), name,
                               [](const Entry& e, std::string_view n) { return e.name < n; });
    // The search gives the first name not less than the one asked for, which need not be equal.
    // "house.x" stops at "info.circle" and fails the name test, while "zebra" runs past the last
    // row, so the end must be ruled out before the row is read. An exact match is required: a
    // missing ".fill" variant does not fall back to its plain form.
    if (it == entries.end() || it->name != name)
        return std::nullopt;
    return it->codePoint;
}

} // namespace velmora::SymbolTable
