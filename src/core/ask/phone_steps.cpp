/*
 * Produces the five installation steps shown for a Shortcut in the chosen phone language. The
 * language picks a row of templates, and each template in that row is copied through fill, which
 * puts the Shortcut's name and the host in place of their markers. The second step uses both
 * markers and the fifth only the name; the other three come out unchanged. The results own their
 * text and keep no tie to the arguments.
 */
#include "core/ask/phone_steps.hpp"

namespace velmora::Profile {

namespace {

// These rows follow Lang, the phone's language, and not ReplyLang, which orders the tables of
// spoken texts. Only the two ends are checked, so a change of order between them has to be
// repeated in the table by hand.
static_assert(static_cast<int>(Lang::en) == 0 && static_cast<int>(Lang::zhHant) == 10,
              "the table rows follow Lang's order");

// "{name}" and "{host}" mark where the Shortcut's name and the host go.
constexpr std::array<std::array<std::string_view, stepCount>, 11> table{{
    // en
    {{
        "Send the file to your iPhone (AirDrop) and tap \"Add Shortcut\".",
        "In the Shortcuts app, run \"{name}\" once by tapping it, and allow it to connect to {host}.",
        "Open the shortcut's details (ⓘ) and turn on \"Allow Running When Locked\" if you see it.",
        "For HomePod: in the Home app, turn on Recognize My Voice and Personal Content (Personal Requests before iOS 26), and make this iPhone your location device in Find My.",
        "Test on the iPhone first, with its Siri set to the same language as the HomePod's: \"Hey Siri, {name}\". A new name can take minutes to a day to work on HomePod.",
    }},
    // es
    {{
        "Envía el archivo a tu iPhone (AirDrop) y toca «Añadir atajo».",
        "En la app Atajos, ejecuta «{name}» una vez tocándolo y permite que se conecte a {host}.",
        "Abre los detalles del atajo (ⓘ) y activa «Permitir ejecución con el dispositivo bloqueado» si lo ves.",
        "Para el HomePod: en la app Casa, activa «Reconocer mi voz» y «Contenido personal», y establece este iPhone como dispositivo de ubicación en Buscar.",
        "Prueba primero en el iPhone, con Siri en el mismo idioma que el HomePod: «Oye Siri, {name}». Un nombre nuevo puede tardar desde unos minutos hasta un día en funcionar en el HomePod.",
    }},
    // fr
    {{
        "Envoyez le fichier sur votre iPhone (AirDrop) et touchez « Ajouter ce raccourci ».",
        "Dans l’app Raccourcis, exécutez « {name} » une fois en le touchant, et autorisez-le à se connecter à {host}.",
        "Ouvrez les détails du raccourci (ⓘ) et activez « Autoriser l’exécution en mode verrouillé » si vous le voyez.",
        "Pour le HomePod : dans l’app Maison, activez « Reconnaître ma voix » et « Contenu personnel », et faites de cet iPhone l’appareil de localisation dans Localiser.",
        "Testez d’abord sur l’iPhone, avec Siri dans la même langue que le HomePod : « Dis Siri, {name} ». Un nouveau nom peut mettre de quelques minutes à un jour à fonctionner sur le HomePod.",
    }},
    // de
    {{
        "Sende die Datei an dein iPhone (AirDrop) und tippe auf „Kurzbefehl hinzufügen“.",
        "Führe in der Kurzbefehle-App „{name}“ einmal aus, indem du darauf tippst, und erlaube die Verbindung mit {host}.",
        "Öffne die Details des Kurzbefehls (ⓘ) und aktiviere „Ausführung im Sperrzustand erlauben“, falls du es siehst.",
        "Für den HomePod: Aktiviere in der Home-App „Meine Stimme erkennen“ und „Persönliche Inhalte“, und lege dieses iPhone in „Wo ist?“ als Standortgerät fest.",
        "Teste zuerst auf dem iPhone, mit Siri in derselben Sprache wie auf dem HomePod: „Hey Siri, {name}“. Ein neuer Name kann auf dem HomePod einige Minuten bis einen Tag brauchen.",
    }},
    // it
    {{
        "Invia il file al tuo iPhone (AirDrop) e tocca «Aggiungi comando rapido».",
        "Nell’app Comandi Rapidi, esegui «{name}» una volta toccandolo e consenti la connessione a {host}.",
        "Apri i dettagli del comando rapido (ⓘ) e attiva «Consenti esecuzione quando bloccato» se lo vedi.",
        "Per HomePod: nell’app Casa, attiva «Riconosci la mia voce» e «Contenuti personali», e imposta questo iPhone come dispositivo di localizzazione in Dov’è.",
        "Prova prima sull’iPhone, con Siri nella stessa lingua dell’HomePod: «Ehi Siri, {name}». Un nome nuovo può impiegare da qualche minuto a un giorno per funzionare su HomePod.",
    }},
    // pt-BR
    {{
        "Envie o arquivo para o iPhone (AirDrop) e toque em “Adicionar Atalho”.",
        "No app Atalhos, execute “{name}” uma vez tocando nele e permita a conexão com {host}.",
        "Abra os detalhes do atalho (ⓘ) e ative “Permitir Execução Quando Bloqueado”, se aparecer.",
        "Para o HomePod: no app Casa, ative “Reconhecer Minha Voz” e “Conteúdo Pessoal”, e defina este iPhone como dispositivo de localização no Buscar.",
        "Teste primeiro no iPhone, com a Siri no mesmo idioma do HomePod: “E aí Siri, {name}”. Um nome novo pode levar de alguns minutos a um dia para funcionar no HomePod.",
    }},
    // ru
    {{
        "Отправьте файл на iPhone (AirDrop) и нажмите «Добавить».",
        "В приложении «Команды» запустите «{name}» один раз, нажав на него, и разрешите подключение к {host}.",
        "Откройте сведения о команде (ⓘ) и включите «Запуск при\u00A0заблокированном экране», если этот пункт есть.",
        "Для HomePod: в приложении «Дом» включите «Узнавание моего голоса» и «Личный контент», а в «Локаторе» сделайте этот iPhone устройством геопозиции.",
        "Сначала проверьте на iPhone (язык Siri должен совпадать с языком HomePod): «Привет, Siri, {name}». Новое имя на HomePod может заработать через несколько минут или в течение суток.",
    }},
    // ja
    {{
        "ファイルを iPhone に送信し（AirDrop）、「ショートカットを追加」をタップします。",
        "「ショートカット」App で「{name}」をタップして 1 回実行し、{host} への接続を許可します。",
        "ショートカットの詳細（ⓘ）を開き、「ロック中に実行を許可」が表示されていればオンにします。",
        "HomePod：「ホーム」App で「自分の声を識別」と「個人的なコンテンツ」をオンにし、「探す」でこの iPhone を位置情報のデバイスに設定します。",
        "まず iPhone でテストします（iPhone の Siri の言語を HomePod と同じにします）：「Hey Siri、{name}」。新しい名前が HomePod で使えるようになるまで、数分から 1 日かかることがあります。",
    }},
    // ko
    {{
        "파일을 iPhone으로 보낸 다음(AirDrop) “단축어 추가”를 탭합니다.",
        "“단축어” 앱에서 “{name}”을(를) 탭하여 한 번 실행하고, {host}에 연결하도록 허용합니다.",
        "단축어의 세부사항(ⓘ)을 열고, “잠겨 있는 동안 실행 허용”이 보이면 켭니다.",
        "HomePod: “홈” 앱에서 “나의 음성 인식”과 “개인용 콘텐츠”를 켜고, “나의\u00A0찾기”에서 이 iPhone을 위치 기기로 설정합니다.",
        "먼저 iPhone에서 테스트합니다(iPhone의 Siri 언어를 HomePod과 같게): “Siri야, {name}”. 새 이름은 HomePod에서 작동하기까지 몇 분에서 하루가 걸릴 수 있습니다.",
    }},
    // zh-Hans
    {{
        "把文件发送到 iPhone（隔空投送），然后轻点“添加快捷指令”。",
        "在“快捷指令” App 中轻点“{name}”运行一次，并允许它连接 {host}。",
        "打开该快捷指令的详细信息（ⓘ），如果看到“锁定时允许运行”，请打开。",
        "HomePod：在“家庭” App 中打开“识别我的声音”和“个人内容”（iOS 26 之前叫“个人请求”），并在“查找”中把这台 iPhone 设为定位设备。",
        "先在 iPhone 上测试（iPhone 的 Siri 语言要和 HomePod 的一致）：“嘿 Siri，{name}”。新名字在 HomePod 上可能要几分钟到一天才生效。",
    }},
    // zh-Hant
    {{
        "把檔案傳到 iPhone（AirDrop），然後點一下「加入捷徑」。",
        "在「捷徑」App 中點一下「{name}」執行一次，並允許它連接 {host}。",
        "打開該捷徑的詳細資訊（ⓘ），如果看到「鎖定時允許執行」，請將它打開。",
        "HomePod：在「家庭」App 中打開「辨識我的聲音」和「個人化內容」，並在「尋找」中把這台 iPhone 設為定位裝置。",
        "先在 iPhone 上測試（iPhone 的 Siri 語言要和 HomePod 的一致）：「嘿 Siri，{name}」。新名字在 HomePod 上可能要幾分鐘到一天才生效。",
    }},
}};

// One pass over the template: what is filled in is never scanned again.
std::string fill(std::string_view tmpl, std::string_view name, std::string_view host)
{
    // Markers are compared byte for byte. A translation that writes "{Name}" or "{ name }" would
    // show those characters to the user as they stand, so the markers must stay untranslated in
    // every row.
    static constexpr std::string_view nameSlot = "{name}";
    static constexpr std::string_view hostSlot = "{host}";
    std::string out;
    // Enough for the whole result as long as each marker occurs at most once in a template, which
    // holds for every row above. A repeated marker would still give the right text and cost only a
    // further allocation.
    out.reserve(tmpl.size() + name.size() + host.size());
    std::size_t i = 0;
    while (i < tmpl.size()) {
        // A view of the unread part of the template, made without copying. The loop condition
        // keeps i inside the template, so substr cannot throw. Since only the template is
        // examined, a Shortcut named "{host}" appears under exactly that name and is not replaced
        // by the host.
        const std::string_view rest = tmpl.substr(i);
        if (rest.starts_with(nameSlot)) {
            out += name;
            // Steps over all six characters of the marker, so neither its braces nor its letters
            // reach the output. The host branch does the same, and either way i grows on every
            // round, which is what ends the loop.
            i += nameSlot.size();
        } else if (rest.starts_with(hostSlot)) {
            out += host;
            i += hostSlot.size();
        } else {
            // Copies a single byte. Multi-byte UTF-8 characters still arrive whole, because their
            // bytes are copied in order over successive rounds and none of them can equal an
            // opening brace. A brace that starts no marker is ordinary text and is copied too.
            out += tmpl[i++];
        }
    }
    return out;
}

} // namespace

// The two views need to stay valid only until the call returns. Neither is checked or escaped: an
// empty name leaves an empty pair of quotation marks in the second step.
std::array<std::string, stepCount> phoneSteps(Lang lang, std::string_view name, std::string_view host)
{
    const auto i = static_cast<std::size_t>(lang);
    // A language value outside the table gets the English steps. Binding a reference avoids
    // copying the row, which lives as long as the program.
    const auto& steps = i < table.size() ? table[i] : table[0];
    std::array<std::string, stepCount> out;
    // The order is kept, so out[0] is the transfer of the file and out[4] the final test. This
    // matters to the reader, because the later steps assume the Shortcut has already been added.
    for (std::size_t s = 0; s < stepCount; ++s)
        out[s] = fill(steps[s], name, host);
    return out;
}

} // namespace velmora::Profile
