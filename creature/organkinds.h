// The organ kinds, each in its own files: the sensing kinds, the jet, the
// harpoon, the balloon, the larynx, the aesthetic organ, and the feeding
// and grabbing kinds (mouth, tooth, sucker).
//
// Every kind is one row of one table (organkinds.cpp): the name a file or
// script gives it, how it is made, the role of its relay neuron, and the
// members it saves in its organ object with how the creature file reader
// checks them. The factory, the creature file reader and the renaming of
// relay neurons all ask the table, so a new kind is a row there and its own
// class.
#pragma once

#include <string>
#include <vector>

#include "core/json.h"
#include "creature/organ.h"
#include "creature/organaesthetic.h"
#include "creature/organballoon.h"
#include "creature/organfeed.h"
#include "creature/organgrab.h"
#include "creature/organharpoon.h"
#include "creature/organjet.h"
#include "creature/organlarynx.h"
#include "creature/organsense.h"

// How the creature file reader checks a member an organ saves.
enum class c_OrganMemberCheck {
    kFlag,    // true or false
    kNumber,  // a finite number within the file's coordinate range
};

struct c_OrganMember {
    const char* m_key;
    c_OrganMemberCheck m_check;
};

class c_OrganKind {
public:
    // Makes a new organ of the kind; given the organ's lower-case name.
    using t_Maker = Ref<c_Organ> (*)(const std::string& name);
    // Whether a lower-case name is one of a family of names.
    using t_Family = bool (*)(const std::string& name);

    // The lower-case name saved as "type"; for a family, the start its
    // names share.
    std::string m_name;
    t_Maker m_make;
    // The role of its relay neuron; null for a kind without one.
    const c_RelayRole* m_role;
    // The members the kind reads and writes besides "type" and "cell".
    std::vector<c_OrganMember> m_members;
    // A kind of many names (the larynx kinds, one a call) answers by this
    // test; null for a kind of one name.
    t_Family m_family = nullptr;

    // Every kind, in the order names are matched: kinds of one name first.
    static const std::vector<c_OrganKind>& m_All();
    // The kind of a lower-case name, or null when none makes it.
    static const c_OrganKind* m_Find(const std::string& name);
    // Every member some kind saves, each once, in the order of the table.
    static const std::vector<c_OrganMember>& m_SavedMembers();
};
