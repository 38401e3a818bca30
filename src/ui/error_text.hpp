#pragma once

#include <exception>
#include <string>

#include "ui/tr.hpp"

// The one line of interface text for an error an action ran into.
namespace velmora::ErrorText {

// Never a bot-service message, a file path or anything else that could carry a secret: store,
// token, bot-setup, signing, making and profile errors add their own English sentence (written
// by us, never holding a key), bot-service errors only their kind, everything else nothing.
std::string message(const Tr& tr, const std::exception_ptr& error);

} // namespace velmora::ErrorText
