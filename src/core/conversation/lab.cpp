/*
 * Builds scripted test conversations in English or Chinese, grades what the user said back, and
 * reads and writes the JSON file that selects a script. `scenario` takes its wording from one of
 * two text tables, each built once on first use, and returns the replies in sending order. A reply
 * may carry an expectation, which `match` compares with the answer after stripping case,
 * punctuation and spaces from both. `readState` and `writeState` share the keys "scenario",
 * "version" and "delays"; scenario names leave through `text` and come back through
 * `scenarioFrom`.
 */
#include "core/conversation/lab.hpp"

#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/store/file_util.hpp"
#include "core/store/json_text.hpp"
#include "core/text/regex.hpp"
#include "core/text/text.hpp"

namespace velmora::Lab {

namespace {

// Indexed by the numeric value of LabScenario, so the order must follow the enum. The spelling
// matters too: `number` reads the second character and `endsInB` the last one.
constexpr std::array<std::string_view, 8> scenarioTexts{"E1", "E1b", "E2", "E3", "E4", "E5", "E6", "E7"};

bool endsInB(LabScenario s)
{
    return text(s).ends_with('b');
}

std::string enDone(LabScenario s)
{
    static constexpr std::string_view words[] = {"one", "two", "three", "four", "five", "six", "seven"};
    const int n = number(s);
    // E1 and E1b share the number 1, so the suffix tells them apart: E1b gives words[0] plus " B",
    // "Test one B is done." A number outside 1 to 7 falls back to the scenario's own text, which
    // keeps the index in bounds.
    const std::string_view word = n >= 1 && n <= 7 ? words[n - 1] : text(s);
    return "Test " + std::string(word) + (endsInB(s) ? " B" : "") + " is done.";
}

std::string enWaited(std::int64_t seconds)
{
    return "Waited " + std::to_string(seconds) + " seconds.";
}

std::string enAnswer(std::int64_t turn)
{
    // The spoken eight seconds is fixed text that matches the 8000 ms `scenario` puts on the E5
    // answers; change both together.
    return "This is answer " + std::to_string(turn) + "; the bot took eight seconds. Say anything again.";
}

std::string zhDone(LabScenario s)
{
    static constexpr std::string_view numerals[] = {"一", "二", "三", "四", "五", "六", "七"};
    const int n = number(s);
    const std::string_view numeral = n >= 1 && n <= 7 ? numerals[n - 1] : text(s);
    return "实验" + std::string(numeral) + (endsInB(s) ? "乙" : "") + "结束。";
}

std::string zhWaited(std::int64_t seconds)
{
    return "等了" + std::to_string(seconds) + "秒。";
}

std::string zhAnswer(std::int64_t turn)
{
    return "这是第" + std::to_string(turn) + "轮的回答，模拟机器人想了八秒。请再随便说一句。";
}

// With whole, head and tail equal, `match` can only answer "full" or "other" for a non-empty
// reply, never "cut" or "partial".
Expect same(std::string word)
{
    return {word, word, word};
}

// NFKC, lower-cased, every punctuation mark, symbol and white-space character removed.
std::string matchForm(std::string_view text)
{
    // Compiled once and reused by later calls. NFKC runs before the removal, so full-width letters
    // and marks are folded to their plain forms first: "Ｏｋａｙ！" becomes "okay".
    static const velmora::Text::Regex removed("[\\p{P}\\p{S}\\s]");
    const icu::UnicodeString lowered = velmora::Text::toUnicode(velmora::Text::lower(velmora::Text::nfkc(text)));
    return velmora::Text::toUtf8(removed.replaceAll(lowered, icu::UnicodeString()));
}

// Every element a JSON number (not a Boolean) without a fraction, above 0 and at most 120.
std::optional<std::vector<std::int64_t>> delaysFrom(const nlohmann::json& value)
{
    // One bad element rejects the whole list, while an empty array is accepted and gives an empty
    // list, which callers must be ready for.
    if (!value.is_array())
        return std::nullopt;
    std::vector<std::int64_t> out;
    out.reserve(value.size());
    for (const auto& element : value) {
        if (!element.is_number())
            return std::nullopt;
        // Reading as double lets 8.0 pass as 8, while 8.5, 0 and 121 are refused. The range test
        // comes first, so the cast below only sees small whole values.
        const double d = element.get<double>();
        if (!(d > 0 && d <= 120) || std::floor(d) != d)
            return std::nullopt;
        out.push_back(static_cast<std::int64_t>(d));
    }
    return out;
}

} // namespace

std::string_view text(LabScenario scenario)
{
    // A value outside the enum gives an empty view instead of reading past the table; a negative
    // one turns into a huge index and fails the same test.
    const auto i = static_cast<std::size_t>(scenario);
    return i < scenarioTexts.size() ? scenarioTexts[i] : std::string_view();
}

std::optional<LabScenario> scenarioFrom(std::string_view t)
{
    // Searching through `text` keeps the two directions consistent: a name that `text` produces
    // for a listed scenario maps back to it, while "e1" finds nothing.
    for (LabScenario s : allScenarios) {
        if (text(s) == t)
            return s;
    }
    return std::nullopt;
}

int number(LabScenario scenario)
{
    const std::string_view t = text(scenario);
    // Gives 0 when there is no digit, which the done texts treat as out of range.
    return t.size() >= 2 && t[1] >= '0' && t[1] <= '9' ? t[1] - '0' : 0;
}

const Text& en()
{
    // Built on the first call and then shared, so the returned reference stays valid while the
    // program runs. `scenario` addresses the e1, e1b, e4 and e6 lists by position, so they must
    // keep their lengths and order here and in `zh`.
    static const Text texts = [] {
        const std::string longAnswer =
            "Here is a longer answer, to test whether Siri reads all of it. The weather today is mostly fine: some "
            "clouds in the morning, clearing after noon, with temperatures between twenty and twenty-six degrees and a "
            "little wind in the evening. If you plan a walk, late afternoon is best; bring a light jacket. Air quality "
            "tonight should be good. Tomorrow looks similar, and there may be light rain the day after. That is the "
            "end of this answer.";
        Text t;
        t.ask = "Go ahead.";
        // Whole sentence, the part before the pause, the part after it. Both parts must occur in
        // the whole, and the prompts of tests two and three must ask for this same sentence, or
        // correct answers are graded wrongly.
        t.pause = {"tomorrow I want to walk in the park and then buy some groceries",
                   "tomorrow I want to walk in the park", "buy some groceries"};
        t.ok = same("okay");
        t.no = same("no");
        // Has to be the word that ends the long test four prompts, since hearing it back is what
        // shows that the answer was read to its end.
        t.marker = same("watermelon");
        t.restart = "This test run has ended. Please say the lab phrase again.";
        // A function pointer, because the text depends on the scenario; `waited` and `e5Answer`
        // likewise take a number.
        t.done = enDone;
        t.waited = enWaited;
        t.e1 = {"Test one: say nothing this time, and let it end by itself.",
                "An empty answer arrived, and the Shortcut didn't stop by itself. Test one is done."};
        t.e1b = {"Test one B: say okay this time.", "Got it. Now say nothing, and let it end by itself.",
                 "An empty answer arrived, and the Shortcut didn't stop by itself. Test one B is done."};
        t.e2 = {"Test two, first try: read this without a pause: tomorrow I want to walk in the park, and then buy "
                "some groceries.",
                "Second try: the same sentence, with a one-second pause after park.",
                "Third try: a three-second pause after park.", "Fourth try: a six-second pause after park."};
        t.e3 = {"Test three: press and hold the top of the HomePod, then read the sentence with a two-second pause "
                "after park, and let go when done: tomorrow I want to walk in the park, and then buy some groceries.",
                "Once more, holding the top."};
        // The order is tied to the modes set in `scenario`: parts one and three are spoken as
        // answers (v1), parts two, four and five are read as the question (v2).
        t.e4 = {"Test four, part one: this is a short answer. Say okay when you've heard it.",
                "This is a short answer, read as the question. Say okay when you've heard it.",
                longAnswer + " The last word is watermelon. Say the last word.",
                longAnswer + " This one was read as the question. The last word is watermelon. Say the last word.",
                longAnswer + " " + longAnswer +
                    " This even longer one was read as the question. The last word is watermelon. Say the last "
                    "word."};
        t.e5First = "Test five: a longer conversation, six turns. Say anything each time.";
        t.e5Answer = enAnswer;
        t.e5Last = "This is the last answer. Test five is done.";
        t.e6 = {"Test six: please answer no.",
                "I got your no, so the Shortcut didn't stop by itself. Test six is done."};
        t.e7 = "Test seven: say anything, then wait.";
        return t;
    }();
    return texts;
}

const Text& zh()
{
    // Must offer the same list lengths as `en`, because `scenario` uses the same positions for
    // both languages.
    static const Text texts = [] {
        const std::string longAnswer =
            "下面是一段比较长的回答，用来测试 Siri "
            "能不能把它完整读出来。今天的天气总体不错，上午有一些云，中午以后会转晴，气温大约在二十度到二十六度之间，"
            "傍晚可能会有一点风。如果你打算出门散步，下午四点以后比较合适，记得带一件薄外套。晚上的空气质量预计良好，"
            "适合开窗通风。明天的天气和今天差不多，后天可能会有小雨，出门前最好再看一下预报。这段话到这里就结束了。";
        Text t;
        t.ask = "请说。";
        // The comma in the whole sentence doesn't affect grading, because `matchForm` removes it
        // from both sides.
        t.pause = {"明天我想去公园散步，然后去超市买菜", "明天我想去公园散步", "然后去超市买菜"};
        t.ok = same("好");
        t.no = same("不用了");
        t.marker = same("西瓜");
        t.restart = "这次实验已经结束了，请重新说“家庭实验”。";
        t.done = zhDone;
        t.waited = zhWaited;
        t.e1 = {"实验一：这一轮请不要说话，等它自己结束。", "收到了空的回答，快捷指令没有自己结束。实验一结束。"};
        t.e1b = {"实验一乙：这一轮请说“好”。", "收到了。这一轮请不要说话，等它自己结束。",
                 "收到了空的回答，快捷指令没有自己结束。实验一乙结束。"};
        t.e2 = {"实验二，第一次：请正常读这句话，中间不要停：明天我想去公园散步，然后去超市买菜。",
                "第二次：同一句话，在“散步”后面停一秒。", "第三次：在“散步”后面停三秒。",
                "第四次：在“散步”后面停六秒。"};
        t.e3 = {"实验三：先按住 HomePod "
                "顶部不放，再读这句话，在“散步”后面停两秒，说完再松手：明天我想去公园散步，然后去超市买菜。",
                "再来一次，同样按住。"};
        t.e4 = {"实验四，第一部分：这是一句短回答。听完请说“好”。", "这是一句短回答，作为提问读出来。听完请说“好”。",
                longAnswer + "最后一个词是西瓜。请说出最后一个词。",
                longAnswer + "这一段是作为提问读出来的。最后一个词是西瓜。请说出最后一个词。",
                longAnswer + longAnswer + "这一段更长，作为提问读出来。最后一个词是西瓜。请说出最后一个词。"};
        t.e5First = "实验五：一次长一点的对话，一共六轮。每轮随便说一句话。";
        t.e5Answer = zhAnswer;
        t.e5Last = "这是最后一轮的回答。实验五结束。";
        t.e6 = {"实验六：请回答“不用了”。", "收到了“不用了”，快捷指令没有自己结束。实验六结束。"};
        t.e7 = "实验七：随便说一句话，然后等着。";
        return t;
    }();
    return texts;
}

const Text& of(ReplyLang lang)
{
    return lang == ReplyLang::zhCN ? zh() : en();
}

// The position in the result is the step number: reply 0 opens the run and reply n answers step n.
// An expectation therefore describes what the user should say at the following step.
std::vector<ScriptedReply> scenario(LabScenario s, ReplyLang lang, std::int64_t delaySec)
{
    using Mode = LoopResponse::Mode;
    const Text& t = of(lang);
    auto plain = [](const std::string& say) { return ScriptedReply{say, std::nullopt, std::nullopt, std::nullopt}; };
    auto expecting = [](const std::string& say, const Expect& e, std::optional<Mode> mode = std::nullopt) {
        return ScriptedReply{say, mode, e, std::nullopt};
    };
    // The shared closing line of E2, E3 and E4; the other scenarios bring their own last text.
    const ScriptedReply done = plain(t.done(s));

    std::vector<ScriptedReply> out;
    switch (s) {
    case LabScenario::e1:
        // No expectation here, so `match` reports "empty" when the user stays silent as asked and
        // "n/a" when something was heard.
        out = {plain(t.e1[0]), plain(t.e1[1])};
        break;
    case LabScenario::e1b:
        out = {expecting(t.e1b[0], t.ok), plain(t.e1b[1]), plain(t.e1b[2])};
        break;
    case LabScenario::e2:
        for (const auto& say : t.e2)
            out.push_back(expecting(say, t.pause));
        out.push_back(done);
        break;
    case LabScenario::e3:
        for (const auto& say : t.e3)
            out.push_back(expecting(say, t.pause));
        out.push_back(done);
        break;
    case LabScenario::e4:
        out = {expecting(t.e4[0], t.ok, Mode::v1),     expecting(t.e4[1], t.ok, Mode::v2),
               expecting(t.e4[2], t.marker, Mode::v1), expecting(t.e4[3], t.marker, Mode::v2),
               expecting(t.e4[4], t.marker, Mode::v2), done};
        break;
    case LabScenario::e5:
        // One opening, five answers and a last one make seven replies, so the user speaks six
        // times, as the opening announces. Each reply after the first waits 8 seconds.
        out.push_back(plain(t.e5First));
        for (std::int64_t n = 1; n <= 5; ++n)
            out.push_back(ScriptedReply{t.e5Answer(n), std::nullopt, std::nullopt, 8000});
        out.push_back(ScriptedReply{t.e5Last, std::nullopt, std::nullopt, 8000});
        break;
    case LabScenario::e6:
        out = {expecting(t.e6[0], t.no), plain(t.e6[1])};
        break;
    case LabScenario::e7:
        // The same wait is spoken in seconds and scheduled in milliseconds: 12 gives "Waited 12
        // seconds." after 12000 ms.
        out = {plain(t.e7), ScriptedReply{t.waited(delaySec), std::nullopt, std::nullopt, delaySec * 1000}};
        break;
    }
    return out;
}

std::string_view match(std::string_view received, const std::optional<Expect>& expect)
{
    const std::string heard = matchForm(received);
    // Tested before the expectation, so silence or bare punctuation counts as "empty" even where
    // nothing particular was expected.
    if (heard.empty())
        return "empty";
    if (!expect)
        return "n/a";
    if (heard.find(matchForm(expect->whole)) != std::string::npos)
        return "full";
    if (heard.find(matchForm(expect->head)) != std::string::npos)
        return "cut";
    if (heard.find(matchForm(expect->tail)) != std::string::npos)
        return "partial";
    return "other";
}

std::string_view off(ReplyLang lang)
{
    if (lang == ReplyLang::zhCN)
        return "实验模式没有打开。请在 Mac 上用 velmora start --lab 启动。";
    return "The lab is off. Start Velmora on the Mac with: velmora start --lab.";
}

State readState(const std::filesystem::path& file, const LogFn& log)
{
    // Stays an empty object when the file is missing or unusable, so the field lookups below find
    // nothing and each default applies.
    nlohmann::json object = nlohmann::json::object();
    auto unusable = [&](std::string why) {
        if (log)
            log({{"event", "lab-state"}, {"error", std::move(why)}});
    };
    try {
        // A missing file skips this block without a log line. Read and parse errors land in the
        // catch below, which is what keeps them from the caller.
        if (auto bytes = FileUtil::readIfExists(file, maxStateBytes)) {
            auto parsed = JsonText::parse(*bytes);
            if (parsed.is_object())
                object = std::move(parsed);
            else
                unusable(file.filename().string() + " is not a JSON object");
        }
    } catch (const std::exception& e) {
        unusable(e.what());
    }

    State state;
    const auto delays = object.find("delays");
    const auto parsedDelays = delays == object.end() ? std::nullopt : delaysFrom(*delays);
    // The defaults replace a missing or rejected list as a whole; valid elements of a rejected
    // list are not kept.
    if (parsedDelays)
        state.delays = *parsedDelays;
    else
        state.delays.assign(defaultDelays.begin(), defaultDelays.end());
    // The type check is needed because `get_ref` throws on a non-string, and this line is outside
    // the try block. An unknown name becomes E1.
    if (const auto s = object.find("scenario"); s != object.end() && s->is_string())
        state.scenario = scenarioFrom(s->get_ref<const std::string&>()).value_or(LabScenario::e1);
    if (const auto v = object.find("version"); v != object.end() && v->is_number())
        state.version = v->get<double>();
    return state;
}

void writeState(const std::filesystem::path& file, LabScenario scenario,
                const std::optional<std::vector<std::int64_t>>& delays, double now)
{
    // `now` is stored as the version, which LabService compares to notice a new file and restart
    // its list of waits. Writing the same value twice would hide the second write from it.
    const nlohmann::json value{
        {"scenario", text(scenario)},
        {"version", now},
        {"delays", delays ? *delays : std::vector<std::int64_t>(defaultDelays.begin(), defaultDelays.end())},
    };
    FileUtil::writeJSON(file, value);
}

} // namespace velmora::Lab
