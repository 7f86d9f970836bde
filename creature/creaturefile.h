// The creature file: one whole creature (body, brain and the scripts it
// depends on) as one JSON array of ten elements:
//
//   [0] joints, motor-unit joints included   [5] cell scripts
//   [1] springs                              [6] ion channel scripts
//   [2] body parts, parents before children  [7] light scripts
//   [3] muscles with their motor units       [8] metadata (version, name)
//   [4] brain biobits                        [9] photophores (optional)
//
// Body parts, joints and muscles refer to each other by index: a part's
// "parent" and "orgid" are part indexes (positions in [2]), a part's "body"
// and a joint's "A" and "B" are body indexes, a spring's and a motor unit's
// "id" are joint indexes (positions in [0]). Floats are brought to four
// decimals before they are written, so load, save gives back the text that
// was loaded.
//
// A creature file comes from anywhere (the pool, eggs, other players), so the
// reader trusts nothing in it: every element's kind, every index and id and
// every number is checked before anything is built, and its scripts run
// untrusted. A file that fails any check, or whose carried script does not
// compile or fails when it runs, is refused as a whole: the reader gives
// null and the reason (also logged), and nothing of it stays in the dish or
// in the script caches. One thing is left out instead of refused: an organ
// whose "type" names a kind this game does not know (a file from a newer
// game). The organ factory logs it, and the parts that carry or share it
// load without an organ; its other members are not judged.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/object.h"

class c_Branch;
class c_Creature;
class c_DishEngine;
class c_JsonArray;
class c_JsonObject;
class c_Limb;
class c_Muscle;
class c_Organ;

// How many of each thing the reader bounds a creature's file holds, or an
// edit would add to it.
struct c_CreatureFileTally {
    int32_t m_parts = 0;
    int32_t m_joints = 0;  // motor units included
    int32_t m_muscles = 0;
    int32_t m_photophores = 0;

    c_CreatureFileTally& operator+=(const c_CreatureFileTally& more);
    bool operator==(const c_CreatureFileTally&) const = default;
};

class c_CreatureFile {
public:
    static inline const std::string m_VERSION = "0.7.16";
    // Elements of a whole file; readers need the first nine.
    static constexpr int32_t m_ELEMENTS = 10;
    static constexpr int32_t m_MIN_ELEMENTS = 9;
    static constexpr int32_t m_JOINTS = 0;
    static constexpr int32_t m_SPRINGS = 1;
    static constexpr int32_t m_PARTS = 2;
    static constexpr int32_t m_MUSCLES = 3;
    static constexpr int32_t m_BIOBITS = 4;
    static constexpr int32_t m_CELL_SCRIPTS = 5;
    static constexpr int32_t m_CHANNEL_SCRIPTS = 6;
    static constexpr int32_t m_LIGHT_SCRIPTS = 7;
    static constexpr int32_t m_METADATA = 8;
    static constexpr int32_t m_PHOTOPHORES = 9;

    // Limits a file must keep: a creature beyond them is refused rather
    // than built slowly into the dish. The body editor keeps every creature
    // within them (m_PastLimits), so each file the game writes is read back.
    static constexpr int32_t m_MAX_PARTS = 256;
    static constexpr int32_t m_MAX_PIECES = 32;  // convex pieces of one part
    static constexpr int32_t m_MAX_JOINTS = 1024;
    static constexpr int32_t m_MAX_MUSCLES = 256;
    static constexpr int32_t m_MAX_MARKS = 256;   // muscle marks of one part
    static constexpr int32_t m_MAX_LIGHTS = 256;  // lights of one part
    static constexpr int32_t m_MAX_SCRIPTS = 1024;
    static constexpr int32_t m_MAX_PHOTOPHORES = 256;
    // Largest coordinate, length or angle a file may hold (world pixels or
    // degrees); farther is surely a damaged file and would upset the physics.
    static constexpr float m_MAX_COORD = 100000.0f;

    // The physical numbers of a file keep to these ranges; a number outside
    // is refused with its range and the reason. The physics steps a part by
    // forces that do not scale with its mass (water drag, buoyancy, jets,
    // currents) and solves its joints over sums and products of masses,
    // inertias and lever arms, all in floats: one hostile number is enough
    // to carry a step beyond the float range, and the part's position turns
    // NaN at once (a density of 1e-30 does so on the first step, and so does
    // a part 100000 pixels wide at density 10). The shipped test creatures
    // stay finite for ten seconds at every corner of these ranges. Extremes
    // of several numbers at once (a tiny, light part far from its
    // neighbours) can still leave the float range; the physics engine kills
    // such a creature in play (c_PhysicsEngine).
    //
    // Density sets a part's mass (density times its area in pixels): below
    // the lower bound the water's push on it overflows, above the upper one
    // a large part's inertia does (the game's own parts use 0.03 to 0.1).
    static constexpr double m_MIN_DENSITY = 0.001;
    static constexpr double m_MAX_DENSITY = 100.0;
    // Outline, hull and muscle-mark coordinates, a round part's radius,
    // joint anchors, a part's offset from its parent and muscle lengths, in
    // pixels: inertia grows with the fourth power of a part's size and
    // joints act through their anchors' lever arms.
    static constexpr double m_MAX_SIZE = 2000.0;
    // A friction coefficient above 1 already holds as firmly as any; beyond
    // this one only multiplies contact impulses.
    static constexpr double m_MAX_FRICTION = 10.0;
    // Above 1 every bounce gives the part more speed than it came with.
    static constexpr double m_MAX_RESTITUTION = 1.0;
    // Drag pushes against the speed squared once per step: far above the
    // game's values (0 to 1.6) one step's push overshoots and reverses the
    // part ever harder.
    static constexpr double m_MAX_DRAG = 100.0;
    // Buoyancy either way (a balloon sinks with a negative one): the lift is
    // buoyancy times the area, whatever the part weighs.
    static constexpr double m_MAX_BUOYANCY = 100.0;
    // A hinge spring's stiffness and damping: the limb drawings' strongest
    // hinge has 450000.
    static constexpr double m_MAX_SPRING = 1000000.0;
    // A hinge's freedom in degrees either way of its rest angle: at most a
    // whole turn, and never negative (its lower limit would lie above its
    // upper one).
    static constexpr double m_MAX_FREEDOM = 360.0;
    // A muscle spring's frequency: at 60 steps a second the physics cannot
    // follow a spring faster than 30 Hz, which then only overshoots.
    static constexpr double m_MAX_MUSCLE_HZ = 30.0;
    // A muscle spring's damping ratio (1 is critical damping).
    static constexpr double m_MAX_DAMPING_RATIO = 100.0;

    // Physics joint kinds as written in "t".
    static constexpr int32_t m_JOINT_REVOLUTE = 1;
    static constexpr int32_t m_JOINT_DISTANCE = 3;
    static constexpr int32_t m_JOINT_WELD = 8;

    // ------------------------------------------------------------ writing
    // The ten-element array of the creature as it is now. A creature without
    // body parts cannot be saved: its part element stays empty and the
    // failure is logged.
    static Ref<c_JsonArray> m_SaveToJsonObject(c_Creature& creature);
    // Its compact text (always starting with "["), as m_ToJsonText writes it.
    static std::string m_SaveToJson(c_Creature& creature);
    // The text form of a creature array: its compact JSON text, where every
    // "$" that comes before a "q" or a "Q" (only ever inside a string) is
    // written as the JSON escape \u0024. So the text holds neither "$q" nor
    // "$Q", the reader's quote escapes leave it alone, and every string
    // reads back as it was, whatever it holds.
    static std::string m_ToJsonText(const Ref<c_JsonArray>& array);

    static Ref<c_JsonArray> m_JointsToJsonArray(const std::vector<b2Joint*>& joints,
                                                const std::vector<b2Body*>& bodies);
    static Ref<c_JsonArray> m_SpringsToJsonArray(const std::vector<b2Joint*>& joints);
    static Ref<c_JsonArray> m_BranchesToJsonArray(const std::vector<Ref<c_Branch>>& branches,
                                                  const std::vector<b2Body*>& bodies);
    static Ref<c_JsonArray> m_MusclesToJsonArray(const std::vector<Ref<c_Muscle>>& muscles,
                                                 const std::vector<b2Joint*>& joints);
    static Ref<c_JsonArray> m_MetadataToJsonArray(const std::string& name);
    // The organ object: "type", "cell" when it has a neuron, its kind's keys.
    static Ref<c_JsonObject> m_OrganToJson(c_Organ& organ);

    // ------------------------------------------------------------ limits
    // What the writer would write of the creature now.
    static c_CreatureFileTally m_Tally(c_Creature& creature);
    // What latching the limb onto a creature adds: its parts, the weld onto
    // the target, its own joints, its pre-built muscles and their units.
    static c_CreatureFileTally m_LatchTally(const c_Limb& limb);
    // "" while a creature of the first tally with the second added stays
    // within the limits; otherwise the message for the player that names
    // the first limit it would pass.
    static std::string m_PastLimits(const c_CreatureFileTally& now, const c_CreatureFileTally& added);
    // The same for one more light on a part that holds this many, and for a
    // muscle unit between marks this far apart (world pixels): a muscle's
    // length is bounded like a part's size.
    static std::string m_PastLightLimit(int32_t lightsOnThePart);
    static std::string m_PastMuscleLength(float length);

    // ------------------------------------------------------------ reading
    // A new creature of the dish built from the array, or null with the
    // reason in *reason (when given) and a logged line. The caller adds the
    // creature to the dish, places and names it. The creature keeps the
    // array as its saved snapshot (motor-unit joint objects get "muscle":
    // true); a refused file leaves the array exactly as it came.
    static Ref<c_Creature> m_LoadFromJsonArray(const Ref<c_JsonArray>& array, c_DishEngine* dish,
                                               std::string* reason = nullptr);
    // The text form: once trimmed (m_Trimmed) it must begin with "["; a text
    // holding "$q" has every "$q" read as a double quote and every "$Q" as a
    // single quote.
    static Ref<c_Creature> m_LoadFromJson(const std::string& text, c_DishEngine* dish, std::string* reason = nullptr);
    // The text without what an editor may put around the array: a UTF-8
    // byte-order mark at the start, and white space (space, tab, CR, LF)
    // before the first and after the last other character. JSON allows the
    // white space; the mark is what the text loader drops from a file too.
    static std::string_view m_Trimmed(std::string_view text);
    // The text with the "$q" / "$Q" escapes undone (unchanged without "$q").
    static std::string m_Unescape(const std::string& text);
    // Whether the array reads back as a creature: "" when the checked reader
    // builds it, else the reader's reason. It is judged as a load's build
    // judges it, through the build's own steps, without building it
    // (creaturefilereadback.h), and leaves nothing behind: no creature, no
    // cached script the file carried, the game's dice where they stood and
    // the array as it came. The reason is not logged here: the caller says
    // what it was checking.
    static std::string m_ReadBack(const Ref<c_JsonArray>& array);
    // The check keeps what each run of a cell script it judged came to, by
    // the script's text and what the run could read, so a file that differs
    // from one checked before in its body only runs no cell script again.
    // Forgets them all (for a measure of the first check of a file).
    static void m_ForgetCellScriptRuns();

    // ------------------------------------------------------------ comparing
    // The file's compact text without the marks the reader gives the joint
    // objects of motor units ("muscle": true): they change nothing of the
    // creature, so a file and the same file once read give one text.
    static std::string m_UnmarkedText(const c_JsonArray& file);
    // The text as far as it tells the creature the player sees: unmarked,
    // the metadata emptied (the version, and the name, which whoever builds
    // the creature gives it) and each group of lights' ids in ascending
    // order (the reader takes a group's lights part by part; all shine
    // alike).
    static std::string m_ComparableText(const c_JsonArray& file);
    // Whether two comparable texts tell the same creature: every number
    // within a hair of the other (a creature built from a file settles its
    // joints in the dish's first steps by a few ten-thousandths, which the
    // player cannot see, and a part's angle a hair below 0 is written a
    // hair below 360), everything else alike. An empty text is no creature.
    static bool m_SameCreature(const std::string& a, const std::string& b);

    // The creature written as its saved snapshot (m_savedJson), each part
    // taking its body index in it (c_Branch::m_fileBodyIndex, as the reader
    // gives it), so a part lost later can be told in the snapshot.
    static void m_RecordSaved(c_Creature& creature);
    // Refreshes the brain elements [4] to [6] of the creature's saved
    // snapshot from its brain now, as a live creature's brain edit is
    // recorded: the body elements stay as saved (not the moving, perhaps
    // grown body; a saved snapshot without photophores gets an empty
    // photophore element), less the parts the creature has lost since and
    // what hung on them, and no organ, muscle or photophore names a cell the
    // brain no longer has. So the refreshed file is the creature as it is
    // and reads back. False, and nothing changed, without a saved snapshot
    // or a living part.
    static bool m_UpdateSavedBrain(c_Creature& creature);
};
