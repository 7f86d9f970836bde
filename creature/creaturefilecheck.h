// The checks of the creature file reader (creaturefile.h): the ranges its
// numbers keep, the defaults of what a file leaves out, and the check that
// reads one member of an element and keeps the first reason a file fails.
// Only the creature file's own files include this header.
#pragma once

#include <box2d/box2d.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"
#include "creature/creaturefile.h"

class c_JsonArray;
class c_JsonObject;
class c_JsonValue;

// Defaults of a part that the file leaves out; the writer leaves out what
// equals them.
struct c_CreatureFileDefaults {
    static constexpr float m_DENSITY = 0.05f;
    static constexpr float m_FRICTION = 0.2f;
    static constexpr float m_RESTITUTION = 0.6f;
    static constexpr float m_RED = 0.79f;
    static constexpr float m_GREEN = 0.75f;
    static constexpr float m_BLUE = 0.66f;
    static constexpr float m_FREEDOM = 180.0f;
};

// A range a number of the file must keep, and why it ends there; a number
// outside is refused with both.
struct c_CreatureFileRange {
    double m_lo, m_hi;
    const char* m_why;
};

// Where in the file a member sits, as a reason names it: a text, or an
// item of something ("body part 3" + " light " + 7). It is put into words
// only when a reason needs it, so a file of many items is read without
// writing out where each one sits.
class c_CreatureFileWhere {
public:
    c_CreatureFileWhere(const std::string& text) : m_outer(&text) {}  // NOLINT: a text names its place as it is
    c_CreatureFileWhere(const std::string& outer, const char* item, int32_t index)
        : m_outer(&outer), m_item(item), m_index(index) {}
    std::string p_Text() const;

private:
    const std::string* m_outer;
    const char* m_item = nullptr;
    int32_t m_index = 0;
};

// The reader first turns every element into plain records, checking kinds,
// ranges and references; only a file that passes all of it is built. Each
// read gives the default when the key is missing; a member of the wrong
// kind or out of its range fails the check, and the first failure's reason
// is the one kept.
class c_CreatureFileCheck {
public:
    using CF = c_CreatureFile;
    using Range = c_CreatureFileRange;
    static inline const Range m_COORD{-CF::m_MAX_COORD, CF::m_MAX_COORD, "farther is surely a damaged file"};
    static inline const Range m_SIZE{-CF::m_MAX_SIZE, CF::m_MAX_SIZE,
                                     "larger parts and longer levers overflow the physics"};
    static inline const Range m_LENGTH{0.0, CF::m_MAX_SIZE, "a muscle is no longer than the largest part size"};
    static inline const Range m_DENSITY{
        CF::m_MIN_DENSITY, CF::m_MAX_DENSITY,
        "a part's density sets its mass, and lighter or heavier parts overflow the physics"};
    static inline const Range m_FRICTION{0.0, CF::m_MAX_FRICTION, "a stronger friction holds no firmer"};
    static inline const Range m_RESTITUTION{0.0, CF::m_MAX_RESTITUTION, "a livelier bounce gains speed"};
    static inline const Range m_DRAG{0.0, CF::m_MAX_DRAG, "stronger drag overshoots in one step"};
    static inline const Range m_BUOYANCY{-CF::m_MAX_BUOYANCY, CF::m_MAX_BUOYANCY,
                                         "a stronger lift flings light parts out of the physics"};
    static inline const Range m_SPRING{0.0, CF::m_MAX_SPRING, "a stronger hinge spring overflows the physics"};
    static inline const Range m_FREEDOM{0.0, CF::m_MAX_FREEDOM, "a hinge turns at most a whole turn either way"};
    static inline const Range m_MUSCLE_HZ{0.0, CF::m_MAX_MUSCLE_HZ, "the fixed step cannot follow a faster spring"};
    static inline const Range m_DAMPING_RATIO{0.0, CF::m_MAX_DAMPING_RATIO, "a muscle is at most this overdamped"};
    static inline const Range m_COLOUR{-1.0, 1.0, "a colour channel is at most 1"};
    static inline const Range m_ID{-2147483648.0, 2147483648.0, "an id is a 32-bit number"};

    std::string m_reason;

    bool p_Ok() const { return m_reason.empty(); }
    bool p_Fail(const std::string& why);

    // A whole number in 32 bits, or def when the key is missing.
    int32_t p_Int(const c_JsonObject& o, const std::string& key, int32_t def, const c_CreatureFileWhere& where);
    // The same for a member already looked up (null when missing), for
    // items read by one walk over their members.
    int32_t p_IntOf(const c_JsonValue* v, const std::string& key, int32_t def, const c_CreatureFileWhere& where);
    float p_FloatOf(const c_JsonValue* v, const std::string& key, float def, const c_CreatureFileWhere& where,
                    const Range& range = m_COORD);
    bool p_BoolOf(const c_JsonValue* v, const std::string& key, bool def, const c_CreatureFileWhere& where);
    // A finite number within the range, or def when the key is missing.
    float p_Float(const c_JsonObject& o, const std::string& key, float def, const c_CreatureFileWhere& where,
                  const Range& range = m_COORD);
    float p_Number(const Ref<c_JsonValue>& v, const c_CreatureFileWhere& what, const Range& range = m_COORD);
    bool p_Bool(const c_JsonObject& o, const std::string& key, bool def, const c_CreatureFileWhere& where);
    std::string p_Text(const c_JsonObject& o, const std::string& key, const std::string& def,
                       const c_CreatureFileWhere& where);
    // An array under the key (null when missing); another kind fails.
    Ref<c_JsonArray> p_Array(const c_JsonObject& o, const std::string& key, const c_CreatureFileWhere& where);
    // Pairs of numbers; an odd count or too many fails.
    std::vector<b2Vec2> p_Points(const Ref<c_JsonArray>& a, const c_CreatureFileWhere& what, size_t maxPoints);

private:
    // The number checked against the range; what names it (with the key,
    // when given) only in a reason.
    float p_NumberOf(const c_JsonValue* v, const c_CreatureFileWhere& what, const std::string* key, const Range& range);
};

// How the reader names a body part, a joint and a muscle in its reasons.
std::string bb_creaturefile_PartWhere(int32_t i);
std::string bb_creaturefile_JointWhere(int32_t i);
std::string bb_creaturefile_MuscleWhere(int32_t i);
