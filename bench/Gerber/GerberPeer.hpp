#pragma once
// The Gerber import beside the peer reader the benchmarks compare it with:
// libgerbv reading the same file into its own image in the same process.

#include <filesystem>

#include <benchmark/benchmark.h>

namespace GerberBenchmarks {

// Reads the file with the peer and frees what it read; false when it read
// nothing.
bool readWithPeer(const std::filesystem::path& path);

// Imports the file and reads it with the peer, in turn, once per iteration,
// and reports as counters the wall-clock milliseconds of each ("importMs",
// "peerMs"), the processor milliseconds of all the process's threads while
// each ran ("importProcessorMs", "peerProcessorMs"), the megabytes each adds
// at its peak ("importMB", "peerMB") and the import's share of the peer's
// figures ("importOverPeer", "processorOverPeer", "memoryOverPeer").
void importBesidePeer(benchmark::State& state, const std::filesystem::path& path);

} // namespace GerberBenchmarks
