/*
 * Writes a PlistValue tree as XML property-list text and compares such trees. One recursive writer
 * does the output: Plist::xml puts the document's header and footer around it, while Plist::node
 * returns the bare element at a given indentation. The writer appends to a string local to those
 * functions and throws on a value it refuses, so no partial text gets out. Key lookup and equality
 * share one rule for text, canonical equivalence.
 */
#include "core/shortcut/plist.hpp"

#include "core/text/text.hpp"

namespace velmora {

namespace {

constexpr std::string_view header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                    "<plist version=\"1.0\">\n";

// The largest magnitude a double holds exactly; other readers turn larger integers into doubles.
constexpr std::int64_t maxSafeInteger = 9007199254740991;

// Canonically equivalent texts are equal.
bool sameText(std::string_view a, std::string_view b)
{
    // The byte comparison comes first because identical texts need no normalizing. U+00E9 equals
    // "e" followed by U+0301 only through the second test.
    return a == b || Text::nfc(a) == Text::nfc(b);
}

void appendEscaped(std::string& out, std::string_view s)
{
    // Going byte by byte is enough for UTF-8, as the bytes of a multi-byte character are all 0x80
    // or above and cannot be taken for one of these three. Text that already reads "&lt;" becomes
    // "&amp;lt;" and so is read back unchanged.
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
}

// Appends one element that begins with its indentation and ends without a line feed. The
// containers place the line feeds themselves, one between items and one before the closing tag.
void write(std::string& out, const PlistValue& value, const std::string& indent)
{
    const std::string child = indent + '\t';
    out += indent;
    if (const std::string* s = value.stringValue()) {
        if (Plist::invalidXML(*s))
            throw PlistError("plist string contains a character XML cannot represent");
        out += "<string>";
        appendEscaped(out, *s);
        out += "</string>";
    } else if (const std::int64_t* n = value.integerValue()) {
        // Compared directly: the most negative value has no positive counterpart.
        if (*n > maxSafeInteger || *n < -maxSafeInteger)
            throw PlistError("plist writer supports safe integers only");
        out += "<integer>";
        out += std::to_string(*n);
        out += "</integer>";
    } else if (const bool* b = value.boolValue()) {
        out += *b ? "<true/>" : "<false/>";
    } else if (const PlistValue::Array* items = value.arrayValue()) {
        // The general path below would leave a blank line between the tags of an empty array; the
        // same holds for an empty dictionary.
        if (items->empty()) {
            out += "<array/>";
            return;
        }
        out += "<array>\n";
        for (std::size_t i = 0; i < items->size(); ++i) {
            if (i > 0)
                out += '\n';
            write(out, (*items)[i], child);
        }
        out += '\n';
        out += indent;
        out += "</array>";
    } else if (const PlistValue::Dict* pairs = value.dictValue()) {
        if (pairs->empty()) {
            out += "<dict/>";
            return;
        }
        out += "<dict>\n";
        for (std::size_t i = 0; i < pairs->size(); ++i) {
            if (i > 0)
                out += '\n';
            out += child;
            out += "<key>";
            appendEscaped(out, (*pairs)[i].first);
            out += "</key>\n";
            write(out, (*pairs)[i].second, child);
        }
        out += '\n';
        out += indent;
        out += "</dict>";
    }
}

} // namespace

const PlistValue* PlistValue::operator[](std::string_view key) const
{
    if (const Dict* pairs = dictValue())
        for (const auto& [k, v] : *pairs)
            if (sameText(k, key))
                return &v;
    return nullptr;
}

bool PlistValue::operator==(const PlistValue& other) const
{
    // Once the cases match, the other value's accessor for this case cannot return null, so it is
    // dereferenced below without a check.
    if (value_.index() != other.value_.index())
        return false;
    if (const std::string* s = stringValue())
        return sameText(*s, *other.stringValue());
    if (const Dict* pairs = dictValue()) {
        const Dict& others = *other.dictValue();
        if (pairs->size() != others.size())
            return false;
        // Pairs are compared position by position, so the same keys and values in another order
        // make an unequal dictionary.
        for (std::size_t i = 0; i < pairs->size(); ++i)
            if (!sameText((*pairs)[i].first, others[i].first) || !((*pairs)[i].second == others[i].second))
                return false;
        return true;
    }
    // Arrays recurse through this operator; integers and Booleans compare as they are.
    return value_ == other.value_;
}

namespace Plist {

std::string xml(const PlistValue& value)
{
    std::string out(header);
    write(out, value, "");
    out += "\n</plist>\n";
    return out;
}

std::string node(const PlistValue& value, std::string_view indent)
{
    std::string out;
    write(out, value, std::string(indent));
    return out;
}

bool invalidXML(std::string_view text)
{
    if (!Text::isValidUtf8(text))
        return true;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = Text::nextScalar(text, pos);
        // Tab, line feed and carriage return (0x09, 0x0A, 0x0D) pass. Surrogates need no test here
        // because valid UTF-8 cannot encode them.
        if (c <= 0x08 || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F) || c == 0xFFFE || c == 0xFFFF)
            return true;
    }
    return false;
}

} // namespace Plist

} // namespace velmora
