/*
 * Gives the base class the code as its text before the member takes the string over by move.
 */
#include "ui/app_error.hpp"

#include <utility>

namespace velmora {

AppError::AppError(std::string code, std::optional<std::string> name)
    : Error(code), code_(std::move(code)), name_(std::move(name))
{
}

} // namespace velmora
