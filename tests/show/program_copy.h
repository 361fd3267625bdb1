#pragma once
// A copy of the built program in a folder of its own, so that it finds the
// Data.bin a test puts beside it: a hard link where the folder is on the same
// file system, else a copy of its bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace showtest {

inline std::string CopyProgramInto(const std::string& folder)
{
    const std::string program = folder + "/marble_orchestra";
    if (link(MO_PROGRAM, program.c_str()) != 0) {
        std::ifstream in(MO_PROGRAM, std::ios::binary);
        std::ofstream out(program, std::ios::binary);
        out << in.rdbuf();
        out.close();
        chmod(program.c_str(), 0755);
    }
    return program;
}

}  // namespace showtest
