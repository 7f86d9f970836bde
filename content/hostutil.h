// Small helpers shared by the content script hosts.
#pragma once

#include <string>

#include "core/object.h"
#include "script/runtime.h"
#include "script/scope.h"
#include "script/value.h"

// A host function that hands the script its host object.
class c_RegistrarDelegate : public c_Object, public virtual c_IVMDelegate {
public:
    Ref<c_Object> m_host;
    explicit c_RegistrarDelegate(Ref<c_Object> host) : m_host(std::move(host)) {}
    Ref<c_VMValue> p_Exec2(c_VMScope*, const c_VMArgs&) override { return c_VMValue::m_CreateObject(m_host); }
};

// The cleaning every cell and channel source gets before it is hashed and
// compiled: single quotes become double quotes, CR and TAB go, "&" becomes
// "and", and "//" comments are cut, the lines joined into one.
std::string bb_contenthost_Clean(const std::string& text);

// The limits of an untrusted content script run.
const c_VMLimits& bb_contenthost_Limits();
// Compiles the text on the process-wide machine; untrusted text is checked
// and null (with *error set) when it is refused.
Ref<c_VMScope> bb_contenthost_Compile(const std::string& text, bool untrusted, std::string* error);
// Runs a compiled script; false (with *error) when an untrusted run fails.
// The script's own variables are cleared afterwards: they may refer back to
// the host, and every run starts the script from its beginning.
bool bb_contenthost_Run(const Ref<c_VMScope>& scope, bool untrusted, std::string* error);

float bb_contenthost_Number(const c_VMArgs& a, size_t i);
std::string bb_contenthost_Text(const c_VMArgs& a, size_t i);
bool bb_contenthost_IsNumber(const c_VMArgs& a, size_t i);
