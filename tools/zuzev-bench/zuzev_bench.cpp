// The same small programs in ZuzeV and in Lua 5.4, each timed by Google
// Benchmark in one run, followed by a table of ZuzeV's time over Lua's.
// The programs compute the same result in both languages; a mismatch is
// reported before anything is timed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "script/scope.h"
#include "script/vm.h"

namespace {

// Each entry needs a distinct name, since it becomes part of the benchmark name and the key the
// closing table looks up. Both sources must leave a number in a global called result, the only
// value the two Run methods read back.
struct Program {
    const char* name;
    const char* zuzev;
    const char* lua;
};

// Top-level names are globals in both; names a function declares are locals.
const Program kPrograms[] = {
    {"fib",
     "fib = func(n) { if (n < 2) { return n; } return fib(n - 1) + fib(n - 2); };\n"
     "result = fib(24);",
     "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
     "result = fib(24)"},
    {"loops",
     "s = 0;\n"
     "for (var i = 0; i < 300; i++) { for (var j = 0; j < 300; j++) { s = s + (i * j) % 7; } }\n"
     "result = s;",
     "s = 0\n"
     "for i = 0, 299 do for j = 0, 299 do s = s + (i * j) % 7 end end\n"
     "result = s"},
    {"strings",
     "s = \"\";\n"
     "for (var i = 0; i < 3000; i++) { s = s + \"ab\"; if (i % 3 == 0) { s = s + \"c\"; } }\n"
     "result = s.length;",
     "s = \"\"\n"
     "for i = 0, 2999 do s = s .. \"ab\"; if i % 3 == 0 then s = s .. \"c\" end end\n"
     "result = #s"},
    {"arrays",
     "a = [];\n"
     "for (var i = 0; i < 20000; i++) { a.push(i % 100); }\n"
     "s = 0; n = a.length;\n"
     "for (var i = 0; i < n; i++) { s = s + a[i]; }\n"
     "result = s;",
     "a = {}\n"
     "for i = 0, 19999 do a[#a + 1] = i % 100 end\n"
     "s = 0; n = #a\n"
     "for i = 1, n do s = s + a[i] end\n"
     "result = s"},
    {"objects",
     "makePoint = func(px, py) {\n"
     "  return { var x = px, var y = py, var sum = func() { return this.x + this.y; } };\n"
     "};\n"
     "total = 0;\n"
     "for (var i = 0; i < 2000; i++) { var p = makePoint(i % 10, 1); total = total + p.sum(); }\n"
     "result = total;",
     "function makePoint(px, py)\n"
     "  local o = { x = px, y = py }\n"
     "  o.sum = function(self) return self.x + self.y end\n"
     "  return o\n"
     "end\n"
     "total = 0\n"
     "for i = 0, 1999 do local p = makePoint(i % 10, 1); total = total + p:sum() end\n"
     "result = total"},
};

// ---- ZuzeV ----

struct ZuzevProgram {
    // Declared before scope because members are initialised in declaration order and scope is
    // loaded through vm.
    Ref<c_VM> vm;
    Ref<c_VMScope> scope;
    explicit ZuzevProgram(const Program& p) : vm(c_VM::m_new()), scope(vm->p_LoadScript(p.zuzev, nullptr, p.name)) {}
    double Run() {
        // The same loaded scope is executed again on each call, so variables from the previous run
        // go first; otherwise an old result could be read as this run's.
        scope->m_vars.p_Clear();
        scope->p_Exec();
        Ref<c_VMValue> r = scope->p_GetVariable("result");
        // A missing or non-float result becomes NaN, which main's comparison can never accept.
        return r && r->m_kind == c_VMValue::m_Float ? r->m_number : NAN;
    }
};

// Loading happens once, outside the loop, so the timing covers clearing, executing and reading the
// result but not parsing.
void ZuzevBench(benchmark::State& state, const Program* p) {
    ZuzevProgram program(*p);
    for (auto _ : state) benchmark::DoNotOptimize(program.Run());
}

// ---- Lua ----

struct LuaProgram {
    lua_State* L = luaL_newstate();
    // Stays LUA_NOREF when the source does not compile, which makes Run return NaN without calling
    // anything.
    int chunk = LUA_NOREF;
    explicit LuaProgram(const Program& p) {
        luaL_openlibs(L);
        // luaL_ref pops the compiled function and anchors it in the registry, so each Run can push
        // it again without recompiling.
        if (luaL_loadstring(L, p.lua) == LUA_OK) chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    ~LuaProgram() { lua_close(L); }
    // A copy would hold the same lua_State and close it a second time.
    LuaProgram(const LuaProgram&) = delete;
    LuaProgram& operator=(const LuaProgram&) = delete;
    double Run() {
        if (chunk == LUA_NOREF) return NAN;
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
            // A failed lua_pcall leaves one error object; popping it keeps the stack level across
            // many iterations.
            lua_pop(L, 1);
            return NAN;
        }
        lua_getglobal(L, "result");
        // Integer results are converted to double here, so fib's 46368 compares equal to ZuzeV's
        // float.
        double r = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : NAN;
        lua_pop(L, 1);
        return r;
    }
};

void LuaBench(benchmark::State& state, const Program* p) {
    LuaProgram program(*p);
    for (auto _ : state) benchmark::DoNotOptimize(program.Run());
}

// Keeps each benchmark's time per iteration while the console shows them.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> m_seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        // Aggregate rows such as means are skipped, and with repetitions the last one stored wins.
        // The accumulated time is in seconds whatever display unit a benchmark uses.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                m_seconds[r.benchmark_name()] = r.real_accumulated_time / static_cast<double>(r.iterations);
        // The base class does the console printing, so without this call no results would show.
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    bool agree = true;
    for (const Program& p : kPrograms) {
        const double z = ZuzevProgram(p).Run();
        const double l = LuaProgram(p).Run();
        // NaN is unequal even to itself, so a program that fails in both languages still counts as
        // a mismatch. When all is well, objects gives 9000 + 2000 = 11000 on both sides.
        if (!(z == l)) {
            std::fprintf(stderr, "%s: ZuzeV gives %.17g, Lua gives %.17g\n", p.name, z, l);
            agree = false;
        }
    }
    // Tested after the loop so that every mismatching program is listed before exiting.
    if (!agree) return 1;
    for (const Program& p : kPrograms) {
        // The benchmark runs later and keeps this pointer, which stays valid because kPrograms has
        // static storage.
        benchmark::RegisterBenchmark((std::string("zuzev/") + p.name).c_str(), ZuzevBench, &p)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("lua/") + p.name).c_str(), LuaBench, &p)
            ->Unit(benchmark::kMillisecond);
    }
    // Initialize removes the flags it recognises from argv, so whatever remains is reported as an
    // error.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n%-10s %12s %12s %8s\n", "program", "ZuzeV ms", "Lua ms", "ratio");
    for (const Program& p : kPrograms) {
        auto z = reporter.m_seconds.find(std::string("zuzev/") + p.name);
        auto l = reporter.m_seconds.find(std::string("lua/") + p.name);
        // A benchmark filter can leave out one or both halves of a pair, and then there is no
        // ratio to print.
        if (z == reporter.m_seconds.end() || l == reporter.m_seconds.end()) continue;
        // Stored seconds are scaled to milliseconds; 0.006 against 0.002 prints 6.000, 2.000 and
        // 3.00, so a ratio above 1 means ZuzeV was slower.
        std::printf("%-10s %12.3f %12.3f %8.2f\n", p.name, z->second * 1e3, l->second * 1e3, z->second / l->second);
    }
    return 0;
}
