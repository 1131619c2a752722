#pragma once
// The fuzz targets: every reader of bytes from outside (files, archives, recorder answers), fed
// with what libFuzzer makes of the seeds our own writers give it. A target treats the exceptions
// and error results its reader documents as fine; anything else (a crash, a sanitizer report, a
// leak, a hang, a huge allocation) is a fault.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kexfuzz {

using Bytes = std::vector<uint8_t>;

struct Target {
    std::string name;
    // Reads one input.
    std::function<void(std::span<const uint8_t> input)> run;
    // Inputs made by our writers.
    std::function<std::vector<Bytes>()> seeds;
};

// The targets of each family (ArchiveFuzz.cpp, FileFuzz.cpp, ObjectFileFuzz.cpp, CommFuzz.cpp,
// KvtFuzz.cpp).
std::vector<Target> ArchiveTargets();
std::vector<Target> FileTargets();
std::vector<Target> ObjectFileTargets();
std::vector<Target> CommTargets();
std::vector<Target> KvtTargets();
// All of them; null for an unknown name.
const std::vector<Target>& AllTargets();
const Target* FindTarget(std::string_view name);

// Once per process: a headless application, settings in memory, message boxes answered with
// their default button, the kernel started.
void StartFuzzing();
// A folder of the process's own for targets that read files; removed at exit.
const std::string& FuzzFolder();
// Writes the bytes to a file in FuzzFolder(); gives its path.
std::string WriteFuzzFile(const char* name, std::span<const uint8_t> bytes);

} // namespace kexfuzz
