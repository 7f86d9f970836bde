#include "screens/teskwindow.h"

#include <cmath>

#include "core/angles.h"
#include "core/json.h"
#include "core/printlog.h"
#include "creature/camera.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "creature/levelflags.h"
#include "engine/app.h"
#include "engine/input.h"
#include "geom/maths.h"
#include "geom/timer.h"
#include "geom/zelcolor.h"
#include "gui/zelguimenubar.h"
#include "gui/zelguishape.h"
#include "levels/level.h"
#include "pool/contestantmodal.h"
#include "pool/filemodal.h"
#include "pool/playersaveload.h"
#include "scene2d/cursor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/key.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "screens/gamewindow.h"
#include "screens/navimenu.h"
#include "screens/optionsmodal.h"
#include "screens/undostack.h"
#include "screens/workshopeditors.h"
#include "shell/globals.h"
#include "shell/options.h"
#include "shell/soundgroup.h"

namespace {

const std::string kWorkshopHud = "hud";
const std::string kWebLayer = "edit_spiderweb";
const std::string kFocusSoundGroup = "gui";
const std::string kTransPride = "trans_pride";

bool workshopKeyHit(int32_t key) { return c_Key::m_main && c_Key::m_Hit(key, "") > 0; }

void measureStage() {
    if (c_TimeKeeper::m_main) c_TimeKeeper::m_Measure(true);
}

// The web: twelve circles growing by a power that breathes with the slow
// oscillator, two more between the fourth and fifth, and fourteen spokes.
constexpr int32_t kRings = 12;
constexpr int32_t kRingSegments = 40;
constexpr float kUnit = 40;
constexpr float kSpokeEnd = 8000;
constexpr float kSway = 1.5f;
constexpr float kQuarter = 0.25f;
constexpr float kHueStep = 0.1f;

}  // namespace

Ref<c_TeskWindow> c_TeskWindow::m_new(c_GameWindow* game) {
    auto workshop = bb_New<c_TeskWindow>();
    workshop->m_game = game;
    return workshop;
}

bool c_TeskWindow::p_live() const { return m_game && m_game->m_live; }

c_Creature* c_TeskWindow::p_creature() const { return m_game ? m_game->m_playerCreature.get() : nullptr; }

// ---------------------------------------------------------------- loading

void c_TeskWindow::p_UpdateLoading() {
    const int32_t stage = m_loadStage++;
    c_WorkshopParts* parts = c_WorkshopParts::m_installed.get();
    switch (stage) {
    case 0:
        m_undoStack = c_UndoStack::m_new2(c_Options::m_Check(m_AUTOSAVE_SETTING));
        m_toolbarBand = c_ZelGuiShape::m_new(0, -m_BAND_HEIGHT, 100, m_BAND_HEIGHT, c_ZelGuiShape::m_RECT, nullptr);
        // Measured from the bottom of the screen.
        m_toolbarBand->p_SetVertSnap(bb_zelgui::SNAP_SCREEN);
        m_toolbarBand->m_color->p_Set17(*bb_globals_GUI_SMOKE);
        if (parts) {
            m_coreButton = parts->p_MakeCoreButton(&m_guiList);
            m_innervationLine = parts->p_MakeInnervationLine();
        }
        break;
    case 1: m_navigation = c_NaviMenu::m_Create(&m_guiList); break;
    case 3: measureStage(); break;
    case 4:
        if (parts) m_bodyEditor = parts->p_MakeBodyEditor(this);
        break;
    case 5:
        if (!m_bodyEditor) break;
        m_bodyEditor->p_UpdateLoading();
        if (m_bodyEditor->p_Loaded()) measureStage();
        else --m_loadStage;
        break;
    case 6:
        if (parts) m_brainEditor = parts->p_MakeBrainEditor(this);
        break;
    case 7:
        if (!m_brainEditor) break;
        m_brainEditor->p_UpdateLoading();
        if (m_brainEditor->p_Loaded()) measureStage();
        else --m_loadStage;
        break;
    case 9:
        // The bars' pictures and labels are drawn above all bars, and every
        // tooltip by the workshop last.
        for (const Ref<c_ZelGuiElement>& e : m_guiList) {
            if (auto bar = std::dynamic_pointer_cast<c_ZelGuiMenubar>(e)) {
                bar->m_delayDraw = true;
                bar->m_drawTooltips = false;
            }
        }
        break;
    case 10:
        p_SetFocus(m_FOCUS_BODY, true);
        if (m_bodyEditor) m_bodyEditor->p_ClearTools();
        if (m_brainEditor) m_brainEditor->p_ClearTools();
        break;
    case m_LAST_STAGE: m_loaded = true; break;
    default: break;
    }
}

// ---------------------------------------------------------------- per update

void c_TeskWindow::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    if (m_undoStack) m_undoStack->p_Update();
    p_UpdateMenus(canvas);
    p_UpdateControls();
    p_GiveBackCarried();
    p_UpdateCreatureSaving();
    if (!p_creature() && m_focus == m_FOCUS_BRAIN) p_SetFocus(m_FOCUS_BODY, false);
    if (m_brainEditor) m_brainEditor->p_Update2(canvas);
    p_GiveBackCarried();
    if (m_coreButton) m_coreButton->p_UpdateControls2(*this, canvas);
    if (m_bodyEditor) m_bodyEditor->p_Update2(canvas);
    p_GiveBackCarried();
    c_Creature* creature = p_creature();
    if (m_innervationLine) {
        static const c_WorkshopHover kNothing;
        m_innervationLine->p_UpdateLine(creature, m_bodyEditor ? m_bodyEditor->p_Hovered() : kNothing,
                                        m_focus == m_FOCUS_BRAIN, canvas);
    }

    c_Camera* camera = m_game && m_game->m_dish ? m_game->m_dish->m_camera.get() : nullptr;
    if (camera) {
        camera->m_mouseLean = p_live() && !camera->m_follow.empty() && m_focus == m_FOCUS_BODY;
        if (m_focus == m_FOCUS_BRAIN && canvas) {
            // The brain view takes the right of the screen: the world looks
            // past it.
            const float shift = static_cast<float>(bb_app__devWidth / 5) * canvas->m_cameraDist;
            camera->m_focus->p_x2(camera->m_focus->p_x() - shift);
        }
        if (c_Cursor::m_main && c_Cursor::m_IsBusy()) camera->m_wheelZoom = false;
    }

    if (!m_game || m_game->m_endRequested || !workshopKeyHit(kKeyEscape)) return;
    if (m_navigation && m_navigation->p_UseEscapeHit()) return;
    if (m_focus == m_FOCUS_BRAIN) {
        p_SetFocus(m_FOCUS_BODY, false);
    } else if (p_live() && m_game->m_level && m_game->m_level->p_IsEnabled2(c_LevelFlag::m_CAN_TOGGLE_LIVE)) {
        m_game->p_SetLive(false);
    } else {
        m_game->p_OpenReturnToHomePrompt();
    }
}

void c_TeskWindow::p_UpdateMenus(const Ref<c_ZelCanvas>& canvas) {
    c_ZelGuiShape& band = *m_toolbarBand;
    band.m_shown = true;
    c_WorkshopBodyEditor* body = m_bodyEditor.get();
    c_WorkshopBrainEditor* brain = m_brainEditor.get();
    const float width = canvas ? canvas->m_size->p_x() : 0;
    const bool brainEdits = brain && brain->p_Focused() && brain->p_CanEditBrain();
    if (!p_live()) {
        const bool needed =
            (brainEdits && brain->p_PaletteRightIcons() > 0) || (body && body->p_Focused() && body->p_CanEditBody());
        if (needed) {
            // The strip between the limb categories and the "Brain" button.
            const float left = body ? body->p_CategoryBarWidth() : 0;
            const float right = brain ? brain->p_BrainButtonBarWidth() : 0;
            band.m_position->p_x2(left);
            band.m_size->p_x2(width - left - right);
        } else {
            band.m_shown = false;
        }
    } else if (brainEdits) {
        if (brain->p_PaletteRightIcons() > 0) {
            band.m_size->p_x2(brain->p_PaletteWidth());
            band.m_position->p_x2(brain->p_PaletteDrawX());
        }
    } else {
        band.m_position->p_x2(width);
        band.m_shown = false;
    }
    if (brain && brain->p_IsDetailPanelOpen()) band.m_shown = false;
    band.p_Update2(canvas);
    c_ZelGui::m_UpdateGuiList(canvas, m_guiList);
    if (m_navigation) m_navigation->p_Update5(*this, canvas);
}

void c_TeskWindow::p_UpdateControls() {
    c_Creature* creature = p_creature();
    if (!creature) return;
    if (workshopKeyHit(m_KEY_LOG_CREATURE) && creature->m_savedJson)
        bb_printlog_PrintLog(bb_json_Print(creature->m_savedJson));
    if (workshopKeyHit(kKeyEnd) && m_game->m_dish && m_game->m_dish->m_camera) {
        c_Camera& camera = *m_game->m_dish->m_camera;
        camera.m_pan->p_Set11(0, 0);
        if (camera.m_follow.empty()) camera.p_SetCameraFollow(creature->p_GetBody());
        else camera.m_follow.clear();
    }
}

void c_TeskWindow::p_UpdateCreatureSaving() {
    if (m_marksTaken) {
        m_marksTaken = false;
        return;
    }
    c_Creature* creature = p_creature();
    if (!creature || creature->m_branches.empty() || !m_undoStack) return;
    const bool brainChanged = m_brainEditor && m_brainEditor->p_Changed();
    const bool bodyChanged = m_bodyEditor && m_bodyEditor->p_Changed();
    if (p_live()) {
        if (!brainChanged) return;
        if (c_CreatureFile::m_UpdateSavedBrain(*creature)) m_undoStack->p_AddStep(creature->m_savedJson, false);
    } else if (brainChanged || bodyChanged) {
        c_CreatureFile::m_RecordSaved(*creature);
        m_undoStack->p_AddStep(creature->m_savedJson, false);
    }
}

// ---------------------------------------------------------------- focus

void c_TeskWindow::p_SetFocus(int32_t focus, bool force) {
    if ((focus == m_focus && !force) || !m_bodyEditor || !m_brainEditor) return;
    m_focus = focus;
    if (focus == m_FOCUS_BODY) {
        m_brainEditor->p_SetFocused(false);
        m_bodyEditor->p_SetFocused(true);
        if (m_coreButton) m_coreButton->p_FocusOnBody();
        c_SoundGroup::m_Play2(m_FOCUS_SOUND_BODY, kFocusSoundGroup, m_FOCUS_VOLUME, false, true);
    } else if (focus == m_FOCUS_BRAIN) {
        m_brainEditor->p_SetFocused(true);
        m_bodyEditor->p_SetFocused(false);
        if (m_coreButton) m_coreButton->p_FocusOnBrain();
        c_SoundGroup::m_Play2(m_FOCUS_SOUND_BRAIN, kFocusSoundGroup, m_FOCUS_VOLUME, false, true);
    }
}

void c_TeskWindow::p_ToggleFocus() {
    if (!m_bodyEditor || !m_brainEditor) return;
    if (m_brainEditor->p_Focused()) {
        p_SetFocus(m_FOCUS_BODY, false);
        m_brainEditor->p_LoseFocus();
        m_bodyEditor->p_ActivateLimbTool();
    } else {
        p_SetFocus(m_FOCUS_BRAIN, false);
        m_bodyEditor->p_LoseFocus();
        m_brainEditor->p_OpenPaintTool();
    }
}

void c_TeskWindow::p_HandleNeuronButtonPress() {
    if (!m_bodyEditor || !m_brainEditor) return;
    // Focused with the palette closed, the button opens it; with the palette
    // open it closes the brain view, whichever tool (the stimulator, a
    // cell's paint) the player took since.
    if (m_brainEditor->p_Focused() && !m_brainEditor->p_PaletteOpen()) {
        m_brainEditor->p_OpenPaintTool();
        m_bodyEditor->p_ClearTools();
        return;
    }
    p_ToggleFocus();
}

void c_TeskWindow::p_UpdateLive() {
    if (m_navigation) m_navigation->p_ToggleLiveMenus(p_live());
    if (m_bodyEditor) m_bodyEditor->p_ActivateLimbTool();
}

// ---------------------------------------------------------------- dialogs, undo and redo

void c_TeskWindow::p_OpenFileModal() {
    if (!m_game || !m_navigation) return;
    const bool saving = m_game->m_level && m_game->m_level->p_IsEnabled2(c_LevelFlag::m_FILE_SAVE);
    const bool forced = !saving || p_live();
    m_navigation->m_fileDialog->m_saveLoad = m_game->m_saveLoadHelper;
    m_navigation->m_fileDialog->m_leaveQuestion = p_LeaveQuestion();
    // A load over the player's creature asks first while it is in no file.
    c_GameWindow* game = m_game;
    m_navigation->m_fileDialog->m_loadQuestion = [game](const std::string& name) { return game->p_LoadQuestion(name); };
    m_game->p_ActivateModal(
        m_navigation->m_fileDialog->p_Open2(m_CREATURE_FOLDER, "", forced, m_CREATURE_EXTENSION, 0));
}

void c_TeskWindow::p_OpenContestantModal() {
    if (!m_game || !m_navigation) return;
    m_navigation->m_contestantDialog->p_SetLeaveQuestion(p_LeaveQuestion());
    m_game->p_ActivateModal(m_navigation->m_contestantDialog);
}

std::function<std::string()> c_TeskWindow::p_LeaveQuestion() const {
    // The game screen owns this workshop and with it the dialogs that ask.
    c_GameWindow* game = m_game;
    return [game] { return game->p_LeaveQuestion(); };
}

void c_TeskWindow::p_OpenOptionsModal() {
    if (m_game && m_navigation) m_game->p_ActivateModal(m_navigation->m_optionsDialog);
}

void c_TeskWindow::p_SettleEditsForHistory() {
    // The keys are read before this update's snapshot: edits marked in the
    // last update are stepped into the history now, or the undo's skip mark
    // would swallow them and let the rebuilt creature's step cut off the
    // redo history.
    if (!m_marksTaken) p_UpdateCreatureSaving();
    // A muscle still open is on the creature: the player's edit, stepped in
    // now as its own step, so the undo takes back exactly that muscle and
    // the redo brings it back.
    c_Creature* creature = p_creature();
    if (m_bodyEditor && m_bodyEditor->p_EndOpenEdit() && creature && !creature->m_branches.empty() && m_undoStack) {
        creature->m_savedJson = c_CreatureFile::m_SaveToJsonObject(*creature);
        m_undoStack->p_AddStep(creature->m_savedJson, false);
    }
    // Clearing the tools raises the mark for an edit a tool still held (a
    // soma dragged in the brain); the snapshot about to be loaded replaces
    // the creature, so that mark, like the ones just stepped in, is passed
    // over by this update's snapshot. Cleared now, no tool finishes its edit
    // on the old creature later in this update (a release in the same
    // update as the key), nor raises its mark when the loaded creature
    // clears the tools again, after the undo's skip mark is spent.
    if (m_bodyEditor) m_bodyEditor->p_ClearTools();
    if (m_brainEditor) m_brainEditor->p_ClearTools();
    // Read, so the body's marks those clears raised are passed over too.
    if (m_bodyEditor) m_bodyEditor->p_Changed();
    m_marksTaken = true;
}

void c_TeskWindow::p_GiveBackCarried() {
    Ref<c_JsonArray> before = m_bodyEditor ? m_bodyEditor->p_TakeCarriedBack() : nullptr;
    if (!before || !m_game) return;
    // Built from its file, the creature is the history's current step (or,
    // with an edit of this update not yet stepped in, the step that holds
    // it) and no step of its own.
    if (m_game->p_CreateNewPlayerCreatureFromJsonArray(before)) return;
    // Refused (it came from the writer, so it should not be): the creature
    // as the limb tool left it, the limb put back, is what the history gets.
    c_Creature* creature = p_creature();
    if (!creature || creature->m_branches.empty() || !m_undoStack) return;
    c_CreatureFile::m_RecordSaved(*creature);
    m_undoStack->p_AddStep(creature->m_savedJson, false);
}

void c_TeskWindow::p_RecordPendingEdits(bool quitting) {
    // The body's tools do not work while live; back to editing the creature
    // is rebuilt, so the brain's let go too, and so they do before a quit:
    // a soma dragged onto a new tile stays there and raises its mark, a
    // connect drag, which has grown nothing yet, ends without a neurite.
    // Going live, the brain stays the same and its tools keep what they hold
    // (a chosen paint, a drag the player goes on with while live).
    if (m_bodyEditor) m_bodyEditor->p_ClearTools();
    if ((quitting || p_live()) && m_brainEditor) m_brainEditor->p_ClearTools();
    // A limb carried off the creature came back with it as before the
    // pick-up.
    p_GiveBackCarried();
    // Marks passed over for an undo in this update belong to the creature
    // the undo replaces: they stay passed over.
    if (m_marksTaken) return;
    p_UpdateCreatureSaving();
    m_marksTaken = true;
}

void c_TeskWindow::p_LoadStep(const Ref<c_JsonArray>& snapshot) {
    // A carry the settling ended: the step loaded replaces the creature
    // anyway; without one the creature is given back as before the pick-up.
    if (!snapshot) {
        p_GiveBackCarried();
        return;
    }
    if (m_bodyEditor) m_bodyEditor->p_TakeCarriedBack();
    if (m_game && m_game->m_saveLoadHelper) m_game->m_saveLoadHelper->p_QueueCreatureJsonLoad2(snapshot);
}

void c_TeskWindow::p_Undo() {
    p_SettleEditsForHistory();
    p_LoadStep(m_undoStack ? m_undoStack->p_Undo() : nullptr);
}

void c_TeskWindow::p_Redo() {
    p_SettleEditsForHistory();
    p_LoadStep(m_undoStack ? m_undoStack->p_Redo() : nullptr);
}

// ---------------------------------------------------------------- drawing

void c_TeskWindow::p_Draw5(const Ref<c_ZelCanvas>& canvas) {
    if (!canvas) return;
    Ref<c_DrawLayer> hud = canvas->p_GetLayer(kWorkshopHud);
    c_ZelGui::m_ClearDelayedMediaList();
    p_DrawSpiderweb(canvas);
    if (m_toolbarBand && hud) m_toolbarBand->p_Draw4(hud);
    if (m_bodyEditor) m_bodyEditor->p_Draw5(canvas);
    if (m_brainEditor) m_brainEditor->p_Draw5(canvas);
    c_ZelGui::m_DrawGuiList(canvas, m_guiList, kWorkshopHud);
    if (m_navigation) m_navigation->p_Draw5(canvas);
    c_ZelGui::m_DrawDelayedMediaList(canvas, kWorkshopHud);
    if (m_innervationLine && hud) m_innervationLine->p_DrawLine3(hud);
    if (!hud) return;
    for (const Ref<c_ZelGuiElement>& e : m_guiList) {
        if (auto bar = std::dynamic_pointer_cast<c_ZelGuiMenubar>(e)) bar->p_DrawTooltip(hud);
    }
}

void c_TeskWindow::p_DrawSpiderweb(const Ref<c_ZelCanvas>& canvas) {
    c_Creature* creature = p_creature();
    Ref<c_DrawLayer> layer = canvas ? canvas->p_GetLayer(kWebLayer) : nullptr;
    if (p_live() || !creature || creature->m_branches.empty() || !layer) return;
    const Ref<c_Vector2> at = creature->p_GetPosition();
    layer->p_PushMatrix();
    const bool pride = c_Options::m_Check(kTransPride);
    c_ZelColor colour;
    if (pride) {
        colour.p_Set15(0.8f, 0.1f, 0.8f, 0.2f);
        colour.p_ShiftHSL(c_Rotator::m_slowPlus, 0, 0);
    } else {
        colour.p_Set15(0.8f, 0.8f, 0.8f, 0.2f);
    }
    layer->p_ApplyColor(colour);
    auto nextColour = [&] {
        if (!pride) return;
        colour.p_ShiftHSL(kHueStep, 0, 0);
        layer->p_ApplyColor(colour);
    };
    layer->p_Transform(kQuarter, 0, 0, kQuarter, 0, 0);
    const float cx = at->p_x() * 4, cy = at->p_y() * 4;
    const float slug = c_Rotator::m_slug;
    const float p = slug * 0.025f + 1.5f;
    for (int32_t k = 1; k <= kRings; ++k) {
        nextColour();
        layer->p_DrawArcOutline(cx, cy, std::pow(static_cast<float>(k), p) * kUnit, kRingSegments, 0, 360, 1);
    }
    const float g = (1 - slug) * 8 + 16;
    for (int32_t k = 4; k <= 5; ++k) {
        nextColour();
        const float r = static_cast<float>(k - 3) * g + std::pow(static_cast<float>(k), p) * kUnit;
        layer->p_DrawArcOutline(cx, cy, r, kRingSegments, 0, 360, 1);
    }
    const float inner = std::pow(3.0f, p) * kUnit;
    for (int32_t i = 0; i < 24; ++i) {
        if (i % 2 == 0 && i != 0 && i != 12) continue;
        float a = static_cast<float>(i) / 24 * 360;
        // The horizontal spokes stay; the others sway, mirrored in pairs.
        if (std::fabs(a - 180) > 1) {
            const float s = std::sin(static_cast<float>(bb_maths_Trunc(2 * a)) * bb_angles_D2R);
            a += static_cast<float>((s > 0) - (s < 0)) * slug * kSway;
        }
        const float ca = std::cos(a * bb_angles_D2R), sa = std::sin(a * bb_angles_D2R);
        nextColour();
        layer->p_DrawLine(cx + inner * ca - 0.5f, cy + inner * sa - 0.5f, cx + kSpokeEnd * ca - 0.5f,
                          cy + kSpokeEnd * sa - 0.5f);
    }
    layer->p_PopMatrix();
}
