#include <gtest/gtest.h>

#include "core/text/spoken_form.hpp"

namespace velmora {
namespace {

TEST(SpokenForm, SpokenForm)
{
    struct Case {
        const char* input;
        const char* spoken;
    } cases[] = {
        {"Work Bot", "workbot"},
        {"  R2-D2!  ", "r2d2"},
        {"\uFF37\uFF4F\uFF52\uFF4B", "work"},   // full-width letters compose to ASCII
        {"Caf\u00E9", "caf\u00E9"},
        {"Cafe\u0301", "caf\u00E9"},            // NFKC composes the combining accent
        {"na\u0308\u0332ve", "n\u00E4\u0332ve"},  // a combining mark that does not compose stays
        {"STRASSE", "strasse"},
        {"Stra\u00DFe", "strasse"},
        {"\U0001F916 bot", "bot"},
        {"$%&*", ""},
        {"\u200B\u00AD", ""},
        {"\u5DE5\u4F5C \u52A9\u624B", "\u5DE5\u4F5C\u52A9\u624B"},
        {"\u0420\u0430\u0431\u043E\u0442\u0430", "\u0440\u0430\u0431\u043E\u0442\u0430"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpokenForm::norm(c.input), c.spoken) << c.input;
}

} // namespace
} // namespace velmora
