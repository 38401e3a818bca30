#include "core/shortcut/shortcut_builder.hpp"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/shortcut/shortcut_test_util.hpp"
#include "support/temp_dir.hpp"

namespace velmora {
namespace {

using test::actionsOf;
using test::identifierOf;
using test::keysOf;
using test::parametersOf;

const std::string base = "http://Mac.Local:8787/ignored?x=1";
const std::string origin = "http://mac.local:8787";

std::string str(const PlistValue* v)
{
    return v && v->stringValue() ? *v->stringValue() : std::string("<none>");
}

// The (key, value) pairs of a `dict` value form.
std::vector<std::pair<std::string, PlistValue>> formPairs(const PlistValue* form)
{
    std::vector<std::pair<std::string, PlistValue>> out;
    const PlistValue* value = form ? (*form)["Value"] : nullptr;
    const PlistValue* items = value ? (*value)["WFDictionaryFieldValueItems"] : nullptr;
    if (!items || !items->arrayValue())
        return out;
    for (const PlistValue& item : *items->arrayValue()) {
        EXPECT_EQ(*item["WFItemType"]->integerValue(), 0);
        out.emplace_back(str((*(*item["WFKey"])["Value"])["string"]), *item["WFValue"]);
    }
    return out;
}

std::vector<std::string> formKeys(const PlistValue* form)
{
    std::vector<std::string> out;
    for (const auto& [k, v] : formPairs(form))
        out.push_back(k);
    return out;
}

// Every string under `key` anywhere in the tree, in document order.
void collect(const PlistValue& v, std::string_view key, std::vector<std::string>& out)
{
    if (const PlistValue::Dict* pairs = v.dictValue()) {
        for (const auto& [k, child] : *pairs) {
            if (k == key && child.stringValue())
                out.push_back(*child.stringValue());
            collect(child, key, out);
        }
    } else if (const PlistValue::Array* items = v.arrayValue()) {
        for (const PlistValue& child : *items)
            collect(child, key, out);
    }
}

std::vector<std::string> collect(const PlistValue& v, std::string_view key)
{
    std::vector<std::string> out;
    collect(v, key, out);
    return out;
}

TEST(ShortcutBuilder, OriginOfGatewayAddresses)
{
    const struct {
        std::string_view url;
        std::string_view origin; // empty: refused
    } cases[] = {
        {"HTTP://Mac-Mini.Local:8787/some/path?q=1#f", "http://mac-mini.local:8787"},
        {"http://mac.local:80", "http://mac.local"},
        {"https://mac.local:443/", "https://mac.local"},
        {"https://mac.local:80", "https://mac.local:80"},
        {"http://mac.local:443", "http://mac.local:443"},
        {"http://mac.local", "http://mac.local"},
        {"http://mac.local:", "http://mac.local"},
        {"HtTpS://user:secret@Mac.local:8443", "https://mac.local:8443"},
        {"http://[FE80::1]:8787", "http://[fe80::1]:8787"},
        {"http://[FE80::1]", "http://[fe80::1]"},
        {"http://192.168.1.20:8787/", "http://192.168.1.20:8787"},
        {"ftp://mac.local:8787", ""},
        {"https://", ""},
        {"https:///path", ""},
        {"http://user@:8787", ""},
        {"mac.local:8787", ""},
        {"localhost", ""},
        {"http://mac local:8787", ""},
        {"http://mac.local:99999", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        if (!c.origin.empty()) {
            EXPECT_EQ(ShortcutBuilder::origin(c.url), c.origin) << c.url;
            continue;
        }
        try {
            ShortcutBuilder::origin(c.url);
            ADD_FAILURE() << "accepted " << c.url;
        } catch (const ShortcutBuilder::BuildError& e) {
            EXPECT_STREQ(e.what(), "gateway URL must be http(s)") << c.url;
        }
    }
    // Every operation that starts from an address refuses the same way.
    const ShortcutBuilder b = test::countingBuilder();
    EXPECT_THROW(b.askShortcut("ftp://x", "k", "t", "p", "en-US"), ShortcutBuilder::BuildError);
    EXPECT_THROW(b.probeShortcut("x:1", "t", "en-US"), ShortcutBuilder::BuildError);
    EXPECT_THROW(b.conversationShortcut("", "k", "t", "p", "en-US"), ShortcutBuilder::BuildError);
    EXPECT_THROW(b.entryShortcut("https://", "t", "en-US"), ShortcutBuilder::BuildError);
    EXPECT_THROW(b.labShortcut("file:///x", "t", "en-US"), ShortcutBuilder::BuildError);
}

TEST(ShortcutBuilder, DocumentRoot)
{
    const PlistValue doc = test::countingBuilder().probeShortcut(base, "tok", "en-US");
    EXPECT_EQ(keysOf(doc), (std::vector<std::string>{
                               "WFWorkflowActions", "WFWorkflowClientVersion", "WFWorkflowMinimumClientVersion",
                               "WFWorkflowMinimumClientVersionString", "WFWorkflowIcon", "WFWorkflowImportQuestions",
                               "WFWorkflowInputContentItemClasses", "WFWorkflowOutputContentItemClasses",
                               "WFWorkflowTypes", "WFWorkflowHasShortcutInputVariables", "WFWorkflowHasOutputFallback",
                               "WFQuickActionSurfaces"}));
    EXPECT_EQ(str(doc["WFWorkflowClientVersion"]), "2607.0.2");
    EXPECT_EQ(*doc["WFWorkflowMinimumClientVersion"]->integerValue(), 900);
    EXPECT_EQ(str(doc["WFWorkflowMinimumClientVersionString"]), "900");
    EXPECT_EQ(*doc["WFWorkflowIcon"],
              PlistValue::dict({{"WFWorkflowIconStartColor", PlistValue::integer(4282601983)},
                                {"WFWorkflowIconGlyphNumber", PlistValue::integer(59511)}}));
    for (const char* key : {"WFWorkflowImportQuestions", "WFWorkflowInputContentItemClasses",
                            "WFWorkflowOutputContentItemClasses", "WFWorkflowTypes", "WFQuickActionSurfaces"})
        EXPECT_EQ(*doc[key], PlistValue::array({})) << key;
    EXPECT_EQ(*doc["WFWorkflowHasShortcutInputVariables"], PlistValue::boolean(false));
    EXPECT_EQ(*doc["WFWorkflowHasOutputFallback"], PlistValue::boolean(false));
}

TEST(ShortcutBuilder, AskShortcutPostsTheHeardQuestion)
{
    const PlistValue doc = test::countingBuilder().askShortcut(base, "nova", "tok", "Ask?", "de-DE");
    const auto& actions = actionsOf(doc);
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(identifierOf(actions[0]), "is.workflow.actions.ask");
    EXPECT_EQ(identifierOf(actions[1]), "is.workflow.actions.downloadurl");
    EXPECT_EQ(identifierOf(actions[2]), "is.workflow.actions.speaktext");

    const PlistValue& ask = parametersOf(actions[0]);
    EXPECT_EQ(keysOf(ask), (std::vector<std::string>{"UUID", "WFAskActionPrompt", "WFInputType"}));
    EXPECT_EQ(str(ask["WFAskActionPrompt"]), "Ask?");
    EXPECT_EQ(str(ask["WFInputType"]), "Text");
    const std::string a = str(ask["UUID"]);

    const PlistValue& post = parametersOf(actions[1]);
    EXPECT_EQ(keysOf(post), (std::vector<std::string>{"UUID", "WFURL", "WFHTTPMethod", "ShowHeaders", "WFHTTPHeaders",
                                                      "WFHTTPBodyType", "WFJSONValues"}));
    EXPECT_EQ(str(post["WFURL"]), origin + "/v1/ask");
    EXPECT_EQ(str(post["WFHTTPMethod"]), "POST");
    EXPECT_EQ(*post["ShowHeaders"], PlistValue::boolean(true));
    EXPECT_EQ(str(post["WFHTTPBodyType"]), "JSON");
    const auto headers = formPairs(post["WFHTTPHeaders"]);
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0].first, "X-Velmora-Token");
    EXPECT_EQ(headers[0].second, ShortcutBuilder::text("tok"));
    EXPECT_EQ(headers[1].first, "Content-Type");
    EXPECT_EQ(headers[1].second, ShortcutBuilder::text("application/json"));
    const auto body = formPairs(post["WFJSONValues"]);
    ASSERT_EQ(body.size(), 3u);
    EXPECT_EQ(body[0].first, "bot");
    EXPECT_EQ(body[0].second, ShortcutBuilder::text("nova"));
    EXPECT_EQ(body[1].first, "text");
    EXPECT_EQ(body[1].second, ShortcutBuilder::output(a, "Provided Input"));
    EXPECT_EQ(body[2].first, "v");
    EXPECT_EQ(body[2].second, ShortcutBuilder::text("1"));

    const PlistValue& speak = parametersOf(actions[2]);
    EXPECT_EQ(keysOf(speak), (std::vector<std::string>{"UUID", "WFText", "WFSpeakTextWait", "WFSpeakTextLanguage"}));
    EXPECT_EQ(*speak["WFText"], ShortcutBuilder::output(str(post["UUID"]), "Contents of URL"));
    EXPECT_EQ(*speak["WFSpeakTextWait"], PlistValue::boolean(true));
    EXPECT_EQ(str(speak["WFSpeakTextLanguage"]), "de-DE");
}

TEST(ShortcutBuilder, ProbeShortcutGetsWithTheTokenAlone)
{
    const PlistValue doc = test::countingBuilder().probeShortcut(base, "tok", "en-US");
    const auto& actions = actionsOf(doc);
    ASSERT_EQ(actions.size(), 2u);
    const PlistValue& get = parametersOf(actions[0]);
    EXPECT_EQ(keysOf(get), (std::vector<std::string>{"UUID", "WFURL", "WFHTTPMethod", "ShowHeaders", "WFHTTPHeaders"}));
    EXPECT_EQ(str(get["WFURL"]), origin + "/v1/probe-wait");
    EXPECT_EQ(str(get["WFHTTPMethod"]), "GET");
    EXPECT_EQ(formKeys(get["WFHTTPHeaders"]), std::vector<std::string>{"X-Velmora-Token"});
    EXPECT_EQ(identifierOf(actions[1]), "is.workflow.actions.speaktext");
}

TEST(ShortcutBuilder, ValueForms)
{
    const PlistValue fffc = PlistValue::string("\xEF\xBF\xBC");
    using V = PlistValue;
    EXPECT_EQ(ShortcutBuilder::output("U", "N"),
              V::dict({{"Value", V::dict({{"string", fffc},
                                          {"attachmentsByRange",
                                           V::dict({{"{0, 1}", V::dict({{"OutputUUID", V::string("U")},
                                                                        {"OutputName", V::string("N")},
                                                                        {"Type", V::string("ActionOutput")}})}})}})},
                       {"WFSerializationType", V::string("WFTextTokenString")}}));
    EXPECT_EQ(ShortcutBuilder::outInput("U", "N"),
              V::dict({{"Value", V::dict({{"Type", V::string("ActionOutput")},
                                          {"OutputUUID", V::string("U")},
                                          {"OutputName", V::string("N")}})},
                       {"WFSerializationType", V::string("WFTextTokenAttachment")}}));
    EXPECT_EQ(ShortcutBuilder::varInputAsText("next"),
              V::dict({{"Value", V::dict({{"Aggrandizements",
                                           V::array({V::dict({{"CoercionItemClass", V::string("WFStringContentItem")},
                                                              {"Type", V::string("WFCoercionVariableAggrandizement")}})})},
                                          {"Type", V::string("Variable")},
                                          {"VariableName", V::string("next")}})},
                       {"WFSerializationType", V::string("WFTextTokenAttachment")}}));
    const PlistValue var = ShortcutBuilder::varText("say");
    EXPECT_EQ(var, V::dict({{"Value", V::dict({{"string", fffc},
                                               {"attachmentsByRange",
                                                V::dict({{"{0, 1}", V::dict({{"Type", V::string("Variable")},
                                                                             {"VariableName", V::string("say")}})}})}})},
                            {"WFSerializationType", V::string("WFTextTokenString")}}));
    EXPECT_EQ(ShortcutBuilder::text("t"), V::dict({{"Value", V::dict({{"string", V::string("t")}})},
                                                   {"WFSerializationType", V::string("WFTextTokenString")}}));
    EXPECT_EQ(ShortcutBuilder::dict({{"k", V::integer(7)}}),
              V::dict({{"Value", V::dict({{"WFDictionaryFieldValueItems",
                                           V::array({V::dict({{"WFItemType", V::integer(0)},
                                                              {"WFKey", ShortcutBuilder::text("k")},
                                                              {"WFValue", V::integer(7)}})})}})},
                       {"WFSerializationType", V::string("WFDictionaryFieldValue")}}));
}

struct Kind {
    const char* name;
    std::function<PlistValue(const ShortcutBuilder&)> build;
    std::size_t actions;
};

const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> all{
        {"ask", [](const ShortcutBuilder& b) { return b.askShortcut(base, "nova", "tok", "Ask?", "en-US"); }, 3},
        {"probe", [](const ShortcutBuilder& b) { return b.probeShortcut(base, "tok", "en-US"); }, 2},
        {"conversation",
         [](const ShortcutBuilder& b) { return b.conversationShortcut(base, "nova", "tok", "Ask?", "en-US"); }, 39},
        {"entry", [](const ShortcutBuilder& b) { return b.entryShortcut(base, "tok", "en-US"); }, 39},
        {"lab", [](const ShortcutBuilder& b) { return b.labShortcut(base, "tok", "en-US"); }, 39},
        {"loop of 0 turns",
         [](const ShortcutBuilder& b) { return b.loopShortcut(origin + "/v1/ask", "tok", "en-US", 0, {}, {}); }, 39},
    };
    return all;
}

TEST(ShortcutBuilder, EveryKindIsWellFormed)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        const PlistValue doc = kind.build(ShortcutBuilder());
        const auto& actions = actionsOf(doc);
        ASSERT_EQ(actions.size(), kind.actions);

        std::set<std::string> earlier;   // action UUIDs seen so far
        std::set<std::string> variables; // variables set so far
        std::set<std::string> groups;
        for (const PlistValue& action : actions) {
            EXPECT_EQ(keysOf(action),
                      (std::vector<std::string>{"WFWorkflowActionIdentifier", "WFWorkflowActionParameters"}));
            EXPECT_TRUE(identifierOf(action).starts_with("is.workflow.actions.")) << identifierOf(action);
            const PlistValue& params = parametersOf(action);
            ASSERT_FALSE(keysOf(params).empty());
            EXPECT_EQ(keysOf(params).front(), "UUID");
            const std::string id = str(params["UUID"]);
            EXPECT_EQ(id.size(), 36u);
            EXPECT_EQ(id.find_first_of("abcdef"), std::string::npos) << id;
            for (const std::string& ref : collect(params, "OutputUUID"))
                EXPECT_TRUE(earlier.contains(ref)) << "reference to a later or unknown action: " << ref;
            for (const std::string& name : collect(params, "VariableName"))
                EXPECT_TRUE(name == "Repeat Index" || variables.contains(name)) << "unset variable " << name;
            EXPECT_TRUE(earlier.insert(id).second) << "UUID twice: " << id;
            if (const PlistValue* group = params["GroupingIdentifier"])
                groups.insert(str(group));
            if (identifierOf(action) == "is.workflow.actions.setvariable")
                variables.insert(str(params["WFVariableName"]));
        }
        for (const std::string& g : groups)
            EXPECT_FALSE(earlier.contains(g)) << "group id reused as an action UUID: " << g;
    }
}

TEST(ShortcutBuilder, LoopShortcutRequestsAndFlow)
{
    const PlistValue doc = test::countingBuilder().conversationShortcut(base, "nova", "tok", "Ask?", "fr-FR");
    const auto& actions = actionsOf(doc);
    ASSERT_EQ(actions.size(), 39u);

    std::vector<std::string> ids;
    for (const PlistValue& a : actions)
        ids.push_back(identifierOf(a).substr(std::string_view("is.workflow.actions.").size()));
    const std::vector<std::string> expected{
        "downloadurl",                                                          // first request
        "getvalueforkey", "setvariable", "getvalueforkey", "setvariable",       // say, ask
        "getvalueforkey", "setvariable", "getvalueforkey", "setvariable",       // mode, next
        "getvalueforkey", "setvariable",                                        // run
        "conditional", "speaktext", "exit", "conditional",                      // end unless listen
        "repeat.count",                                                         //
        "conditional", "ask", "setvariable",                                    // mode v2: ask with say
        "conditional", "speaktext", "ask", "setvariable", "conditional",        // otherwise speak, ask
        "downloadurl",                                                          // turn request
        "getvalueforkey", "setvariable", "getvalueforkey", "setvariable",       //
        "getvalueforkey", "setvariable", "getvalueforkey", "setvariable",       //
        "conditional", "speaktext", "exit", "conditional",                      //
        "repeat.count",                                                         //
        "speaktext",                                                            // the last say
    };
    EXPECT_EQ(ids, expected);

    const PlistValue& first = parametersOf(actions[0]);
    EXPECT_EQ(str(first["WFURL"]), origin + "/v1/ask");
    EXPECT_EQ(formKeys(first["WFHTTPHeaders"]), (std::vector<std::string>{"X-Velmora-Token", "Content-Type"}));
    const auto firstBody = formPairs(first["WFJSONValues"]);
    EXPECT_EQ(formKeys(first["WFJSONValues"]),
              (std::vector<std::string>{"v", "bot", "step", "run", "last", "text", "prompt"}));
    EXPECT_EQ(firstBody[0].second, ShortcutBuilder::text("2"));
    EXPECT_EQ(firstBody[2].second, ShortcutBuilder::text("0"));
    EXPECT_EQ(firstBody[3].second, ShortcutBuilder::text(""));
    EXPECT_EQ(firstBody[4].second, ShortcutBuilder::text("10"));
    EXPECT_EQ(firstBody[6].second, ShortcutBuilder::text("Ask?"));

    const PlistValue& turn = parametersOf(actions[24]);
    const auto turnBody = formPairs(turn["WFJSONValues"]);
    EXPECT_EQ(formKeys(turn["WFJSONValues"]), (std::vector<std::string>{"v", "bot", "run", "step", "last", "text"}));
    EXPECT_EQ(turnBody[1].second, ShortcutBuilder::text("nova"));
    EXPECT_EQ(turnBody[2].second, ShortcutBuilder::varText("run"));
    EXPECT_EQ(turnBody[3].second, ShortcutBuilder::varText("Repeat Index"));
    EXPECT_EQ(turnBody[4].second, ShortcutBuilder::text("10"));
    EXPECT_EQ(turnBody[5].second, ShortcutBuilder::varText("heard"));

    // The variables take the response members of the request before them.
    const PlistValue& getSay = parametersOf(actions[1]);
    EXPECT_EQ(*getSay["WFInput"], ShortcutBuilder::outInput(str(first["UUID"]), "Contents of URL"));
    EXPECT_EQ(str(getSay["WFDictionaryKey"]), "say");
    EXPECT_EQ(str(getSay["WFGetDictionaryValueType"]), "Value");
    EXPECT_EQ(*parametersOf(actions[2])["WFInput"], ShortcutBuilder::outInput(str(getSay["UUID"]), "Dictionary Value"));
    EXPECT_EQ(str(parametersOf(actions[2])["WFVariableName"]), "say");
    EXPECT_EQ(*parametersOf(actions[25])["WFInput"], ShortcutBuilder::outInput(str(turn["UUID"]), "Contents of URL"));

    // The end test: unless next is "listen", speak say and stop.
    const PlistValue& open = parametersOf(actions[11]);
    EXPECT_EQ(keysOf(open), (std::vector<std::string>{"UUID", "GroupingIdentifier", "WFControlFlowMode", "WFCondition",
                                                      "WFConditionalActionString", "WFInput"}));
    EXPECT_EQ(*open["WFControlFlowMode"], PlistValue::integer(0));
    EXPECT_EQ(*open["WFCondition"], PlistValue::integer(5));
    EXPECT_EQ(str(open["WFConditionalActionString"]), "listen");
    EXPECT_EQ(*open["WFInput"], PlistValue::dict({{"Type", PlistValue::string("Variable")},
                                                  {"Variable", ShortcutBuilder::varInputAsText("next")}}));
    EXPECT_EQ(*parametersOf(actions[12])["WFText"], ShortcutBuilder::varText("say"));
    EXPECT_EQ(str(parametersOf(actions[12])["WFSpeakTextLanguage"]), "fr-FR");
    EXPECT_EQ(keysOf(parametersOf(actions[13])), std::vector<std::string>{"UUID"});
    const PlistValue& close = parametersOf(actions[14]);
    EXPECT_EQ(keysOf(close), (std::vector<std::string>{"UUID", "GroupingIdentifier", "WFControlFlowMode"}));
    EXPECT_EQ(*close["WFControlFlowMode"], PlistValue::integer(2));
    EXPECT_EQ(str(close["GroupingIdentifier"]), str(open["GroupingIdentifier"]));

    // The repeat block around the turns, and the mode test inside it.
    const PlistValue& repeat = parametersOf(actions[15]);
    EXPECT_EQ(*repeat["WFRepeatCount"], PlistValue::integer(10));
    EXPECT_EQ(*repeat["WFControlFlowMode"], PlistValue::integer(0));
    EXPECT_EQ(*parametersOf(actions[37])["WFControlFlowMode"], PlistValue::integer(2));
    EXPECT_EQ(str(parametersOf(actions[37])["GroupingIdentifier"]), str(repeat["GroupingIdentifier"]));
    const PlistValue& mode = parametersOf(actions[16]);
    EXPECT_EQ(*mode["WFCondition"], PlistValue::integer(4));
    EXPECT_EQ(str(mode["WFConditionalActionString"]), "v2");
    EXPECT_EQ(*parametersOf(actions[17])["WFAskActionPrompt"], ShortcutBuilder::varText("say"));
    EXPECT_EQ(*parametersOf(actions[19])["WFControlFlowMode"], PlistValue::integer(1));
    EXPECT_EQ(*parametersOf(actions[21])["WFAskActionPrompt"], ShortcutBuilder::varText("ask"));
    EXPECT_EQ(str(parametersOf(actions[22])["WFVariableName"]), "heard");
    EXPECT_EQ(*parametersOf(actions[38])["WFText"], ShortcutBuilder::varText("say"));

    // Entry and lab send neither bot nor prompt; lab goes to its own endpoint.
    const PlistValue labDoc = test::countingBuilder().labShortcut(base, "tok", "en-US");
    const auto& lab = actionsOf(labDoc);
    EXPECT_EQ(str(parametersOf(lab[0])["WFURL"]), origin + "/v1/lab");
    EXPECT_EQ(formKeys(parametersOf(lab[0])["WFJSONValues"]),
              (std::vector<std::string>{"v", "step", "run", "last", "text"}));
    EXPECT_EQ(formKeys(parametersOf(lab[24])["WFJSONValues"]),
              (std::vector<std::string>{"v", "run", "step", "last", "text"}));
    const PlistValue entryDoc = test::countingBuilder().entryShortcut(base, "tok", "en-US");
    const auto& entry = actionsOf(entryDoc);
    EXPECT_EQ(str(parametersOf(entry[0])["WFURL"]), origin + "/v1/ask");

    const PlistValue zeroDoc = test::countingBuilder().loopShortcut(origin, "tok", "en-US", 0, {}, {});
    const auto& zero = actionsOf(zeroDoc);
    EXPECT_EQ(formPairs(parametersOf(zero[0])["WFJSONValues"])[3].second, ShortcutBuilder::text("0"));
    EXPECT_EQ(*parametersOf(zero[15])["WFRepeatCount"], PlistValue::integer(0));
}

TEST(ShortcutBuilder, IdentifiersComeFromTheSource)
{
    for (const Kind& kind : kinds())
        EXPECT_EQ(kind.build(test::countingBuilder()), kind.build(test::countingBuilder())) << kind.name;
    EXPECT_NE(kinds()[2].build(ShortcutBuilder()), kinds()[2].build(ShortcutBuilder()));

    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string u = ShortcutBuilder::randomUuid();
        ASSERT_EQ(u.size(), 36u);
        for (std::size_t p = 0; p < u.size(); ++p) {
            if (p == 8 || p == 13 || p == 18 || p == 23)
                EXPECT_EQ(u[p], '-') << u;
            else
                EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(u[p])) || (u[p] >= 'A' && u[p] <= 'F')) << u;
        }
        EXPECT_EQ(u[14], '4') << u;
        EXPECT_NE(std::string_view("89AB").find(u[19]), std::string_view::npos) << u;
        EXPECT_TRUE(seen.insert(u).second);
    }
}

// Another reader than ours must accept every document: Python's plistlib over expat.
TEST(ShortcutBuilder, DocumentsParseWithAnotherReader)
{
    constexpr const char* python = "/usr/bin/python3";
    ASSERT_EQ(access(python, X_OK), 0) << python << " is missing: scripts/install-deps installs it";
    test::TempDir dir;
    std::string files;
    std::string expected;
    for (const Kind& kind : kinds()) {
        const auto path = dir / (std::to_string(expected.size()) + ".shortcut");
        std::ofstream(path, std::ios::binary) << Plist::xml(kind.build(ShortcutBuilder()));
        files += " '" + path.string() + "'";
        expected += std::to_string(kind.actions) + "\n";
    }
    const std::string script =
        "import plistlib, sys\n"
        "for name in sys.argv[1:]:\n"
        "    with open(name, 'rb') as f:\n"
        "        doc = plistlib.load(f, fmt=plistlib.FMT_XML)\n"
        "    assert doc['WFWorkflowIcon']['WFWorkflowIconStartColor'] == 4282601983\n"
        "    print(len(doc['WFWorkflowActions']))\n";
    const auto scriptPath = dir / "read.py";
    std::ofstream(scriptPath) << script;
    const std::string command = std::string(python) + " '" + scriptPath.string() + "'" + files + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buf[512];
    while (std::size_t n = fread(buf, 1, sizeof buf, pipe))
        out.append(buf, n);
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_EQ(out, expected);
}

} // namespace
} // namespace velmora
