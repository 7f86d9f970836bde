// The limb script host: properties and their icon rule, body parts made by
// polygon, parents, collision filtering, per-part settings, organs, names it
// does not know, and faulty scripts that leave the host broken with a line
// instead of ending the game.
#include <cmath>

#include "creature/organ.h"
#include "limbscript_helpers.h"
#include "tests/support/param_names.h"

using vt_test::HostRun;
using vt_test::LimbScripts;
using vt_test::LogCapture;

namespace {

// A triangle's worth of add_poly arguments after parent, x and y.
const char* const kTriangle = "-5, -5, 5, -5, 0, 5";

// One row of the metadata table. The file name is part of the input, because the icon rule takes
// its folder from the script's path. The assignments are pasted into the body of metadata, right
// after registerlimb().
struct MetadataCase {
    std::string file;
    std::string assignments;
    std::string wantIcon;
    int32_t wantCategory;
};
// gtest finds PrintTo by argument-dependent lookup, so it has to stay in the same namespace as
// MetadataCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const MetadataCase& c, std::ostream* os) { *os << c.file << ": " << c.assignments; }

class LimbMetadata : public testing::TestWithParam<MetadataCase> {};

}  // namespace

TEST_P(LimbMetadata, NameSetsTheIconInTheScriptsFolderAndCategoryTruncates) {
    const MetadataCase& c = GetParam();
    LimbScripts scripts;
    // Put is used here and not PutLimb, because PutLimb writes its own limb.name assignment first.
    // The rows need to decide for themselves whether a name is set, and whether before or after
    // the icon.
    scripts.Put(c.file, "var metadata = func() { var limb = registerlimb(); " + c.assignments + " };");
    // The script has no makebranches, so only metadata is run. Asking for both would turn ok false
    // for a reason that has nothing to do with the icon.
    HostRun run(c.file, false);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.limb->m_icon, c.wantIcon);
    EXPECT_EQ(run.limb->m_category, c.wantCategory);
}

// Setting the name also sets the icon: the script's folder, a slash, the lower-cased name and
// "_icon", so 'Big Fin' in basic/ gives "basic/big fin_icon". The later assignment wins, and an
// icon given outright keeps its letter case. A script with no folder still gets the slash, as in
// "/fin_icon", and with no name the icon stays "ball_icon". Categories drop their fraction towards
// zero: 2.9 gives 2 and -0.5 gives 0. Cases are named after the file and gtest needs distinct
// names, hence big_fin, big_fin2 and big_fin3.
INSTANTIATE_TEST_SUITE_P(
    Cases, LimbMetadata,
    testing::Values(
        MetadataCase{"basic/big_fin.mc", "limb.name = 'Big Fin';", "basic/big fin_icon", 0},
        MetadataCase{"basic/big_fin2.mc", "limb.name = 'Big Fin'; limb.icon = 'Fin_Icon2';", "basic/Fin_Icon2", 0},
        MetadataCase{"basic/big_fin3.mc", "limb.icon = 'Fin_Icon2'; limb.name = 'Big Fin';", "basic/big fin_icon", 0},
        MetadataCase{"fin.mc", "limb.name = 'Fin';", "/fin_icon", 0},
        MetadataCase{"a/b/deep.mc", "limb.name = 'Deep'; limb.category = 2.9;", "a/b/deep_icon", 2},
        MetadataCase{"c/neg.mc", "limb.category = -0.5;", "ball_icon", 0},
        MetadataCase{"c/three.mc", "limb.category = decoration;", "ball_icon", 3}),
    [](const testing::TestParamInfo<MetadataCase>& i) { return vt_test::CaseName(i.param.file); });

TEST(LimbHost, PropertiesReadBackAndUnknownOnesAreLoggedWithoutStoppingTheScript) {
    LimbScripts scripts;
    // The two unknown names stand before the last assignment to limb.name. If either of them
    // stopped the script, the name would still read 'Props' at the end.
    scripts.Put("props.mc",
                "var metadata = func() { var limb = registerlimb(); limb.name = 'Props'; limb.desc = 'd';"
                " limb.scale = 2; limb.category = senses;"
                " limb.desc = limb.name + limb.category + limb.scale; limb.colour = 3; var x = limb.weight;"
                " limb.name = 'After'; };");
    LogCapture log;
    HostRun run("props.mc", false);
    ASSERT_TRUE(run.ok) << log.Text();
    // Category and scale are both 2 at this point, and a script number joined to text is written
    // with its decimal, so 'Props' + 2 + 2 reads "Props2.02.0".
    EXPECT_EQ(run.limb->m_description, "Props2.02.0");
    EXPECT_FLOAT_EQ(run.limb->m_scale, 2.0f);
    EXPECT_EQ(run.limb->m_name, "After") << "the script went on";
    EXPECT_EQ(log.Count("===== ERROR: No context for setting 'colour' found in internal limb object"), 1);
    EXPECT_EQ(log.Count("===== ERROR: No context for getting 'weight' found in internal limb object"), 1);
}

// The parent index is checked against the parts that exist at the moment of the call, and its
// fraction is dropped. The four calls give 5 on an empty limb (no parent), 1 with one part (no
// parent), 0.7 (part 0) and -1 (no parent). A bad index never prevents the part itself from being
// made.
TEST(LimbHost, AddPolyMakesPartsInOrderWithOffsetsAndParentsByIndex) {
    LimbScripts scripts;
    // Ten arguments: the odd trailing one is ignored, three vertices remain.
    scripts.PutLimb("parts.mc", "Parts",
                    std::string("var a = limb.add_poly(5, 10, 4, ") + kTriangle + ", 99);" +
                        " var b = limb.add_poly(1, 30, 0, " + kTriangle + ");" + " var c = limb.add_poly(0.7, 50, 0, " +
                        kTriangle + ");" + " var d = limb.add_poly(-1, 70, 0, " + kTriangle + ");" +
                        " limb.desc = '' + a + b + c + d;");
    HostRun run("parts.mc");
    ASSERT_TRUE(run.ok);
    ASSERT_EQ(run.limb->m_parts.size(), 4u);
    // add_poly returns the index of the new part. The script starts the sum with '' so that the
    // four results are joined as text; added as numbers they would give 6 and hide their order.
    EXPECT_EQ(run.limb->m_description, "0.01.02.03.0");
    c_Branch* first = run.Part(0);
    ASSERT_TRUE(first->m_body);
    EXPECT_EQ(first->m_parent, nullptr) << "a first part has no parent whatever its index";
    // This has to be an ASSERT, since the next line follows the fixture pointer and casts its
    // shape to a polygon.
    ASSERT_EQ(first->m_body->GetFixtureList() ? 1 : 0, 1);
    EXPECT_EQ(static_cast<b2PolygonShape*>(first->m_body->GetFixtureList()->GetShape())->m_count, 3);
    EXPECT_FLOAT_EQ(first->m_body->GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(first->m_body->GetPosition().y, 4.0f);
    // A limb built straight through the host keeps its offset equal to the place given, (10, 4).
    // Limbs that come from p_MakeLimb have theirs shifted left by 1.5, which the limb type tests
    // check.
    EXPECT_FLOAT_EQ(first->m_limbOffset->p_x(), 10.0f);
    EXPECT_FLOAT_EQ(first->m_limbOffset->p_y(), 4.0f);
    EXPECT_EQ(run.Part(1)->m_parent, nullptr) << "index 1 on a limb of one part names no part";
    EXPECT_EQ(run.Part(2)->m_parent, first) << "index 0.7 is part 0";
    EXPECT_EQ(run.Part(3)->m_parent, nullptr) << "a negative index names no part";
}

TEST(LimbHost, AddPolyWithTooFewArgumentsFailsTheCheckedRunAndBreaksTheHost) {
    LimbScripts scripts;
    // The call has eight arguments: parent, x, y and five coordinates. The minimum of nine is
    // those first three plus three corners of two coordinates each.
    scripts.PutLimb("short.mc", "Short", "limb.add_poly(0, 0, 0, 1, 2, 3, 4, 5);");
    LogCapture log;
    HostRun run("short.mc");
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(run.host->m_broken);
    // One fault gives two lines: the call names the argument that is missing, and the host then
    // names the script and the function it was running.
    EXPECT_EQ(log.Count("limb.add_poly has too few parameters. Minimum is 9"), 1) << log.Text();
    EXPECT_EQ(log.Count("ERROR: limb script 'short.mc' failed in makebranches"), 1) << log.Text();
    // A broken host runs no more, and logs nothing more.
    Ref<c_Limb> again = c_Limb::m_new();
    EXPECT_FALSE(run.host->p_RunMetadata(again));
}

TEST(LimbHost, AnOutlineWithoutAreaMakesNoPart) {
    LimbScripts scripts;
    // The corners are (0, 0), (5, 0) and (10, 0), all on one line, so the area is zero. Unlike a
    // wrong argument count this is no fault of the run: add_poly returns -1, the script goes on
    // and the host stays usable.
    scripts.PutLimb("flat.mc", "Flat", "limb.desc = '' + limb.add_poly(0, 0, 0, 0, 0, 5, 0, 10, 0);");
    LogCapture log;
    HostRun run("flat.mc");
    ASSERT_TRUE(run.ok);
    EXPECT_TRUE(run.limb->m_parts.empty());
    EXPECT_EQ(run.limb->m_description, "-1.0");
    EXPECT_EQ(log.Count("no part made"), 1) << log.Text();
}

namespace {
// The calls are run between two add_poly calls, and the three numbers are what the second part's
// fixture must then carry. The field widths are those of b2Filter.
struct FilterCase {
    std::string calls;
    uint16_t category;
    uint16_t mask;
    int16_t group;
};
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.calls; }
class LimbFilter : public testing::TestWithParam<FilterCase> {};
}  // namespace

TEST_P(LimbFilter, CollisionCallsChangeTheFilterOfPartsAddedAfterThem) {
    const FilterCase& c = GetParam();
    LimbScripts scripts;
    scripts.PutLimb("filter.mc", "Filter",
                    std::string("limb.add_poly(0, 0, 0, ") + kTriangle + "); " + c.calls + " limb.add_poly(0, 20, 0, " +
                        kTriangle + ");");
    HostRun run("filter.mc");
    ASSERT_TRUE(run.ok);
    ASSERT_EQ(run.limb->m_parts.size(), 2u);
    // The first part is there to show that the calls do not reach back. It must still have the
    // Box2D defaults, category 1 and mask 0xFFFF, after the filter has been changed for the next
    // part.
    const b2Filter& before = run.Part(0)->m_body->GetFixtureList()->GetFilterData();
    EXPECT_EQ(before.categoryBits, 1u);
    EXPECT_EQ(before.maskBits, 0xFFFFu);
    const b2Filter& after = run.Part(1)->m_body->GetFixtureList()->GetFilterData();
    EXPECT_EQ(after.categoryBits, c.category);
    EXPECT_EQ(after.maskBits, c.mask);
    EXPECT_EQ(after.groupIndex, c.group);
}

// The mask call flips one bit: 3 turns 0xFFFF into 0xFFF7, and a second 3 turns it back. The
// category call adds a bit to the default 1, so 2 gives 1 | 4 = 5 and 15 gives 0x8001. Bit numbers
// outside 0 to 15 change nothing. Groups lose their fraction and are clamped to 16 signed bits, so
// 40000 becomes 32767; a plain cast would wrap it to -25536.
INSTANTIATE_TEST_SUITE_P(
    Cases, LimbFilter,
    testing::Values(FilterCase{"limb.set_collisionmask(3);", 1, 0xFFF7, 0},
                    FilterCase{"limb.set_collisionmask(3); limb.set_collisionmask(3);", 1, 0xFFFF, 0},
                    FilterCase{"limb.set_collisionmask(16); limb.set_collisionmask(-1);", 1, 0xFFFF, 0},
                    FilterCase{"limb.set_collisioncategory(2);", 5, 0xFFFF, 0},
                    FilterCase{"limb.set_collisioncategory(15);", 0x8001, 0xFFFF, 0},
                    FilterCase{"limb.set_collisioncategory(16);", 1, 0xFFFF, 0},
                    FilterCase{"limb.set_collisiongroup(-7.9);", 1, 0xFFFF, -7},
                    FilterCase{"limb.set_collisiongroup(-99998);", 1, 0xFFFF, -32768},
                    FilterCase{"limb.set_collisiongroup(40000);", 1, 0xFFFF, 32767}),
    [](const testing::TestParamInfo<FilterCase>& i) { return vt_test::CaseName(i.param.calls); });

namespace {
// What part 0, the only part, must hold after the calls. A row that expects skip mask 0, drag 1
// and buoyancy 0 expects the defaults, which means its calls had no effect.
struct PartCase {
    std::string calls;
    uint32_t skipMask;
    float drag;
    float buoyancy;
};
void PrintTo(const PartCase& c, std::ostream* os) { *os << c.calls; }
class LimbPartSettings : public testing::TestWithParam<PartCase> {};
}  // namespace

TEST_P(LimbPartSettings, IndexedCallsChangeOnlyAnExistingPart) {
    const PartCase& c = GetParam();
    LimbScripts scripts;
    scripts.PutLimb("settings.mc", "Settings", std::string("limb.add_poly(0, 0, 0, ") + kTriangle + "); " + c.calls);
    LogCapture log;
    HostRun run("settings.mc");
    ASSERT_TRUE(run.ok) << log.Text();
    c_Branch* part = run.Part(0);
    EXPECT_EQ(part->m_dragEdgeSkipMask, c.skipMask);
    EXPECT_FLOAT_EQ(part->m_drag, c.drag);
    EXPECT_FLOAT_EQ(part->m_buoyancy, c.buoyancy);
}

// Each skipped edge is one bit that is added to the mask: edge 31 gives 0x80000000, and edges 0
// and 2 give 1 | 4 = 5. Edges 32 and -1 have no bit in 32 and are ignored. The limb has one part,
// so index 1 is already past the end. set_drag takes no index and reaches the part that is there.
INSTANTIATE_TEST_SUITE_P(
    Cases, LimbPartSettings,
    testing::Values(PartCase{"limb.set_shape_skipedge(0, 31);", 0x80000000u, 1.0f, 0.0f},
                    PartCase{"limb.set_shape_skipedge(0, 0); limb.set_shape_skipedge(0, 2);", 5u, 1.0f, 0.0f},
                    PartCase{"limb.set_shape_skipedge(0, 32); limb.set_shape_skipedge(0, -1);", 0u, 1.0f, 0.0f},
                    PartCase{"limb.set_shape_skipedge(1, 3);", 0u, 1.0f, 0.0f},
                    PartCase{"limb.set_shape_drag(0, 2.5);", 0u, 2.5f, 0.0f},
                    PartCase{"limb.set_shape_drag(1, 2.5); limb.set_shape_drag(-1, 2.5);", 0u, 1.0f, 0.0f},
                    PartCase{"limb.set_drag(0.25);", 0u, 0.25f, 0.0f},
                    PartCase{"limb.set_bouyancy(0, -3);", 0u, 1.0f, -3.0f},
                    PartCase{"limb.set_bouyancy(1, -3);", 0u, 1.0f, 0.0f}),
    [](const testing::TestParamInfo<PartCase>& i) { return vt_test::CaseName(i.param.calls); });

TEST(LimbHost, DensityIsAppliedToTheFixturesAndANegativeOneIsRefused) {
    LimbScripts scripts;
    scripts.PutLimb(
        "dense.mc", "Dense",
        std::string("limb.add_poly(0, 0, 0, ") + kTriangle + "); limb.set_density(0.5);" + " limb.set_density(-1);");
    LogCapture log;
    HostRun run("dense.mc");
    ASSERT_TRUE(run.ok);
    c_Branch* part = run.Part(0);
    EXPECT_FLOAT_EQ(part->m_density, 0.5f);
    // The density is held in two places, on the part and on its Box2D fixture. Box2D does not work
    // out the mass again when a fixture's density is set, so the mass check below would catch a
    // missing ResetMassData.
    EXPECT_FLOAT_EQ(part->m_body->GetFixtureList()->GetDensity(), 0.5f);
    // A triangle of area 50 at density 0.5.
    EXPECT_NEAR(part->m_body->GetMass(), 25.0f, 0.01f);
    EXPECT_EQ(log.Count("ignored a negative density"), 1) << log.Text();
}

// The first call comes before any part exists and leaves nothing behind for later ones. The second
// marks part 0. Its arguments are no indexes, since 1, 2 and 3 would not have reached part 0. The
// part added afterwards stays attachable.
TEST(LimbHost, AttachFlagsGoOnlyOnPartsThatExistAtTheCall) {
    LimbScripts scripts;
    scripts.PutLimb("attach.mc", "Attach",
                    std::string("limb.cannot_attach_other_limbs(); limb.add_poly(0, 0, 0, ") + kTriangle +
                        "); limb.cannot_attach_other_limbs(1, 2, 3); limb.add_poly(0, 20, 0, " + kTriangle + ");");
    HostRun run("attach.mc");
    ASSERT_TRUE(run.ok);
    EXPECT_FALSE(run.Part(0)->m_attachable);
    EXPECT_TRUE(run.Part(1)->m_attachable);
}

TEST(LimbHost, OrgansGoOnTheIndexedPartAndEntireOrgansOnItsDescendantsToo) {
    LimbScripts scripts;
    // The parents make a small tree: part 0 is the root, 1 and 3 hang from 0, and 2 hangs from 1.
    // The entire organ on part 1 therefore covers 1 and 2 but neither 0 nor 3. With four parts,
    // index 4 is the first one past the end.
    scripts.PutLimb("organs.mc", "Organs",
                    std::string("limb.add_poly(0, 0, 0, ") + kTriangle + "); limb.add_poly(0, 20, 0, " + kTriangle +
                        "); limb.add_poly(1, 40, 0, " + kTriangle + "); limb.add_poly(0, 0, 30, " + kTriangle +
                        "); limb.organ(3, 'touch'); limb.entire_organ(1, 'EAT', 'cell_x.svg');" +
                        " limb.organ(4, 'sight'); limb.organ(-1, 'sight');");
    LogCapture log;
    HostRun run("organs.mc");
    ASSERT_TRUE(run.ok) << log.Text();
    EXPECT_EQ(run.Part(0)->m_organ, nullptr);
    ASSERT_TRUE(run.Part(3)->m_organ);
    EXPECT_EQ(run.Part(3)->m_organ->m_organName, "touch");
    EXPECT_EQ(run.Part(3)->m_organ->m_neuron, nullptr) << "the neuron comes when the limb is latched on";
    ASSERT_TRUE(run.Part(1)->m_organ);
    // The script wrote 'EAT'; organ names are stored in lower case.
    EXPECT_EQ(run.Part(1)->m_organ->m_organName, "eat");
    // Both parts point to the same organ object rather than to a copy each, and that organ lists
    // the two branches it covers.
    EXPECT_EQ(run.Part(2)->m_organ, run.Part(1)->m_organ);
    EXPECT_EQ(run.Part(1)->m_organ->m_organBranches.size(), 2u);
    // The graphic test strips the extension; the graphic set keeps it.
    EXPECT_EQ(run.Part(1)->m_organ->m_customGraphic, "cell_x.svg");
    EXPECT_EQ(run.Part(3)->m_organ->m_customGraphic, "cell_x.svg") << "every organ of the limb gets it";
    EXPECT_EQ(log.Count("ERROR"), 0) << "an index past the parts does nothing and logs nothing: " << log.Text();
}

TEST(LimbHost, AnUnknownOrganNameMakesNoOrganAndTheScriptGoesOn) {
    LimbScripts scripts;
    scripts.PutLimb(
        "badorgan.mc", "BadOrgan",
        std::string("limb.add_poly(0, 0, 0, ") + kTriangle + "); limb.organ(0, 'kidney');" + " limb.desc = 'went on';");
    LogCapture log;
    HostRun run("badorgan.mc");
    // A wrong organ name is logged and passed over, while a wrong argument count to the same call
    // breaks the host.
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.Part(0)->m_organ, nullptr);
    EXPECT_EQ(run.limb->m_description, "went on");
    EXPECT_EQ(log.Count("UNRECOGNIZED organ name 'kidney'"), 1) << log.Text();
}

TEST(LimbHost, AnUnknownCallIsLoggedAndTheScriptGoesOn) {
    LimbScripts scripts;
    // Only an unknown call on the limb object is forgiven like this. An undefined free function is
    // a script fault and fails the run, as the limb type tests show.
    scripts.PutLimb("wiggle.mc", "Wiggle", "limb.wiggle(1, 2); limb.desc = 'went on';");
    LogCapture log;
    HostRun run("wiggle.mc");
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.limb->m_description, "went on");
    EXPECT_EQ(log.Count("===== ERROR: No context for 'wiggle' found in internal object"), 1) << log.Text();
}

TEST(LimbHost, AddPolyOutsideMakebranchesHasNoDishAndMakesNoPart) {
    LimbScripts scripts;
    // Code outside the functions runs whenever the script is started, here for metadata. The dish
    // is handed over only by p_RunMakeBranches, so this add_poly finds none and makes nothing.
    scripts.Put("toplevel.mc", std::string("var limb = registerlimb(); limb.add_poly(0, 0, 0, ") + kTriangle +
                                   ");\nvar metadata = func() { var limb = registerlimb(); limb.name = 'Top'; };");
    LogCapture log;
    HostRun run("toplevel.mc", false);
    ASSERT_TRUE(run.ok);
    EXPECT_TRUE(run.limb->m_parts.empty());
    EXPECT_EQ(log.Count("needs the limb in a dish"), 1) << log.Text();
}

TEST(LimbHost, TheScriptIsCompiledOncePerFileNameAndAnEntryAfterACommentStillRuns) {
    LimbScripts scripts;
    // The text ends inside a line comment with no line break after it. An entry call joined
    // straight onto that text would become part of the comment and never run.
    scripts.Put("Comment.mc", "var metadata = func() { var limb = registerlimb(); limb.name = 'C'; };\n// last line");
    Ref<c_LimbScriptInterface> host = c_LimbScriptInterface::m_CreateFromFile("Comment.mc");
    // The cache takes no notice of letter case, so both spellings share one host. The host keeps
    // the spelling it was first created with, and that is the one its log lines show.
    EXPECT_EQ(c_LimbScriptInterface::m_CreateFromFile("comment.MC"), host);
    EXPECT_EQ(host->m_fileName, "Comment.mc");
    Ref<c_Limb> limb = c_Limb::m_new();
    ASSERT_TRUE(host->p_RunMetadata(limb));
    EXPECT_EQ(limb->m_name, "C");
    // Every run starts the script afresh: a second run works the same.
    Ref<c_Limb> second = c_Limb::m_new();
    ASSERT_TRUE(host->p_RunMetadata(second));
    EXPECT_EQ(second->m_name, "C");
}

TEST(LimbHost, AMissingFileStillGivesACachedHostThatFailsItsFirstRunWithALine) {
    LimbScripts scripts;
    LogCapture log;
    Ref<c_LimbScriptInterface> host = c_LimbScriptInterface::m_CreateFromFile("nowhere/missing.mc");
    ASSERT_TRUE(host);
    // The second request gets the same cached host. The count of one below includes it, so the
    // missing file is reported once and not on every request.
    EXPECT_EQ(c_LimbScriptInterface::m_CreateFromFile("nowhere/missing.mc"), host);
    Ref<c_Limb> limb = c_Limb::m_new();
    EXPECT_FALSE(host->p_RunMetadata(limb));
    EXPECT_EQ(log.Count("ERROR: nowhere/missing.mc not found!"), 1) << log.Text();
    EXPECT_EQ(log.Count("ERROR: limb script 'nowhere/missing.mc' failed in metadata"), 1) << log.Text();
}
