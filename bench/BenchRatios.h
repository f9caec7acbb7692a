#pragma once

// What the gauge benchmarks share: a console reporter that keeps each benchmark's times per
// iteration, so that ratios from the same run can be printed after it, and the main that runs the
// benchmarks on Qt's offscreen platform.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    enum class Time { Real, Cpu };

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                m_real[run.run_name.function_name] = run.GetAdjustedRealTime();
                m_cpu[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
        }
    }

    // a's time per iteration over b's, as text with two decimals; "n/a" where either did not run.
    std::string ratio(const std::string& a, const std::string& b, Time time) const
    {
        const auto& times = time == Time::Real ? m_real : m_cpu;
        const auto x = times.find(a), y = times.find(b);
        if (x == times.end() || y == times.end() || y->second <= 0)
            return "n/a";
        char text[32];
        (void)std::snprintf(text, sizeof text, "%.2f", x->second / y->second);
        return text;
    }

private:
    std::map<std::string, double> m_real;
    std::map<std::string, double> m_cpu;
};

// Runs the benchmarks the command line selects, with a QApplication on the offscreen platform
// unless the environment names another, then prints the ratios.
inline int runWithRatios(int argc, char** argv, void (*printRatios)(const RatioReporter&))
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace benchsupport
