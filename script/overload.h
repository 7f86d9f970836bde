// Operator interfaces a host object's class may implement so that scripts
// can apply operators to it (the host object being the left operand).
#pragma once

#include "script/value.h"

// Expands to an abstract class whose p_Operate takes a scope and the right operand; the left
// operand is the object itself. The signature is the same in the binary interfaces, so by the
// rules of C++ a class that derives from two of them and declares one p_Operate overrides both
// with it. Different behaviour per operator then needs a separate base class for each.
#define VT_ZUZEV_BINARY_OVERLOAD(Name)                                                       \
    class Name {                                                                             \
    public:                                                                                  \
        virtual ~Name() = default;                                                           \
        virtual Ref<c_VMValue> p_Operate(c_VMScope* scope, const Ref<c_VMValue>& right) = 0; \
    };
// Without a right operand the parameter list differs from the binary form, so a class can hold
// both kinds of p_Operate side by side as overloads.
#define VT_ZUZEV_UNARY_OVERLOAD(Name)                           \
    class Name {                                                \
    public:                                                     \
        virtual ~Name() = default;                              \
        virtual Ref<c_VMValue> p_Operate(c_VMScope* scope) = 0; \
    };

// These types have the same shape but are unrelated, so the type alone tells which operator is
// meant. The macro supplies the closing semicolon.
VT_ZUZEV_BINARY_OVERLOAD(c_IVMOverloadPlus)
VT_ZUZEV_BINARY_OVERLOAD(c_IVMOverloadMinus)
VT_ZUZEV_BINARY_OVERLOAD(c_IVMOverloadDivBy)
VT_ZUZEV_BINARY_OVERLOAD(c_IVMOverloadIntDivBy)
VT_ZUZEV_BINARY_OVERLOAD(c_IVMOverloadTimes)
VT_ZUZEV_BINARY_OVERLOAD(c_IVMOverloadModulo)
VT_ZUZEV_BINARY_OVERLOAD(c_IVMOverloadIntModulo)
VT_ZUZEV_BINARY_OVERLOAD(c_IVMOverloadLessThan)
VT_ZUZEV_BINARY_OVERLOAD(c_IVMOverloadGreaterThan)
VT_ZUZEV_BINARY_OVERLOAD(c_IVMOverloadLessThanEqual)
VT_ZUZEV_BINARY_OVERLOAD(c_IVMOverloadGreaterThanEqual)
VT_ZUZEV_BINARY_OVERLOAD(c_IVMOverloadEqual)
VT_ZUZEV_BINARY_OVERLOAD(c_IVMOverloadNotEqual)
VT_ZUZEV_BINARY_OVERLOAD(c_IVMOverloadBitwiseOr)
VT_ZUZEV_BINARY_OVERLOAD(c_IVMOverloadBitwiseAnd)
VT_ZUZEV_BINARY_OVERLOAD(c_IVMOverloadBitwiseXor)
VT_ZUZEV_BINARY_OVERLOAD(c_IVMOverloadShr)
VT_ZUZEV_UNARY_OVERLOAD(c_IVMOverloadNegate)
VT_ZUZEV_UNARY_OVERLOAD(c_IVMOverloadBoolNot)
VT_ZUZEV_UNARY_OVERLOAD(c_IVMOverloadBitwiseNot)
VT_ZUZEV_UNARY_OVERLOAD(c_IVMOverloadPreIncrement)
VT_ZUZEV_UNARY_OVERLOAD(c_IVMOverloadPreDecrement)
VT_ZUZEV_UNARY_OVERLOAD(c_IVMOverloadPostIncrement)
VT_ZUZEV_UNARY_OVERLOAD(c_IVMOverloadPostDecrement)

#undef VT_ZUZEV_BINARY_OVERLOAD
#undef VT_ZUZEV_UNARY_OVERLOAD
