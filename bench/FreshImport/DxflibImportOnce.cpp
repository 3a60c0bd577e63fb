// The DXF peer, dxflib, reading one file in a fresh process and keeping what
// it reports: `DxflibImportOnce FILE`. Exits with 0 when it read entities.

#include <cstdio>

#include "bench/DXF/DXFPeer.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    return DXFBenchmarks::readWithPeer(argv[1]) > 0 ? 0 : 1;
}
