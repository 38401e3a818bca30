#pragma once

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "support/temp_dir.hpp"
#include "support/test_files.hpp"

namespace velmora::test {

// A stand-in for the Shortcuts command-line tool, written into a folder of its own. It records each
// call's arguments and its umask; "sign" fails its first `fails` calls with `status`, then writes
// "AEA1" and the input to the output; "list" prints the library file and exits with `listStatus`.
class FakeShortcuts {
public:
    FakeShortcuts()
    {
        spit(tool(), "#!/bin/sh\n"
                     "d=$(dirname \"$0\")\n"
                     "echo \"$*\" >> \"$d/calls\"\n"
                     "umask >> \"$d/umask\"\n"
                     "case \"$1\" in\n"
                     "  sign)\n"
                     "    n=$(( $(cat \"$d/n\" 2>/dev/null || echo 0) + 1 )); echo $n > \"$d/n\"\n"
                     "    if [ \"$n\" -le \"$(cat \"$d/fails\" 2>/dev/null || echo 0)\" ]; then\n"
                     "      exit \"$(cat \"$d/status\" 2>/dev/null || echo 1)\"\n"
                     "    fi\n"
                     "    { printf 'AEA1'; cat \"$5\"; } > \"$7\"; exit 0 ;;\n"
                     "  list)\n"
                     "    cat \"$d/library\" 2>/dev/null; exit \"$(cat \"$d/list-status\" 2>/dev/null || echo 0)\" ;;\n"
                     "esac\n"
                     "exit 64\n");
        ::chmod(tool().c_str(), 0755);
    }

    std::filesystem::path tool() const { return dir_ / "shortcuts"; }
    std::filesystem::path folder() const { return dir_.path(); }
    void failSigning(int times, int status)
    {
        spit(dir_ / "fails", std::to_string(times));
        spit(dir_ / "status", std::to_string(status));
    }
    void setLibrary(const std::string& output, int status = 0)
    {
        spit(dir_ / "library", output);
        spit(dir_ / "list-status", std::to_string(status));
    }
    std::string calls() const { return slurp(dir_ / "calls"); }
    std::string umasks() const { return slurp(dir_ / "umask"); }

private:
    TempDir dir_;
};

} // namespace velmora::test
