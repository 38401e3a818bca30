/*
 * Holds the fixed sentences a Shortcut speaks and picks the row for the wanted reply language.
 * Both tables are constant arrays indexed by the numeric value of ReplyLang, so a lookup is a cast
 * plus one bounds check. A language code is first parsed into an optional language and then
 * follows the same route as a language given directly; whatever yields no language ends at
 * English. The wait-probe sentence has its own path: ten languages fill a template, while Russian
 * is assembled in code because its noun changes with the number. Nothing here is mutable, so calls
 * need no particular order.
 */
#include "core/ask/messages.hpp"

namespace velmora {

namespace {

// Only the first and last enumerators are checked. Swapping two languages between them, say fr and
// de, still compiles but makes one speak the other's sentences, so any reordering of ReplyLang has
// to be repeated by hand in both tables below. Adding a language also means raising the array
// sizes here and in the header from 11 to 12.
static_assert(static_cast<int>(ReplyLang::en) == 0 && static_cast<int>(ReplyLang::zhTW) == 10,
              "the table rows follow ReplyLang's order");

// A pair in braces is the text before and after the bot's name. With the name "Max", the English
// busy text becomes "Max is busy. Please ask again later." The spacing around the name is part of
// the pair: English begins the second piece with a space, while Japanese and Chinese attach it
// directly, and Korean also puts a word in front. Fields follow the declaration order of Messages,
// as designated initializers require. A plain text field left out of a row still compiles and
// becomes an empty sentence, so a new field needs a value in all eleven rows.
constexpr std::array<Messages, 11> table{{
    // en
    {
        .busy = {"", " is busy. Please ask again later."},
        .inFlight = {"", " is still answering the previous question."},
        .notSent = "That didn't get sent in time. Please ask again.",
        .noReplyInTime = {"", " didn't reply in time. Your question may have been delivered; check the conversation in Vare Zid instead of asking again."},
        .refused = "A reply arrived, but Velmora can't confirm it answers this question, so it won't be read aloud. Please check Vare Zid.",
        .unspeakable = "The reply has no text that can be read aloud. Please check Vare Zid.",
        .wrongScript = "The answer is in a language this Shortcut's voice can't read. Please check Vare Zid.",
        .emptyQuestion = "I didn't catch that. Please say it again.",
        .tooLong = "That question is too long. Please keep it short.",
        .badToken = "This shortcut no longer works. Please make a new one in Velmora.",
        .forbiddenBot = "This shortcut isn't allowed to use that bot.",
        .botNotConfigured = "Velmora isn't set up for this bot yet. Run velmora doctor.",
        .authFailed = "Velmora can't sign in to Vare Zid. Please check the settings.",
        .upstreamDown = "Vare Zid can't be reached right now. Please try again later.",
        .rateLimited = "Too many questions in a row. Please wait a moment.",
        .internalError = "Velmora ran into an error. Please try again later.",
        .more = "Anything else?",
        .goodbye = "Okay.",
        .restart = "Let's start again: say the Shortcut's name again.",
    },
    // es
    {
        .busy = {"", " está ocupado. Vuelve a preguntar más tarde."},
        .inFlight = {"", " todavía está respondiendo a la pregunta anterior."},
        .notSent = "No se ha podido enviar a tiempo. Vuelve a preguntar.",
        .noReplyInTime = {"", " no ha respondido a tiempo. Puede que la pregunta haya llegado; mira la conversación en Vare Zid en vez de volver a preguntar."},
        .refused = "Ha llegado una respuesta, pero Velmora no puede confirmar que sea de esta pregunta, así que no la leerá. Míralo en Vare Zid.",
        .unspeakable = "La respuesta no tiene texto que se pueda leer en voz alta. Míralo en Vare Zid.",
        .wrongScript = "La respuesta está en un idioma que la voz de este atajo no puede leer. Míralo en Vare Zid.",
        .emptyQuestion = "No te he entendido. Repítelo, por favor.",
        .tooLong = "La pregunta es demasiado larga. Hazla más corta.",
        .badToken = "Este atajo ya no funciona. Crea uno nuevo en Velmora.",
        .forbiddenBot = "Este atajo no puede usar ese bot.",
        .botNotConfigured = "Velmora aún no está configurado para este bot. Ejecuta velmora doctor.",
        .authFailed = "Velmora no puede iniciar sesión en Vare Zid. Revisa los ajustes.",
        .upstreamDown = "Ahora mismo no se puede conectar con Vare Zid. Inténtalo más tarde.",
        .rateLimited = "Demasiadas preguntas seguidas. Espera un momento.",
        .internalError = "Velmora ha tenido un error. Inténtalo más tarde.",
        .more = "¿Algo más?",
        .goodbye = "Vale.",
        .restart = "Empecemos de nuevo: vuelve a decir el nombre del atajo.",
    },
    // fr
    {
        .busy = {"", " est occupé. Reposez la question plus tard."},
        .inFlight = {"", " répond encore à la question précédente."},
        .notSent = "La question n’a pas pu être envoyée à temps. Reposez-la.",
        .noReplyInTime = {"", " n’a pas répondu à temps. Votre question est peut-être arrivée : regardez la conversation dans Vare Zid plutôt que de la reposer."},
        .refused = "Une réponse est arrivée, mais Velmora ne peut pas confirmer qu’elle répond à cette question, donc elle ne sera pas lue. Regardez dans Vare Zid.",
        .unspeakable = "La réponse ne contient aucun texte à lire à voix haute. Regardez dans Vare Zid.",
        .wrongScript = "La réponse est dans une langue que la voix de ce raccourci ne sait pas lire. Regardez dans Vare Zid.",
        .emptyQuestion = "Je n’ai pas compris. Pouvez-vous répéter ?",
        .tooLong = "La question est trop longue. Faites plus court.",
        .badToken = "Ce raccourci ne fonctionne plus. Créez-en un nouveau dans Velmora.",
        .forbiddenBot = "Ce raccourci n’a pas le droit d’utiliser ce bot.",
        .botNotConfigured = "Velmora n’est pas encore configuré pour ce bot. Lancez velmora doctor.",
        .authFailed = "Velmora n’arrive pas à se connecter à Vare Zid. Vérifiez les réglages.",
        .upstreamDown = "Vare Zid est injoignable pour le moment. Réessayez plus tard.",
        .rateLimited = "Trop de questions d’affilée. Patientez un instant.",
        .internalError = "Velmora a rencontré une erreur. Réessayez plus tard.",
        .more = "Autre chose ?",
        .goodbye = "D’accord.",
        .restart = "Recommençons : redites le nom du raccourci.",
    },
    // de
    {
        .busy = {"", " ist gerade beschäftigt. Frag bitte später noch einmal."},
        .inFlight = {"", " beantwortet noch die vorherige Frage."},
        .notSent = "Das konnte nicht rechtzeitig gesendet werden. Frag bitte noch einmal.",
        .noReplyInTime = {"", " hat nicht rechtzeitig geantwortet. Deine Frage ist vielleicht angekommen. Sieh in Vare Zid nach, statt noch einmal zu fragen."},
        .refused = "Eine Antwort ist da, aber Velmora kann nicht bestätigen, dass sie zu dieser Frage gehört. Deshalb wird sie nicht vorgelesen. Sieh bitte in Vare Zid nach.",
        .unspeakable = "Die Antwort enthält keinen Text zum Vorlesen. Sieh bitte in Vare Zid nach.",
        .wrongScript = "Die Antwort ist in einer Sprache, die die Stimme dieses Kurzbefehls nicht lesen kann. Sieh bitte in Vare Zid nach.",
        .emptyQuestion = "Das habe ich nicht verstanden. Sag es bitte noch einmal.",
        .tooLong = "Die Frage ist zu lang. Bitte fass dich kürzer.",
        .badToken = "Dieser Kurzbefehl funktioniert nicht mehr. Erstelle in Velmora einen neuen.",
        .forbiddenBot = "Dieser Kurzbefehl darf diesen Bot nicht verwenden.",
        .botNotConfigured = "Velmora ist für diesen Bot noch nicht eingerichtet. Führe velmora doctor aus.",
        .authFailed = "Velmora kann sich nicht bei Vare Zid anmelden. Prüf bitte die Einstellungen.",
        .upstreamDown = "Vare Zid ist gerade nicht erreichbar. Versuch es später noch einmal.",
        .rateLimited = "Zu viele Fragen hintereinander. Warte bitte einen Moment.",
        .internalError = "In Velmora ist ein Fehler aufgetreten. Versuch es später noch einmal.",
        .more = "Sonst noch etwas?",
        .goodbye = "Okay.",
        .restart = "Fangen wir neu an: Sag noch einmal den Namen des Kurzbefehls.",
    },
    // it
    {
        .busy = {"", " è occupato. Riprova più tardi."},
        .inFlight = {"", " sta ancora rispondendo alla domanda precedente."},
        .notSent = "Non è stato possibile inviarla in tempo. Riprova a chiedere.",
        .noReplyInTime = {"", " non ha risposto in tempo. La domanda potrebbe essere arrivata: controlla la conversazione in Vare Zid invece di chiedere di nuovo."},
        .refused = "È arrivata una risposta, ma Velmora non può confermare che sia per questa domanda, quindi non la leggerà. Controlla in Vare Zid.",
        .unspeakable = "La risposta non contiene testo da leggere ad alta voce. Controlla in Vare Zid.",
        .wrongScript = "La risposta è in una lingua che la voce di questo comando rapido non sa leggere. Controlla in Vare Zid.",
        .emptyQuestion = "Non ho capito. Puoi ripetere?",
        .tooLong = "La domanda è troppo lunga. Prova a essere più breve.",
        .badToken = "Questo comando rapido non funziona più. Creane uno nuovo in Velmora.",
        .forbiddenBot = "Questo comando rapido non può usare quel bot.",
        .botNotConfigured = "Velmora non è ancora configurato per questo bot. Esegui velmora doctor.",
        .authFailed = "Velmora non riesce ad accedere a Vare Zid. Controlla le impostazioni.",
        .upstreamDown = "Al momento Vare Zid non è raggiungibile. Riprova più tardi.",
        .rateLimited = "Troppe domande di fila. Aspetta un momento.",
        .internalError = "Si è verificato un errore in Velmora. Riprova più tardi.",
        .more = "Altro?",
        .goodbye = "Va bene.",
        .restart = "Ricominciamo: ripeti il nome del comando rapido.",
    },
    // pt-BR
    {
        .busy = {"", " está ocupado. Pergunte de novo mais tarde."},
        .inFlight = {"", " ainda está respondendo à pergunta anterior."},
        .notSent = "Não deu tempo de enviar. Pergunte de novo.",
        .noReplyInTime = {"", " não respondeu a tempo. Sua pergunta pode ter chegado; confira a conversa no Vare Zid em vez de perguntar de novo."},
        .refused = "Chegou uma resposta, mas o Velmora não consegue confirmar que ela é desta pergunta, então ela não será lida. Confira no Vare Zid.",
        .unspeakable = "A resposta não tem texto que possa ser lido em voz alta. Confira no Vare Zid.",
        .wrongScript = "A resposta está em um idioma que a voz deste atalho não consegue ler. Confira no Vare Zid.",
        .emptyQuestion = "Não entendi. Pode repetir?",
        .tooLong = "A pergunta está longa demais. Tente ser mais breve.",
        .badToken = "Este atalho não funciona mais. Crie um novo no Velmora.",
        .forbiddenBot = "Este atalho não pode usar esse bot.",
        .botNotConfigured = "O Velmora ainda não está configurado para este bot. Execute velmora doctor.",
        .authFailed = "O Velmora não consegue entrar no Vare Zid. Verifique os ajustes.",
        .upstreamDown = "Não é possível acessar o Vare Zid agora. Tente de novo mais tarde.",
        .rateLimited = "Muitas perguntas seguidas. Aguarde um momento.",
        .internalError = "O Velmora encontrou um erro. Tente de novo mais tarde.",
        .more = "Mais alguma coisa?",
        .goodbye = "Tá bom.",
        .restart = "Vamos recomeçar: diga o nome do atalho de novo.",
    },
    // ru
    {
        .busy = {"", " сейчас занят. Спросите, пожалуйста, позже."},
        .inFlight = {"", " ещё отвечает на предыдущий вопрос."},
        .notSent = "Не удалось отправить вовремя. Спросите ещё раз.",
        .noReplyInTime = {"", " не ответил вовремя. Возможно, вопрос уже доставлен: посмотрите переписку в Vare Zid, а не спрашивайте снова."},
        .refused = "Ответ пришёл, но Velmora не может подтвердить, что он на этот вопрос, поэтому не будет его читать. Посмотрите в Vare Zid.",
        .unspeakable = "В ответе нет текста, который можно прочитать вслух. Посмотрите в Vare Zid.",
        .wrongScript = "Ответ на языке, который голос этой быстрой команды не может прочитать. Посмотрите в Vare Zid.",
        .emptyQuestion = "Не удалось расслышать. Повторите, пожалуйста.",
        .tooLong = "Вопрос слишком длинный. Скажите короче.",
        .badToken = "Эта команда больше не работает. Создайте новую в Velmora.",
        .forbiddenBot = "Этой команде нельзя использовать этого бота.",
        .botNotConfigured = "Velmora ещё не настроен для этого бота. Запустите velmora doctor.",
        .authFailed = "Velmora не может войти в Vare Zid. Проверьте настройки.",
        .upstreamDown = "Vare Zid сейчас недоступен. Попробуйте позже.",
        .rateLimited = "Слишком много вопросов подряд. Подождите немного.",
        .internalError = "В Velmora произошла ошибка. Попробуйте позже.",
        .more = "Что-нибудь ещё?",
        .goodbye = "Хорошо.",
        .restart = "Давайте начнём сначала: ещё раз скажите название команды.",
    },
    // ja
    {
        .busy = {"", "は今ほかの作業中です。しばらくしてからもう一度聞いてください。"},
        .inFlight = {"", "はまだ前の質問に答えています。"},
        .notSent = "時間内に送信できませんでした。もう一度聞いてください。",
        .noReplyInTime = {"", "から時間内に返事がありませんでした。質問は届いているかもしれません。もう一度聞かずに、Vare Zidで会話を確認してください。"},
        .refused = "返事は届きましたが、この質問への答えだと確認できないため読み上げません。Vare Zidで確認してください。",
        .unspeakable = "返事に読み上げられるテキストがありません。Vare Zidで確認してください。",
        .wrongScript = "返事は、このショートカットの音声では読めない言語です。Vare Zidで確認してください。",
        .emptyQuestion = "聞き取れませんでした。もう一度お願いします。",
        .tooLong = "質問が長すぎます。短くしてください。",
        .badToken = "このショートカットはもう使えません。Velmoraで新しく作ってください。",
        .forbiddenBot = "このショートカットはそのボットを使えません。",
        .botNotConfigured = "このボットはまだVelmoraに設定されていません。velmora doctorを実行してください。",
        .authFailed = "VelmoraがVare Zidにサインインできません。設定を確認してください。",
        .upstreamDown = "今はVare Zidに接続できません。しばらくしてからもう一度お試しください。",
        .rateLimited = "質問が続きすぎています。少し待ってください。",
        .internalError = "Velmoraでエラーが起きました。しばらくしてからもう一度お試しください。",
        .more = "ほかにありますか？",
        .goodbye = "わかりました。",
        .restart = "最初からやり直しましょう。もう一度ショートカットの名前を言ってください。",
    },
    // ko
    {
        .busy = {"지금 ", "에서 다른 일을 하고 있습니다. 잠시 후 다시 물어보세요."},
        .inFlight = {"", "에서 아직 이전 질문에 답하고 있습니다."},
        .notSent = "제시간에 보내지 못했습니다. 다시 물어보세요.",
        .noReplyInTime = {"", "에서 제시간에 답하지 않았습니다. 질문은 전달되었을 수 있으니, 다시 묻지 말고 Vare Zid에서 대화를 확인하세요."},
        .refused = "답이 왔지만 이 질문에 대한 답인지 Velmora가 확인할 수 없어서 읽어 드리지 않습니다. Vare Zid에서 확인하세요.",
        .unspeakable = "답에 소리 내어 읽을 수 있는 텍스트가 없습니다. Vare Zid에서 확인하세요.",
        .wrongScript = "답이 이 단축어 음성으로 읽을 수 없는 언어로 되어 있습니다. Vare Zid에서 확인하세요.",
        .emptyQuestion = "잘 못 들었어요. 다시 말씀해 주세요.",
        .tooLong = "질문이 너무 깁니다. 짧게 말씀해 주세요.",
        .badToken = "이 단축어는 더 이상 작동하지 않습니다. Velmora에서 새로 만드세요.",
        .forbiddenBot = "이 단축어는 그 봇을 사용할 수 없습니다.",
        .botNotConfigured = "이 봇은 아직 Velmora에 설정되지 않았습니다. velmora doctor를 실행하세요.",
        .authFailed = "Velmora가 Vare Zid에 로그인할 수 없습니다. 설정을 확인하세요.",
        .upstreamDown = "지금은 Vare Zid에 연결할 수 없습니다. 잠시 후 다시 시도하세요.",
        .rateLimited = "질문이 너무 잦습니다. 잠시 기다려 주세요.",
        .internalError = "Velmora에 오류가 발생했습니다. 잠시 후 다시 시도하세요.",
        .more = "더 필요한 게 있으세요?",
        .goodbye = "알겠습니다.",
        .restart = "처음부터 다시 할게요. 단축어 이름을 다시 말씀해 주세요.",
    },
    // zh-CN
    {
        .busy = {"", "正在忙，请稍后再问。"},
        .inFlight = {"", "还在回答上一个问题。"},
        .notSent = "没来得及发送，请再问一次。",
        .noReplyInTime = {"", "没有及时回复。问题可能已经送达，请在 Vare Zid 里查看，不要重复提问。"},
        .refused = "收到了回复，但无法确认它是在回答这个问题，所以没有朗读。请在 Vare Zid 里查看。",
        .unspeakable = "回复里没有可以朗读的文字，请在 Vare Zid 里查看。",
        .wrongScript = "这条回答用的语言，这个快捷指令的语音读不了，请在 Vare Zid 里查看。",
        .emptyQuestion = "没听清，请再说一次。",
        .tooLong = "问题太长了，请说得简短一些。",
        .badToken = "这个快捷指令已失效，请在 Velmora 里重新生成。",
        .forbiddenBot = "这个快捷指令不能使用这个 bot。",
        .botNotConfigured = "Velmora 还没有配置好这个 bot，请运行 velmora doctor。",
        .authFailed = "Velmora 无法登录 Vare Zid，请检查设置。",
        .upstreamDown = "Vare Zid 暂时连不上，请稍后再试。",
        .rateLimited = "问得太频繁了，请稍等一下。",
        .internalError = "Velmora 出错了，请稍后再试。",
        .more = "还有吗？",
        .goodbye = "好的。",
        .restart = "我们重新开始吧，请再说一次快捷指令的名字。",
    },
    // zh-TW
    {
        .busy = {"", "正在忙，請稍後再問。"},
        .inFlight = {"", "還在回答上一個問題。"},
        .notSent = "來不及送出，請再問一次。",
        .noReplyInTime = {"", "沒有及時回覆。問題可能已經送達，請到 Vare Zid 查看，不要重複提問。"},
        .refused = "收到了回覆，但無法確認它是在回答這個問題，所以沒有朗讀。請到 Vare Zid 查看。",
        .unspeakable = "回覆裡沒有可以朗讀的文字，請到 Vare Zid 查看。",
        .wrongScript = "這則回覆用的語言，這個捷徑的語音讀不了，請到 Vare Zid 查看。",
        .emptyQuestion = "沒聽清楚，請再說一次。",
        .tooLong = "問題太長了，請說得簡短一點。",
        .badToken = "這個捷徑已經失效，請在 Velmora 裡重新製作。",
        .forbiddenBot = "這個捷徑不能使用這個 bot。",
        .botNotConfigured = "Velmora 還沒有設定好這個 bot，請執行 velmora doctor。",
        .authFailed = "Velmora 無法登入 Vare Zid，請檢查設定。",
        .upstreamDown = "暫時連不上 Vare Zid，請稍後再試。",
        .rateLimited = "問得太頻繁了，請稍等一下。",
        .internalError = "Velmora 發生錯誤，請稍後再試。",
        .more = "還有嗎？",
        .goodbye = "好的。",
        .restart = "我們重新開始吧，請再說一次捷徑的名稱。",
    },
}};

// Every reply language but Russian, whose plural needs more than a template.
constexpr std::array<SlotText, 11> probeTemplates{{
    // en
    {"Waited ", " seconds."},
    // es
    {"He esperado ", " segundos."},
    // fr
    {"J’ai attendu ", " secondes."},
    // de
    {"", " Sekunden gewartet."},
    // it
    {"Ho aspettato ", " secondi."},
    // pt-BR
    {"Esperei ", " segundos."},
    // ru: built in probeText
    {"", ""},
    // ja
    {"", "秒待ちました。"},
    // ko
    {"", "초 기다렸습니다."},
    // zh-CN
    {"等了", "秒，收到。"},
    // zh-TW: the same text as zh-CN
    {"等了", "秒，收到。"},
}};

// Chooses the form of the Russian word for "second" that follows a number after the verb "waited".
// The choice depends only on the last two digits, so 21, 121 and 1021 share one form. The three
// results are string literals, which makes the returned view valid for the whole run of the
// program.
std::string_view russianSeconds(long long n)
{
    // Remainders truncate toward zero, so every negative count takes the general form.
    const long long mod10 = n % 10;
    // The last digit alone is not enough, because 11 to 14 break its pattern in every hundred: 111
    // ends in 1 but has mod100 equal to 11, and it must take the same form as 11 rather than that
    // of 21.
    const long long mod100 = n % 100;
    // Holds for 1, 21, 31 and 101. For 11 and 111 the second half fails, and the next test fails
    // too because their last digit is below 2, so they reach the general form at the end.
    if (mod10 == 1 && mod100 != 11)
        return "секунду";
    // Holds for 2, 3, 4, 22, 34 and 102. The range check removes 12, 13 and 14 in each hundred:
    // 112 has mod10 equal to 2 but mod100 equal to 12, so it is turned away here. The two
    // comparisons on mod100 are joined by "or" because they describe the values outside the range.
    if (mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14))
        return "секунды";
    // The general form, for 0, for last digits 5 to 9 and 0, and for the exceptions 11 to 14. All
    // nine waits in probeSteps, from 5 to 58, end here; the two forms above matter for other
    // counts a caller passes in.
    return "секунд";
}

} // namespace

// Hands out the table itself and not a copy, so the reference stays valid for the whole run and
// may be kept. Position i is the language whose ReplyLang value is i, which lets a caller walk the
// array alongside the list of languages.
const std::array<Messages, 11>& Messages::catalog()
{
    return table;
}

// The one place where a language becomes a row; ofCode ends here as well. It cannot fail: both a
// missing language and a value outside the table give the English row, so an error path can always
// find a sentence to speak. The reference points into the constant table and may be kept.
const Messages& Messages::of(std::optional<ReplyLang> lang)
{
    // No language becomes en, whose value 0 is asserted above. The cast to an unsigned type also
    // turns a negative value into a very large index, so the single upper bound check on the next
    // line covers both ends.
    const auto i = static_cast<std::size_t>(lang.value_or(ReplyLang::en));
    // With 11 rows, zhTW gives 10 and passes the test, while a value of 11 or more, possible only
    // through a cast to the enum, reads row 0 instead of memory past the array.
    return i < table.size() ? table[i] : table[0];
}

// Accepts the code as text, for callers that hold only a stored or received string. Parsing is
// left to replyLangFromCode, and its result may itself be empty; that case and a missing code
// merge into one empty optional, so the fallback to English is decided in a single place, the
// function above.
const Messages& Messages::ofCode(const std::optional<std::string>& code)
{
    // The test has to come before the dereference, since reading an empty optional is undefined
    // behaviour. A code of "pt-BR" parses to the sixth language and selects row 5; a missing code
    // skips the parser altogether.
    return of(code ? replyLangFromCode(*code) : std::nullopt);
}

namespace Catalogs {

// Builds the sentence anew on each call and returns a string that owns its text, unlike the
// lookups above, which return references to constants. The count is used as given, with no check
// against probeSteps. For German and 15 the result is "15 Sekunden gewartet."; for Japanese the
// number also comes first, so the position of the count belongs to the template and not to this
// function.
std::string probeText(ReplyLang lang, long long seconds)
{
    // Plain decimal digits without grouping, so 1000 stays "1000". Both branches below insert this
    // same text, which leaves the reading of the number to the voice.
    const std::string n = std::to_string(seconds);
    // This branch must come before the table lookup. The Russian row in probeTemplates is only a
    // placeholder that keeps the later rows at their index, and its two pieces are empty, so going
    // through it would leave the bare number as the whole sentence.
    if (lang == ReplyLang::ru) {
        // The trailing space separates the verb from the number, and a second space is added after
        // the digits. For 58 the pieces join to "Подождал 58 секунд.", and for 21 they join to
        // "Подождал 21 секунду."
        std::string out = "Подождал ";
        out += n;
        out += ' ';
        // Takes the number itself and not its text, because the form is worked out from
        // remainders.
        out += russianSeconds(seconds);
        out += '.';
        return out;
    }
    // The same indexing as for Messages, but into the second table; both rely on the order
    // asserted at the top.
    const auto i = static_cast<std::size_t>(lang);
    // The row is chosen first and then called with the digits, which puts them between its two
    // pieces: {"Waited ", " seconds."} and "20" give "Waited 20 seconds." Each template has one
    // fixed noun form, which suits the probe steps, whose smallest value is 5. A language value
    // outside the table uses the English template, matching the fallback for Messages.
    return (i < probeTemplates.size() ? probeTemplates[i] : probeTemplates[0])(n);
}

} // namespace Catalogs

} // namespace velmora
