#pragma once

#include <optional>
#include <string>

#include <unicode/calendar.h>
#include <unicode/locid.h>

#include "gateway/activity_record.hpp"
#include "ui/tr.hpp"

namespace velmora {

// The texts of one activity row in the interface language: a summary line, the lines shown when
// the row is expanded, and the notes about how the call ended.
struct ActivityLine {
    std::string meta;
    std::string details;  // lines joined by line feeds
    bool showsOutcome = false;
    std::optional<std::string> note;     // the caller broke the call off
    std::optional<std::string> spoken;   // the answer as spoken
    std::optional<std::string> partial;  // only part of a scripted answer was spoken

    ActivityLine() = default;
    // `calendar` decides which day a moment lies on (its time zone included); `manyBots` puts the
    // bot's name into the summary too.
    ActivityLine(const ActivityRecord& record, const Tr& T, bool manyBots, double nowMs, const icu::Calendar& calendar);

    // The summary's time: the time alone today, the word for yesterday, else month and day (and
    // the year when it is not this year's).
    static std::string when(double atMs, double nowMs, const icu::Locale& locale, const icu::Calendar& calendar);
    // The time alone (hours and minutes) in the locale's short style.
    static std::string shortTime(double atMs, const icu::Locale& locale, const icu::Calendar& calendar);
    // The summary's timing: the reply time too when it differs from the total by more than 1 s or 20 %.
    static std::string duration(const ActivityRecord& record, const Tr& T);
    // Milliseconds as seconds with one decimal and a full stop, whatever the locale: 2345 gives "2.3".
    static std::string seconds(std::int64_t ms);

    bool operator==(const ActivityLine&) const = default;
};

} // namespace velmora
