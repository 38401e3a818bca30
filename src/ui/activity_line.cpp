/*
 * Builds the texts of one activity row from a record. The constructor assembles a one-line summary
 * and the multi-line details, then sets either a note for a stopped call or the spoken answer.
 * Times go through when() or straight to format(), which draw on formatters cached per thread. Day
 * arithmetic runs on clones of the caller's calendar, because reading a field for a moment means
 * setting the calendar to it first. A formatter that could not be made yields empty text rather
 * than an error.
 */
#include "ui/activity_line.hpp"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include "core/text/text.hpp"

namespace velmora {

namespace {

constexpr std::string_view separator = " \u00B7 ";

// Date formatters are costly to make and a list formats hundreds of rows: one set per locale
// and thread, each given the caller's calendar before it formats.
struct Formatters {
    std::unique_ptr<icu::DateFormat> shortTime;
    std::unique_ptr<icu::DateFormat> relativeDay;
    std::unique_ptr<icu::DateFormat> complete;
    std::unique_ptr<icu::SimpleDateFormat> monthDay;
    std::unique_ptr<icu::SimpleDateFormat> monthDayYear;
};

// The skeleton only names the wanted fields; the generator picks their order and punctuation for
// the locale. Null comes back for a missing generator or an ICU failure, and format() turns that
// null into "".
std::unique_ptr<icu::SimpleDateFormat> fromSkeleton(icu::DateTimePatternGenerator* generator, const char* skeleton,
                                                    const icu::Locale& locale)
{
    if (generator == nullptr)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    if (U_FAILURE(status))
        return nullptr;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    // The move is required: inside a conditional expression the local is not moved implicitly, and
    // a unique_ptr cannot be copied.
    return U_SUCCESS(status) ? std::move(format) : nullptr;
}

Formatters& formattersFor(const icu::Locale& locale)
{
    // Formatting and setCalendar() change a formatter, so threads must not share one; thread_local
    // avoids a lock. Map nodes stay put when other locales are added, so the returned reference
    // holds until the thread ends.
    thread_local std::map<std::string, Formatters> cache;
    // The name includes the locale's keywords, so variants of one language get separate sets. A
    // set is filled just once: a formatter that failed stays null for this thread and is not tried
    // again.
    auto [it, fresh] = cache.try_emplace(locale.getName());
    if (fresh) {
        Formatters& f = it->second;
        f.shortTime.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
        f.relativeDay.reset(icu::DateFormat::createDateInstance(
            static_cast<icu::DateFormat::EStyle>(icu::DateFormat::kMedium | icu::DateFormat::kRelative), locale));
        f.complete.reset(icu::DateFormat::createDateTimeInstance(icu::DateFormat::kFull, icu::DateFormat::kMedium,
                                                                 locale));
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_FAILURE(status))
            generator.reset();
        f.monthDay = fromSkeleton(generator.get(), "MMMd", locale);
        f.monthDayYear = fromSkeleton(generator.get(), "yMMMd", locale);
    }
    return it->second;
}

// Formats with the calendar's system and time zone; "" when the locale gave no formatter.
std::string format(icu::DateFormat* formatter, const icu::Calendar* calendar, UDate date)
{
    // A null calendar leaves the formatter with the one it was created with. The constructor does
    // this for the complete date, whose formatter is never given a caller's calendar.
    if (formatter == nullptr)
        return {};
    if (calendar != nullptr) {
        formatter->setCalendar(*calendar);
        formatter->setTimeZone(calendar->getTimeZone());
    }
    icu::UnicodeString out;
    formatter->format(date, out);
    return Text::toUtf8(out);
}

// The extended year counts on without eras, so the pair identifies a day within one calendar
// system: 31 December 2024 is {2024, 366} and 1 January 2025 is {2025, 1} in the Gregorian
// calendar.
struct Day {
    int year = 0;
    int dayOfYear = 0;
    bool operator==(const Day&) const = default;
};

// Leaves the passed calendar set to `date`, so a caller must set the time again before reading
// other fields from it.
std::optional<Day> dayOf(icu::Calendar& calendar, UDate date)
{
    // ICU calls do nothing once the status holds a failure, so one check after the last call
    // covers them all.
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(date, status);
    const Day day{calendar.get(UCAL_EXTENDED_YEAR, status), calendar.get(UCAL_DAY_OF_YEAR, status)};
    return U_SUCCESS(status) ? std::optional(day) : std::nullopt;
}

// The moment one calendar day before `date`, or none when the calendar cannot go back.
std::optional<UDate> dayBefore(const icu::Calendar& calendar, UDate date)
{
    std::unique_ptr<icu::Calendar> c(calendar.clone());
    UErrorCode status = U_ZERO_ERROR;
    c->setTime(date, status);
    // Steps by a calendar day, not by 24 hours. After a 23-hour Sunday, 24 hours before Monday
    // 00:30 would be Saturday 23:30, and Sunday would be skipped.
    c->add(UCAL_DATE, -1, status);
    const UDate before = c->getTime(status);
    return U_SUCCESS(status) ? std::optional(before) : std::nullopt;
}

std::string join(const std::vector<std::string>& parts, std::string_view between)
{
    std::string out;
    for (const auto& part : parts) {
        // Tests the text so far, not the position: an empty first part, such as a time that could
        // not be formatted, leaves no leading separator. An empty part further on still gets its
        // own.
        if (!out.empty())
            out.append(between);
        out.append(part);
    }
    return out;
}

// `withReply` may be true only when replyMs is set, since it is dereferenced unchecked. duration()
// and the constructor both ensure this.
std::string timings(const ActivityRecord& r, const Tr& T, bool withReply)
{
    const std::string total = ActivityLine::seconds(r.durationMs);
    if (withReply)
        return Tr::fmt(T.timings(), {{"total", total}, {"reply", ActivityLine::seconds(*r.replyMs)}});
    return Tr::fmt(T.timingTotal(), {{"total", total}});
}

} // namespace

std::string ActivityLine::seconds(std::int64_t ms)
{
    // The largest 64-bit count gives 16 digits before the point, so sign, point and decimal fit
    // easily and the conversion cannot run out of room.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(ms) / 1000.0,
                                      std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
}

std::string ActivityLine::when(double atMs, double nowMs, const icu::Locale& locale, const icu::Calendar& calendar)
{
    std::unique_ptr<icu::Calendar> cal(calendar.clone());
    Formatters& f = formattersFor(locale);
    const auto day = dayOf(*cal, atMs);
    // Compares calendar days, not elapsed time: at 09:00, an entry from 23:50 the evening before
    // is already yesterday's. If the day could not be found, both day tests fail and the date is
    // written with its year.
    if (day && day == dayOf(*cal, nowMs))
        return format(f.shortTime.get(), cal.get(), atMs);
    if (const auto yesterday = dayBefore(*cal, nowMs); day && yesterday && day == dayOf(*cal, *yesterday)) {
        // The relative formatter names the day against the real clock, so it is handed the real
        // yesterday: the text is the locale's word for it, with no time.
        const UDate realNow = static_cast<UDate>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
        // If no real yesterday can be computed, the record's own moment is formatted instead.
        return format(f.relativeDay.get(), cal.get(), dayBefore(*cal, realNow).value_or(atMs));
    }
    UErrorCode status = U_ZERO_ERROR;
    // dayOf() has moved this calendar to other moments, so it is set back to now before the year
    // is read. An entry of 31 December seen on 2 January therefore shows its year.
    cal->setTime(nowMs, status);
    const int thisYear = cal->get(UCAL_EXTENDED_YEAR, status);
    const bool sameYear = day && day->year == thisYear;
    return format(sameYear ? f.monthDay.get() : f.monthDayYear.get(), cal.get(), atMs);
}

std::string ActivityLine::shortTime(double atMs, const icu::Locale& locale, const icu::Calendar& calendar)
{
    std::unique_ptr<icu::Calendar> cal(calendar.clone());
    return format(formattersFor(locale).shortTime.get(), cal.get(), atMs);
}

std::string ActivityLine::duration(const ActivityRecord& r, const Tr& T)
{
    bool withReply = false;
    if (r.replyMs) {
        const double difference = std::abs(static_cast<double>(*r.replyMs) - static_cast<double>(r.durationMs));
        // Either limit is enough; 20 % is the tighter one for totals under 5000 ms. With a total
        // of 2000 and a reply at 1500, 500 exceeds 400 and both are shown; with 9000 and 8500, 500
        // exceeds neither 1000 nor 1800, so only the total is.
        withReply = difference > 1000.0 || difference > 0.2 * static_cast<double>(r.durationMs);
    }
    return timings(r, T, withReply);
}

ActivityLine::ActivityLine(const ActivityRecord& r, const Tr& T, bool manyBots, double nowMs,
                           const icu::Calendar& calendar)
{
    const icu::Locale locale = T.locale();
    // The key stands in for a missing name; with neither, the bot is left out of both texts.
    const std::optional<std::string> botName = r.botName ? r.botName : r.botKey;

    std::vector<std::string> summary{when(r.at, nowMs, locale, calendar)};
    if (r.question)
        summary.push_back(r.label);
    if (manyBots && botName)
        summary.push_back(*botName);
    summary.push_back(duration(r, T));
    meta = join(summary, separator);

    // The complete date in the system's own calendar and time zone.
    std::vector<std::string> lines{format(formattersFor(locale).complete.get(), nullptr, r.at)};
    if (r.question)
        lines.push_back(r.label);
    if (botName)
        lines.push_back(*botName);
    // Unlike the summary, the details give the reply time whenever one was recorded, however close
    // to the total.
    lines.push_back(timings(r, T, r.replyMs.has_value()));
    // Steps count from 0 in the record and from 1 on screen, so step 0 reads as 1. A step without
    // a run is not shown.
    if (r.step && r.run)
        lines.push_back(Tr::fmt(T.activityStep(), {{"n", std::to_string(*r.step + 1)}}));
    lines.push_back(T.outcomeLabel(r.outcome));
    if (r.reason && !r.reason->empty())
        lines.push_back(Tr::fmt(T.activityReason(), {{"reason", *r.reason}}));
    details = join(lines, "\n");

    showsOutcome = r.outcome != "answered";
    // A stopped call gets a note and leaves `spoken` and `partial` empty, even if the record holds
    // a spoken text.
    if (ActivityOutcome::stopped(r.outcome)) {
        note = ActivityOutcome::sent(r.outcome) ? T.stoppedSent() : T.stoppedNotSent();
    } else {
        spoken = r.spoken;
        // An absent reason compares unequal to the literal, so it needs no check of its own.
        if (spoken && r.reason == "script-partial")
            partial = T.scriptPartial();
    }
}

} // namespace velmora
