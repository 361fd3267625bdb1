// mo_pack: packs files into a data archive. See Usage().
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "datagen_pack.h"

namespace {

// Writes the help text to stdout for -h or --help, where the program exits with 0, and to stderr
// on misuse, where it exits with 2.
void Usage(FILE* to)
{
    std::fputs(
        "usage: mo_pack -o ARCHIVE [--max-attempts N] [--quiet] MEMBER...\n"
        "\n"
        "Packs files into ARCHIVE (for example Data.bin), in the order given.\n"
        "MEMBER is NAME=PATH (the file at PATH stored as NAME) or PATH (stored\n"
        "under its file name). Names must be lower case, unique, not contained\n"
        "in an earlier name, and members must not be empty.\n"
        "\n"
        "Each member is stored raw or zlib-compressed: compressed only when that\n"
        "makes it smaller and the reader inflates it in at most N attempts\n"
        "(default 3; 0 stores everything raw). One line per member reports the\n"
        "choice unless --quiet is given. The archive is read back and checked\n"
        "before it replaces ARCHIVE.\n",
        to);
}

// Replaces *out with the whole file, read in 64 KiB chunks. An empty file gives an empty vector
// and true. fread returns 0 both at end of file and on error, so ferror tells the two apart, and
// the file is closed on both paths.
bool ReadFile(const std::string& path, std::vector<unsigned char>* out, std::string* error)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    out->clear();
    unsigned char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out->insert(out->end(), buffer, buffer + n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        *error = "cannot read " + path;
        return false;
    }
    return true;
}

}  // namespace

// Parses the options, reads every member file in the order given, then packs them into the
// archive. It exits with 0 on success, 1 when a file or the pack fails, and 2 on bad usage.
int main(int argc, char** argv)
{
    std::string output;
    datagen::PackOptions options;
    bool quiet = false;
    std::vector<std::string> memberArgs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Help wins as soon as it is reached; an earlier bad option has already exited.
        if (arg == "-h" || arg == "--help") {
            Usage(stdout);
            return 0;
        }
        // -o or --max-attempts given as the last argument has no value, so it falls through to the
        // unknown-option branch.
        if (arg == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (arg == "--max-attempts" && i + 1 < argc) {
            if (!datagen::ParseMaxAttempts(argv[++i], &options.maxAttempts)) {
                std::fprintf(stderr, "mo_pack: bad --max-attempts value \"%s\"\n", argv[i]);
                return 2;
            }
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "mo_pack: unknown option \"%s\"\n", arg.c_str());
            Usage(stderr);
            return 2;
        } else {
            memberArgs.push_back(arg);
        }
    }
    if (output.empty() || memberArgs.empty()) {
        Usage(stderr);
        return 2;
    }

    std::vector<datagen::Member> members;
    for (const std::string& memberArg : memberArgs) {
        datagen::Member m;
        std::string path;
        // The split is at the first '=', so "a.bin=dir/x=y" stores dir/x=y as a.bin. Without '=',
        // the name is the text after the last '/', so "data/map.bin" becomes "map.bin".
        const size_t eq = memberArg.find('=');
        if (eq != std::string::npos) {
            m.name = memberArg.substr(0, eq);
            path = memberArg.substr(eq + 1);
        } else {
            path = memberArg;
            const size_t slash = memberArg.find_last_of('/');
            m.name = slash == std::string::npos ? memberArg : memberArg.substr(slash + 1);
        }
        std::string error;
        // The first unreadable file stops the run before anything is packed.
        if (!ReadFile(path, &m.data, &error)) {
            std::fprintf(stderr, "mo_pack: %s\n", error.c_str());
            return 1;
        }
        members.push_back(std::move(m));
    }

    std::string error;
    std::vector<datagen::PackedMember> report;
    if (!datagen::PackArchive(members, output, &error, &report, options)) {
        std::fprintf(stderr, "mo_pack: %s\n", error.c_str());
        return 1;
    }
    if (!quiet) {
        // The total adds stored sizes, meaning bytes in the archive, not member lengths. It is
        // kept as 64-bit so that many large members cannot overflow it.
        uint64_t total = 0;
        for (const auto& p : report) {
            std::printf("%s\n", datagen::Describe(p, options).c_str());
            total += p.storedSize;
        }
        std::printf("%s: %zu member%s, %llu bytes of member data\n", output.c_str(), report.size(),
                    report.size() == 1 ? "" : "s", static_cast<unsigned long long>(total));
    }
    return 0;
}
