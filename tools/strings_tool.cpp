// Build-time generator of the interface strings.
//   velmora-strings keys <keys.txt> <outdir>   writes ui/ui_string_keys.hpp and ui/tr_accessors.inc
//   velmora-strings split <catalog.json> <outdir>   writes one <code>.json table per interface language
// Any fault in the inputs stops the build with a message naming the line or language.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/store/lang.hpp"
#include "ui/string_catalog.hpp"

namespace fs = std::filesystem;
using namespace velmora;

namespace {

// Turns checked input files into generated sources and tables in one of two modes. In keys mode,
// readKeys parses and validates the list into Key records, and generateKeys writes a header from
// all of them and accessors from the plain ones. In split mode, splitCatalog loads the catalog and
// writes one JSON table per language. Both modes write through writeIfChanged and report trouble
// by throwing, which main turns into a message and exit status 1.
struct Key {
    std::string name;
    // A plain key has no dot; a family key is errors., problems. or outcome. followed by a code; a
    // line key is siriWhere. followed by one digit.
    enum class Kind { plain, family, line } kind;
    bool shared = false;  // a plain key outside appOnly
};

// Throws instead of exiting, so streams and strings unwind and main prints the message in one
// place. Code after a failed check can rely on the check having held.
[[noreturn]] void fail(const std::string& message)
{
    throw std::runtime_error(message);
}

bool isLower(char c)
{
    return c >= 'a' && c <= 'z';
}

bool isAlnum(char c)
{
    return isLower(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The empty test comes first because k[0] is read next. Digits and capitals are allowed from the
// second character on, so "step2Title" passes and "Step2" does not.
bool isPlain(const std::string& k)
{
    return !k.empty() && isLower(k[0]) && std::all_of(k.begin(), k.end(), isAlnum);
}

// Lower-case words joined by single hyphens.
bool isCode(std::string_view code)
{
    if (code.empty() || code.front() == '-' || code.back() == '-' || code.find("--") != std::string_view::npos)
        return false;
    return std::all_of(code.begin(), code.end(), [](char c) { return isLower(c) || c == '-'; });
}

// Names a plain key cannot take: Tr's own members, C++ keywords, and Qt's macros.
const std::set<std::string> reserved{
    "lang", "table", "fallback", "lookup", "fmt", "outcomeLabel", "locale", "errors", "problems", "outcome",
    "siriWhere", "emit", "signals", "slots", "foreach", "forever", "alignas", "alignof", "and", "asm", "auto",
    "bitand", "bitor", "bool", "break", "case", "catch", "char", "class", "compl", "concept", "const", "consteval",
    "constexpr", "constinit", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete", "do",
    "double", "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if",
    "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "nullptr", "operator", "or",
    "private", "protected", "public", "register", "requires", "return", "short", "signed", "sizeof", "static",
    "struct", "switch", "template", "this", "throw", "true", "try", "typedef", "typeid", "typename", "union",
    "unsigned", "using", "virtual", "void", "volatile", "while", "xor"};

// The returned keys are valid, unique and strictly ascending; the generated array's promised order
// rests on this, as nothing sorts them later.
std::vector<Key> readKeys(const fs::path& file)
{
    std::ifstream in(file);
    if (!in)
        fail("cannot read " + file.string());
    std::vector<Key> keys;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Skipped lines still advance number, so messages give the line as an editor shows it. A
        // line holding only spaces is not skipped: its name comes out empty and fails the length
        // test.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        // Words that are absent leave their strings empty, so extra is non-empty exactly when the
        // line has a third word.
        std::string name, mark, extra;
        words >> name >> mark >> extra;
        const std::string where = file.filename().string() + ":" + std::to_string(number) + ": ";
        if (!extra.empty() || (!mark.empty() && mark != "shared"))
            fail(where + "a line holds a key and at most the word shared");
        if (name.size() < 3 || name.size() > 28)
            fail(where + name + " is not 3 to 28 characters long");
        Key key{name, Key::Kind::plain, mark == "shared"};
        const auto dot = name.find('.');
        if (dot == std::string::npos) {
            if (!isPlain(name))
                fail(where + name + " is not lower camel case");
            if (reserved.contains(name))
                fail(where + name + " cannot name an accessor");
        } else {
            // The prefix keeps its dot: "outcome.timed-out" splits into "outcome." and
            // "timed-out". Only the first dot splits, so a second one lands in code and isCode
            // refuses it.
            const std::string prefix = name.substr(0, dot + 1);
            const std::string code = name.substr(dot + 1);
            if (prefix == "siriWhere." && code.size() == 1 && code[0] >= '0' && code[0] <= '9')
                key.kind = Key::Kind::line;
            else if ((prefix == "errors." || prefix == "problems." || prefix == "outcome.") && isCode(code))
                key.kind = Key::Kind::family;
            else
                fail(where + name + " is neither a family key nor a line key");
            if (key.shared)
                fail(where + "only plain keys are marked shared");
        }
        // Strictly less than the previous key, so a repeat fails too. The comparison is by
        // character code, with capitals before lower case: "errorTitle" must come before
        // "errors.busy" because T sorts before s.
        if (!keys.empty() && !(keys.back().name < name))
            fail(where + name + " is out of order or repeated");
        keys.push_back(key);
    }
    return keys;
}

// Written only when the content changes, so an unchanged key list rebuilds nothing.
void writeIfChanged(const fs::path& file, const std::string& content)
{
    std::ifstream old(file, std::ios::binary);
    std::ostringstream current;
    current << old.rdbuf();
    // A file that does not exist leaves old in a failed state, so it is written even if content is
    // empty.
    if (old && current.str() == content)
        return;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        fail("cannot write " + file.string());
}

// Both outputs come from one reading of the list, so the accessors name only keys that the
// header's array also holds.
void generateKeys(const fs::path& keysFile, const fs::path& outDir)
{
    const auto keys = readKeys(keysFile);
    const std::string banner = "// Generated by velmora-strings from resources/strings/keys.txt; edit that file instead.\n";

    std::ostringstream h;
    h << "#pragma once\n\n" << banner << "\n#include <array>\n#include <string_view>\n#include <unordered_set>\n\n"
      << "namespace velmora::UIStringKeys {\n\n"
      << "// Every interface key once, in ascending character-code order.\n"
      << "inline constexpr std::array<std::string_view, " << keys.size() << "> all{\n";
    for (const auto& k : keys)
        h << "    \"" << k.name << "\",\n";
    h << "};\n\n"
      << "// The keys of the app alone: the plain keys not marked shared, and the outcome keys. Built once,\n"
      << "// on the first call.\n"
      << "inline const std::unordered_set<std::string_view>& appOnly()\n{\n"
      << "    static const std::unordered_set<std::string_view> keys{\n";
    // Shared plain keys, the errors. and problems. families and the siriWhere. lines are left out
    // here, though all of them are in the array above.
    for (const auto& k : keys)
        if ((k.kind == Key::Kind::plain && !k.shared) ||
            (k.kind == Key::Kind::family && k.name.starts_with("outcome.")))
            h << "        \"" << k.name << "\",\n";
    h << "    };\n    return keys;\n}\n\n} // namespace velmora::UIStringKeys\n";
    writeIfChanged(outDir / "ui" / "ui_string_keys.hpp", h.str());

    std::ostringstream inc;
    inc << banner << "// Inside struct Tr: one accessor per plain key, the same text as Tr's subscript.\n";
    // Dotted keys get no accessor because a dot cannot stand in a C++ name. A plain key "cancel"
    // becomes cancel(), returning (*this)["cancel"]; the reserved list in readKeys keeps out names
    // that would clash here.
    for (const auto& k : keys)
        if (k.kind == Key::Kind::plain)
            inc << "std::string " << k.name << "() const { return (*this)[\"" << k.name << "\"]; }\n";
    writeIfChanged(outDir / "ui" / "tr_accessors.inc", inc.str());
}

// Driven by allLangs and not by the catalog's contents, so a language the catalog lacks is an
// error instead of a table silently left out.
void splitCatalog(const fs::path& catalogFile, const fs::path& outDir)
{
    const auto tables = L10n::catalog(catalogFile);
    for (Lang lang : allLangs) {
        const auto it = tables.find(lang);
        // An empty table would switch off the English fallback for that language.
        if (it == tables.end() || it->second.empty())
            fail(catalogFile.filename().string() + " has no text for " + std::string(code(lang)));
        // Parentheses matter: with braces, nlohmann::json may take the value as an initializer
        // list and build an array holding an object.
        nlohmann::json object(nlohmann::json::object());
        for (const auto& [key, text] : it->second)
            object[key] = text;
        // nlohmann::json keeps object keys sorted, so equal texts give identical bytes and the
        // unchanged file is left alone. Text that is not valid UTF-8 makes dump throw, which ends
        // in main's catch.
        writeIfChanged(outDir / (std::string(code(lang)) + ".json"), object.dump(1, '\t') + "\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Filesystem and JSON errors derive from std::exception as well, so they end the same way as
    // fail: a message and a non-zero status.
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 3 && args[0] == "keys")
            generateKeys(args[1], args[2]);
        else if (args.size() == 3 && args[0] == "split")
            splitCatalog(args[1], args[2]);
        else
            fail("usage: velmora-strings keys <keys.txt> <outdir> | split <catalog.json> <outdir>");
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "velmora-strings: " << e.what() << "\n";
        return 1;
    }
}
