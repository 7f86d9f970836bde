// creaturemaker: writes the test creatures of data/creatures/ with the game's
// own body parts, organs, muscles and shipped cell scripts, through the
// game's creature file writer. Run by hand when the creature file changes:
//
//   creaturemaker OUTFOLDER [NAME]...
//
// With names, only those files are written (NAME.json). Each file carries
// the shipped text of every script it holds, so when a shipped cell or
// channel script changes, write them all again: a file with an older text
// under a script's key refuses the next file loaded after it that carries
// the new one (the creature file tests load every shipped creature after
// every other).
//
// "drifter.json": a core, a body on a sprung hinge with a muscle across it,
// and a tail welded to the body that carries a jet; its jet's motor neuron
// rests, so it only drifts. "jetter.json": the same creature whose jet
// neuron carries one more ion channel in the file, a steady drive that keeps
// it firing, so the jet pushes. Each file is written as the writer gives it
// back after a load, so loading and saving it gives the same text.
//
// The racers of the Kelp Race, "racer_dart.json", "racer_kelpie.json",
// "racer_minnow.json" and "racer_sprat.json": a rigid body (a head and one or
// two tails welded behind it, to its left) whose tails carry driven jets
// turned to push it head first, to the right of the screen, so each swims a
// straight lane by itself. They differ in the size of their parts, the number
// of jets and the strength of the drive.
//
// "swimmer.json": the creature First Swim's steps build, built as they build
// it with the game's limb and cell types: the blank creature's core, the
// palette's jet fixed straight out on its right as the body editor's limb
// tool fixes it, a pacemaker painted beside the jet's motor neuron and a
// synapse of the connect tool's type from it onto that neuron. It swims to
// the left, where First Swim's beacon lies.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "content/biobitgenerator.h"
#include "content/cellscripts.h"
#include "content/neurohosts.h"
#include "core/angles.h"
#include "core/json.h"
#include "core/text.h"
#include "core/wholefile.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "creature/limb.h"
#include "creature/limbtypes.h"
#include "creature/muscle.h"
#include "creature/organ.h"
#include "geom/maths.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/synapse.h"
#include "scene2d/polygon.h"

namespace {

// The drive: always open, letting in enough sodium to hold the cell above
// its spike threshold.
std::string driveChannel(int32_t conductance) {
    return "var channel = registerchannel();channel.name = \"Drive\";channel.longname = \"Steady drive\";"
           "channel.desc = \"Always open: holds the cell above its threshold, so it fires steadily.\";"
           "channel.start_open();channel.set_conductance(ion_na, " +
           bb_text_FromInt(conductance) + ");";
}
const int32_t kDrive = 20;

Ref<c_Polygon> outline(std::initializer_list<float> xy) {
    t_Vector2List v;
    for (auto it = xy.begin(); it != xy.end(); it += 2) v.push_back(c_Vector2::m_new2(*it, *(it + 1)));
    return c_Polygon::m_new(v, {1.0f, 1.0f, 1.0f}, 1.0f);
}

Ref<c_Creature> build(c_DishEngine* dish, const std::string& name) {
    Ref<c_Creature> cr = c_Creature::m_new(dish);
    cr->m_name = name;
    Ref<c_Brain> brain = cr->m_brain;
    if (brain->m_ganglia.empty()) brain->p_SetCurrentGanglion(brain->p_AddNewGanglion());
    b2World* world = dish->m_physics->m_world.get();

    Ref<c_BranchPoly> core = c_BranchPoly::m_Create(
        world, b2Vec2(0.0f, 0.0f), 0.0f, {outline({-7, -12, 7, -12, 14, 0, 7, 12, -7, 12, -14, 0})}, nullptr, nullptr);
    cr->p_AddBranch(core);
    cr->m_core = core.get();

    Ref<c_BranchPoly> body = c_BranchPoly::m_Create(world, b2Vec2(0.0f, 24.0f), 0.0f,
                                                    {outline({-10, -9, 10, -9, 10, 9, -10, 9})}, nullptr, nullptr);
    body->p_SetParent2(core.get(), false);
    c_ZelColor blue;
    blue.m_rgb->p_Set20(0.3f, 0.5f, 0.8f);
    body->p_SetColor5(blue);
    cr->p_AddBranch(body);

    Ref<c_BranchPoly> tail =
        c_BranchPoly::m_Create(world, b2Vec2(0.0f, 40.0f), 0.0f, {outline({-8, -6, 8, -6, 0, 10})}, nullptr, nullptr);
    tail->p_SetParent2(body.get(), false);
    cr->p_AddBranch(tail);
    c_Limb::m_CreateAdHoc(dish, {body.get(), tail.get()}, {})->m_name = "Ball";

    c_PhysicsEngine& e = *dish->m_physics;
    const b2Vec2 hingeAt(0.0f, 12.0f);
    cr->p_AddJoint(e.p_RevolveSpringBodies(core->m_body, body->m_body, &hingeAt, 2000.0f, 30.0f, 1.0f));
    cr->p_AddJoint(e.p_WeldBodies(body->m_body, tail->m_body));

    core->p_AddMuscleMark(*c_Vector2::m_new2(8.0f, 8.0f));
    body->p_AddMuscleMark(*c_Vector2::m_new2(8.0f, -6.0f));
    Ref<c_Muscle> muscle = c_Muscle::m_new();
    muscle->p_Init15(brain);
    muscle->m_neuronScript = "soma_motor.mc";
    muscle->p_CreateNeuron(90.0f);
    cr->p_AddMuscle(muscle);
    muscle->p_AddMotorUnit(core->m_body, body->m_body, b2Vec2(8.0f, 8.0f), b2Vec2(8.0f, -6.0f));

    Ref<c_Organ> jet = c_Organ::m_Create(dish, tail.get(), "jet", brain, -1);
    jet->m_neuronScript = "soma_motor_jet.mc";
    jet->p_CreateNeuron(180.0f);
    tail->m_organ = jet;
    return cr;
}

// The jet neuron's cell script in the file gets the drive channel.
bool addDrive(c_JsonArray& file, int32_t jetCell, int32_t conductance = kDrive) {
    const std::string drive = driveChannel(conductance);
    const int32_t driveHash = bb_maths_StringHash(drive);
    Ref<c_JsonArray> biobits = file.p_GetArray(c_CreatureFile::m_BIOBITS);
    Ref<c_JsonArray> cells = file.p_GetArray(c_CreatureFile::m_CELL_SCRIPTS);
    Ref<c_JsonArray> channels = file.p_GetArray(c_CreatureFile::m_CHANNEL_SCRIPTS);
    Ref<c_JsonObject> jet;
    for (int32_t i = 0; i < biobits->p_Length(); ++i)
        if (biobits->p_GetObject(i)->p_GetInt("id", 0) == jetCell) jet = biobits->p_GetObject(i);
    if (!jet) return false;
    const int32_t oldHash = jet->p_GetInt("script", 0);
    std::string text;
    for (int32_t i = 0; i < cells->p_Length(); ++i)
        if (cells->p_GetObject(i)->p_GetInt("hash", 0) == oldHash) text = cells->p_GetObject(i)->p_GetString("script");
    const std::string anchor = "cell.add_channel(";
    const size_t at = text.find(anchor);
    if (at == std::string::npos) return false;
    text.insert(at, anchor + bb_text_FromInt(driveHash) + ");");
    auto cellItem = c_JsonObject::m_new();
    cellItem->p_SetInt("hash", bb_maths_StringHash(text));
    cellItem->p_SetString("script", text);
    cells->p_Push(cellItem);
    jet->p_SetInt("script", bb_maths_StringHash(text));
    auto channelItem = c_JsonObject::m_new();
    channelItem->p_SetInt("hash", driveHash);
    channelItem->p_SetString("script", drive);
    // One channel script a hash: a second jet of the same drive shares it.
    bool known = false;
    for (int32_t i = 0; i < channels->p_Length(); ++i)
        if (channels->p_GetObject(i)->p_GetInt("hash", 0) == driveHash) known = true;
    if (!known) channels->p_Push(channelItem);
    return true;
}

// A racer's shape.
struct RacerShape {
    std::string file;
    std::string name;
    float head;     // half the head's length
    float tail;     // half a tail's length
    int32_t jets;   // 1 (one tail behind the head) or 2 (above and below)
    int32_t drive;  // the jets' drive
};

// A head with tails welded behind it (to its left), each tail a jet turned
// half round, so its push (backwards from its own angle) drives the body to
// the right.
Ref<c_Creature> buildRacer(c_DishEngine* dish, const RacerShape& shape, std::vector<int32_t>* jetCells) {
    Ref<c_Creature> cr = c_Creature::m_new(dish);
    cr->m_name = shape.name;
    Ref<c_Brain> brain = cr->m_brain;
    if (brain->m_ganglia.empty()) brain->p_SetCurrentGanglion(brain->p_AddNewGanglion());
    b2World* world = dish->m_physics->m_world.get();
    const float h = shape.head;
    Ref<c_BranchPoly> core = c_BranchPoly::m_Create(
        world, b2Vec2(0.0f, 0.0f), 0.0f,
        {outline({-h, -0.55f * h, 0.4f * h, -0.55f * h, h, 0, 0.4f * h, 0.55f * h, -h, 0.55f * h})}, nullptr, nullptr);
    cr->p_AddBranch(core);
    cr->m_core = core.get();
    c_PhysicsEngine& e = *dish->m_physics;
    const float t = shape.tail;
    const float offsets[2] = {shape.jets == 2 ? -0.3f * h : 0.0f, 0.3f * h};
    for (int32_t i = 0; i < shape.jets; ++i) {
        // Turned half round: the tail's own "forward" points left.
        Ref<c_BranchPoly> tail = c_BranchPoly::m_Create(
            world, b2Vec2(-h - t, offsets[i]), 180.0f,
            {outline({-t, -0.4f * t, t, -0.4f * t, t, 0.4f * t, -t, 0.4f * t})}, nullptr, nullptr);
        tail->p_SetParent2(core.get(), false);
        cr->p_AddBranch(tail);
        cr->p_AddJoint(e.p_WeldBodies(core->m_body, tail->m_body));
        Ref<c_Organ> jet = c_Organ::m_Create(dish, tail.get(), "jet", brain, -1);
        jet->m_neuronScript = "soma_motor_jet.mc";
        jet->p_CreateNeuron(180.0f + 40.0f * static_cast<float>(i));
        tail->m_organ = jet;
        c_Limb::m_CreateAdHoc(dish, {tail.get()}, {})->m_name = "Jet";
        if (jet->m_neuron) jetCells->push_back(jet->m_neuron->m_id);
    }
    return cr;
}

// ---------------------------------------------------------------- the swimmer

// The limb types, loaded one script at a time as the game's start-up loads
// them.
bool loadLimbTypes() {
    for (int32_t i = 0; i < 1000 && !c_LimbGenerator::m_manager->m_loaded; ++i)
        c_LimbGenerator::m_manager->p_UpdateLoading2("limbs");
    return c_LimbGenerator::m_manager->m_loaded;
}

// A limb of the body editor's palette attached as its limb tool attaches it
// with a click in the direction given (degrees, 0 to the right) from the
// part's centre: the click's offset taken out to the snap radius (the part's
// larger side and 3) on the tool's 3 pixel grid, the limb on the part's edge
// nearest that point, turned the offset's way.
c_Limb* attachLimb(c_DishEngine* dish, c_Creature& cr, c_Branch* target, const std::string& type, float degrees) {
    Ref<c_LimbGenerator> generator = c_LimbGenerator::m_Get(type);
    if (!generator || !target) return nullptr;
    Ref<c_Limb> limb = generator->p_MakeLimb(dish, 1.0f, cr.m_group);
    if (!limb || limb->m_parts.empty()) return nullptr;
    const Ref<c_Vector2> centre = target->p_GetPosition();
    const Ref<c_Vector2> size = target->p_GetSize();
    const float r = std::max({10.0f, size->p_x() + 3.0f, size->p_y() + 3.0f});
    const float a = degrees * bb_angles_D2R;
    const float ox = std::floor(r * std::cos(a) / 3.0f + 0.5f) * 3.0f;
    const float oy = std::floor(r * std::sin(a) / 3.0f + 0.5f) * 3.0f;
    const c_Vector2 probe(centre->p_x() + ox, centre->p_y() + oy);
    const Ref<c_Vector2> edge = target->p_GetClosestEdgePoint(probe, nullptr, 0);
    limb->p_SetPositionAndAngle2(edge.get(), std::trunc(std::atan2(oy, ox) / bb_angles_D2R));
    limb->p_LatchToCreature(&cr, target, false);
    return limb.get();
}

// A neuron of the cell type painted on the first free board tile beside the
// neuron given, as the paint tool paints it.
Ref<c_Biobit> paintBeside(const Ref<c_Brain>& brain, const std::string& type, const c_Biobit& beside) {
    Ref<c_BiobitGenerator> generator = c_BiobitGenerator::m_Get(type);
    Ref<c_Ganglion> g = beside.m_tile ? beside.m_tile->p_ganglion() : nullptr;
    if (!generator || !g) return nullptr;
    for (const Ref<c_HexTile>& tile : g->p_TileNeighbors(*beside.m_tile)) {
        if (!tile || !tile->m_biobits.empty()) continue;
        if (std::find(g->m_cornerSlots.begin(), g->m_cornerSlots.end(), tile) != g->m_cornerSlots.end()) continue;
        return generator->p_MakeBiobit(brain, tile, nullptr, nullptr);
    }
    return nullptr;
}

// A drag of the connect tool from one neuron onto its neighbour: a synapse
// of the first synapse type, straight from the one to the other.
bool connect(const Ref<c_Biobit>& from, c_Biobit* to) {
    Ref<c_Synapse> first = c_SynapseType::m_GetByIndex(0);
    if (!from || !to || !first) return false;
    from->p_SynapseWith(bb_Self(to), first->m_scriptName);
    return !from->m_synapses.empty();
}

// First Swim's creature, built as its steps build it: the blank creature's
// core, a jet fixed with a click straight out on its right, a pacemaker
// painted beside the jet's motor neuron and connected to it. Its limb keeps
// the icon every program knows: the runners and tests that load shipped
// creatures never load the limb types, and no screen draws a limb's icon.
Ref<c_Creature> buildSwimmer(c_DishEngine* dish) {
    Ref<c_Creature> cr = c_Creature::m_new(dish);
    cr->m_name = "Swimmer";
    cr->p_AddCore();
    Ref<c_Brain> brain = cr->m_brain;
    if (brain->m_ganglia.empty()) brain->p_SetCurrentGanglion(brain->p_AddNewGanglion());
    c_Limb* jet = attachLimb(dish, *cr, cr->m_core, "jet", 0.0f);
    c_Organ* organ = jet && !jet->m_parts.empty() ? jet->m_parts.front()->m_organ.get() : nullptr;
    if (!organ || !organ->m_neuron) return nullptr;
    Ref<c_Biobit> pacemaker = paintBeside(brain, "soma_pacemaker.mc", *organ->m_neuron);
    if (!connect(pacemaker, organ->m_neuron.get())) return nullptr;
    jet->m_icon = "ball_icon";
    return cr;
}

// The text the writer gives back after loading the array; empty when the
// loader refuses it or a second round changes it.
std::string settle(const Ref<c_JsonArray>& file, const std::string& name) {
    std::string text = bb_json_Print(file);
    for (int round = 0; round < 2; ++round) {
        Ref<c_DishEngine> dish = c_DishEngine::m_new();
        std::string why;
        Ref<c_Creature> cr = c_CreatureFile::m_LoadFromJson(text, dish.get(), &why);
        if (!cr) {
            std::fprintf(stderr, "creaturemaker: %s refused: %s\n", name.c_str(), why.c_str());
            return "";
        }
        cr->m_name = name;
        const std::string again = c_CreatureFile::m_SaveToJson(*cr);
        if (round == 1 && again != text) {
            std::fprintf(stderr, "creaturemaker: %s does not save as it loads\n", name.c_str());
            return "";
        }
        text = again;
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    bb_neurohosts_Install();
    if (argc < 2) {
        std::fprintf(stderr, "usage: creaturemaker OUTFOLDER [NAME]...\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const std::vector<std::string> wanted(argv + 2, argv + argc);
    Ref<c_DishEngine> dish = c_DishEngine::m_new();

    Ref<c_Creature> drifter = build(dish.get(), "drifter");
    const std::string drifterText = settle(c_CreatureFile::m_SaveToJsonObject(*drifter), "drifter");

    Ref<c_Creature> jetter = build(dish.get(), "jetter");
    Ref<c_JsonArray> jetterFile = c_CreatureFile::m_SaveToJsonObject(*jetter);
    const c_Organ* jet = jetter->m_branches.back()->m_organ.get();
    if (!jet || !jet->m_neuron || !addDrive(*jetterFile, jet->m_neuron->m_id)) {
        std::fprintf(stderr, "creaturemaker: the jet neuron was not found\n");
        return 1;
    }
    const std::string jetterText = settle(jetterFile, "jetter");
    if (drifterText.empty() || jetterText.empty()) return 1;
    std::vector<std::pair<std::string, std::string>> files = {{"drifter", drifterText}, {"jetter", jetterText}};

    const RacerShape shapes[] = {
        {"racer_dart", "Dart", 14.0f, 8.0f, 1, 20},
        {"racer_kelpie", "Kelpie", 16.0f, 9.0f, 2, 20},
        {"racer_minnow", "Minnow", 12.0f, 7.0f, 1, 30},
        {"racer_sprat", "Sprat", 18.0f, 10.0f, 2, 14},
    };
    for (const RacerShape& shape : shapes) {
        std::vector<int32_t> jetCells;
        Ref<c_Creature> racer = buildRacer(dish.get(), shape, &jetCells);
        Ref<c_JsonArray> file = c_CreatureFile::m_SaveToJsonObject(*racer);
        for (int32_t cell : jetCells) {
            if (!addDrive(*file, cell, shape.drive)) {
                std::fprintf(stderr, "creaturemaker: %s: a jet neuron was not found\n", shape.file.c_str());
                return 1;
            }
        }
        const std::string text = settle(file, shape.name);
        if (text.empty()) return 1;
        files.emplace_back(shape.file, text);
    }
    if (!loadLimbTypes()) {
        std::fprintf(stderr, "creaturemaker: the limb types did not load\n");
        return 1;
    }
    Ref<c_Creature> swimmer = buildSwimmer(dish.get());
    const std::string swimmerText = swimmer ? settle(c_CreatureFile::m_SaveToJsonObject(*swimmer), "Swimmer") : "";
    if (swimmerText.empty()) {
        std::fprintf(stderr, "creaturemaker: the swimmer could not be built\n");
        return 1;
    }
    files.emplace_back("swimmer", swimmerText);
    for (const auto& [name, text] : files) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), name) == wanted.end()) continue;
        if (!bb_wholefile_Write(folder + name + ".json", text)) {
            std::fprintf(stderr, "creaturemaker: cannot write into %s\n", folder.c_str());
            return 1;
        }
    }
    return 0;
}
