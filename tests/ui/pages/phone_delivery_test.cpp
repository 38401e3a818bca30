/*
 * Checks how PhoneDelivery::of turns a build and the list of known tokens into one delivery state.
 * A small helper makes the tokens, and a table of cases runs them against a single build whose
 * token id is "b". The token's state is looked at first; the file and earlier use matter only for
 * some states.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/pages/phone_delivery.hpp"

namespace velmora {
namespace {

using PhoneDelivery::State;

TokenView token(std::string id, TokenState state, bool hasFile, bool used)
{
    TokenView t;
    t.id = std::move(id);
    t.state = state;
    t.hasFile = hasFile;
    // usedAt stays unset for a token that was never used, which is what separates send from trying
    // while the token is pending.
    if (used)
        t.usedAt = 1000.0;
    return t;
}

TEST(PhoneDelivery, TheBuildsTokenDecides)
{
    struct Case {
        const char* what;
        std::vector<TokenView> tokens;
        State expected;
    };
    // An active token is installed with or without its file, and a pending one that was used is
    // trying either way. A retired token goes by its file alone: send with it, gone without it,
    // used or not.
    const std::vector<Case> cases{
        {"no tokens", {}, State::gone},
        {"only other tokens", {token("other", TokenState::active, true, true)}, State::gone},
        {"pending, never used, with its file", {token("b", TokenState::pending, true, false)}, State::send},
        {"pending, never used, file gone", {token("b", TokenState::pending, false, false)}, State::gone},
        {"pending and used, with its file", {token("b", TokenState::pending, true, true)}, State::trying},
        {"pending and used, file gone", {token("b", TokenState::pending, false, true)}, State::trying},
        {"active with its file", {token("b", TokenState::active, true, true)}, State::installed},
        {"active, file gone", {token("b", TokenState::active, false, false)}, State::installed},
        {"retired with its file", {token("b", TokenState::retired, true, false)}, State::send},
        {"retired, used, with its file", {token("b", TokenState::retired, true, true)}, State::send},
        {"retired, file gone", {token("b", TokenState::retired, false, true)}, State::gone},
        {"the first of two with the id counts",
         {token("x", TokenState::active, true, true), token("b", TokenState::pending, true, false),
          token("b", TokenState::active, true, true)},
         State::send},
    };
    ShortcutBuild build;
    build.tokenId = "b";
    for (const auto& c : cases)
        EXPECT_EQ(PhoneDelivery::of(build, c.tokens), c.expected) << c.what;
}

} // namespace
} // namespace velmora
