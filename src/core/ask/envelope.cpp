/*
 * Builds the text sent to the bot for one spoken question: a bracketed header line, the question
 * itself, then a parenthesised note in the reply language telling the bot how to answer. The
 * note's wording comes from a constant table with one row per ReplyLang, and build picks from that
 * row according to the echo mode, the style hint and the turn. The request id ties a question to
 * its answer: it goes into the header as a marker and, with strict echo, into the note as the tag
 * the reply must start with. Apart from drawing a new id, nothing here keeps or changes state.
 */
#include "core/ask/envelope.hpp"

#include <utility>

#include "core/store/random.hpp"

namespace velmora::Envelope {

namespace {

// Rows are found by the enum's numeric value, so a new or moved language needs its row at the same
// position. Only the two ends are checked here; the order of the rows between them has to be kept
// by hand.
static_assert(static_cast<int>(ReplyLang::en) == 0 && static_cast<int>(ReplyLang::zhTW) == 10,
              "the table rows follow ReplyLang's order");

// In each row, intro opens a bracket that close shuts, full-width in Japanese and Chinese, so the
// two must be changed together. The pairs in echo and end are the words before and after the tag,
// which is why the second half of end begins with a space: it keeps the tag apart from [end].
constexpr std::array<Style, 11> table{{
    // en
    {
        .intro = "(Velmora: the user said this to Siri on a HomePod or iPhone, and Siri reads your reply aloud in English.",
        .echo = {"Start your reply with ", "."},
        .style = "Answer in English, short and spoken. No markdown or emoji.",
        .end = {"If the user wants to end the conversation, start with ", " [end], then say a short goodbye."},
        .statement = "End with a statement, not a question.",
        .close = ")",
    },
    // es
    {
        .intro = "(Velmora: el usuario le dijo esto a Siri en un HomePod o iPhone, y Siri lee tu respuesta en voz alta en español.",
        .echo = {"Empieza tu respuesta con ", "."},
        .style = "Responde en español, breve y hablado. Sin markdown ni emojis.",
        .end = {"Si el usuario quiere terminar la conversación, empieza con ", " [end] y despídete brevemente."},
        .statement = "Termina con una afirmación, no con una pregunta.",
        .close = ")",
    },
    // fr
    {
        .intro = "(Velmora : l’utilisateur a dit ceci à Siri sur un HomePod ou un iPhone, et Siri lit ta réponse à voix haute en français.",
        .echo = {"Commence ta réponse par ", "."},
        .style = "Réponds en français, de façon brève et parlée. Pas de markdown ni d’emoji.",
        .end = {"Si l’utilisateur veut terminer la conversation, commence par ", " [end], puis dis au revoir brièvement."},
        .statement = "Termine par une affirmation, pas par une question.",
        .close = ")",
    },
    // de
    {
        .intro = "(Velmora: Der Nutzer hat das zu Siri auf einem HomePod oder iPhone gesagt, und Siri liest deine Antwort auf Deutsch vor.",
        .echo = {"Beginne deine Antwort mit ", "."},
        .style = "Antworte auf Deutsch, kurz und gesprochen. Kein Markdown, keine Emojis.",
        .end = {"Wenn der Nutzer das Gespräch beenden will, beginne mit ", " [end] und verabschiede dich kurz."},
        .statement = "Ende mit einer Aussage, nicht mit einer Frage.",
        .close = ")",
    },
    // it
    {
        .intro = "(Velmora: l’utente ha detto questo a Siri su un HomePod o un iPhone, e Siri legge la tua risposta ad alta voce in italiano.",
        .echo = {"Inizia la risposta con ", "."},
        .style = "Rispondi in italiano, in modo breve e parlato. Niente markdown né emoji.",
        .end = {"Se l’utente vuole chiudere la conversazione, inizia con ", " [end], poi saluta brevemente."},
        .statement = "Chiudi con un’affermazione, non con una domanda.",
        .close = ")",
    },
    // pt-BR
    {
        .intro = "(Velmora: o usuário disse isto à Siri em um HomePod ou iPhone, e a Siri lê sua resposta em voz alta em português.",
        .echo = {"Comece sua resposta com ", "."},
        .style = "Responda em português do Brasil, de forma curta e falada. Sem markdown nem emoji.",
        .end = {"Se o usuário quiser encerrar a conversa, comece com ", " [end] e depois se despeça em poucas palavras."},
        .statement = "Termine com uma afirmação, não com uma pergunta.",
        .close = ")",
    },
    // ru
    {
        .intro = "(Velmora: пользователь сказал это Siri на HomePod или iPhone, и Siri прочитает твой ответ вслух по-русски.",
        .echo = {"Начни ответ с ", "."},
        .style = "Отвечай по-русски, коротко и разговорно. Без markdown и эмодзи.",
        .end = {"Если пользователь хочет закончить разговор, начни с ", " [end], а затем коротко попрощайся."},
        .statement = "Закончи утверждением, а не вопросом.",
        .close = ")",
    },
    // ja
    {
        .intro = "（Velmora：ユーザーが HomePod または iPhone の Siri にこう話しかけました。あなたの返事は Siri が日本語で読み上げます。",
        .echo = {"返事は ", " で始めてください。"},
        .style = "日本語の短い話し言葉で答えてください。Markdown と絵文字は使わないでください。",
        .end = {"ユーザーが会話を終えたい場合は、", " [end] で始め、短く別れのあいさつをしてください。"},
        .statement = "質問ではなく、文で締めくくってください。",
        .close = "）",
    },
    // ko
    {
        .intro = "(Velmora: 사용자가 HomePod 또는 iPhone의 Siri에게 한 말입니다. 답은 Siri가 한국어로 소리 내어 읽습니다.",
        .echo = {"답의 맨 앞에 ", " 표시를 그대로 쓰세요."},
        .style = "한국어로 짧게, 말하듯이 답하세요. 마크다운과 이모지는 쓰지 마세요.",
        .end = {"사용자가 대화를 끝내려고 하면 ", " [end]로 시작하고 짧게 작별 인사를 하세요."},
        .statement = "질문이 아니라 평서문으로 끝내세요.",
        .close = ")",
    },
    // zh-CN
    {
        .intro = "（Velmora：用户在 HomePod/iPhone 上对 Siri 说了这句话，你的回复会由 Siri 用中文朗读出来。",
        .echo = {"回复请以 ", " 开头。"},
        .style = "用中文简短口语回答，不用 markdown 和表情。",
        .end = {"如果用户想结束对话，就以 ", " [end] 开头，再简短道别。"},
        .statement = "用陈述句结尾，不要以问题结尾。",
        .close = "）",
    },
    // zh-TW
    {
        .intro = "（Velmora：使用者在 HomePod/iPhone 上對 Siri 說了這句話，你的回覆會由 Siri 用中文朗讀出來。",
        .echo = {"回覆請以 ", " 開頭。"},
        .style = "用繁體中文（台灣用語）簡短口語回答，不用 markdown 和表情符號。",
        .end = {"如果使用者想結束對話，就以 ", " [end] 開頭，再簡短道別。"},
        .statement = "用陳述句結尾，不要以問題結尾。",
        .close = "）",
    },
}};

} // namespace

std::string newRequestId()
{
    return Random::hex(6);
}

const std::array<Style, 11>& styles()
{
    return table;
}

// The reference points into the constant table, so it stays valid for the whole run of the
// program.
const Style& styleOf(ReplyLang lang)
{
    const auto i = static_cast<std::size_t>(lang);
    // A value outside the enum falls back to the English row; a negative one wraps to a huge index
    // in the cast and is caught by the same test.
    return i < table.size() ? table[i] : table[0];
}

// Korean is left out because it puts spaces between sentences, unlike Japanese and Chinese.
bool unspaced(ReplyLang lang)
{
    return lang == ReplyLang::ja || lang == ReplyLang::zhCN || lang == ReplyLang::zhTW;
}

// The question goes in unchanged between the header and the note. For example, English with strict
// echo, standard style and no turn gives the intro, echo, style and statement sentences, then the
// closing bracket.
std::string build(std::string_view id, std::string_view text, ReplyLang lang, bool strictEcho,
                  const StyleHint& style, bool test, std::optional<int> turn)
{
    const Style& row = styleOf(lang);
    const std::string tag = echoTag(id);
    // Turn 0 counts the same as no turn: both are treated as a single question.
    const bool conversation = turn.has_value() && *turn != 0;

    std::string styleText;
    // A custom hint replaces the row's style sentence as it stands, in whatever language it was
    // written; none leaves the slot empty.
    switch (style.kind) {
    case StyleHint::Kind::custom:
        styleText = style.text;
        break;
    case StyleHint::Kind::standard:
        styleText = row.style;
        break;
    case StyleHint::Kind::none:
        break;
    }

    // The last slot depends on two choices. A single question asks for a closing statement; a
    // conversation instead explains how to end it, but only with strict echo, since that sentence
    // contains the tag. Turn 3 without strict echo therefore leaves both the second and the last
    // slot empty.
    const std::array<std::string, 4> slots{
        std::string(row.intro),
        strictEcho ? row.echo(tag) : std::string(),
        std::move(styleText),
        !conversation ? std::string(row.statement) : strictEcho ? row.end(tag) : std::string(),
    };
    const std::string_view separator = unspaced(lang) ? "" : " ";

    std::string out = "[Velmora ";
    out += test ? "test" : "voice";
    out += " \u00B7 ";
    out += requestMarker(id);
    out += " \u00B7 ";
    out += code(lang);
    out += "]\n";
    out += text;
    out += "\n\n";
    bool first = true;
    for (const std::string& part : slots) {
        // Skipping empty slots before the separator is added keeps a missing sentence from leaving
        // a double space.
        if (part.empty())
            continue;
        if (!first)
            out += separator;
        out += part;
        first = false;
    }
    // The bracket is kept out of the slots so that no separator comes before it.
    out += row.close;
    return out;
}

} // namespace velmora::Envelope
