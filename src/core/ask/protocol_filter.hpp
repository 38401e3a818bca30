#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Removes from a bot's answer every trace of the envelope it may have copied (reply tags, the end
// mark, headers, instruction sentences of any language) and the secrets that must never be spoken
// or stored. Nothing else is touched: the white space removals leave behind stays.
namespace velmora::ProtocolFilter {

// `requestId` adds the echo and end sentences of that request; secrets shorter than 8 characters
// are ignored (too likely to occur in ordinary words).
std::string clean(std::string_view text, std::optional<std::string_view> requestId,
                  const std::vector<std::string>& secrets = {});

// The text with every secret of 8 characters or more removed, again and again until none is left:
// removing one occurrence (or a mark written inside a secret) can join the pieces around it into
// another. Used after the filter's other steps and again after speech cleaning.
std::string withoutSecrets(std::string_view text, const std::vector<std::string>& secrets);

// The fixed instruction texts of every language (intro, style, statement, with and without the
// closing parenthesis), longest first.
const std::vector<std::string>& fixed();

// Builds the filter's tables and patterns, which the first answer would otherwise build. Safe to
// call from any thread, any number of times.
void prepare();

} // namespace velmora::ProtocolFilter
