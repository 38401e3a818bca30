/*
 * Chooses and checks the phrase that starts a Shortcut and builds the profile around it.
 * problems() is the common judge: make() uses it to filter its suggestions, to test the name to
 * keep, to pick the prompt and to report on the final choice. Findings marked as blocking rule out
 * a kept name, but a name given explicitly is still accepted and merely reported. takenPhrases()
 * gathers the token labels that can serve as the list of phrases in use.
 */
#include "core/shortcut/profile.hpp"

#include <algorithm>

#include "core/shortcut/shortcut_maker.hpp"
#include "core/text/regex.hpp"
#include "core/text/text.hpp"

namespace velmora {

namespace {

// Counted in UTF-16 units, so a character beyond U+FFFF, such as most emoji, counts as two.
constexpr std::size_t maxNameUnits = 60;

std::string quoted(std::string_view lead, std::string_view item, std::string_view tail)
{
    std::string out(lead);
    out += '"';
    out += item;
    out += '"';
    out += tail;
    return out;
}

// Joins a code with its message and its blocking flag. Only unsafeChars and inUse block; the other
// three are warnings. The item is the whole phrase or, for the two start codes, the word that
// matched.
PhraseProblem problem(PhraseProblem::Code code, std::string_view item)
{
    using Code = PhraseProblem::Code;
    switch (code) {
    case Code::wrongScript:
        return {code,
                quoted("Siri in this language may not hear ", item,
                       " (other scripts, digits or symbols), so saying it may not start the Shortcut. Tapping it "
                       "always works."),
                false};
    case Code::badStart:
        return {code,
                quoted("A phrase starting with ", item,
                       " may be taken by Siri as its own command. If Siri does that, pick another."),
                false};
    case Code::searchStart:
        return {code,
                quoted("On a Chinese HomePod, Siri took a phrase starting with ", item,
                       " as a web search, so saying it will likely fail. Tapping it always works. Pick another if "
                       "you can."),
                false};
    case Code::unsafeChars:
        return {code,
                quoted("iOS would change ", item,
                       " when it imports the Shortcut. Leave out / \\ : and control characters, and don't start "
                       "with a dot."),
                true};
    case Code::inUse:
        return {code, quoted("Another of your Velmora Shortcuts already uses ", item, ". Siri can't tell them apart."),
                true};
    }
    return {code, std::string(), false};
}

// The Siri locales of the eleven languages only: older English locales are not offered for new Shortcuts.
std::optional<Lang> langOfSiriLocale(std::string_view siri)
{
    for (Lang lang : allLangs)
        if (info(lang).siri == siri)
            return lang;
    return std::nullopt;
}

bool hasBlocking(const std::vector<PhraseProblem>& found)
{
    return std::any_of(found.begin(), found.end(), [](const PhraseProblem& p) { return p.blocking; });
}

} // namespace

std::string_view text(PhraseProblem::Code code)
{
    using Code = PhraseProblem::Code;
    switch (code) {
    case Code::wrongScript:
        return "wrong-script";
    case Code::badStart:
        return "bad-start";
    case Code::searchStart:
        return "search-start";
    case Code::unsafeChars:
        return "unsafe-chars";
    case Code::inUse:
        return "in-use";
    }
    return "";
}

std::array<std::string, Profile::stepCount> ShortcutProfile::steps(std::string_view host,
                                                                   std::optional<std::string_view> forName) const
{
    // An empty forName is used as given; the profile's own name steps in only when there is none.
    return Profile::phoneSteps(phoneLang, forName.value_or(name), host);
}

namespace Profile {

std::vector<PhraseProblem> problems(std::string_view phrase, const PhraseRow& row,
                                    const std::vector<std::string>& taken)
{
    using Code = PhraseProblem::Code;
    std::vector<PhraseProblem> out;
    // The composed form is tested, so a letter typed with a separate combining accent is judged
    // like its single-character form.
    if (!row.scriptMatches(Text::nfc(phrase)))
        out.push_back(problem(Code::wrongScript, phrase));

    const std::string key = labelKey(phrase);
    // At most one start problem is reported, and the first match in the row's order decides
    // whether it is the strong kind.
    for (const PhraseRow::BadStart& bad : row.badStarts) {
        const std::string_view word = bad.word;
        // In a spaced language the word must be the whole key or be followed by a space: with the
        // word "call", the key "call mom" matches and "callie" does not. In other languages a
        // plain prefix is enough.
        const bool starts = key == word || (row.spaced ? key.size() > word.size() && key.starts_with(word) &&
                                                             key[word.size()] == ' '
                                                       : key.starts_with(word));
        if (starts) {
            out.push_back(problem(bad.strong ? Code::searchStart : Code::badStart, word));
            break;
        }
    }

    // The file-name cleaner serves as the test: a phrase it would alter in any way is reported.
    if (phrase != ShortcutMaker::safeFileName(phrase))
        out.push_back(problem(Code::unsafeChars, phrase));

    for (const std::string& other : taken) {
        if (labelKey(other) == key) {
            out.push_back(problem(Code::inUse, phrase));
            break;
        }
    }
    return out;
}

bool soundsLikeApp(std::string_view phrase)
{
    // Built once, on the first call. Dropping spaces and hyphens makes a key such as "vel - mora"
    // compare equal to "velmora".
    static const Text::Regex gaps("[\\s-]+");
    return gaps.replaceAll(labelKey(phrase), "") == "velmora";
}

ShortcutProfile make(std::string_view botName, std::string_view siriLang, std::string_view phoneLang,
                     const std::optional<std::string>& name, const std::optional<std::string>& keep,
                     const std::vector<std::string>& taken)
{
    const auto siri = langOfSiriLocale(siriLang);
    if (!siri)
        throw ProfileError("unsupported Siri language: " + std::string(siriLang));
    const auto phone = langFromCode(phoneLang);
    if (!phone)
        throw ProfileError("unsupported iPhone language: " + std::string(phoneLang));
    const ReplyLang reply = info(*siri).reply;
    const PhraseRow& row = PhraseRow::of(reply);
    const std::string bot = Text::trimJs(botName);

    // The product names come first, so the bot's name becomes the default only when no product
    // name is clean. It is tested here without the taken list because that check follows below for
    // all candidates alike.
    std::vector<std::string> candidates(row.products.begin(), row.products.end());
    if (!soundsLikeApp(bot) && problems(bot, row, {}).empty())
        candidates.push_back(bot);
    std::vector<std::string> unique;
    std::vector<std::string> seen; // composed forms: canonically equal texts are repeats
    for (std::string& c : candidates) {
        // Only the comparison uses the composed form; the list keeps the first spelling and the
        // order of preference.
        std::string composed = Text::nfc(c);
        if (std::find(seen.begin(), seen.end(), composed) != seen.end())
            continue;
        seen.push_back(std::move(composed));
        unique.push_back(std::move(c));
    }
    // A suggestion must have no problem at all, not even a warning, whereas the kept name below
    // may carry warnings and falls out only for a blocking problem.
    std::vector<std::string> clean;
    for (const std::string& c : unique)
        if (problems(c, row, taken).empty())
            clean.push_back(c);

    std::optional<std::string> kept;
    if (keep) {
        std::string k = Text::trimJs(*keep);
        if (!k.empty() && !hasBlocking(problems(k, row, taken)))
            kept = std::move(k);
    }

    // Order of preference: the explicit name, the kept one, the first clean suggestion, then the
    // first product name even though it has problems. An explicit empty name does not fall through
    // to the next choice; it fails the length check below.
    std::string chosen;
    if (name)
        chosen = *name;
    else if (kept)
        chosen = *kept;
    else if (!clean.empty())
        chosen = clean.front();
    else if (!row.products.empty())
        chosen = std::string(row.products.front());
    // Trimming comes before measuring, so 60 units with a space at each end still pass.
    chosen = Text::trimJs(chosen);
    if (chosen.empty() || Text::utf16Length(chosen) > maxNameUnits)
        throw ProfileError("Shortcut name must be 1-60 characters");

    // The taken list is left out here, so a phrase that is merely in use still gets the bot
    // prompt. The bot's name only decides which prompt is used; the text inserted is the chosen
    // phrase.
    std::string prompt = !bot.empty() && problems(chosen, row, {}).empty() ? row.promptWithBot(chosen)
                                                                           : std::string(row.promptWithoutBot);
    prompt = Langs::spaceMixed(prompt, code(reply));

    ShortcutProfile out;
    out.siriLang = std::string(siriLang);
    out.phoneLang = *phone;
    out.replyLang = reply;
    // Comparing by labelKey also drops a suggestion that differs from the chosen name only in ways
    // the key ignores.
    const std::string chosenKey = labelKey(chosen);
    for (const std::string& c : clean)
        if (labelKey(c) != chosenKey)
            out.alternatives.push_back(c);
    // Has to run before the next line moves the chosen name away.
    out.problems = problems(chosen, row, taken);
    out.name = std::move(chosen);
    out.prompt = std::move(prompt);
    out.speakLang = out.siriLang;
    out.probeName = std::string(row.probeName);
    out.labName = std::string(row.labName);
    return out;
}

ShortcutProfile entry(std::string_view siriLang, std::string_view phoneLang, const std::optional<std::string>& name,
                      const std::optional<std::string>& keep, const std::vector<std::string>& taken)
{
    // The empty bot name makes make() use the prompt without a bot, whatever phrase is chosen.
    return make("", siriLang, phoneLang, name, keep, taken);
}

std::vector<std::string> takenPhrases(const std::vector<TokenInfo>& tokens, const std::optional<std::string>& replaces,
                                      const std::unordered_set<std::string>& chain)
{
    std::vector<std::string> out;
    // Retired tokens free their labels, and the token being replaced and those in the chain do not
    // count against the new phrase. When replaces is empty it differs from every id, so it
    // excludes nothing.
    for (const TokenInfo& t : tokens)
        if (t.state != TokenState::retired && t.id != replaces && !chain.contains(t.id))
            out.push_back(t.label);
    return out;
}

} // namespace Profile

} // namespace velmora
