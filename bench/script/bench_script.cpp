// Speed of the ZuzeV interpreter on small typical workloads.
#include <benchmark/benchmark.h>

#include "script/vm.h"

namespace {

// The script is loaded once, before the timed loop, so the figure covers clearing the scope and
// running the script, not loading it.
void RunSource(benchmark::State& state, const char* source) {
    Ref<c_VM> vm = c_VM::m_new();
    Ref<c_VMScope> scope = vm->p_LoadScript(source, nullptr, "bench");
    for (auto _ : state) {
        // Variables live in the scope across runs; clearing them makes each run create its own
        // again instead of finding those of the last.
        scope->m_vars.p_Clear();
        Ref<c_VMValue> r = scope->p_Exec();
        benchmark::DoNotOptimize(r);
    }
}

// Mostly calls and returns: fib(20) makes 21891 calls to reach 6765.
void BM_RecursiveFib(benchmark::State& state) {
    RunSource(state, "fib = func(n) { if (n < 2) { return n; } return fib(n - 1) + fib(n - 2); }; fib(20);");
}
BENCHMARK(BM_RecursiveFib)->Unit(benchmark::kMillisecond);

void BM_ArithmeticLoop(benchmark::State& state) {
    RunSource(state, "s = 0; for (var i = 0; i < 100000; i++) { s = s + i * 2 - 1; }");
}
BENCHMARK(BM_ArithmeticLoop)->Unit(benchmark::kMillisecond);

// The array starts empty in each run, so its growth to 10000 elements is timed along with the
// reads.
void BM_ArrayPushAndRead(benchmark::State& state) {
    RunSource(state,
              "a = []; for (var i = 0; i < 10000; i++) { a.push(i); }\n"
              "s = 0; for (var j = 0; j < 10000; j++) { s += a[j]; }");
}
BENCHMARK(BM_ArrayPushAndRead)->Unit(benchmark::kMillisecond);

// y adds x after its increment, so it sums 1 to 10000.
void BM_ObjectMembers(benchmark::State& state) {
    RunSource(state,
              "o = { var x = 0, var y = 0 };\n"
              "for (var i = 0; i < 10000; i++) { o.x = o.x + 1; o.y += o.x; }");
}
BENCHMARK(BM_ObjectMembers)->Unit(benchmark::kMillisecond);

// The string grows by two characters a step, to 4000.
void BM_StringConcat(benchmark::State& state) {
    RunSource(state, "s = \"\"; for (var i = 0; i < 2000; i++) { s = s + \"ab\"; }");
}
BENCHMARK(BM_StringConcat)->Unit(benchmark::kMillisecond);

// Only parses: the script is never run, so the functions it names need not exist here.
void BM_ParseCellScript(benchmark::State& state) {
    const std::string source =
        "var channel = registerchannel();\n"
        "channel.name = \"Sodium\"; channel.desc = \"fast\";\n"
        "start_closed(); set_conductance_opened(ion_na, 120);\n"
        "if_voltage_above(-55); open(); if_voltage_above(30); close();\n"
        "for (var i = 0; i < 3; i++) { x = x + i * 2; }\n";
    for (auto _ : state) {
        Ref<c_Parser2> p = c_Parser2::m_new(source);
        benchmark::DoNotOptimize(p->p_Parse());
    }
}
// No unit is set, so times are in the library's default, nanoseconds.
BENCHMARK(BM_ParseCellScript);

}  // namespace
