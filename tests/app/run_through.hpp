#pragma once

namespace velmora::test::RunThrough {

inline constexpr const char* childFlag = "--run-through";
inline constexpr const char* question = "How tall is the kitchen door?";

// The program itself, driven from inside through the model's actions and the tray, saying each
// step on standard output.
int child(int argc, char** argv);

} // namespace velmora::test::RunThrough
