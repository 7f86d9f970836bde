// Built-in host functions of every script: typeof and print.
#pragma once

#include "script/value.h"

class c_TypeOfDelegate : public c_Object, public virtual c_IVMDelegate {
public:
    static Ref<c_VMValue> m_g_Instance;
    // The host-function value bound as "typeof".
    static Ref<c_VMValue> m_Instance();
    static std::string m_TypeToText(int32_t kind) { return bb_zuzev_TypeName(kind); }
    Ref<c_VMValue> p_Exec2(c_VMScope* scope, const c_VMArgs& arguments) override;
};

class c_PrintDelegate : public c_Object, public virtual c_IVMDelegate {
public:
    static Ref<c_VMValue> m_g_Instance;
    // The host-function value bound as "print".
    static Ref<c_VMValue> m_Instance();
    // The line print writes for these arguments.
    static std::string m_Line(const c_VMArgs& arguments);
    Ref<c_VMValue> p_Exec2(c_VMScope* scope, const c_VMArgs& arguments) override;
};
