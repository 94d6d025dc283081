// varnholt-batch: one run of a naming mode, or of several as steps, over every file of a
// directory, without a window, for scripted checks and for runs on large directories. The
// messages a run would show are printed one per line; yes/no questions get the --answer.
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>

#include "batch/exit_status.h"
#include "batch/options.h"
#include "batch/presets.h"
#include "batch/running.h"

namespace {

// A run over a large folder builds and drops several lists of its files, each megabytes
// long. Left to itself, malloc hands each back to the system and takes fresh pages for
// the next, and every fresh page costs a fault; kept in the heap, they serve again.
void keepFreedMemory()
{
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

// The heap's first megabytes are taken in huge pages where the system allows them: a list
// of 100,000 names fills ten megabytes of small allocations, which would otherwise fault
// in one 4 KiB page at a time. The room is reserved and given back to the heap at once,
// so only what the run writes to is ever backed by memory.
void growHeapInHugePages()
{
    constexpr std::size_t kRoom = std::size_t{24} << 20;
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    void* room = std::malloc(kRoom);
    if (!room)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(room);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (start + kRoom) & ~(kHugePage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    std::free(room);
}

// A run asked for on the command line: its steps saved first where --save-preset asks, or
// taken from the preset --preset names.
int runFromLine(varnholt::batch::Options options)
{
    using namespace varnholt::batch;
    if (!options.savePreset.empty()) {
        if (const int status = savePreset(options); status != kExitDone)
            return status;
    }
    if (!options.preset.empty()) {
        if (const int status = takePreset(options); status != kExitDone)
            return status;
    }
    return runSteps(options);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace varnholt::batch;
    keepFreedMemory();
    growHeapInHugePages();
    // Names are UTF-8 whatever the user's locale: the plan's table measures them so.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    const Options options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    switch (options.action) {
    case Options::Action::Help:
        std::cout << usageText();
        return kExitDone;
    case Options::Action::Undo:
        return undo();
    case Options::Action::Run:
        return runFromLine(options);
    case Options::Action::SavePreset:
        return savePreset(options);
    case Options::Action::ListPresets:
        return listPresets();
    case Options::Action::Usage:
        break;
    }
    std::cerr << "varnholt-batch: " << options.complaint << '\n' << usageText();
    return kExitUsage;
}
