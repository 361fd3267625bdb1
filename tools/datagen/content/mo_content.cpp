// mo_content: makes the show's content and packs it into Data.bin. See Usage().
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "content.h"
#include "datagen_pack.h"
#include "show_members.h"

namespace {

// Takes the stream so that --help prints to stdout while argument errors print to stderr.
void Usage(FILE* to)
{
    std::fputs(
        "usage: mo_content --data DIR [--out ARCHIVE] [--members DIR] [--only NAME]...\n"
        "                  [--max-attempts N] [--list]\n"
        "\n"
        "Runs every content generator (pictures, companions, music), each on its\n"
        "own thread, and packs what they make into ARCHIVE in the show's member\n"
        "order. DIR holds the generators' data files. --members also writes each\n"
        "member as a file into that folder, for looking at. --only runs just the\n"
        "generators that make NAME. --list prints the members and their makers.\n"
        "A member without a generator is left out of the archive and reported.\n"
        "--max-attempts is the packer's (see mo_pack): 0 stores every member raw.\n",
        to);
}

// One Result per chosen generator, at the same index. Each worker thread writes only the slots it
// claims, so the vector needs no lock.
struct Result {
    content::Members members;
    std::string error;
    bool ok = false;
    double seconds = 0.0;
};

// Fails when the file cannot be opened, when fewer bytes are written than given, or when closing
// it reports an error.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    content::Context context;
    std::string archive;
    std::string membersDir;
    std::set<std::string> only;
    bool list = false;
    datagen::PackOptions packOptions;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that takes a value matches only when another argument follows, so a trailing
        // --out falls through to the usage message and exit code 2.
        const bool hasValue = i + 1 < argc;
        if (arg == "--data" && hasValue) {
            context.dataDir = argv[++i];
        } else if (arg == "--out" && hasValue) {
            archive = argv[++i];
        } else if (arg == "--members" && hasValue) {
            membersDir = argv[++i];
        } else if (arg == "--only" && hasValue) {
            only.insert(argv[++i]);
        } else if (arg == "--max-attempts" && hasValue) {
            // i has already moved on, so argv[i] in the message is the rejected value.
            if (!datagen::ParseMaxAttempts(argv[++i], &packOptions.maxAttempts)) {
                std::fprintf(stderr, "mo_content: bad --max-attempts value \"%s\"\n", argv[i]);
                return 2;
            }
        } else if (arg == "--list") {
            list = true;
        } else if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        } else {
            Usage(stderr);
            return 2;
        }
    }

    const std::set<std::string> known(show::kDataMembers, show::kDataMembers + show::kDataMemberCount);
    // Every name a generator claims must be a member of the show, made once.
    std::set<std::string> claimed;
    // The registry is checked before --list and before the required options, so a bad registry
    // exits with 1 even when only a listing was asked for.
    for (const content::Generator& g : content::Registry()) {
        for (const std::string& name : g.names) {
            if (known.count(name) == 0) {
                std::fprintf(stderr, "mo_content: a generator makes \"%s\", which is no member of the show\n",
                             name.c_str());
                return 1;
            }
            if (!claimed.insert(name).second) {
                std::fprintf(stderr, "mo_content: two generators make \"%s\"\n", name.c_str());
                return 1;
            }
        }
    }
    if (list) {
        for (int i = 0; i < show::kDataMemberCount; ++i)
            std::printf("%-24s %s\n", show::kDataMembers[i], claimed.count(show::kDataMembers[i]) ? "generated" : "absent");
        return 0;
    }
    // Making content needs the data folder and at least one place to put the result.
    if (context.dataDir.empty() || (archive.empty() && membersDir.empty())) {
        Usage(stderr);
        return 2;
    }

    std::vector<const content::Generator*> chosen;
    for (const content::Generator& g : content::Registry()) {
        // --only picks whole generators: one that makes any requested name runs and produces all
        // its members, not just that name.
        bool wanted = only.empty();
        for (const std::string& name : g.names) wanted = wanted || only.count(name) != 0;
        if (wanted) chosen.push_back(&g);
    }

    const auto start = std::chrono::steady_clock::now();
    std::vector<Result> results(chosen.size());
    std::atomic<size_t> next{0};
    // Threads pull the next unclaimed index from the shared atomic counter until it passes the
    // end, so one slow generator does not hold back the others.
    auto work = [&]() {
        for (size_t i = next++; i < chosen.size(); i = next++) {
            const auto t0 = std::chrono::steady_clock::now();
            results[i].ok = chosen[i]->generate(context, &results[i].members, &results[i].error);
            results[i].seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
    };
    // Uses one thread per generator up to the hardware count, and never fewer than one: 8 cores
    // and 3 generators give 3 threads, and a hardware count of 0 still gives 1.
    const unsigned threads = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), unsigned(chosen.size())));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
    // All threads are joined before any result is read.
    for (std::thread& t : pool) t.join();

    content::Members made;
    bool failed = false;
    // Results are read in registry order, not finishing order, so the report and the merged
    // members come out in a fixed order.
    for (size_t i = 0; i < chosen.size(); ++i) {
        const content::Generator& g = *chosen[i];
        if (!results[i].ok) {
            std::fprintf(stderr, "mo_content: %s: %s\n", g.names.front().c_str(), results[i].error.c_str());
            failed = true;
            continue;
        }
        for (const std::string& name : g.names) {
            auto it = results[i].members.find(name);
            // A missing or empty member fails the run. Continuing reports every such member
            // instead of stopping at the first.
            if (it == results[i].members.end() || it->second.empty()) {
                std::fprintf(stderr, "mo_content: the generator of %s made no \"%s\"\n", g.names.front().c_str(),
                             name.c_str());
                failed = true;
                continue;
            }
            made[name] = std::move(it->second);
        }
        if (results[i].members.size() != g.names.size()) {
            std::fprintf(stderr, "mo_content: the generator of %s made members it does not name\n",
                         g.names.front().c_str());
            failed = true;
        }
        std::printf("made %-40s in %6.2f s\n", g.names.front().c_str(), results[i].seconds);
    }
    // Any failure ends the run before member files or the archive are written.
    if (failed) return 1;

    std::vector<datagen::Member> members;
    // Members are collected in the show's order. Absent ones are reported only on a full run,
    // where --only cannot explain them.
    for (int i = 0; i < show::kDataMemberCount; ++i) {
        const std::string name = show::kDataMembers[i];
        auto it = made.find(name);
        if (it == made.end()) {
            if (only.empty()) std::printf("absent %s (no generator)\n", name.c_str());
            continue;
        }
        if (!membersDir.empty() && !WriteFile(membersDir + "/" + name, it->second)) {
            std::fprintf(stderr, "mo_content: cannot write %s/%s\n", membersDir.c_str(), name.c_str());
            return 1;
        }
        // The bytes are copied into the packer's member type.
        members.push_back(datagen::Member{name, std::vector<unsigned char>(it->second.begin(), it->second.end())});
    }
    if (!archive.empty()) {
        std::string error;
        std::vector<datagen::PackedMember> report;
        if (!datagen::PackArchive(members, archive, &error, &report, packOptions)) {
            std::fprintf(stderr, "mo_content: %s\n", error.c_str());
            return 1;
        }
        // stored sums the size the packer reports storing for each member.
        uint64_t stored = 0;
        for (const datagen::PackedMember& p : report) {
            std::printf("  %s\n", datagen::Describe(p, packOptions).c_str());
            stored += p.storedSize;
        }
        std::printf("packed %zu members into %s (%llu bytes of members)\n", members.size(), archive.c_str(),
                    static_cast<unsigned long long>(stored));
    }
    // The time covers generating, checking, writing and packing since start.
    std::printf("content made in %.2f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return 0;
}
