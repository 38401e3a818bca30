#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "core/shortcut/plist.hpp"

namespace velmora {

// Builds the Shortcut documents that call the gateway: an ask Shortcut (one spoken question), a
// probe Shortcut (a wait-time probe) and loop Shortcuts (conversation, entry, lab: up to ten turns).
// Pure apart from its identifier source; keeps no state.
class ShortcutBuilder {
public:
    // The only refusal: an address that is not http(s) with a host.
    class BuildError : public Error {
    public:
        using Error::Error;
    };

    using UuidSource = std::function<std::string()>;
    // (name, value) pairs of a request's JSON body, in order.
    using Fields = std::vector<std::pair<std::string, PlistValue>>;

    // Turns of every loop Shortcut.
    static constexpr int labSteps = 10;

    // `uuid` names every action and control-flow group, one call per value.
    explicit ShortcutBuilder(UuidSource uuid = randomUuid);

    // A fresh random (version 4) UUID: 8-4-4-4-12 upper-case hex digits.
    static std::string randomUuid();

    // Scheme, host and port of a gateway address: the scheme and host lower-cased (an IPv6 literal
    // keeps its brackets), a default port (80 for http, 443 for https) left out; user information,
    // path, query and fragment dropped. Throws BuildError "gateway URL must be http(s)".
    static std::string origin(std::string_view baseUrl);

    PlistValue askShortcut(std::string_view baseUrl, std::string_view botKey, std::string_view token,
                           std::string_view prompt, std::string_view speakLang) const;
    PlistValue probeShortcut(std::string_view baseUrl, std::string_view token, std::string_view speakLang) const;
    // A turn-by-turn conversation with `url` (a finished endpoint address; cannot fail): a first
    // request with step "0", then a repeat block of `steps` turns. Always 39 actions.
    PlistValue loopShortcut(std::string_view url, std::string_view token, std::string_view speakLang, int steps,
                            const Fields& fields, const Fields& startFields) const;
    PlistValue conversationShortcut(std::string_view baseUrl, std::string_view botKey, std::string_view token,
                                    std::string_view prompt, std::string_view speakLang) const;
    PlistValue entryShortcut(std::string_view baseUrl, std::string_view token, std::string_view speakLang) const;
    PlistValue labShortcut(std::string_view baseUrl, std::string_view token, std::string_view speakLang) const;

    // Value forms the Shortcuts app expects inside parameters.
    static PlistValue text(std::string_view s);
    static PlistValue output(std::string_view id, std::string_view name);
    static PlistValue varText(std::string_view name);
    static PlistValue outInput(std::string_view id, std::string_view name);
    static PlistValue varInputAsText(std::string_view name);
    static PlistValue dict(const Fields& pairs);

private:
    using Actions = PlistValue::Array;

    std::string uuid() const { return uuid_(); }
    PlistValue speak(std::string_view id, std::string_view lang) const;
    PlistValue speakVar(std::string_view name, std::string_view lang) const;
    PlistValue setVar(std::string_view name, PlistValue value) const;
    void field(Actions& out, std::string_view id, std::string_view key) const;
    void fields(Actions& out, std::string_view id) const;
    void askInto(Actions& out, std::string_view name) const;
    void ifVar(Actions& out, std::string_view name, int condition, std::string_view value, Actions then,
               const Actions* otherwise) const;
    void repeatCount(Actions& out, int count, Actions body) const;
    void endUnlessListen(Actions& out, std::string_view lang) const;
    PlistValue request(std::string id, std::string_view url, std::string_view token, const Fields* body) const;

    UuidSource uuid_;
};

} // namespace velmora
