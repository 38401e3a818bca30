#pragma once

#include <optional>
#include <string>

#include "core/error.hpp"

namespace velmora {

// An action's failure as the interface reports it: a kebab-case code ("not-found",
// "signing-consent", ...) and the bot or Shortcut it concerns. Its text is the code itself;
// ErrorText turns it into words.
class AppError : public Error {
public:
    explicit AppError(std::string code, std::optional<std::string> name = std::nullopt);

    const std::string& code() const { return code_; }
    const std::optional<std::string>& name() const { return name_; }
    std::string description() const { return code_; }

    bool operator==(const AppError& other) const { return code_ == other.code_ && name_ == other.name_; }

private:
    std::string code_;
    std::optional<std::string> name_;
};

} // namespace velmora
