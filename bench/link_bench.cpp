// One "VER" exchange: over a pseudo-terminal to vx17sim pacing its replies at
// 38400 baud, and in-process against the simulated adapter on virtual time.
// Compare the real time with the wire time plus the fixed 20 ms pause; the
// CPU time shows that waiting does not spin.

#include "common/clock.h"
#include "common/programprofile.h"
#include "common/statussink.h"
#include "link/adapterlink.h"
#include "link/posixserial.h"
#include "sim/simadapter.h"
#include "sim/simserialdevice.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Request "}VER"+1 is 5 characters, reply "{VX17V1.04xx}" 13; 10 bits each.
constexpr double wireMs = (5 + 13) * 10 * 1000.0 / 38400.0;

struct SimProcess {
    pid_t pid = -1;
    std::string device;

    SimProcess()
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            std::freopen("/dev/null", "r", stdin);
            std::freopen("/dev/null", "w", stderr);
            ::execl(VX17SIM_PATH, "vx17sim", "--pace", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            device += c;
        ::close(out[0]);
    }
    ~SimProcess()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

void runExchanges(benchmark::State &state, rx::AdapterLink &link)
{
    for (auto _ : state) {
        const QString reply = link.Comm_Send(QStringLiteral("VER"), 400);
        if (reply != QLatin1String("VX17V1.04")) {
            state.SkipWithError("adapter did not answer");
            break;
        }
    }
}

void VerOverPseudoTerminal(benchmark::State &state, const rx::ProgramProfile &profile)
{
    SimProcess sim;
    if (sim.device.empty()) {
        state.SkipWithError("vx17sim did not start");
        return;
    }
    rx::PosixPortProvider ports(rx::PortTable::fromEntries({{1, QString::fromStdString(sim.device)}}));
    rx::SystemClock clock;
    rx::NullStatusSink status;
    rx::AdapterLink link(profile, ports, clock, status);
    link.setPortNumber(1);
    runExchanges(state, link);
    state.counters["limit_ms"] = wireMs + (profile.pauseAfterSend ? 20.0 : 0.0);
}

void VerInProcess(benchmark::State &state)
{
    rx::VirtualClock clock;
    rx::sim::SimAdapter adapter;
    rx::sim::SimPortProvider ports(adapter, clock, 1);
    rx::NullStatusSink status;
    const rx::ProgramProfile profile = rx::ProgramProfile::rx40m();
    rx::AdapterLink link(profile, ports, clock, status);
    link.setPortNumber(1);
    runExchanges(state, link);
}

} // namespace

BENCHMARK_CAPTURE(VerOverPseudoTerminal, rx40m, rx::ProgramProfile::rx40m())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(VerOverPseudoTerminal, rx9kw, rx::ProgramProfile::rx9kw())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(VerInProcess)->Unit(benchmark::kMicrosecond);

// Debian's libbenchmark reports itself as built for debugging; the context
// line rx500_build_type says how the code measured here was built.
int main(int argc, char **argv)
{
#ifdef NDEBUG
    benchmark::AddCustomContext("rx500_build_type", RX_BUILD_TYPE " (NDEBUG)");
#else
    benchmark::AddCustomContext("rx500_build_type", RX_BUILD_TYPE " (assertions on)");
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
