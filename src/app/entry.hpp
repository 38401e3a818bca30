#pragma once

#include <functional>

namespace velmora {

class AppDelegate;

// The program's entry: the command line, the one-shot modes (--print-placement, --render-icon
// DIR), one program per data folder, the model, then the event loop. Exit statuses: 0 done, 1 the
// icon sets or the model could not be made, 2 a bad command line.
namespace Entry {

// Runs once the program is set up and before its event loop starts; tests drive it from here.
using Driver = std::function<void(AppDelegate&)>;

int run(int argc, char** argv, const Driver& driver = {});

} // namespace Entry

} // namespace velmora
