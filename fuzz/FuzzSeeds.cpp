// Writes every fuzz target's seeds, made by our own writers, into <folder>/<target>/, and
// makes the empty corpus folder <corpus>/<target>/ each run adds to.
//   kex_fuzz_seeds <folder> [<corpus>]
#include "fuzz/FuzzTarget.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kex_fuzz_seeds <folder> [<corpus>]\n");
        return 2;
    }
    kexfuzz::StartFuzzing();
    const std::filesystem::path root(argv[1]);
    size_t total = 0;
    for (const kexfuzz::Target& t : kexfuzz::AllTargets()) {
        const std::filesystem::path dir = root / t.name;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        if (argc > 2) std::filesystem::create_directories(std::filesystem::path(argv[2]) / t.name);
        int n = 0;
        for (const kexfuzz::Bytes& seed : t.seeds()) {
            std::ofstream out(dir / ("seed_" + std::to_string(n++)), std::ios::binary);
            out.write(reinterpret_cast<const char*>(seed.data()),
                      static_cast<std::streamsize>(seed.size()));
            if (!out) {
                std::fprintf(stderr, "cannot write the seeds of %s\n", t.name.c_str());
                return 1;
            }
        }
        total += static_cast<size_t>(n);
    }
    std::printf("%zu seeds for %zu targets in %s\n", total, kexfuzz::AllTargets().size(), argv[1]);
    return 0;
}
