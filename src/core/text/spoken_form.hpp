#pragma once

#include <string>
#include <string_view>

namespace velmora::SpokenForm {

// The spoken form in which bot names are compared: NFKC, case-folded, without punctuation, symbols,
// separators, control and format characters and white space; combining marks stay.
// Empty when nothing in the text can be spoken.
std::string norm(std::string_view text);

} // namespace velmora::SpokenForm
