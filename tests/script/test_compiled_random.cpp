// Random programs made of number functions and counting loops, mostly of the
// shapes the compiled forms take and sometimes not (a name holding text, a
// division by 0, recursion without end), run with the compiled forms on and
// off under several budgets: every run must end the same way with the same
// values, which also holds only if both count the same steps.
#include <gtest/gtest.h>

#include "compiled_forms.h"

namespace {

using script_test::CompiledForms;
using script_test::RunScript;

// The operands of a chain of string additions are evaluated in an order the
// compiler chooses, and the same seed must make the same programs with every
// compiler: where a chain would draw more than once, all but one draw are made
// in statements of their own before it, last part first.
struct NumberProgramGenerator {
    uint32_t seed;
    uint32_t Next(uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    }
    std::string Leaf(bool inFunction) {
        static const char* const kInFunction[] = {"p", "q", "g", "k", "1",   "2",      "0",     "0.5",
                                                  "p", "q", "a", "b", "o.x", "this.x", "this.p"};
        static const char* const kInLoop[] = {"i", "s", "g", "k", "1", "2", "0", "0.5", "i", "s"};
        return inFunction ? kInFunction[Next(15)] : kInLoop[Next(10)];
    }
    // What a function returns alone: mostly its parameters or a literal,
    // now and then a top-level name (whose value the call hands back itself).
    std::string Returned() {
        static const char* const kReturned[] = {"p", "q", "1", "0.5", "p", "q", "2", "g", "a"};
        return kReturned[Next(9)];
    }
    std::string Expr(int depth, bool inFunction) {
        static const char* const kOps[] = {
            "+", "-", "*", "/", "%", "~/", "~%", "<", "<=", ">", ">=", "==", "!=", "&", "|", "^", "<<", ">>"};
        if (depth <= 0 || Next(3) == 0) return Leaf(inFunction);
        switch (Next(inFunction ? 5 : 3)) {
        case 0:
        case 1: {
            const std::string right = Expr(depth - 1, inFunction);
            const char* op = kOps[Next(18)];
            const std::string left = Expr(depth - 1, inFunction);
            return "(" + left + ") " + op + " (" + right + ")";
        }
        case 2: return "-(" + Expr(depth - 1, inFunction) + ")";
        default: {
            // Calls pass a smaller first argument, so most recursion ends.
            const uint32_t f = Next(3);
            const std::string argument = Expr(depth - 1, true);
            return "f" + std::to_string(f) + "(p - 1, " + argument + ")";
        }
        }
    }
    std::string Body(int depth) {
        std::string out;
        const uint32_t count = 1 + Next(3);
        for (uint32_t i = 0; i < count; ++i) {
            switch (Next(depth > 0 ? 4 : 1)) {
            case 0: out += "return " + (Next(2) ? Expr(2, true) : Returned()) + "; "; break;
            case 1: {
                const std::string then = Body(depth - 1);
                out += "if (" + Expr(1, true) + ") { " + then + "} ";
                break;
            }
            case 2: {
                const std::string otherwise = Body(depth - 1);
                const std::string then = Body(depth - 1);
                out += "if (" + Expr(1, true) + ") { " + then + "} else { " + otherwise + "} ";
                break;
            }
            default: {
                const std::string returned = Returned();
                out += "if (p < " + std::to_string(Next(3)) + ") { return " + returned + "; } ";
                break;
            }
            }
        }
        return out;
    }
    // Local names declared at the top of a body, read by it and by the
    // functions it calls; a and b also name top-level numbers.
    std::string Locals() {
        std::string out;
        for (uint32_t n = Next(3); n > 0; --n) {
            const std::string value = Expr(2, true);
            out += std::string("var ") + (Next(2) ? "a" : "b") + " = " + value + "; ";
        }
        return out;
    }
    std::string Program() {
        std::string text =
            "g = 3; k = 2; a = 1; b = 4; x = 5;\n"
            "o = { var x = 2, var m = func(p, q) { return this.x * p + q; } };\n";
        for (int f = 0; f < 3; ++f) {
            const std::string body = Body(2);
            text += "f" + std::to_string(f) + " = func(p, q) { if (p < 0) { return q; } " + Locals() + body + "};\n";
        }
        if (Next(6) == 0) text += "k = \"text\";\n";
        text += "r = [f0(3, 1), f1(4, 2), f2(2, 0.5), o.m(2, 3)];\n";
        const std::string forStep = Expr(3, false);
        text += "s = 0;\nfor (var i = 0; i < " + std::to_string(5 + Next(30)) + "; i++) { s = " + forStep +
                "; }\nr.push(s);\n";
        const std::string whileStep = Expr(3, false);
        text +=
            "i = 0;\nwhile (i < " + std::to_string(Next(20)) + ") { s = " + whileStep + "; i = i + 1; }\nr.push(s);\n";
        return text;
    }
};

TEST(CompiledFormsAtRandom, EndEveryRunAsTheTreeWalkDoes) {
    NumberProgramGenerator g{2026};
    testing::internal::CaptureStdout();
    std::string mismatch;  // the first run that ended otherwise with the compiled forms
    int ranThrough = 0;    // programs that ended without an error, so they do compute
    for (int i = 0; i < 250; ++i) {
        const std::string text = g.Program();
        c_VMLimits limits;
        limits.m_maxCallDepth = 40;
        limits.m_maxSteps = 300000;
        // The steps the tree walk takes; then budgets just enough, one short,
        // and short by half, where the run stops inside its calls and loops.
        const script_test::Outcome walked = script_test::RunOneWay(text, false, limits);
        ranThrough += walked.steps > 0;
        const int64_t steps = walked.steps > 0 ? walked.steps : 3000;
        for (int64_t budget : {steps, steps - 1, steps / 2, steps / 3 + 1}) {
            limits.m_maxSteps = std::max<int64_t>(budget, 1);
            std::string ends[2];
            for (bool compiled : {false, true}) {
                CompiledForms mode(compiled);
                auto r = RunScript(text, limits);
                ends[compiled] = (r.ok ? "ok" : r.error) + " r=" + r.Text("r") + " s=" + r.Text("s");
            }
            if (ends[1] != ends[0] && mismatch.empty())
                mismatch = "budget " + std::to_string(limits.m_maxSteps) + "\n" + text + "\ncompiled: " + ends[1] +
                           "\nwalked:   " + ends[0];
        }
    }
    // The runtime error lines of the runs are not wanted in the test's output.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(mismatch, "");
    EXPECT_GT(ranThrough, 100);
}

}  // namespace
