#pragma once

#include <string>
#include <vector>

#include "core/object.h"

class c_Sound;

// A few interchangeable sounds, one handed out at random.
class c_SoundMenu : public c_Object {
public:
    std::vector<std::string> m_paths;

    static Ref<c_SoundMenu> m_new();
    void p_Add41(const std::string& path, bool preload);
    Ref<c_Sound> p_Get4();
};
