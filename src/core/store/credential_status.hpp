#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/store/credentials.hpp"

namespace velmora {

enum class AcceptedState { unchecked, ok, rejected };
std::string_view rawValue(AcceptedState state);

// For this process only: which key is in use and whether the bot service accepted it. Every
// verdict belongs to a generation that grows whenever the credential changes, so a late
// verdict about an older key is ignored. Lives on the core thread.
class CredentialStatus {
public:
    std::int64_t generation() const { return generation_; }
    AcceptedState state() const { return state_; }
    std::optional<CredentialSource> source() const;

    // Returns the generation of `credential`, starting a new one when it differs from the current.
    std::int64_t observe(const std::optional<Credential>& credential);
    // Records a verdict for `generation`; false when it is stale, there is no credential, or
    // `onlyIfUnchecked` and a verdict is already there.
    bool record(std::int64_t generation, bool accepted, bool onlyIfUnchecked);
    // Forgets the credential and starts a new generation.
    void reset();

private:
    void advance(std::optional<Credential> credential);

    std::int64_t generation_ = 0;
    AcceptedState state_ = AcceptedState::unchecked;
    std::optional<Credential> current_;
};

} // namespace velmora
