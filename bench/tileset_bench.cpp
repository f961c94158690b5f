// Time and size of the map tileset's image (VOXELS.PNG, 6144 x 6144 pixels), which the
// unpacker makes once for each unpack that writes maps: the median of five runs, in wall-clock
// and processor time, and the bytes of the file.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "tmx.h"

namespace {

double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main() {
    std::vector<double> wall, processor;
    std::size_t size = 0;
    for (int run = 0; run < 5; ++run) {
        const double processorStart = ProcessorSeconds();
        const auto start = std::chrono::steady_clock::now();
        size = VoxelTilesetImage().size();
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        processor.push_back((ProcessorSeconds() - processorStart) * 1000);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(processor.begin(), processor.end());
    std::printf("VOXELS.PNG: %zu bytes in %.0f ms (%.0f ms of processor time), median of 5\n", size, wall[2],
                processor[2]);
}
