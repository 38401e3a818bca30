/*
 * Cuts a title template into text and token parts and rebuilds it as a part list, a spoken label
 * or a wrapping string. The Hero functions keep no title state; HeroRules stores the title, size
 * and names and calls them afresh on each read. The wrapped text depends on title and names alike,
 * so it has its own signal, while the size affects only the metrics.
 */
#include "ui/kit/hero.hpp"

#include <algorithm>

#include <QRegularExpression>
#include <QVariantMap>
#include <unicode/uchar.h>

namespace velmora {

// Walks the matches from left to right, with `from` at the end of the last one. "Ask {bot} now"
// gives "Ask ", bot and " now"; an empty title gives no parts, and an unknown token such as "{x}"
// stays in the text.
std::vector<Hero::Part> Hero::parts(const QString& title)
{
    static const QRegularExpression token(QStringLiteral(R"(\{(bot|siri)\})"));
    std::vector<Part> out;
    qsizetype from = 0;
    for (auto it = token.globalMatch(title); it.hasNext();) {
        const auto match = it.next();
        if (match.capturedStart() > from)
            out.push_back({Part::Kind::text, title.mid(from, match.capturedStart() - from)});
        out.push_back({match.captured(1) == QLatin1String("bot") ? Part::Kind::bot : Part::Kind::siri, {}});
        from = match.capturedEnd();
    }
    if (from < title.size())
        out.push_back({Part::Kind::text, title.mid(from)});
    return out;
}

QString Hero::label(const QString& title)
{
    QString out = title;
    out.replace(QLatin1String("{bot}"), QLatin1String("Vare Zid"));
    out.replace(QLatin1String("{siri}"), QLatin1String("Siri"));
    return out;
}

QString Hero::wrapped(const std::vector<Part>& parts, const QString& botName, const QString& siriName)
{
    QString out;
    for (const auto& part : parts) {
        switch (part.kind) {
        case Part::Kind::text:
            // Each text part is joined on its own, so no joiner lands where it meets a name, and
            // names go in exactly as given.
            out += heldTogether(part.text);
            break;
        case Part::Kind::bot:
            out += botName;
            break;
        case Part::Kind::siri:
            out += siriName;
            break;
        }
    }
    return out;
}

namespace {

// Letters between which a line may break without a space: ideographs, kana and Hangul.
bool breaksAnywhere(char32_t c)
{
    // The line-breaking class also covers small kana and the long vowel mark (the conditional
    // class), while punctuation such as 。 has other classes and gets no joiner.
    switch (u_getIntPropertyValue(UChar32(c), UCHAR_LINE_BREAK)) {
    case U_LB_IDEOGRAPHIC:
    case U_LB_CONDITIONAL_JAPANESE_STARTER:
    case U_LB_H2:
    case U_LB_H3:
    case U_LB_JL:
    case U_LB_JV:
    case U_LB_JT:
        return true;
    default:
        return false;
    }
}

} // namespace

QString Hero::heldTogether(const QString& text)
{
    QString out;
    // Enough for the worst case of one joiner per character.
    out.reserve(text.size() * 2);
    bool previous = false;
    // Goes by code points: a rare ideograph takes two UTF-16 units, which must be classed together
    // and not be parted by a joiner.
    for (const char32_t c : text.toUcs4()) {
        const bool current = breaksAnywhere(c);
        // U+2060 has no width and forbids a break. 話そう gets two of them, "A話" none.
        if (previous && current)
            out += QChar(0x2060);
        out += QString::fromUcs4(&c, 1);
        previous = current;
    }
    return out;
}

void HeroRules::setTitle(const QString& title)
{
    if (title == title_)
        return;
    title_ = title;
    emit titleChanged();
    emit wrappedChanged();
}

void HeroRules::setSize(double size)
{
    if (size == size_)
        return;
    size_ = size;
    emit sizeChanged();
}

void HeroRules::setBotName(const QString& name)
{
    if (name == botName_)
        return;
    botName_ = name;
    emit namesChanged();
    emit wrappedChanged();
}

void HeroRules::setSiriName(const QString& name)
{
    if (name == siriName_)
        return;
    siriName_ = name;
    emit namesChanged();
    emit wrappedChanged();
}

bool HeroRules::pictured() const
{
    const auto all = Hero::parts(title_);
    return std::any_of(all.begin(), all.end(), [](const Hero::Part& p) { return p.kind != Hero::Part::Kind::text; });
}

QVariantList HeroRules::partList() const
{
    QVariantList out;
    for (const auto& part : Hero::parts(title_)) {
        const char* kind = part.kind == Hero::Part::Kind::bot ? "bot" : part.kind == Hero::Part::Kind::siri ? "siri" : "text";
        out.push_back(QVariantMap{{QStringLiteral("kind"), QString::fromLatin1(kind)}, {QStringLiteral("text"), part.text}});
    }
    return out;
}

} // namespace velmora
