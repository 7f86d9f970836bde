// The math and random built-ins that hosts install in the scopes of their
// choosing, and the argument-count check every host function makes first.
#pragma once

#include <string>

#include "script/value.h"

// Returns when min <= count and (max is -1 or count <= max); otherwise the
// general fatal error "<name> has too few parameters. Minimum is <min>" or
// "... too many parameters. Maximum is <max>" (an untrusted run ends instead).
void bb_mcbfunc_EnsureParamLength(const c_VMArgs& arguments, int32_t min, int32_t max, const std::string& name);

// PI, TWOPI, HALFPI; "sin" in the root scope once; the other math functions here.
void bb_mcbvostle_MCRegisterVostleMath(c_VMScope* scope);
// seed, rnd, rand.
void bb_mcbvostle_MCRegisterVostleRandom(c_VMScope* scope);
// Both of the above.
void bb_mcbvostle_MCRegisterVostle(c_VMScope* scope);
// Nothing.
void bb_mcbvostle_MCRegisterVostleLang(c_VMScope* scope);

constexpr float bb_mcbvostle_D2R = 0.017453292f;
constexpr float bb_mcbvostle_R2D = 57.29578f;

// One class per built-in, each with one shared instance.
#define VT_ZUZEV_BUILTIN(Class)                                                       \
    class Class : public c_Object, public virtual c_IVMDelegate {                     \
    public:                                                                           \
        static Ref<Class> m_g_Instance;                                               \
        static Ref<Class> m_Instance();                                               \
        Ref<c_VMValue> p_Exec2(c_VMScope* scope, const c_VMArgs& arguments) override; \
    };

VT_ZUZEV_BUILTIN(c_CosineDelegate)
VT_ZUZEV_BUILTIN(c_TangentDelegate)
VT_ZUZEV_BUILTIN(c_ArcSineDelegate)
VT_ZUZEV_BUILTIN(c_ArcCosineDelegate)
VT_ZUZEV_BUILTIN(c_ArcTangentDelegate)
VT_ZUZEV_BUILTIN(c_ArcTangent2Delegate)
VT_ZUZEV_BUILTIN(c_SineRadianDelegate)
VT_ZUZEV_BUILTIN(c_CosineRadianDelegate)
VT_ZUZEV_BUILTIN(c_TangentRadianDelegate)
VT_ZUZEV_BUILTIN(c_ArcSineRadianDelegate)
VT_ZUZEV_BUILTIN(c_ArcCosineRadianDelegate)
VT_ZUZEV_BUILTIN(c_ArcTangentRadianDelegate)
VT_ZUZEV_BUILTIN(c_ArcTangent2RadianDelegate)
VT_ZUZEV_BUILTIN(c_SquareRootDelegate)
VT_ZUZEV_BUILTIN(c_FloorDelegate)
VT_ZUZEV_BUILTIN(c_CeilingDelegate)
VT_ZUZEV_BUILTIN(c_LogarithmDelegate)
VT_ZUZEV_BUILTIN(c_PowerOfDelegate)
VT_ZUZEV_BUILTIN(c_ExponentialDelegate)
VT_ZUZEV_BUILTIN(c_SignDelegate)
VT_ZUZEV_BUILTIN(c_AbsoluteValueDelegate)
VT_ZUZEV_BUILTIN(c_MinimumDelegate)
VT_ZUZEV_BUILTIN(c_MaximumDelegate)
VT_ZUZEV_BUILTIN(c_ClampingDelegate)
VT_ZUZEV_BUILTIN(c_RandomSeedDelegate)
VT_ZUZEV_BUILTIN(c_RandomDelegate)
VT_ZUZEV_BUILTIN(c_RandomIntDelegate)

#undef VT_ZUZEV_BUILTIN

// sin is bound as a shared host-function value (it goes into the root scope).
class c_SineDelegate : public c_Object, public virtual c_IVMDelegate {
public:
    static Ref<c_VMValue> m_g_Instance;
    static Ref<c_VMValue> m_Instance();
    Ref<c_VMValue> p_Exec2(c_VMScope* scope, const c_VMArgs& arguments) override;
};
