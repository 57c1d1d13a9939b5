// The settings reader over large settings files: some two hundred keys fetched from a file of
// 100,000 further keys, and from one with a line of a million bytes. The file is read and
// indexed once per load, so a load of a 10 MB file takes well under a second.
#include "defs/cmdline_state.h"
#include "defs/settings.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

std::string settings_file(const std::string& name, const std::string& body)
{
    const std::string path = "/tmp/velmor_bench_" + std::to_string(::getpid()) + "_" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(body.data(), 1, body.size(), f);
        std::fclose(f);
    }
    return path;
}

void load(benchmark::State& state, const std::string& body)
{
    const std::string path = settings_file(std::to_string(state.range(0)), body);
    std::snprintf(g_cmd_ini_name, sizeof g_cmd_ini_name, "%s", path.c_str());
    g_cmd_ini_given = 1;
    for (auto _ : state)
        ini_read_settings();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
    std::remove(path.c_str());
}

void BM_ManyKeys(benchmark::State& state)
{
    std::string body = "[Define]\r\nPITCH(WORK)=0.5\r\n[Extra]\r\n";
    for (int64_t k = 0; k < state.range(0); ++k)
        body += "KEY" + std::to_string(k) + "=some value of the key number " + std::to_string(k) + "\r\n";
    load(state, body);
}
BENCHMARK(BM_ManyKeys)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_OneLongLine(benchmark::State& state)
{
    const std::string body = "[Define]\r\nLONG=" + std::string(size_t(state.range(0)), 'x') + "\r\n";
    load(state, body);
}
BENCHMARK(BM_OneLongLine)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
