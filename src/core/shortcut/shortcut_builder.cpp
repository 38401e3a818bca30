/*
 * Assembles Shortcut documents as property-list values: value forms wrap strings and references,
 * action builders wrap those, and the document methods line the actions up in run order inside one
 * common envelope. Actions refer to each other by UUID, so an identifier that a later action needs
 * is drawn first, given to the producing action and then to the reference. If and repeat blocks
 * are not nested: their bodies stand in the same flat list between markers that share a group
 * identifier.
 */
#include "core/shortcut/shortcut_builder.hpp"

#include "core/store/random.hpp"
#include "core/text/text.hpp"
#include "core/text/url.hpp"

namespace velmora {

namespace {

using Dict = PlistValue::Dict;
using Array = PlistValue::Array;

PlistValue str(std::string_view s)
{
    return PlistValue::string(std::string(s));
}

// Marks where an attachment stands inside a text token.
constexpr std::string_view objectReplacement = "\xEF\xBF\xBC";

PlistValue workflow(Array actions)
{
    return PlistValue::dict({
        {"WFWorkflowActions", PlistValue::array(std::move(actions))},
        {"WFWorkflowClientVersion", str("2607.0.2")},
        {"WFWorkflowMinimumClientVersion", PlistValue::integer(900)},
        {"WFWorkflowMinimumClientVersionString", str("900")},
        {"WFWorkflowIcon", PlistValue::dict({{"WFWorkflowIconStartColor", PlistValue::integer(4282601983)},
                                             {"WFWorkflowIconGlyphNumber", PlistValue::integer(59511)}})},
        {"WFWorkflowImportQuestions", PlistValue::array({})},
        {"WFWorkflowInputContentItemClasses", PlistValue::array({})},
        {"WFWorkflowOutputContentItemClasses", PlistValue::array({})},
        {"WFWorkflowTypes", PlistValue::array({})},
        {"WFWorkflowHasShortcutInputVariables", PlistValue::boolean(false)},
        {"WFWorkflowHasOutputFallback", PlistValue::boolean(false)},
        {"WFQuickActionSurfaces", PlistValue::array({})},
    });
}

// `name` is the part after "is.workflow.actions."; `parameters` begin with "UUID".
PlistValue action(std::string_view name, Dict parameters)
{
    return PlistValue::dict({
        {"WFWorkflowActionIdentifier", str(std::string("is.workflow.actions.").append(name))},
        {"WFWorkflowActionParameters", PlistValue::dict(std::move(parameters))},
    });
}

PlistValue textToken(Dict value)
{
    return PlistValue::dict({{"Value", PlistValue::dict(std::move(value))},
                             {"WFSerializationType", str("WFTextTokenString")}});
}

PlistValue attachmentToken(Dict value)
{
    return PlistValue::dict({{"Value", PlistValue::dict(std::move(value))},
                             {"WFSerializationType", str("WFTextTokenAttachment")}});
}

// A text made of a single reference. The placeholder is three UTF-8 bytes but one character, and
// the range key counts characters: "{0, 1}" starts at 0 and covers 1.
PlistValue attached(Dict attachment)
{
    return textToken({{"string", str(objectReplacement)},
                      {"attachmentsByRange", PlistValue::dict({{"{0, 1}", PlistValue::dict(std::move(attachment))}})}});
}

void append(Array& out, Array more)
{
    for (auto& a : more)
        out.push_back(std::move(a));
}

} // namespace

ShortcutBuilder::ShortcutBuilder(UuidSource uuid) : uuid_(std::move(uuid)) {}

std::string ShortcutBuilder::randomUuid()
{
    std::string b = Random::bytes(16);
    // Sets the version: the high half of byte 6 becomes 4 and the low half stays random, so 0xB7
    // turns into 0x47.
    b[6] = static_cast<char>((static_cast<unsigned char>(b[6]) & 0x0F) | 0x40);
    // Sets the variant: the top two bits of byte 8 become 10, so its first digit is 8, 9, A or B;
    // 0xF3 turns into 0xB3.
    b[8] = static_cast<char>((static_cast<unsigned char>(b[8]) & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    // At two digits a byte, dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12:
    // 32 digits and 4 dashes, the 36 reserved.
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        // Through unsigned char, since a plain char may be negative and would then index outside
        // `digits`.
        const auto c = static_cast<unsigned char>(b[i]);
        out += digits[c >> 4];
        out += digits[c & 0x0F];
    }
    return out;
}

std::string ShortcutBuilder::origin(std::string_view baseUrl)
{
    const auto parts = Url::split(baseUrl);
    const std::string scheme = parts ? Text::lower(parts->scheme) : std::string();
    if (!parts || (scheme != "http" && scheme != "https") || parts->host.empty())
        throw BuildError("gateway URL must be http(s)");
    // The splitter keeps an IPv6 literal's brackets, so every host is lower-cased alike.
    std::string out = scheme + "://" + Text::lower(parts->host);
    // The default belongs to the scheme: port 443 is dropped for https but kept as ":443" for
    // http. An absent port adds nothing.
    const std::uint16_t defaultPort = scheme == "http" ? 80 : 443;
    if (parts->port && *parts->port != defaultPort)
        out += ":" + std::to_string(*parts->port);
    return out;
}

// Value forms.

PlistValue ShortcutBuilder::text(std::string_view s)
{
    return textToken({{"string", str(s)}});
}

// The whole text is the result of action `id`, which must stand earlier in the list to have a
// result when this one is read.
PlistValue ShortcutBuilder::output(std::string_view id, std::string_view name)
{
    return attached({{"OutputUUID", str(id)}, {"OutputName", str(name)}, {"Type", str("ActionOutput")}});
}

PlistValue ShortcutBuilder::varText(std::string_view name)
{
    return attached({{"Type", str("Variable")}, {"VariableName", str(name)}});
}

PlistValue ShortcutBuilder::outInput(std::string_view id, std::string_view name)
{
    return attachmentToken({{"Type", str("ActionOutput")}, {"OutputUUID", str(id)}, {"OutputName", str(name)}});
}

// Coerces the variable to text, because ifVar compares it with a string.
PlistValue ShortcutBuilder::varInputAsText(std::string_view name)
{
    const PlistValue coercion = PlistValue::dict(
        {{"CoercionItemClass", str("WFStringContentItem")}, {"Type", str("WFCoercionVariableAggrandizement")}});
    return attachmentToken(
        {{"Aggrandizements", PlistValue::array({coercion})}, {"Type", str("Variable")}, {"VariableName", str(name)}});
}

// Keys are wrapped here, but values go in as they are, so callers pass finished value forms. The
// order of `pairs` is kept and repeated names are not merged.
PlistValue ShortcutBuilder::dict(const Fields& pairs)
{
    Array items;
    items.reserve(pairs.size());
    for (const auto& [key, value] : pairs)
        items.push_back(
            PlistValue::dict({{"WFItemType", PlistValue::integer(0)}, {"WFKey", text(key)}, {"WFValue", value}}));
    return PlistValue::dict({{"Value", PlistValue::dict({{"WFDictionaryFieldValueItems", PlistValue::array(items)}})},
                             {"WFSerializationType", str("WFDictionaryFieldValue")}});
}

// Actions.

PlistValue ShortcutBuilder::speak(std::string_view id, std::string_view lang) const
{
    return action("speaktext", {{"UUID", str(uuid())},
                                {"WFText", output(id, "Contents of URL")},
                                {"WFSpeakTextWait", PlistValue::boolean(true)},
                                {"WFSpeakTextLanguage", str(lang)}});
}

// Waiting for the speech to end matters in the loop, where a question or the exit may come next
// and would otherwise cut into it.
PlistValue ShortcutBuilder::speakVar(std::string_view name, std::string_view lang) const
{
    return action("speaktext", {{"UUID", str(uuid())},
                                {"WFText", varText(name)},
                                {"WFSpeakTextWait", PlistValue::boolean(true)},
                                {"WFSpeakTextLanguage", str(lang)}});
}

PlistValue ShortcutBuilder::setVar(std::string_view name, PlistValue value) const
{
    return action("setvariable", {{"UUID", str(uuid())}, {"WFVariableName", str(name)}, {"WFInput", std::move(value)}});
}

// The response member `key` into the variable of the same name.
void ShortcutBuilder::field(Actions& out, std::string_view id, std::string_view key) const
{
    // Drawn once and used twice: as the lookup's own UUID and as the source of the variable. A
    // second draw would break the link.
    const std::string get = uuid();
    out.push_back(action("getvalueforkey", {{"UUID", str(get)},
                                            {"WFInput", outInput(id, "Contents of URL")},
                                            {"WFDictionaryKey", str(key)},
                                            {"WFGetDictionaryValueType", str("Value")}}));
    out.push_back(setVar(key, outInput(get, "Dictionary Value")));
}

void ShortcutBuilder::fields(Actions& out, std::string_view id) const
{
    // Eight actions, two for each member. They follow every loop request, so these variables hold
    // the latest response. "run" is not among them, as only the first response sets it.
    for (std::string_view key : {"say", "ask", "mode", "next"})
        field(out, id, key);
}

// Asks with the variable `name` as the prompt; the answer lands in "heard".
void ShortcutBuilder::askInto(Actions& out, std::string_view name) const
{
    const std::string ask = uuid();
    out.push_back(action("ask", {{"UUID", str(ask)}, {"WFAskActionPrompt", varText(name)}, {"WFInputType", str("Text")}}));
    out.push_back(setVar("heard", outInput(ask, "Provided Input")));
}

// Appends a whole if block: an opening marker with the test, `then`, a middle marker and
// `*otherwise` unless that is null, and a closing marker. Branches of 2 and 3 actions make 8 in
// all.
void ShortcutBuilder::ifVar(Actions& out, std::string_view name, int condition, std::string_view value, Actions then,
                            const Actions* otherwise) const
{
    // Each marker has its own UUID, but this shared identifier ties them together. A new one for
    // each call keeps neighbouring and nested blocks apart.
    const std::string group = uuid();
    const auto marker = [&](int mode) {
        return action("conditional", {{"UUID", str(uuid())},
                                      {"GroupingIdentifier", str(group)},
                                      {"WFControlFlowMode", PlistValue::integer(mode)}});
    };
    out.push_back(action(
        "conditional",
        {{"UUID", str(uuid())},
         {"GroupingIdentifier", str(group)},
         {"WFControlFlowMode", PlistValue::integer(0)},
         {"WFCondition", PlistValue::integer(condition)},
         {"WFConditionalActionString", str(value)},
         {"WFInput", PlistValue::dict({{"Type", str("Variable")}, {"Variable", varInputAsText(name)}})}}));
    append(out, std::move(then));
    if (otherwise) {
        out.push_back(marker(1));
        append(out, *otherwise);
    }
    out.push_back(marker(2));
}

// The marker scheme of ifVar without a middle marker. `body` is written once and repeated by the
// phone, so the document does not grow with `count`.
void ShortcutBuilder::repeatCount(Actions& out, int count, Actions body) const
{
    const std::string group = uuid();
    out.push_back(action("repeat.count", {{"UUID", str(uuid())},
                                          {"GroupingIdentifier", str(group)},
                                          {"WFControlFlowMode", PlistValue::integer(0)},
                                          {"WFRepeatCount", PlistValue::integer(count)}}));
    append(out, std::move(body));
    out.push_back(action("repeat.count", {{"UUID", str(uuid())},
                                          {"GroupingIdentifier", str(group)},
                                          {"WFControlFlowMode", PlistValue::integer(2)}}));
}

// Unless "next" is "listen", speaks "say" and stops the Shortcut.
void ShortcutBuilder::endUnlessListen(Actions& out, std::string_view lang) const
{
    // Speech must come before the exit, as nothing after the exit runs. On "listen" the block is
    // skipped and the caller's next action follows.
    Actions then;
    then.push_back(speakVar("say", lang));
    then.push_back(action("exit", {{"UUID", str(uuid())}}));
    ifVar(out, "next", 5, "listen", std::move(then), nullptr);
}

// A URL action: POST with the JSON `body`, or GET when there is none.
PlistValue ShortcutBuilder::request(std::string id, std::string_view url, std::string_view token,
                                    const Fields* body) const
{
    // `id` comes from the caller because the actions that read the response need it too. `body`
    // also picks the method, so a GET carries neither a body nor a content type.
    Fields headers{{"X-Velmora-Token", text(token)}};
    if (body)
        headers.emplace_back("Content-Type", text("application/json"));
    Dict parameters{{"UUID", str(id)},
                    {"WFURL", str(url)},
                    {"WFHTTPMethod", str(body ? "POST" : "GET")},
                    {"ShowHeaders", PlistValue::boolean(true)},
                    {"WFHTTPHeaders", dict(headers)}};
    if (body) {
        parameters.emplace_back("WFHTTPBodyType", str("JSON"));
        parameters.emplace_back("WFJSONValues", dict(*body));
    }
    return action("downloadurl", std::move(parameters));
}

// Documents.

PlistValue ShortcutBuilder::askShortcut(std::string_view baseUrl, std::string_view botKey, std::string_view token,
                                        std::string_view prompt, std::string_view speakLang) const
{
    const std::string o = origin(baseUrl);
    Actions actions;
    const std::string ask = uuid();
    actions.push_back(action("ask", {{"UUID", str(ask)}, {"WFAskActionPrompt", str(prompt)}, {"WFInputType", str("Text")}}));
    const std::string download = uuid();
    const Fields body{{"bot", text(botKey)}, {"text", output(ask, "Provided Input")}, {"v", text("1")}};
    actions.push_back(request(download, o + "/v1/ask", token, &body));
    actions.push_back(speak(download, speakLang));
    return workflow(std::move(actions));
}

PlistValue ShortcutBuilder::probeShortcut(std::string_view baseUrl, std::string_view token,
                                          std::string_view speakLang) const
{
    const std::string o = origin(baseUrl);
    Actions actions;
    const std::string download = uuid();
    actions.push_back(request(download, o + "/v1/probe-wait", token, nullptr));
    actions.push_back(speak(download, speakLang));
    return workflow(std::move(actions));
}

PlistValue ShortcutBuilder::loopShortcut(std::string_view url, std::string_view token, std::string_view speakLang,
                                         int steps, const Fields& fields, const Fields& startFields) const
{
    const std::string last = std::to_string(steps);
    Actions actions;

    const std::string first = uuid();
    // "step" is "0" and "run" and "text" are empty, as no run has begun and nothing has been
    // heard. `startFields` go only here, while `fields` are sent again in every turn.
    Fields firstBody{{"v", text("2")}};
    firstBody.insert(firstBody.end(), fields.begin(), fields.end());
    firstBody.emplace_back("step", text("0"));
    firstBody.emplace_back("run", text(""));
    firstBody.emplace_back("last", text(last));
    firstBody.emplace_back("text", text(""));
    firstBody.insert(firstBody.end(), startFields.begin(), startFields.end());
    actions.push_back(request(first, url, token, &firstBody));
    // `this->` is needed because the parameter `fields` hides the method.
    this->fields(actions, first);
    // Read once, before the repeat block, so every turn sends back the same "run".
    field(actions, first, "run");
    endUnlessListen(actions, speakLang);

    Actions body;
    Actions askWithSay;
    askInto(askWithSay, "say");
    Actions speakThenAsk;
    speakThenAsk.push_back(speakVar("say", speakLang));
    askInto(speakThenAsk, "ask");
    // Both branches leave the answer in "heard". The first uses "say" itself as the question; the
    // other speaks "say" and then asks with "ask".
    ifVar(body, "mode", 4, "v2", std::move(askWithSay), &speakThenAsk);

    const std::string turn = uuid();
    Fields turnBody{{"v", text("2")}};
    turnBody.insert(turnBody.end(), fields.begin(), fields.end());
    turnBody.emplace_back("run", varText("run"));
    // The Shortcuts app sets Repeat Index and counts from 1, so with `steps` 10 the turns send "1"
    // to "10" after the opening "0", and the final one equals "last".
    turnBody.emplace_back("step", varText("Repeat Index"));
    turnBody.emplace_back("last", text(last));
    turnBody.emplace_back("text", varText("heard"));
    body.push_back(request(turn, url, token, &turnBody));
    this->fields(body, turn);
    // Must follow the lookups above, since it tests and speaks the values they have just set.
    endUnlessListen(body, speakLang);
    repeatCount(actions, steps, std::move(body));

    // Reached only when every turn, the final one included, answered "listen"; any other answer
    // has already been spoken and has stopped the Shortcut. Without this the final "say" would go
    // unheard.
    actions.push_back(speakVar("say", speakLang));
    return workflow(std::move(actions));
}

PlistValue ShortcutBuilder::conversationShortcut(std::string_view baseUrl, std::string_view botKey,
                                                 std::string_view token, std::string_view prompt,
                                                 std::string_view speakLang) const
{
    // The bot key is in `fields` and goes with each request; the prompt is a start field and goes
    // only with the first.
    return loopShortcut(origin(baseUrl) + "/v1/ask", token, speakLang, labSteps, {{"bot", text(botKey)}},
                        {{"prompt", text(prompt)}});
}

PlistValue ShortcutBuilder::entryShortcut(std::string_view baseUrl, std::string_view token,
                                          std::string_view speakLang) const
{
    // No bot key is sent, so the token is the only value in the requests that is particular to
    // this Shortcut.
    return loopShortcut(origin(baseUrl) + "/v1/ask", token, speakLang, labSteps, {}, {});
}

PlistValue ShortcutBuilder::labShortcut(std::string_view baseUrl, std::string_view token,
                                        std::string_view speakLang) const
{
    return loopShortcut(origin(baseUrl) + "/v1/lab", token, speakLang, labSteps, {}, {});
}

} // namespace velmora
