#pragma once

#include "core/error.hpp"

namespace velmora {

// Error of the configuration and state stores and of the bot lifecycle; the app shows its sentence.
class StoreError : public Error {
public:
    using Error::Error;
};

} // namespace velmora
