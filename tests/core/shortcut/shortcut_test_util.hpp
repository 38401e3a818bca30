/*
 * Gives tests Shortcut documents with predictable identifiers and lets them look into the
 * resulting property list. A test takes the actions from a document, then asks an action for its
 * identifier or parameters. A missing part reads as empty, so the mismatch surfaces in an
 * assertion and not as a null dereference.
 */
#pragma once

#include <string>
#include <vector>

#include "core/shortcut/plist.hpp"
#include "core/shortcut/shortcut_builder.hpp"

namespace velmora::test {

// Identifiers "ID-1", "ID-2", ... so that trees from two builders can be compared.
inline ShortcutBuilder countingBuilder()
{
    // The counter lives in the closure, so a new builder starts again at ID-1.
    return ShortcutBuilder([n = 0]() mutable { return "ID-" + std::to_string(++n); });
}

inline const PlistValue::Array& actionsOf(const PlistValue& document)
{
    // Static because the function returns a reference to it.
    static const PlistValue::Array none;
    const PlistValue* actions = document["WFWorkflowActions"];
    return actions && actions->arrayValue() ? *actions->arrayValue() : none;
}

inline std::string identifierOf(const PlistValue& action)
{
    const PlistValue* id = action["WFWorkflowActionIdentifier"];
    return id && id->stringValue() ? *id->stringValue() : std::string();
}

inline const PlistValue& parametersOf(const PlistValue& action)
{
    static const PlistValue none = PlistValue::dict({});
    const PlistValue* p = action["WFWorkflowActionParameters"];
    return p ? *p : none;
}

inline std::vector<std::string> keysOf(const PlistValue& dict)
{
    std::vector<std::string> out;
    if (const PlistValue::Dict* pairs = dict.dictValue())
        for (const auto& [k, v] : *pairs)
            out.push_back(k);
    return out;
}

} // namespace velmora::test
