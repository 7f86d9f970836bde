/*
 * Gives scripts their math and random functions as host delegates, and binds them by name in a
 * scope. A registrar asks a class for its shared instance, which is made on first use, and stores
 * it under the script name. When a script calls that name, p_Exec2 checks the argument count,
 * reads the arguments as floats, with a missing value as 0, and returns the result as a new
 * number. The math functions keep no state between calls, while seed, rnd and rand work on the
 * process-wide random generator.
 */
#include "script/mathlib.h"

#include <cmath>

#include "core/random.h"
#include "script/runtime.h"
#include "script/scope.h"

// Bounds are inclusive, so equal min and max demand an exact count. Callers read arguments by
// index or by count right after this, relying on it to return only when the count fits.
void bb_mcbfunc_EnsureParamLength(const c_VMArgs& arguments, int32_t min, int32_t max, const std::string& name) {
    // Made signed so that it compares with the int32_t bounds without turning a negative bound
    // into a huge unsigned number.
    const int64_t count = static_cast<int64_t>(arguments.size());
    if (count < min) bb_zuzev_Fatal(name + " has too few parameters. Minimum is " + std::to_string(min));
    if (max != -1 && count > max) bb_zuzev_Fatal(name + " has too many parameters. Maximum is " + std::to_string(max));
}

namespace {

// The number part of an argument; an argument that gave no value counts 0.
float arg(const c_VMArgs& a, size_t i) { return i < a.size() && a[i] ? a[i]->m_number : 0.0f; }
Ref<c_VMValue> number(float x) { return c_VMValue::m_CreateFloat(x); }

}  // namespace

// Defines the static member as well as its accessor, so a class may go through this once only. The
// unary and binary macros below already include it.
#define VT_ZUZEV_INSTANCE(Class)                           \
    Ref<Class> Class::m_g_Instance;                        \
    Ref<Class> Class::m_Instance() {                       \
        if (!m_g_Instance) m_g_Instance = bb_New<Class>(); \
        return m_g_Instance;                               \
    }
// Expr is pasted in as text and sees the argument as x. It runs after the count check, so a wrong
// count never reaches the math.
#define VT_ZUZEV_UNARY(Class, Name, Expr)                                  \
    VT_ZUZEV_INSTANCE(Class)                                               \
    Ref<c_VMValue> Class::p_Exec2(c_VMScope*, const c_VMArgs& arguments) { \
        bb_mcbfunc_EnsureParamLength(arguments, 1, 1, Name);               \
        const float x = arg(arguments, 0);                                 \
        return number(Expr);                                               \
    }
// Expr sees the arguments as a and b in script order. A comma in Expr must sit inside parentheses,
// as in std::atan2(a, b), or the preprocessor would split it into two macro arguments.
#define VT_ZUZEV_BINARY(Class, Name, Expr)                                 \
    VT_ZUZEV_INSTANCE(Class)                                               \
    Ref<c_VMValue> Class::p_Exec2(c_VMScope*, const c_VMArgs& arguments) { \
        bb_mcbfunc_EnsureParamLength(arguments, 2, 2, Name);               \
        const float a = arg(arguments, 0);                                 \
        const float b = arg(arguments, 1);                                 \
        return number(Expr);                                               \
    }

Ref<c_VMValue> c_SineDelegate::m_g_Instance;
Ref<c_VMValue> c_SineDelegate::m_Instance() {
    // The static holds the value wrapped around the delegate, not the delegate itself, because
    // p_RegisterGlobal is handed a value.
    if (!m_g_Instance) m_g_Instance = c_VMValue::m_CreateDelegate(bb_New<c_SineDelegate>());
    return m_g_Instance;
}
Ref<c_VMValue> c_SineDelegate::p_Exec2(c_VMScope*, const c_VMArgs& arguments) {
    bb_mcbfunc_EnsureParamLength(arguments, 1, 1, "sin");
    return number(std::sin(arg(arguments, 0) * bb_mcbvostle_D2R));
}

// Names without a final r work in degrees: inputs are scaled by D2R and inverse results by R2D, so
// atan2(1, 0) gives 90, while atan2r(1, 0) gives about 1.5708. Inputs outside a function's domain
// raise no error: sqrt(-1) returns NaN and log(0) negative infinity. A NaN fails both tests in
// sgn, which gives 0, and min and max then return their second argument.
VT_ZUZEV_UNARY(c_CosineDelegate, "cos", std::cos(x* bb_mcbvostle_D2R))
VT_ZUZEV_UNARY(c_TangentDelegate, "tan", std::tan(x* bb_mcbvostle_D2R))
VT_ZUZEV_UNARY(c_ArcSineDelegate, "asin", std::asin(x) * bb_mcbvostle_R2D)
VT_ZUZEV_UNARY(c_ArcCosineDelegate, "acos", std::acos(x) * bb_mcbvostle_R2D)
VT_ZUZEV_UNARY(c_ArcTangentDelegate, "atan", std::atan(x) * bb_mcbvostle_R2D)
VT_ZUZEV_BINARY(c_ArcTangent2Delegate, "atan2", std::atan2(a, b) * bb_mcbvostle_R2D)
VT_ZUZEV_UNARY(c_SineRadianDelegate, "sinr", std::sin(x))
VT_ZUZEV_UNARY(c_CosineRadianDelegate, "cosr", std::cos(x))
VT_ZUZEV_UNARY(c_TangentRadianDelegate, "tanr", std::tan(x))
VT_ZUZEV_UNARY(c_ArcSineRadianDelegate, "asinr", std::asin(x))
VT_ZUZEV_UNARY(c_ArcCosineRadianDelegate, "acosr", std::acos(x))
VT_ZUZEV_UNARY(c_ArcTangentRadianDelegate, "atanr", std::atan(x))
VT_ZUZEV_BINARY(c_ArcTangent2RadianDelegate, "atan2r", std::atan2(a, b))
VT_ZUZEV_UNARY(c_SquareRootDelegate, "sqrt", std::sqrt(x))
VT_ZUZEV_UNARY(c_FloorDelegate, "floor", std::floor(x))
VT_ZUZEV_UNARY(c_CeilingDelegate, "ceil", std::ceil(x))
VT_ZUZEV_UNARY(c_LogarithmDelegate, "log", std::log(x))
VT_ZUZEV_BINARY(c_PowerOfDelegate, "pow", std::pow(a, b))
VT_ZUZEV_UNARY(c_ExponentialDelegate, "exp", std::exp(x))
VT_ZUZEV_UNARY(c_SignDelegate, "sgn", x<0.0f ? -1.0f : x> 0.0f ? 1.0f : 0.0f)
VT_ZUZEV_UNARY(c_AbsoluteValueDelegate, "abs", x < 0.0f ? -x : x)
VT_ZUZEV_BINARY(c_MinimumDelegate, "min", a < b ? a : b)
VT_ZUZEV_BINARY(c_MaximumDelegate, "max", a > b ? a : b)

VT_ZUZEV_INSTANCE(c_ClampingDelegate)
Ref<c_VMValue> c_ClampingDelegate::p_Exec2(c_VMScope*, const c_VMArgs& arguments) {
    bb_mcbfunc_EnsureParamLength(arguments, 3, 3, "clamp");
    const float x = arg(arguments, 0), lo = arg(arguments, 1), hi = arg(arguments, 2);
    // The lower bound is tested first, which decides the result when the bounds are crossed:
    // clamp(5, 8, 2) gives 8, but clamp(9, 8, 2) gives 2. A NaN x fails both tests and is returned
    // as it is.
    return number(x < lo ? lo : hi < x ? hi : x);
}

VT_ZUZEV_INSTANCE(c_RandomSeedDelegate)
Ref<c_VMValue> c_RandomSeedDelegate::p_Exec2(c_VMScope*, const c_VMArgs& arguments) {
    bb_mcbfunc_EnsureParamLength(arguments, 0, 1, "seed");
    // A float holds every whole number only up to 16777216, so a larger seed can be reported
    // rounded.
    if (arguments.empty()) return number(static_cast<float>(bb_random_Seed));
    bb_random_Seed = bb_zuzev_IntPart(arg(arguments, 0));
    // Setting the seed yields no value, unlike reading it.
    return nullptr;
}

VT_ZUZEV_INSTANCE(c_RandomDelegate)
Ref<c_VMValue> c_RandomDelegate::p_Exec2(c_VMScope*, const c_VMArgs& arguments) {
    bb_mcbfunc_EnsureParamLength(arguments, 0, 2, "rnd");
    // Drawn once before the forms part, so each accepted call takes one number from the generator
    // however many arguments it has.
    const float r = bb_random_Rnd();
    if (arguments.empty()) return number(r);
    if (arguments.size() == 1) return number(r * arg(arguments, 0));
    const float lo = arg(arguments, 0), hi = arg(arguments, 1);
    // With r = 0.25, rnd(10, 20) gives 10 + 0.25 * 10 = 12.5. Reversed bounds work too, as the
    // span turns negative: rnd(20, 10) gives 17.5.
    return number(lo + r * (hi - lo));
}

VT_ZUZEV_INSTANCE(c_RandomIntDelegate)
Ref<c_VMValue> c_RandomIntDelegate::p_Exec2(c_VMScope*, const c_VMArgs& arguments) {
    bb_mcbfunc_EnsureParamLength(arguments, 1, 2, "rand");
    const float r = bb_random_Rnd();
    // Scaling comes before the conversion to an integer, since converting r first would lose its
    // fraction. With r = 0.75, rand(2, 6) gives 2 + 0.75 * 4 = 5.
    const float x =
        arguments.size() == 1 ? r * arg(arguments, 0) : arg(arguments, 0) + r * (arg(arguments, 1) - arg(arguments, 0));
    return number(static_cast<float>(bb_zuzev_IntPart(x)));
}

void bb_mcbvostle_MCRegisterVostleMath(c_VMScope* scope) {
    scope->p_SetVariable2("PI", c_VMValue::m_CreateFloat(3.1415927f));
    scope->p_SetVariable2("TWOPI", c_VMValue::m_CreateFloat(6.2831855f));
    scope->p_SetVariable2("HALFPI", c_VMValue::m_CreateFloat(1.5707964f));
    scope->p_RegisterGlobal("sin", c_SineDelegate::m_Instance());
    // The name bound here is separate from the one p_Exec2 passes to the count check, so a rename
    // must change both or errors will report the old name.
    scope->p_Register("cos", c_CosineDelegate::m_Instance());
    scope->p_Register("tan", c_TangentDelegate::m_Instance());
    scope->p_Register("asin", c_ArcSineDelegate::m_Instance());
    scope->p_Register("acos", c_ArcCosineDelegate::m_Instance());
    scope->p_Register("atan", c_ArcTangentDelegate::m_Instance());
    scope->p_Register("atan2", c_ArcTangent2Delegate::m_Instance());
    scope->p_Register("sinr", c_SineRadianDelegate::m_Instance());
    scope->p_Register("cosr", c_CosineRadianDelegate::m_Instance());
    scope->p_Register("tanr", c_TangentRadianDelegate::m_Instance());
    scope->p_Register("asinr", c_ArcSineRadianDelegate::m_Instance());
    scope->p_Register("acosr", c_ArcCosineRadianDelegate::m_Instance());
    scope->p_Register("atanr", c_ArcTangentRadianDelegate::m_Instance());
    scope->p_Register("atan2r", c_ArcTangent2RadianDelegate::m_Instance());
    scope->p_Register("sqrt", c_SquareRootDelegate::m_Instance());
    scope->p_Register("floor", c_FloorDelegate::m_Instance());
    scope->p_Register("ceil", c_CeilingDelegate::m_Instance());
    scope->p_Register("log", c_LogarithmDelegate::m_Instance());
    scope->p_Register("pow", c_PowerOfDelegate::m_Instance());
    scope->p_Register("exp", c_ExponentialDelegate::m_Instance());
    scope->p_Register("sgn", c_SignDelegate::m_Instance());
    scope->p_Register("abs", c_AbsoluteValueDelegate::m_Instance());
    scope->p_Register("min", c_MinimumDelegate::m_Instance());
    scope->p_Register("max", c_MaximumDelegate::m_Instance());
    scope->p_Register("clamp", c_ClampingDelegate::m_Instance());
}

// Kept apart from the math so that a host can install either set alone. Scopes given these share
// one seed, so seed called in one affects the others.
void bb_mcbvostle_MCRegisterVostleRandom(c_VMScope* scope) {
    scope->p_Register("seed", c_RandomSeedDelegate::m_Instance());
    scope->p_Register("rnd", c_RandomDelegate::m_Instance());
    scope->p_Register("rand", c_RandomIntDelegate::m_Instance());
}

// The two sets have no name in common, so neither call replaces what the other bound.
void bb_mcbvostle_MCRegisterVostle(c_VMScope* scope) {
    bb_mcbvostle_MCRegisterVostleMath(scope);
    bb_mcbvostle_MCRegisterVostleRandom(scope);
}

// Leaves the scope untouched, so it can be called before or after the other registrars.
void bb_mcbvostle_MCRegisterVostleLang(c_VMScope*) {}
